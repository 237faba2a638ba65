// The snapshot before a command: the command's keyword line in the edit log,
// then the undo record of what its kind will change. Each record keeps the
// range of log lines its own command appended, so that its undo removes those
// lines and no others.
#include <string.h>  // Required for: memcpy, memset

#include "editor/state/editlog.h"
#include "editor/core/undo/keywords.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undocopy.h"
#include "editor/core/undo/undokinds.h"
#include "editor/core/undo/undolabels.h"  // Required for: string_undo()
#include "editor/core/undo/undomoves.h"
#include "editor/state/extra_undo.h"  // Required for: NB_SELECTED_VERTICES
#include "editor/selection/bonenodes.h"  // Required for: NodingSelected()
#include "editor/selection/deletion.h"  // Required for: DeleteWorldSelected() ...
#include "editor/selection/textures.h"  // Required for: AddNT()
#include "editor/state/hooks_undo.h"  // Required for: BackupUndoHook ...
#include "editor/state/modes.h"
#include "editor/state/view.h"      // Required for: TA_last
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode
#include "platform/duzod/bridge.h"  // Required for: DialogInfos
#include "render/api.h"             // Required for: Render
#include "scene/editorhooks.h"      // Required for: UndoRecordHook
#include "scene/linkquery.h"        // Required for: HasChilds
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"
#include "world/vegetal.h"

int OldwmId = -666;
int CONGRUENCE_SELECT_VERTICES_MODIF_COUNTER = 8;

namespace {

// The log line count when the command being snapshot began.
int lineStart = 0;

int ActiveCount() {
  const int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n;
}
CObject3D* Active(int i) {
  if (i < 0 || i >= ActiveCount()) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i];
}
bool CurrentValid() { return Active(Scene.Focus) != nullptr; }
int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbAdded; }

CObject3D* Copy(CObject3D* o) { return UndoCopy(o); }
CObject3D* AsleepCopy(CObject3D* o) { return UndoAsleepCopy(o); }

// Record 0, opened for kind, owning the lines from the command's start on.
Modification& Open(int kind) {
  InsertUndo();
  Modification& r = Undo[0];
  r.kind = kind;
  r.logFirst = lineStart;
  r.logCount = 0;
  r.logOpen = 1;
  return r;
}

void Pair(Modification& r) {
  r.index = Scene.Focus;
  r.index2 = Scene.FocusOld;
}

void CopyItem(Modification& r, int i, CObject3D* o, bool asleep) {
  UndoItem* it = r.items.InsertLast();
  it->index = i;
  it->flags = 0;
  it->copy = asleep ? AsleepCopy(o) : Copy(o);
}

void PositionItem(Modification& r, int i, CObject3D* o) {
  UndoItem* it = r.items.InsertLast();
  it->index = i;
  it->flags = 1;
  it->position = o->Coo;
  it->rotation = o->Rot;
  it->copy = nullptr;
}

// One item per selected object of the active table.
enum ItemForm { COPY_ASLEEP, COPY_AWAKE, POSITION };
void SelectedItems(Modification& r, ItemForm form) {
  for (int i = 0; i < ActiveCount(); ++i) {
    CObject3D* o = Active(i);
    if (!WorldObjectSelected[i] || !o) continue;
    if (form == POSITION)
      PositionItem(r, i, o);
    else
      CopyItem(r, i, o, form == COPY_ASLEEP);
  }
}

bool AnySelected() {
  for (int i = 0; i < ActiveCount(); ++i)
    if (WorldObjectSelected[i] && Active(i)) return true;
  return false;
}

// The selection-mode record of the copy, rotation and set kinds.
void SelectionRecord(int id, ItemForm form) {
  Modification& r = Open(id);
  Pair(r);
  r.added = TOGGLE_ADDED ? 1 : 0;
  r.listMode = form == POSITION ? 2 : 1;
  SelectedItems(r, form);
}

// The current object kept whole.
void SingleCopy(int id) {
  if (!CurrentValid()) return;
  Modification& r = Open(id);
  Pair(r);
  r.copy = AsleepCopy(Active(Scene.Focus));
  r.added = TOGGLE_ADDED ? 1 : 0;
}

void ObjectCopies(int id) {
  if (TOGGLE_SELECTION) {
    SelectionRecord(id, TabKeys[13] ? POSITION : COPY_ASLEEP);
    return;
  }
  if (!TOGGLE_TREEEDIT) SingleCopy(id);
}

