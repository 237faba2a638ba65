// The replacement of objects, faces and quads by bank objects or the replicate, and duplication.
#include <vector>

#include "editor/commands/commands.h"
#include "editor/state/banks.h"          // Required for: Bank_Object, ReplicateAdded
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/queues.h"         // Required for: FLAG_NEWOBJECT
#include "editor/tabs/loadqel.h"         // Required for: NameCorrect(), aNameCorrect()
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "editor/textcommands/lines.h"   // Required for: ActiveCount(), ActiveObject(), ReplaceActive()
#include "editor/textcommands/replacement.h"  // Required for: ReplaceByCopy()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"         // Required for: CTree
#include "modelling/generate/quadreplace.h"   // Required for: ReplaceQuadsByMeshOriented()
#include "modelling/groups/replicas.h"
#include "modelling/objecttags.h"       // Required for: resetobjecttags()
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "platform/duzod/bridge.h"      // Required for: SetWaitMouseCursorC()
#include "platform/duzod/input.h"       // Required for: KEY_LEFT_SHIFT
#include "scene/anim.h"                 // Required for: Anim
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { REPLICATE = -1 };

bool ShiftHeld() { return TabKeys[KEY_LEFT_SHIFT] != 0; }
int Count() { return ActiveCount(&Scene); }
CObject3D* Current() { return SelectedObject(&Scene); }

// Bank slot n (0 to 3) or the replicate.
CObject3D* Source(int bank) { return bank == REPLICATE ? ReplicateAdded : Bank_Object[bank]; }

// A bank copy goes reversed into a world object whose faces are wound the other way.
bool Reversed(int bank, const CObject3D* o) { return bank != REPLICATE && !TOGGLE_ADDED && o->Status != 0; }

CObject3D* CopyOf(CObject3D* source, bool reversed) { return reversed ? source->Inverse2() : source->Duplicate2(); }

// ---- Object replacement ------------------------------------------------------

enum Fit { AS_IS, LOWEST, HIGHEST };

const struct Replacement {
  int id;
  int bank;
  Fit fit;
  const char* tooltip;
  const char* line;  // the edit-log line the body writes itself
} kReplacements[] = {
    {307, 0, AS_IS, "REPLACE WITH BANK 1", "REPLACE1"},
    {308, 1, AS_IS, "REPLACE WITH BANK 2", "REPLACE2"},
    {309, 2, AS_IS, "REPLACE WITH BANK 3", "REPLACE3"},
    {310, 3, AS_IS, "REPLACE WITH BANK 4", "REPLACE4"},
    {15580, REPLICATE, AS_IS, "REPLACE WITH REPLICATE", nullptr},
    {15715, REPLICATE, LOWEST, "REPLACE WITH REPLICATE", nullptr},
    {15716, REPLICATE, HIGHEST, "REPLACE WITH REPLICATE", nullptr},
};

// Object i replaced by a copy of source; with a fit, its lowest (highest)
// point stays where the old object's was.
void ReplaceOne(const Replacement& r, CObject3D* source, float sourceY, int i) {
  CObject3D* old = ActiveObject(&Scene, i);
  if (!old) return;
  float y = 0;
  if (r.fit != AS_IS) {
    CVector min, max;
    BoxCalc(old, min, max);
    y = (r.fit == LOWEST ? min.y : max.y) - sourceY;
  }
  CObject3D* made = ReplaceByCopy(&Scene, i, source, Reversed(r.bank, old));
  if (made && r.fit != AS_IS) made->Coo.y = y;
}

int ReplaceObjects(int id) {
  const Replacement* r = nullptr;
  for (const Replacement& c : kReplacements)
    if (c.id == id) r = &c;
  if (r->line) ADDSCRIPT(r->line);
  CObject3D* source = Source(r->bank);
  if (!source) return NothingToDo();
  if (r->bank != REPLICATE) TOGGLE_ADDED ? aNameCorrect(source) : NameCorrect(source);
  float sourceY = 0;
  if (r->fit != AS_IS) {
    CVector min, max;
    Box(source, min, max);
    sourceY = r->fit == LOWEST ? min.y : max.y;
  }
  if (TOGGLE_SELECTION) {
    CommandTooltip(r->tooltip);
    for (int i = 0; i < Count(); ++i)
      if (WorldObjectSelected[i]) ReplaceOne(*r, source, sourceY, i);
    return COMMON_END;
  }
  const int i = Scene.Focus;
  if (i < 0 || i >= Count()) return COMMON_END;
  ReplaceOne(*r, source, sourceY, i);
  return CommandTooltip(r->tooltip);
}

