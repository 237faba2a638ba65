// The level-of-detail commands: reduced copies that added objects carry, built
// at fixed strengths or by halving the present one, taken from a bank slot or
// deleted, and the whole-scene pass that puts the levels in their owners'
// places (optionally building the next level).
#include "editor/commands/commands.h"
#include "editor/state/banks.h"  // Required for: Bank_Object
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"    // Required for: ReduceSimplyfierAgressiveEdgesSelect()
#include "modelling/scene/colourselect.h"   // Required for: ObjectWithAlpha()
#include "modelling/weld/smallops.h"        // Required for: Attribs()
#include "platform/duzod/bridge.h"          // Required for: InitProgressBar(), SetValueProgressBar(), EndProgressBar()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbAdded; }

CObject3D* CurrentAdded() {
  const int i = Scene.Focus;
  return i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr;
}

void DropLod(CObject3D* o) {
  DeleteObject(o->child);
  o->child = nullptr;
}

// R welded twice at (SMALLF, t); R is released. Null when a weld fails.
CObject3D* WeldTwice(CObject3D* r, float t) {
  CObject3D* w = _ConvertLinear(r, SMALLF, t);
  DeleteObject(r);
  if (!w) return nullptr;
  CObject3D* l = _ConvertLinear(w, SMALLF, t);
  DeleteObject(w);
  return l;
}

// s decimated to p percent of its faces, then welded twice.
CObject3D* ReduceAndWeld(CObject3D* s, int p, float t) {
  CObject3D* r = ReduceSimplyfierAgressiveEdgesSelect(s, p, Scene.FacesMode != 0);
  return r ? WeldTwice(r, t) : nullptr;
}

// Calls each(object) on the selected added objects, in index order, under the
// progress window, or on the current added object.
template <typename Each>
void ForEachLodTarget(Each each) {
  if (TOGGLE_SELECTION) {
    InitProgressBar("LOD...");
    SetValueProgressBar(0);
    const int n = AddedCount();
    for (int i = 0; i < n; ++i) {
      if (!WorldObjectSelected[i]) continue;
      SetValueProgressBar((float)i / (float)n);
      if (Scene.Added[i]) each(Scene.Added[i]);
    }
    EndProgressBar();
  } else if (CObject3D* o = CurrentAdded()) {
    each(o);
  }
}

int DepthBuild(int id) {
  struct Depth {
    int id, percent;
    const char* tooltip;
  };
  static const Depth kDepths[] = {
      {15828, 50, "CREATE LOD HALF"},
      {16405, 35, "CREATE LOD THIRD"},
      {15829, 20, "CREATE LOD FOURTH"},
      {16051, 10, "CREATE LOD SIXTH"},
  };
  if (!TOGGLE_ADDED) return NothingToDo();
  const Depth* d = kDepths;
  while (d->id != id) ++d;
  ForEachLodTarget([d](CObject3D* o) {
    if (o->nKeys > 0) return;
    DropLod(o);
    // An object that stands for another one keeps none.
    if (o->Impostor >= 0) return;
    o->child = ReduceAndWeld(o, d->percent, SMALLF3);
  });
  return CommandTooltip(d->tooltip);
}

int HalfFromActual(int) {
  if (!TOGGLE_ADDED) return NothingToDo();
  ForEachLodTarget([](CObject3D* o) {
    if (o->nKeys > 0 || o->Impostor >= 0) return;
    if (!o->child) {
      o->child = ReduceAndWeld(o, 50, SMALLF2);
      return;
    }
    // A failed reduction keeps the present level.
    CObject3D* r = ReduceSimplyfierAgressiveEdgesSelect(o->child, 50, Scene.FacesMode != 0);
    if (!r) return;
    DropLod(o);
    o->child = WeldTwice(r, SMALLF2);
  });
  return CommandTooltip("CREATE REDUCE HALF");
}

int FromBank(int id) {
  static const char* const kTooltips[BANK_SLOTS] = {"LOD FROM BANK 1", "LOD FROM BANK 2", "LOD FROM BANK 3",
                                                    "LOD FROM BANK 4"};
  if (!TOGGLE_ADDED || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentAdded();
  if (!o || o->nKeys > 0) return COMMON_END;
  const int n = id - 15832;
  CObject3D* bank = Bank_Object[n];
  if (!bank) return NothingToDo();
  DropLod(o);
  if (o->Impostor >= 0) return COMMON_END;
  o->child = bank->Duplicate2();
  return CommandTooltip(kTooltips[n]);
}

int DeleteLod(int) {
  if (!TOGGLE_ADDED) return NothingToDo();
  if (TOGGLE_SELECTION) {
    bool any = false;
    for (int i = 0; i < AddedCount(); ++i)
      if (WorldObjectSelected[i] && Scene.Added[i] && Scene.Added[i]->child) {
        DropLod(Scene.Added[i]);
        any = true;
      }
    return any ? CommandTooltip("DELETE LOD") : NothingToDo();
  }
  CObject3D* o = CurrentAdded();
  if (!o || !o->child) return NothingToDo();
  DropLod(o);
  return CommandTooltip("DELETE LOD");
}

// Mode 0 drops the levels; modes 1 to 5 put each level in its owner's slot,
// modes 2 and 4 giving it a new level at 50 %, 3 and 5 at 30 %, and 4 and 5
// none for a level with alpha textures.
int WholeScene(int id) {
  const int mode = id - 16369;
  if (!TOGGLE_ADDED) return NothingToDo();
  InitProgressBar("LOD...");
  SetValueProgressBar(0);
  const int n = AddedCount();
  for (int i = 0; i < n; ++i) {
    if (TOGGLE_SELECTION && !WorldObjectSelected[i]) continue;
    SetValueProgressBar((float)i / (float)n);
    CObject3D* o = Scene.Added[i];
    if (!o || o->nKeys > 0 || o->Impostor >= 0 || !o->child) continue;
    if (mode == 0) {
      DropLod(o);
      continue;
    }
    CObject3D* l = o->child;
    Scene.Added[i] = l;
    l->Modified = 1;
    const bool next = mode >= 2 && !(mode >= 4 && ObjectWithAlpha(l));
    if (next) {
      DeleteObject(l->child);
      l->child = ReduceAndWeld(l, mode % 2 == 0 ? 50 : 30, SMALLF2);
    }
    Attribs(l, o);
    o->child = nullptr;
    DeleteObject(o);
  }
  EndProgressBar();
  return CommandTooltip("CREATE REDUCE HALF");
}

}  // namespace

void RegisterLodCommands() {
  AddCommand(15828, DepthBuild);
  AddCommand(16405, DepthBuild);
  AddCommand(15829, DepthBuild);
  AddCommand(16051, DepthBuild);
  AddCommand(16052, HalfFromActual);
  AddCommands(15832, 15835, FromBank);
  AddCommand(15830, DeleteLod);
  AddCommands(16369, 16374, WholeScene);
}