// Position and rotation of the current object, and of the added objects linked
// below it.
void TransformForm(int id) {
  CObject3D* o = Active(Scene.Focus);
  if (!o) return;
  Modification& r = Open(id);
  r.fullCopy = 0;
  Pair(r);
  r.position = o->Coo;
  r.rotation = o->Rot;
  r.added = TOGGLE_ADDED ? 1 : 0;
  if (!TOGGLE_ADDED || HasChilds(Scene.Focus) == -1) return;
  r.listMode = 1;
  const int na = AddedCount();
  for (int i = 0; i < na; ++i)
    if (Scene.Added[i]) Scene.Added[i]->LinkDepth = 0;
  Scene.TagAddedLink(0, Scene.Focus);
  o->LinkDepth = -1;
  for (int i = 0; i < na; ++i)
    if (Scene.Added[i] && Scene.Added[i]->LinkDepth != 0) PositionItem(r, i, Scene.Added[i]);
}

void Group(int group) {
  if (OldwmId != group) SELECT_VERTICES_COUNT_UNLOAD = 0;
  OldwmId = group;
}

void Advance() {
  const int period = CONGRUENCE_SELECT_VERTICES_MODIF_COUNTER > 0 ? CONGRUENCE_SELECT_VERTICES_MODIF_COUNTER : 1;
  SELECT_VERTICES_COUNT_UNLOAD = (SELECT_VERTICES_COUNT_UNLOAD + 1) % period;
}

// The vertex-edit form of the rotations and translations: the current object kept whole.
void FullCopy(int id) {
  Modification& r = Open(id);
  r.fullCopy = 1;
  Pair(r);
  r.copy = AsleepCopy(Active(Scene.Focus));
  r.added = TOGGLE_ADDED ? 1 : 0;
}

void Rotations(int id) {
  if (id >= 40062 && id <= 40067) Group(2);
  if (TOGGLE_SELECTION) {
    SelectionRecord(id, COPY_ASLEEP);
    return;
  }
  if (TOGGLE_TREEEDIT || TOGGLE_GREEN) return;
  if (NB_SELECTED_VERTICES != 0) {
    if (!CurrentValid()) return;
    FullCopy(id);
    Advance();
    return;
  }
  TransformForm(id);
}

// A step on the bone nodes (Shift held): copies of the nodes' values.
void NodesForm(int id) {
  const int i = Scene.Focus;
  Modification& r = Open(id);
  Pair(r);
  r.added = 0;
  const int count = Scene.WorldNodesCount[i];
  r.boneCount = count < 0 ? 0 : count > UNDO_BONES ? (int)UNDO_BONES : count;
  for (int k = 0; k < r.boneCount; ++k)
    r.bones[k] = Scene.WorldNodes[i][k] ? new CNode(*Scene.WorldNodes[i][k]) : nullptr;
  r.nodeCopies = 1;
}

void Translations(int id) {
  if (id == 40045 || (id >= 40047 && id <= 40051)) Group(1);
  if (TOGGLE_SELECTION) {
    Modification& r = Open(id);
    Pair(r);
    r.added = TOGGLE_ADDED ? 1 : 0;
    r.listMode = 1;
    SelectedItems(r, POSITION);
    return;
  }
  if (TOGGLE_TREEEDIT || TOGGLE_GREEN) return;
  if (NB_SELECTED_VERTICES != 0) {
    if (!CurrentValid()) return;
    if (SELECT_VERTICES_COUNT_UNLOAD == 0) FullCopy(id);
    Advance();
    return;
  }
  TransformForm(id);
}

void ObjectLists(int id) {
  if (TOGGLE_SELECTION && !AnySelected()) {
    DialogInfos("You must select at least one object.");
    return;
  }
  Modification& r = Open(id);
  r.copyCount = 0;
  Pair(r);
  r.added = TOGGLE_ADDED ? 1 : 0;
  r.listMode = TOGGLE_SELECTION;
  r.savedCount = WorldCount();
  r.savedCount2 = AddedCount();
  memcpy(r.shapes, Scene.AddedProps, sizeof r.shapes);
  InitUndoMoves(r.selection);
}

bool WorldValid(int i) { return i >= 0 && i < WorldCount() && Scene.World[i]; }