// ---- Duplication ---------------------------------------------------------------

// The copy's bone tree: the source's tree renumbered densely (a record holds
// dense ids only) and read into a new tree, the copy's vertex bone numbers
// following; the source's bones get their own ids back.
CTree* CopyTree(CTree* tree, CObject3D* copy) {
  std::vector<CNode*> bones(TREE_MAX_IDS);
  const int entries = tree->Bones(bones.data());
  std::vector<int> total(TREE_MAX_IDS), map(TREE_MAX_IDS);
  for (int k = 0; k < TREE_MAX_IDS; ++k) total[k] = k;
  for (int pass = 0; pass < TREE_MAX_IDS; ++pass) {
    for (int k = 0; k < TREE_MAX_IDS; ++k) map[k] = k;
    if (!tree->Sanitize(map.data())) break;
    for (int k = 0; k < TREE_MAX_IDS; ++k) total[k] = map[total[k]];
  }
  std::vector<unsigned char> buffer((size_t)tree->StoreSize());
  const long long length = tree->Store(buffer.data());
  for (int id = 0; id < entries; ++id)
    if (bones[id]) bones[id]->Id = id;
  tree->NbEntriesCache = -1;
  if (length <= 0) return nullptr;
  CTree* made = new CTree();
  made->Root = nullptr;
  made->ResetFlags();
  if (made->Read(buffer.data(), length, 1003) < 0) {
    DeleteTree(made);
    return nullptr;
  }
  for (int v = 0; v < copy->nVertices; ++v)
    for (int k = 0; k < 4; ++k) {
      const unsigned short b = BoneIndex(copy->Vertices[v], k);
      if (b < TREE_MAX_IDS) SetBoneIndex(copy->Vertices[v], k, (unsigned short)total[b]);
    }
  return made;
}

bool Room(int more) {
  if (Count() + more <= SCENE_OBJECTS) return true;
  InformationMessage(TOGGLE_ADDED ? "Number of -Additionnals- is overpassed."
                                  : "Number of -World Objects- is overpassed.");
  return false;
}

void Append(CObject3D* o) {
  if (TOGGLE_ADDED)
    Scene.Added[Scene.nbAdded++] = o;
  else
    Scene.World[Scene.nbWorld++] = o;
}

void DuplicateSelection() {
  const int count = Count();
  if (count == 0) return;
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (WorldObjectSelected[i] && ActiveObject(&Scene, i)) ++n;
  if (!Room(n)) return;
  CommandTooltip("DUPLICATE");
  for (int i = 0; i < count; ++i) {
    CObject3D* o = ActiveObject(&Scene, i);
    if (!WorldObjectSelected[i] || !o) continue;
    if (CObject3D* copy = o->Duplicate2()) {
      resetobjecttags(copy);
      Append(copy);
    }
  }
}

void DuplicateCurrent() {
  const int i = Scene.Focus;
  CObject3D* o = Current();
  if (!o || !Room(1)) return;
  CommandTooltip("DUPLICATE");
  CObject3D* copy = o->Duplicate2();
  if (!copy) return;
  const int k = Count();
  if (!TOGGLE_ADDED && Scene.WorldTrees[i]) Scene.WorldTrees[k] = CopyTree(Scene.WorldTrees[i], copy);
  resetobjecttags(copy);
  copy->Coo = o->Coo;
  copy->Coo.y += 1.0f;
  copy->Modified = 1;
  Append(copy);
  Scene.FocusOld = i;
  Scene.Focus = k;
}

int Duplicate(int) {
  if (TOGGLE_SELECTION == 1)
    DuplicateSelection();
  else
    DuplicateCurrent();
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) Scene.WorldVisible[i] = 1;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) Scene.AddedVisible[i] = 1;
  if (Anim.nbFrames == 1) FLAG_NEWOBJECT = 888;
  return COMMON_END;
}

// ---- Face replacement ---------------------------------------------------------

// Every face of the copy in group 0 and selected.
void MarkInserted(CObject3D* copy) {
  for (int f = 0; f < copy->nFaces; ++f) {
    copy->Faces[f].tag = 0;
    copy->Faces[f].tag2 = 1;
  }
}

