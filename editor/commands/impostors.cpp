// The impostor commands: the impostor dialogs over a bank object, the baking
// of the previous object onto the current one, and the textured substitutes
// (a star of crossed planes or recursive boxes) of the current object or of
// the selected ones.
#include <stdio.h>  // Required for: snprintf()

#include "editor/commands/commands.h"
#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/dialogs/bridges.h"         // Required for: CG_BANK
#include "editor/dialogs/commandbridges.h"  // Required for: MeshImpC(), MeshImpSC()
#include "editor/dialogs/impostors.h"       // Required for: impostors_vertical
#include "editor/state/banks.h"             // Required for: Bank_Object
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/lines.h"      // Required for: ActiveObject(), ActiveCount(), AddedRoom()
#include "mesh/builder/builder.h"           // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "modelling/scene/texturebake.h"  // Required for: GenerateTextureFromVerticesColorRefTotal()
#include "physics/navmesh.h"              // Required for: CreateNavMeshPOB2()
#include "platform/duzod/input.h"         // Required for: KEY_LEFT_SHIFT
#include "scene/editorhooks.h"            // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum {
  MULTIPLE_SELECTION_BUTTON = 40179,
  BOXES = 1,  // the substitute variants of CreateNavMeshPOB2
  STAR = 2,
  VERTICAL_SINGLE = 666,
};

const int kSizes[4] = {128, 256, 512, 1024};

// What the impostor dialog of an id is opened with.
struct Generator {
  int first;  // bank 1; the next three ids are banks 2 to 4
  int variant;
  void (*dialog)();
};
const Generator kGenerators[] = {
    {57161, 0, MeshImpC},
    {15606, 1, MeshImpC},
    {15616, VERTICAL_SINGLE, MeshImpSC},
};

int ImpostorDialog(int id) {
  for (const Generator& g : kGenerators) {
    if (id < g.first || id >= g.first + BANK_SLOTS) continue;
    const int n = id - g.first;
    if (!Bank_Object[n]) return NothingToDo();
    CG_BANK = n;
    impostors_vertical = g.variant;
    // The impostors go over a world object whatever table is active.
    const int w = Scene.Focus;
    if (w < 0 || w >= Scene.nbWorld || w >= SCENE_OBJECTS) return NothingToDo();
    g.dialog();
    return COMMON_END;
  }
  return COMMON_END;
}

// The previous object baked onto the current one.
int ProjectionFake(int id) {
  CObject3D* current = ActiveObject(&Scene, Scene.Focus);
  CObject3D* previous = ActiveObject(&Scene, Scene.FocusOld);
  if (current && previous) GenerateTextureFromVerticesColorRefTotal(current, previous, kSizes[id - 16320]);
  return CommandTooltip("PROECT TEXTURE FORM");
}

// The selected objects of the active table in one object, local coordinates.
CObject3D* MergedSelection() {
  const int n = ActiveCount(&Scene);
  long long nv = 0, nf = 0;
  for (int i = 0; i < n; ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(&Scene, i) : nullptr;
    if (!o) continue;
    nv += o->nVertices > 0 ? o->nVertices : 0;
    nf += o->nFaces > 0 ? o->nFaces : 0;
  }
  if (2 * nv > 0x7fffffff || 2 * nf > 0x7fffffff) return nullptr;
  CGenerator* g = NewGenerator((int)(2 * nv), (int)(2 * nf));
  if (!g) return nullptr;
  for (int i = 0; i < n; ++i)
    if (WorldObjectSelected[i])
      if (CObject3D* o = ActiveObject(&Scene, i)) g->Add(o);
  CObject3D* merged = g->pResObjet();
  DeleteGenerator(g);
  return merged;
}

// A textured substitute of the current object, or of the selected ones, as a
// new current added object "IMPTEX".
int VisualImpostor(int id) {
  const bool star = id <= 16337;
  const int size = kSizes[star ? id - 16334 : id - 16338];
  if (Scene.Focus < 0) return COMMON_END;
  const bool multiple = TOGGLE_SELECTION != 0;
  CObject3D* source = multiple ? MergedSelection() : ActiveObject(&Scene, Scene.Focus);
  if (!source) return COMMON_END;
  const int m = Scene.nbAdded;
  if (AddedRoom(&Scene)) CreateNavMeshPOB2(Scene.Focus, source, star ? STAR : BOXES, TOGGLE_ADDED);
  if (Scene.nbAdded != m + 1 || !Scene.Added[m]) {
    if (multiple) DeleteObject(source);
    return COMMON_END;
  }
  Scene.Added[m]->InverseOrientation();
  if (star && TabKeys[KEY_LEFT_SHIFT])
    for (int k = 0; k < 3; ++k)
      if (CObject3D* finer = Scene.Added[m]->Tesselate2()) {
        DeleteObject(Scene.Added[m]);
        Scene.Added[m] = finer;
        finer->Modified = 1;
      }
  CObject3D* made = Scene.Added[m];
  snprintf(made->Name, OBJECT_NAME_SIZE, "IMPTEX");
  GenerateTextureFromVerticesColorRefTotal(made, source, size);
  Scene.Focus = m;
  if (!star) made->InverseOrientation();
  TOGGLE_ADDED = 1;
  if (multiple) {
    DeleteObject(source);
    TOGGLE_SELECTION = 0;
    SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 1);
    SetEnablingStateToolBar();
  }
  return COMMON_END;
}

}  // namespace

void RegisterImpostorCommands() {
  for (const Generator& g : kGenerators) AddCommands(g.first, g.first + BANK_SLOTS - 1, ImpostorDialog);
  AddCommands(16320, 16323, ProjectionFake);
  AddCommands(16334, 16341, VisualImpostor);
}