void DetachFaces(int id) {
  if (TOGGLE_SELECTION || TOGGLE_ADDED || !WorldValid(Scene.Focus)) return;
  Modification& r = Open(id);
  Pair(r);
  r.copy = AsleepCopy(Scene.World[Scene.Focus]);
  r.worldCount = WorldCount();
}

// A world object with the child object attached to it.
CObject3D* CopyWithChild(CObject3D* o) {
  CObject3D* c = Copy(o);
  if (c && o->child && !c->child) c->child = UndoCopy(o->child);
  UndoSleep(c);
  return c;
}

void TwoObjects(int id) {
  const int a = Scene.Focus, b = Scene.FocusOld;
  if (TOGGLE_ADDED || TOGGLE_SELECTION || !WorldValid(a) || !WorldValid(b) || a == b) return;
  Modification& r = Open(id);
  r.kept = r.kept2 = 1;
  Pair(r);
  r.copy = CopyWithChild(Scene.World[a]);
  r.smoothing = Scene.WorldAttribute[a];
  r.copy2 = CopyWithChild(Scene.World[b]);
  r.smoothing2 = Scene.WorldAttribute[b];
  r.copyCount = WorldCount();
}

void Appended(int id, int index, int added) {
  Modification& r = Open(id);
  r.index = index;
  r.index2 = Scene.Focus;
  r.focusOld = Scene.FocusOld;
  r.added = added;
  r.listMode = 0;
  // The physics shape byte of the slot the appended object takes: a free slot
  // holds what the table held there, which the removal would not put back.
  r.smoothing = index >= 0 && index < SCENE_OBJECTS ? Scene.AddedProps[index] : 0;
}

void AllObjects(int id) {
  Modification& r = Open(id);
  r.copyCount = 0;
  Pair(r);
  r.listMode = TOGGLE_SELECTION;
  if (!TOGGLE_ADDED) {
    r.added = 0;
    r.smoothing = WorldValid(Scene.Focus) ? Scene.WorldAttribute[Scene.Focus] : 0;
    r.savedCount = WorldCount();
    for (int i = 0; i < r.savedCount; ++i) {
      CopyItem(r, i, Scene.World[i], false);
      r.items.Last->data.flags = (short)((Scene.WorldAttribute[i] ? 1 : 0) + (WorldObjectSelected[i] ? 4 : 0));
      ++r.copyCount;
    }
  } else {
    r.added = 1;
    r.savedCount = AddedCount();
    for (int i = 0; i < r.savedCount; ++i) {
      CopyItem(r, i, Scene.Added[i], false);
      r.items.Last->data.flags = (short)WorldObjectSelected[i];
      ++r.copyCount;
    }
  }
}

void SetKind(int id) {
  if (TOGGLE_SELECTION) {
    SelectionRecord(id, COPY_ASLEEP);
    return;
  }
  SingleCopy(id);
}

void Duplicates(int id) {
  Modification& r = Open(id);
  r.copyCount = 0;
  Pair(r);
  r.added = TOGGLE_ADDED ? 1 : 0;
  r.savedCount = ActiveCount();
  if (!TOGGLE_SELECTION) {
    r.listMode = 0;
    return;
  }
  r.listMode = 1;
  for (int i = 0; i < ActiveCount(); ++i) {
    if (!WorldObjectSelected[i] || !Active(i)) continue;
    UndoItem* it = r.items.InsertLast();
    it->index = i;
    it->flags = 0;
    it->copy = nullptr;
    ++r.copyCount;
  }
}

void Population(int id) {
  Modification& r = Open(id);
  r.copyCount = AddedCount();
  Pair(r);
}

void RecordDelete(int id) {
  if (TOGGLE_GREEN || !CurrentValid()) return;
  Modification& r = Open(id);
  Pair(r);
  r.added = TOGGLE_ADDED ? 1 : 0;
  if (TOGGLE_SELECTION) {
    r.listMode = 1;
    SelectedItems(r, COPY_AWAKE);
    return;
  }
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) {
    r.copy = AsleepCopy(Scene.Added[i]);
    r.attribute = Scene.AddedProps[i];
    return;
  }
  r.copy = AsleepCopy(Scene.World[i]);
  // The bone tree and bones leave the scene with the object.
  r.tree = Scene.WorldTrees[i];
  Scene.WorldTrees[i] = nullptr;
  const int count = Scene.WorldNodesCount[i];
  r.boneCount = count < 0 ? 0 : count > UNDO_BONES ? (int)UNDO_BONES : count;
  for (int k = 0; k < UNDO_BONES; ++k) {
    r.bones[k] = k < r.boneCount ? Scene.WorldNodes[i][k] : nullptr;
    Scene.WorldNodes[i][k] = nullptr;
  }
  Scene.WorldNodesCount[i] = 0;
}