int ReplaceFaces(int id) {
  const int bank = id == 16200 ? REPLICATE : id - 15696;
  if (bank != REPLICATE) BANK_OBJ_NUMBER = bank;
  CObject3D* source = Source(bank);
  if (!source)
    return InformationMessage(bank == REPLICATE ? "You must insert a valid Replicate."
                                                : "You must insert a valid Bank Object.");
  CObject3D* o = Current();
  if (!o) return COMMON_END;
  const bool reversed = Reversed(bank, o);
  SetWaitMouseCursorC();
  int selected = 0;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2) ++selected;
  if (selected == 0) return InformationMessage("You must select faces before applying such an operations.");
  CommandTooltip("REPLACE FACE(S)");
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 ? 1 : 0;
  if (selected == o->nFaces) return InformationMessage("Too much faces selected.");
  CObject3D* copy = CopyOf(source, reversed);
  if (!copy) return COMMON_END;
  MarkInserted(copy);
  const int i = Scene.Focus;
  // A skinned object keeps its slot and bones: the copy goes on its kept faces.
  if (!TOGGLE_ADDED && Scene.WorldNodesCount[i] > 0) {
    o->AddOnSelected(copy, 0);
    o->Modified = 1;
    DeleteObject(copy);
    return COMMON_END;
  }
  CObject3D* rest = o->DuplicateSelected2(0);
  if (!rest) rest = o->Duplicate2();
  if (!rest) {
    DeleteObject(copy);
    return COMMON_END;
  }
  rest->Coo = o->Coo;
  rest->Rot = o->Rot;
  rest->Status = o->Status;
  for (int f = 0; f < rest->nFaces; ++f) rest->Faces[f].tag = rest->Faces[f].tag2 = 0;
  ReplaceActive(&Scene, i, rest);
  rest->Add(copy);
  rest->Modified = 1;
  DeleteObject(copy);
  return COMMON_END;
}

// ---- Insiding and quads -------------------------------------------------------

int Inside(int id) {
  const bool mapping = id >= 16206;
  const int first = mapping ? 16206 : 16201;
  const int bank = id == first + BANK_SLOTS ? REPLICATE : id - first;
  if (bank != REPLICATE) {
    BANK_OBJ_NUMBER = bank;
    if (!Bank_Object[bank]) return InformationMessage("Your bank object is not valid.");
  }
  CObject3D* o = Current();
  if (TOGGLE_SELECTION || !o) return NothingToDo();
  SetWaitMouseCursorC();
  CObject3D* copy = bank == REPLICATE ? ReplicateAdded : CopyOf(Bank_Object[bank], Reversed(bank, o));
  if (mapping)
    ReplaceLeavesByReplicate(o, copy, 1);
  else if (ShiftHeld())
    ReplaceGroupByReplicate(o, copy);
  else
    ReplaceLeavesByReplicate(o, copy, 0);
  o->Modified = 1;
  // The replicate's forms have their lines (the banks' and the group form none).
  if (bank == REPLICATE && copy && (mapping || !ShiftHeld()))
    CommandLine(mapping ? "INSIDE REPLICATE" : "INSIDE REPLICATE ORIENTED");
  if (bank != REPLICATE) DeleteObject(copy);
  return COMMON_END;
}

int Quads(int id) {
  CObject3D* o = Current();
  if (TOGGLE_SELECTION || !o) return NothingToDo();
  const int sign = TOGGLE_ADDED || o->Status == 0 ? 1 : -1;
  SetWaitMouseCursorC();
  CObject3D* source = Source(id == 16254 ? REPLICATE : id - 16250);
  if (!source) return NothingToDo();
  ReplaceQuadsByMeshOriented(o, source, 0, sign, ShiftHeld() ? 1 : 0);
  return COMMON_END;
}

int InsideGroups(int id) {
  CObject3D* o = Current();
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  const int shift = ShiftHeld() ? 1 : 0;
  const int randomly = id == 16389 || id == 16391 ? 1 : 0;
  if (id <= 16389)
    ReplaceInsideReplicate(o, ReplicateAdded, randomly, shift, 0);
  else
    ReplaceInsideQuads(o, randomly, shift);
  return COMMON_END;
}

}  // namespace

void RegisterReplaceCommands() {
  for (const Replacement& r : kReplacements) AddCommand(r.id, ReplaceObjects);
  AddCommand(40165, Duplicate);
  AddCommands(15696, 15699, ReplaceFaces);
  AddCommand(16200, ReplaceFaces);
  AddCommands(16201, 16210, Inside);
  AddCommands(16250, 16254, Quads);
  AddCommands(16388, 16391, InsideGroups);
}
