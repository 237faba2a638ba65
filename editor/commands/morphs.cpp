// The twist and morph commands: twists about an axis, equal meshes compiled
// into one morph object and expanded back, the keys aligned on their highest
// vertex, the replicate history, the placing dialogs and the stored poses.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcpy()

#include <string>
#include <utility>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/undo/undo.h"          // Required for: FreeUndo(), backup_undo()
#include "editor/core/undo/undokinds.h"     // Required for: UNDO_ADD_OBJECT
#include "editor/dialogs/bridges.h"         // Required for: AttributesC()
#include "editor/dialogs/commandbridges.h"  // Required for: ScalingXYZC(), ObjCooRotC(), DimensionsC()
#include "editor/menus/menus.h"             // Required for: ValidateAnim()
#include "editor/selection/objecttables.h"  // Required for: DeleteWorld(), DeleteAdded()
#include "editor/state/banks.h"             // Required for: ReplicateAdded...
#include "editor/state/editlog.h"           // Required for: ScriptEditLogReset()
#include "editor/state/extra_modes.h"       // Required for: NTREP, NFACESREP
#include "editor/state/folders.h"           // Required for: QEL_FILENAME
#include "editor/state/queues.h"            // Required for: TAG_DUZOD_PROBE
#include "editor/tabs/vertexbuffers.h"      // Required for: lastWO, lastsWO, SCALINGSPOS
#include "editor/textcommands/morphkeys.h"  // Required for: AlignKeysToGround()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "modelling/scene/twist.h"
#include "platform/duzod/startup.h"  // Required for: WindowNameC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { KEY_NAMES_SIZE = 1024, DELETE_UNDO = 40110 };

const char kWorldFull[] = "Number of -World Objects- is overpassed.";

int WorldCount() { return TableSize(Scene.nbWorld); }
int AddedCount() { return TableSize(Scene.nbAdded); }
CObject3D* WorldAt(int i) { return i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr; }

// ---- Twist ----

struct TwistRow {
  int id;
  float first, second;
  int axis;
};
const TwistRow kTwists[] = {
    {15797, 90, 0, 0}, {15798, 90, 0, 1}, {15799, 90, 0, 2},  {15800, 45, 0, 0},  {15801, 45, 0, 1},
    {15802, 45, 0, 2}, {15803, 20, 20, 0}, {15804, 20, 20, 1}, {15805, 20, 20, 2},
};

int TwistCommand(int id) {
  for (const TwistRow& t : kTwists) {
    if (t.id != id) continue;
    const CVector axis = {t.axis == 0 ? 1.0f : 0.0f, t.axis == 1 ? 1.0f : 0.0f, t.axis == 2 ? 1.0f : 0.0f};
    if (!TOGGLE_SELECTION) {
      Twist(t.first, t.second, axis);
      break;
    }
    for (int i = 0; i < ActiveSize(); ++i) {
      if (!WorldObjectSelected[i] || !ActiveSlots()[i]) continue;
      Scene.Focus = i;
      Twist(t.first, t.second, axis);
      ActiveSlots()[i]->Modified = 1;
    }
  }
  return COMMON_END;
}

// ---- Compile to morph ----

// The name list "KEY0", "KEY1"... of n keys, each ended by a zero byte.
std::string KeyNames(int n) {
  std::string names;
  char name[32];
  for (int k = 0; k < n; ++k) {
    snprintf(name, sizeof name, "KEY%d", k);
    names += name;
    names += '\0';
  }
  return names;
}

bool SameCounts(const CObject3D* a, const CObject3D* b) {
  return a->nVertices == b->nVertices && a->nFaces == b->nFaces;
}