void Fur(int id) {
  Modification& r = Open(id);
  Pair(r);
  r.addedCount = AddedCount();
  r.added = 1;
  r.listMode = 0;
}

int RendererLights() {
  return Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? (int)RENDER_LIGHTS : Render.lightCount;
}

void RecordAddLight() {
  Modification& r = Open(UNDO_ADD_LIGHT);
  r.listMode = RendererLights();
}

void RecordDeleteLight() {
  const int n = SelectedLight;
  if (n < 0 || n >= RendererLights()) return;
  const CLight3D& l = Render.lights[n];
  Modification& r = Open(UNDO_DELETE_LIGHT);
  r.position.Init(l.pos[0], l.pos[1], l.pos[2]);
  r.light[0] = l.color[0];
  r.light[1] = l.color[2];
  r.light[2] = l.color[1];
  r.light[3] = l.attenuation;
  r.index = AddedCount();
  r.index2 = Scene.Focus;
  r.added = 0;
  r.listMode = RendererLights();
}

void RecordDeleteVegetal() {
  const int v = Scene.Focus;
  if (v < 0 || v >= Scene.nbVegetals || v >= SCENE_OBJECTS || !Scene.VegetalData[v]) return;
  Modification& r = Open(UNDO_DELETE_VEGETAL);
  Pair(r);
  memcpy(r.vegetal, Scene.VegetalData[v], sizeof r.vegetal);
  if (Scene.Vegetals[v].Near) r.position = Scene.Vegetals[v].Near->position;
}

void RecordAddVegetal() {
  Modification& r = Open(UNDO_ADD_VEGETAL);
  Pair(r);
  r.vegetalIndex = Scene.nbVegetals;
}

// The slots the current object's faces use, each kept whole.
void TextureCopies(int id) {
  const CObject3D* o = Active(Scene.Focus);
  if (!o || TOGGLE_SELECTION) return;
  int slots[UNDO_SLOT_COPIES], n = 0;
  for (int f = 0; f < o->nFaces && n < UNDO_SLOT_COPIES; ++f) {
    const int s = o->Faces[f].nT;
    if (s < 0 || s >= UNDO_SLOTS || !Scene.Textures[s].Present) continue;
    bool seen = false;
    for (int k = 0; k < n; ++k) seen = seen || slots[k] == s;
    if (!seen) slots[n++] = s;
  }
  if (n == 0) return;
  Modification& r = Open(id);
  Pair(r);
  r.added = TOGGLE_ADDED ? 1 : 0;
  r.slotCopies = UndoCopySlots(slots, n);
  r.slotCopyCount = n;
}

void Record(int id) {
  const UndoKind kind = UndoKindOf(id);
  if (kind == KIND_COPIES || kind == KIND_SCALE || kind == KIND_ROTATION || kind == KIND_TRANSLATION)
    if (TabKeys[32]) TA_last = 0;
  if ((kind == KIND_SCALE || kind == KIND_ROTATION || kind == KIND_TRANSLATION) && NodingSelected()) {
    NodesForm(id);
    return;
  }
  switch (kind) {
    case KIND_COPIES:
      ObjectCopies(id);
      break;
    case KIND_SCALE:
      Group(3);
      ObjectCopies(id);
      break;
    case KIND_ROTATION:
      Rotations(id);
      break;
    case KIND_TRANSLATION:
      Translations(id);
      break;
    case KIND_LISTS:
      ObjectLists(id);
      break;
    case KIND_DETACH:
      DetachFaces(id);
      break;
    case KIND_TWO:
      TwoObjects(id);
      break;
    case KIND_APPEND_WORLD:
      Appended(id, WorldCount(), 0);
      break;
    case KIND_APPEND_ADDED:
      Appended(id, AddedCount(), 0);
      break;
    case KIND_APPENDED: {
      Modification& r = Open(id);
      r.copyCount = 0;
      Pair(r);
      r.added = TOGGLE_ADDED ? 1 : 0;
      r.savedCount = ActiveCount();
      break;
    }
    case KIND_ALL:
      AllObjects(id);
      break;
    case KIND_SET:
      SetKind(id);
      break;
    case KIND_DUPLICATES:
      Duplicates(id);
      break;
    case KIND_POPULATION:
      Population(id);
      break;
    case KIND_DELETE:
      RecordDelete(id);
      break;
    case KIND_CREATE_ADDED:
      Appended(id, AddedCount(), 1);
      break;
    case KIND_FUR:
      Fur(id);
      break;
    case KIND_ADD_LIGHT:
      RecordAddLight();
      break;
    case KIND_DELETE_LIGHT:
      RecordDeleteLight();
      break;
    case KIND_DELETE_VEGETAL:
      RecordDeleteVegetal();
      break;
    case KIND_ADD_VEGETAL:
      RecordAddVegetal();
      break;
    case KIND_TEXTURES:
      TextureCopies(id);
      break;
    case KIND_NONE:
      break;
  }
}

}  // namespace

