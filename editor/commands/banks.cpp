// The bank and replicate commands: the four bank slots filled from the current
// object, the replicate or a level-of-detail object, bank objects pushed onto
// the replicate history, the two viewers, the replicates populated over tagged
// vertices and the current world object replaced by a grid of bank object 1.
#include <stdio.h>  // Required for: snprintf()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/commands/placement.h"   // Required for: ProcessGenerateParameters()
#include "editor/core/undo/undo.h"       // Required for: ForgetUndo()
#include "editor/selection/deletion.h"   // Required for: DeleteWorldSelected()
#include "editor/state/banks.h"          // Required for: Bank_Object, ReplicateAdded...
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/extra_modes.h"    // Required for: NTREP, NFACESREP
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "editor/textcommands/lines.h"   // Required for: SelectedObject(), AddedRoom()
#include "mesh/object/object3d.h"
#include "modelling/scene/vertexpopulate.h"  // Required for: PopulateVertices()
#include "platform/duzod/bridge.h"           // Required for: SetWaitMouseCursorC()
#include "platform/duzod/input.h"            // Required for: KEY_LEFT_SHIFT, KEY_LEFT_CONTROL
#include "scene/editorhooks.h"               // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/scene/population.h"  // Required for: CreatePopulateVoxel()

namespace {

enum {
  ADDED_BUTTON = 40164,
  MULTIPLE_SELECTION_BUTTON = 40179,
  VERTICES_BUTTON = 40202,
  GRID_LIMIT = 2048,  // world objects a bounded grid may bring the table to (excluded)
  REPLICATE_VALUE = 2,
};

const float kBoundStart = 1e6f;


void Clean(CObject3D* o) {
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
}

void EmptyBank(int n) {
  DeleteObject(Bank_Object[n]);
  Bank_Object[n] = nullptr;
}

// The current object into bank slot id - first.
int TakeSelected(int id) {
  const int n = id == 254 ? 0 : id - 257;
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return NothingToDo();
  BANK_OBJ_NUMBER = n;
  EmptyBank(n);
  // An inverted world object is stored the right way out.
  const bool inverted = !TOGGLE_ADDED && o->Status != 0;
  CObject3D* copy = inverted ? o->Inverse2() : o->Duplicate2();
  if (copy) {
    if (inverted) copy->Status = 0;
    Clean(copy);
    Bank_Object[n] = copy;
  }
  ADDSCRIPT("GETBANK", n);
  return COMMON_END;
}

int TakeReplicate(int id) {
  if (!ReplicateAdded) return NothingToDo();
  const int n = id - 15600;
  BANK_OBJ_NUMBER = n;
  EmptyBank(n);
  if (CObject3D* copy = ReplicateAdded->Duplicate2()) {
    Clean(copy);
    copy->Status = 0;
    Bank_Object[n] = copy;
  }
  return COMMON_END;
}

int TakeLod(int id) {
  if (!TOGGLE_ADDED) return NothingToDo();
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return NothingToDo();
  if (!o->child) return InformationMessage("This Additionnal does not have L.O.D.");
  const int n = id - 15878;
  BANK_OBJ_NUMBER = n;
  EmptyBank(n);
  if (CObject3D* copy = o->child->Duplicate2()) {
    copy->Status = 0;
    Bank_Object[n] = copy;
  }
  ADDSCRIPT("GETBANKLOD", n);
  return COMMON_END;
}

// Bank object id - first becomes the current replicate; the oldest goes.
int PushReplicate(int id) {
  CObject3D* bank = Bank_Object[id - 15610];
  if (!bank) return NothingToDo();
  CObject3D* copy = bank->Duplicate2();
  if (!copy) return COMMON_END;
  DeleteObject(ReplicateAdded4);
  ReplicateAdded4 = ReplicateAdded3;
  ReplicateAdded3 = ReplicateAdded2;
  ReplicateAdded2 = ReplicateAdded;
  ReplicateAdded = copy;
  NTREP = NFACESREP = -1;
  Clean(copy);
  copy->Status = REPLICATE_VALUE;
  return COMMON_END;
}

int ViewReplicates(int) {
  VIEW_REPLICATE_ADDED = 1;
  return COMMON_END;
}

int ViewBanks(int) {
  VIEW_BANK_OBJECTS = 1;
  return COMMON_END;
}

struct Bounds {
  CVector min{kBoundStart, kBoundStart, kBoundStart}, max{-kBoundStart, -kBoundStart, -kBoundStart};
  void Take(const CVector& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
};

// A refused grid leaves no undo step: the record taken for it goes, with the
// copies it holds.
int GridRefusal(const char* text) {
  ForgetUndo();
  return text ? InformationMessage(text) : NothingToDo();
}

// The current world object replaced by copies of bank object 1 tiled over its
// ground footprint around the creation point.
int BoundedGrid(int) {
  if (TOGGLE_SELECTION || TOGGLE_ADDED) return GridRefusal(nullptr);
  const int w = Scene.Focus;
  if (w < 0 || w >= TableSize(Scene.nbWorld) || !Scene.World[w]) return GridRefusal(nullptr);
  CObject3D* object = Scene.World[w];
  BANK_OBJ_NUMBER = 0;
  CObject3D* bank = Bank_Object[0];
  if (!bank) return GridRefusal("You must set up BANK objects first.");
  object->Calculate();
  Bounds b, o;
  for (int i = 0; i < bank->nVertices; ++i) b.Take(bank->Vertices[i].Stok);
  for (int i = 0; i < object->nVertices; ++i) o.Take(object->Vertices[i].Calc);
  const float bx = b.max.x - b.min.x, bz = b.max.z - b.min.z;
  // Without vertices, or flat across a tiled axis, there is no tile to count by.
  if (bank->nVertices <= 0 || object->nVertices <= 0 || !(bx > 0) || !(bz > 0)) return GridRefusal(nullptr);
  const CVector c = ProcessGenerateParameters();
  const double hx = 0.5 * (double)(o.max.x - o.min.x) / bx, hz = 0.5 * (double)(o.max.z - o.min.z) / bz;
  const char kLimit[] = "You can not apply this without overpassing face and vertex limitation.";
  if (!(hx < GRID_LIMIT) || !(hz < GRID_LIMIT)) return GridRefusal(kLimit);
  const int nx = (int)hx, nz = (int)hz;
  if ((2LL * nx + 1) * (2LL * nz + 1) + TableSize(Scene.nbWorld) >= GRID_LIMIT) return GridRefusal(kLimit);

  DeleteWorldSelected();
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
  for (int i = -nx; i <= nx; ++i)
    for (int k = -nz; k <= nz; ++k) {
      CObject3D* copy = bank->Duplicate2();
      if (!copy) return COMMON_END;
      copy->SetRefTexture();
      copy->Layer = Scene.CurrentGroup;
      snprintf(copy->Name, OBJECT_NAME_SIZE, "GRID");
      copy->Rot = CVector{0, 0, 0};
      copy->Coo = CVector{c.x + (float)i * bx, c.y, c.z + (float)k * bz};
      copy->Modified = 1;
      const int n = TableSize(Scene.nbWorld);
      Scene.World[n] = copy;
      Scene.FocusOld = Scene.Focus;
      Scene.Focus = n;
      Scene.CamZoom = 10.0f;
      WorldObjectSelected[n] = 1;
      Scene.nbWorld = n + 1;
    }
  return COMMON_END;
}

// The current object rebuilt of the replicates as bricks: 15670 to 15672 keep
// their proportions, 15673 to 15675 stretch them, at resolutions 1 to 3.
int VoxelFill(int id) {
  if (TOGGLE_SELECTION || !ReplicateAdded) return NothingToDo();
  SetWaitMouseCursorC();
  const int resolution = (id - 15670) % 3 + 1;
  CObject3D* const r1 = ReplicateAdded;
  CObject3D* const r2 = ReplicateAdded2;
  CObject3D* const r3 = ReplicateAdded3;
  CObject3D* const r4 = ReplicateAdded4;
  const PopulateResult r = id >= 15673 ? CreatePopulateVoxelScale(r1, r2, r3, r4, resolution)
                                       : CreatePopulateVoxel(r1, r2, r3, r4, resolution);
  switch (r) {
    case POPULATE_REFUSED: return NothingToDo();
    case POPULATE_FULL: return InformationMessage("Number of -Additionnals- is overpassed.");
    case POPULATE_TOO_LARGE:
      return InformationMessage("You can not apply this without overpassing face and vertex limitation.");
    case POPULATE_MADE:
    case POPULATE_NONE: break;
  }
  return COMMON_END;
}

int PopulateReplicate(int id) {
  static const int kPercents[] = {5, 10, 25, 50, 80};
  int percent = 0;
  bool horizontal = false;
  if (id == 15888) {
    percent = kPercents[0];
  } else if (id >= 15807 && id <= 15810) {
    percent = kPercents[id - 15806];
  } else {
    percent = kPercents[id - 16392];
    horizontal = true;
  }
  if (!Scene.VertexTagsMode) return InformationMessage("You can not apply such operation without select vertices.");
  if (!ReplicateAdded) return COMMON_END;
  // Copies that stay apart need one added slot at least; a skinned world
  // object takes them into itself.
  const int f = Scene.Focus;
  const bool skinned = !TOGGLE_ADDED && f >= 0 && f < TableSize(Scene.nbWorld) &&
                       (Scene.WorldTrees[f] != nullptr || Scene.WorldNodesCount[f] > 0);
  if (!skinned && !AddedRoom(&Scene)) return COMMON_END;
  const int shift = TabKeys[KEY_LEFT_SHIFT] ? 1 : 0, control = TabKeys[KEY_LEFT_CONTROL] ? 1 : 0;
  const int r = horizontal ? PopulateVerticesHorizontal(ReplicateAdded, percent, shift, control)
                           : PopulateVertices(ReplicateAdded, percent, shift, control);
  if (r) {
    Scene.VertexTagsMode = 0;
    SendMessage(1, 12, VERTICES_BUTTON, 1);
    return COMMON_END;
  }
  TOGGLE_SELECTION = 1;
  Scene.VertexTagsMode = 0;
  TOGGLE_ADDED = 1;
  SendMessage(1, 12, ADDED_BUTTON, 3);
  SendMessage(1, 12, VERTICES_BUTTON, 1);
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 3);
  return COMMON_END;
}

}  // namespace

void RegisterBankCommands() {
  AddCommand(254, TakeSelected);
  AddCommands(258, 260, TakeSelected);
  AddCommands(15600, 15603, TakeReplicate);
  AddCommands(15878, 15881, TakeLod);
  AddCommands(15610, 15613, PushReplicate);
  AddCommand(15845, ViewReplicates);
  AddCommand(15846, ViewBanks);
  AddCommand(549, BoundedGrid);
  AddCommands(15670, 15675, VoxelFill);
  AddCommand(15888, PopulateReplicate);
  AddCommands(15807, 15810, PopulateReplicate);
  AddCommands(16392, 16396, PopulateReplicate);
}