// The refusals come before the undo ring is freed, so a refused compile keeps
// the history.
int CompileMorph(int) {
  if (TOGGLE_ADDED) return NothingToDo();
  if (!TOGGLE_SELECTION) return InformationMessage("You must select the object to be compiled.");
  CObject3D* base = WorldAt(Scene.Focus);
  int n = 0;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i] || !o) continue;
    // The keys are copied with the base's vertex count: every mesh must match it.
    if (base && !SameCounts(o, base))
      return InformationMessage("Objects must have the same number of vertices and faces.");
    ++n;
  }
  if (n == 0) return InformationMessage("You must select the object to be compiled.");
  if (!base) return NothingToDo();
  const std::string names = KeyNames(n);
  if (n > MAX_KEYS || names.size() > KEY_NAMES_SIZE)
    return InformationMessage("Too many objects to be compiled in one morph object.");
  if (!base->Vertices || base->nVertices <= 0) return NothingToDo();

  CObject3D* m = base->Duplicate2();
  if (!m) return NothingToDo();
  char* text = static_cast<char*>(calloc(KEY_NAMES_SIZE, 1));
  if (!text) {
    DeleteObject(m);
    return NothingToDo();
  }
  FreeUndo();
  CommandTooltip("COMPILE TO MORPH");
  DropKeys(m);
  int k = 0;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i] || !o) continue;
    CShortVertex* key = new CShortVertex[base->nVertices];
    for (int v = 0; v < base->nVertices; ++v) {
      key[v].Stok = o->Vertices[v].Stok;
      key[v].Norm = o->Vertices[v].Norm;
    }
    m->Keys[k++] = key;
  }
  m->nKeys = n;
  m->CurrentKey = Scene.Focus < n ? Scene.Focus : n - 1;  // a key index, whatever the slot
  memcpy(text, names.data(), names.size());
  free(m->AnimString);
  m->AnimString = text;

  WindowNameC("Velmora");
  QEL_FILENAME[0] = 0;
  ScriptEditLogReset();

  DeleteWorld();
  TOGGLE_SELECTION = 0;
  const int slot = WorldCount();
  Scene.World[slot] = m;
  Scene.nbWorld = slot + 1;
  m->Rot.Init(0, 0, 0);
  m->Coo.Init(0, 0, 0);
  m->Status = 0;
  m->Layer = Scene.CurrentGroup;
  m->Modified = 1;
  Scene.CamZoom = 10;
  Scene.Focus = slot;
  Scene.FocusOld = -1;
  lastWO = lastsWO = -1;
  return COMMON_END;
}

// ---- Expand morph ----

int ExpandMorph(int) {
  CObject3D* o = ActiveAt(Scene.Focus);
  if (TOGGLE_SELECTION || !o || o->nKeys <= 0 || !o->Vertices) return NothingToDo();
  const int keys = KeyCount(o);
  for (int k = 0; k < keys; ++k)
    if (!o->Keys[k]) return NothingToDo();
  if (WorldCount() + keys > SCENE_OBJECTS) return InformationMessage(kWorldFull);
  CommandTooltip("EXPAND MORPH");
  const float r = o->CalculateRadius();
  const int first = WorldCount();
  const int source = Scene.Focus;
  // The source's own positions come back before its deletion is recorded, so
  // that the undo gives it back as it was.
  std::vector<CVector> rest(o->nVertices);
  for (int v = 0; v < o->nVertices; ++v) rest[v] = o->Vertices[v].Stok;
  o->nKeys = 0;
  for (int k = 0; k < keys; ++k) {
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = o->Keys[k][v].Stok;
    backup_undo(UNDO_ADD_OBJECT, 0);
    CObject3D* c = o->Duplicate2();
    if (!c) break;
    c->Status = 2;
    c->Modified = 1;
    c->InverseOrientation();
    resetobjecttags(c);
    c->Coo.z = o->Coo.z + (float)k * 1.2f * r;
    c->Layer = Scene.CurrentGroup;
    c->Env = 0;
    c->SetFaces();
    c->CalculateNormals(-1);
    c->Radius = c->CalculateRadius();
    snprintf(c->Name, OBJECT_NAME_SIZE, "MORPH %d", k);
    const int slot = WorldCount();
    Scene.World[slot] = c;
    Scene.WorldAttribute[slot] = 0;
    Scene.worldShadowToggle[slot] = 1;
    Scene.nbWorld = slot + 1;
  }
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = rest[v];
  for (int i = 0; i < WorldCount(); ++i) Scene.WorldVisible[i] = 1;
  for (int i = 0; i < AddedCount(); ++i) Scene.AddedVisible[i] = 1;
  o->nKeys = keys;
  backup_undo(DELETE_UNDO, 0);
  // The shadow flags stay with their objects when the deletion closes up.
  std::vector<std::pair<const CObject3D*, unsigned char>> shadows;
  for (int i = 0; i < WorldCount(); ++i) shadows.emplace_back(Scene.World[i], Scene.worldShadowToggle[i]);
  const int count = WorldCount();
  Scene.Focus = source;
  if (TOGGLE_ADDED)
    DeleteAdded();
  else
    DeleteWorld();
  TOGGLE_ADDED = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char flag = 0;
    for (const auto& s : shadows)
      if (i < WorldCount() && s.first == Scene.World[i]) flag = s.second;
    Scene.worldShadowToggle[i] = flag;
  }
  // A world source closes its slot with the last copy.
  Scene.Focus = first < WorldCount() ? first : source;
  Scene.FocusOld = -1;
  // The key frames and the view stay: the undo steps give back only objects,
  // and the tracks follow their objects through the deletion.
  ValidateAnim();
  return COMMON_END;
}