void FinishUndoLines() {
  Modification& r = Undo[0];
  if (!r.logOpen) return;
  r.logCount = nScriptEdit_Log - r.logFirst;
  if (r.logCount < 0) r.logCount = 0;
  r.logOpen = 0;
}

void UndoClaimLines(int first) {
  Modification& r = Undo[0];
  if (nb_Undo < 1 || r.kind == -1 || first < 0 || first >= r.logFirst) return;
  // Only lines that no older record owns.
  for (int i = 1; i < UNDO_RECORDS; ++i) {
    const Modification& o = Undo[i];
    if (o.kind != -1 && o.logCount > 0 && o.logFirst + o.logCount > first) first = o.logFirst + o.logCount;
  }
  if (first >= r.logFirst) return;
  if (!r.logOpen) r.logCount += r.logFirst - first;
  r.logFirst = first;
}

// The snapshot of one id; logged: with the id's keyword line.
static void Snapshot(int id, int value, bool logged) {
  // The previous command has ended: its lines are those appended so far.
  FinishUndoLines();
  CloseUndoMoves();
  lineStart = nScriptEdit_Log;
  switch (id) {
    case -666666:
      if (value >= 0 && value < AddedCount() && Scene.Added[value]) {
        Modification& r = Open(UNDO_FACES_DELETE);
        r.index = value;
        r.index2 = Scene.FocusOld;
        r.copy = AsleepCopy(Scene.Added[value]);
        r.added = 1;
      }
      return;
    case -2345:
      if (value == 1) Record(UNDO_ADD_LIGHT);
      if (value == 0) Record(UNDO_DELETE_LIGHT);
      return;
    case -1234:
      if (value == 1) Record(UNDO_DELETE_VEGETAL);
      if (value == 0) Record(UNDO_ADD_VEGETAL);
      return;
    case -777:
      Record(UNDO_CREATE_ADDED);
      return;
    case -666:
      Record(UNDO_FACES_DELETE);
      return;
    default:
      break;
  }
  const int row = logged ? script_getId(id) : SCRIPT_UNKNOWN;
  if (row >= 1) ScriptEditLogAdd(script_log(row, ""));
  Record(id);
}

void backup_undo(int id, int value) { Snapshot(id, value, true); }

void backup_undo_nolog(int id, int value) { Snapshot(id, value, false); }

void InstallUndoHooks() {
  BackupUndoHook = backup_undo;
  UndoRecordHook = backup_undo;
  FinishUndoLinesHook = FinishUndoLines;
  UndoClaimLinesHook = UndoClaimLines;
  DeleteWorldSelectedHook = DeleteWorldSelected;
  DeleteAddedSelectedHook = DeleteAddedSelected;
  DeleteAmpoulesHook = DeleteAmpoules;
  DeleteVegetalHook = DeleteVegetal;
  AddNTHook = AddNT;
  UndoCountHook = [] { return nb_Undo < UNDO_RECORDS ? nb_Undo : (int)UNDO_RECORDS; };
  UndoKindHook = [](int record) { return record >= 0 && record < nb_Undo && record < UNDO_RECORDS ? Undo[record].kind : -1; };
  UndoLabelHook = string_undo;
}