// ---- Align ground ----

int AlignGround(int) {
  CommandTooltip("ALIGN TO GROUND");
  if (!AlignKeysToGround(WorldAt(Scene.Focus))) return NothingToDo();
  return COMMON_END;
}

// ---- Get this to replicate ----

bool InHistory(const CObject3D* o) {
  return o == ReplicateAdded || o == ReplicateAdded2 || o == ReplicateAdded3 || o == ReplicateAdded4;
}

void PushReplicate(CObject3D* o, bool world) {
  CObject3D* copy = world && o->Status != 0 ? o->Inverse2() : o->Duplicate2();
  if (!copy) return;
  CObject3D* leaving = ReplicateAdded4;
  ReplicateAdded4 = ReplicateAdded3;
  ReplicateAdded3 = ReplicateAdded2;
  ReplicateAdded2 = ReplicateAdded;
  ReplicateAdded = copy;
  if (leaving && !InHistory(leaving)) DeleteObject(leaving);  // a copy still held elsewhere stays
  NTREP = NFACESREP = -1;
  copy->Coo.Init(0, 0, 0);
  copy->Rot.Init(0, 0, 0);
}

int GetToReplicate(int) {
  const bool world = !TOGGLE_ADDED;
  if (!TOGGLE_SELECTION) {
    if (CObject3D* o = ActiveAt(Scene.Focus)) PushReplicate(o, world);
    return COMMON_END;
  }
  for (int i = 0; i < ActiveSize(); ++i)
    if (WorldObjectSelected[i] && ActiveSlots()[i]) PushReplicate(ActiveSlots()[i], world);
  return COMMON_END;
}

// ---- Placing dialogs, probe ----

int FullSceneScaling(int) {
  if (WorldCount() == 0 && AddedCount() == 0) return NothingToDo();
  ScalingXYZC();
  return COMMON_END;
}

int PlacingDialog(int id) {
  if ((WorldCount() == 0 && AddedCount() == 0) || TOGGLE_SELECTION) return NothingToDo();
  if (id == 15583) {
    ObjCooRotC();
  } else {
    DimensionsC();
    SCALINGSPOS = 1;
  }
  return COMMON_END;
}

int Attributes(int) {
  if (ActiveAt(Scene.Focus)) AttributesC(TOGGLE_ADDED ? 1 : 0, Scene.Focus);
  return COMMON_END;
}

int ProbeImage(int) {
  TAG_DUZOD_PROBE = 1;
  return COMMON_END;
}

// ---- Store pose ----

void StorePose(int i, int k) {
  const CObject3D* o = Scene.Added[i];
  AddedPlacement* p = new AddedPlacement;
  p->Position = o->Coo;
  p->Rotation = o->Rot;
  p->Scaling.Init(1, 1, 1);
  delete Scene.AddedPlacements[i][k];
  Scene.AddedPlacements[i][k] = p;
}

int StorePosition(int id) {
  if (!TOGGLE_ADDED) return COMMON_END;
  const int k = id - 40184;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < AddedCount(); ++i)
      if (WorldObjectSelected[i] && Scene.Added[i]) StorePose(i, k);
  } else if (ActiveAt(Scene.Focus)) {
    StorePose(Scene.Focus, k);
  }
  static const char* const kTips[] = {"SET POSITION 1", "SET POSITION 2", "SET POSITION 3", "SET POSITION 4"};
  return CommandTooltip(kTips[k]);
}

}  // namespace

void RegisterMorphCommands() {
  for (const TwistRow& t : kTwists) AddCommand(t.id, TwistCommand);
  AddCommand(269, CompileMorph);
  AddCommand(15331, ExpandMorph);
  AddCommand(46103, AlignGround);
  AddCommand(496, GetToReplicate);
  AddCommand(287, FullSceneScaling);
  AddCommand(15583, PlacingDialog);
  AddCommand(15605, PlacingDialog);
  AddCommand(40055, Attributes);
  AddCommand(15109, ProbeImage);
  AddCommands(40184, 40187, StorePosition);
}
