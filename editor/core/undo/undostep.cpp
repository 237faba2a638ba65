// The undo step: the scene gets back what record 0 kept for its kind, the log
// loses exactly the lines that record's command appended, and the record is
// dropped. There is no redo.
#include <stdlib.h>  // Required for: malloc
#include <string.h>  // Required for: memcpy

#include <utility>  // Required for: std::swap

#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undocopy.h"
#include "editor/core/undo/undoframe.h"
#include "editor/core/undo/undokinds.h"
#include "editor/core/undo/undomoves.h"
#include "editor/state/extra_undo.h"  // Required for: CALC_METABALLS
#include "editor/state/hooks_undo.h"
#include "editor/state/modes.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode, NODE_CHILD_SLOTS
#include "render/api.h"          // Required for: Render
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneVegetalParams
#include "scene/selection.h"
#include "world/vegetal.h"

namespace {

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
CObject3D** Table(int added) { return added ? Scene.Added : Scene.World; }
int& Count(int added) { return added ? Scene.nbAdded : Scene.nbWorld; }
bool InTable(int added, int i) { return i >= 0 && i < Clamp(Count(added)); }

void PairBack(const Modification& r) {
  Scene.Focus = r.index;
  Scene.FocusOld = r.index2;
}

// The bone nodes' values from their copies; the links between the nodes stay.
void NodesBack(Modification& r) {
  PairBack(r);
  const int i = r.index;
  if (i < 0 || i >= SCENE_OBJECTS) return;
  const int count = Scene.WorldNodesCount[i] < r.boneCount ? Scene.WorldNodesCount[i] : r.boneCount;
  for (int k = 0; k < count; ++k) {
    CNode* live = Scene.WorldNodes[i][k];
    const CNode* copy = r.bones[k];
    if (!live || !copy) continue;
    CNode* const prev = live->Prev;
    CNode* childs[NODE_CHILD_SLOTS];
    memcpy(childs, live->Childs, sizeof childs);
    const int nbChilds = live->NbChilds;
    *live = *copy;
    live->Prev = prev;
    memcpy(live->Childs, childs, sizeof childs);
    live->NbChilds = nbChilds;
  }
  if (Scene.World[i]) Scene.World[i]->Modified = 1;
}

// What the kind did not hand back is released with the record.
void Drop(Modification& r) {
  ReleaseUndoRecord(&r);
  DeleteUndo();
}

// The copy back into slot i of the record's table, the object there released.
// World objects: every face's depth-sort value is reset; added objects (with
// keepEnv): the released object's environment byte goes to the copy. A copy
// that cannot go back is released.
void PutBack(int added, int i, CObject3D* copy, bool keepEnv) {
  if (!copy) return;
  if (!InTable(added, i)) {
    ReleaseUndoObject(copy);
    return;
  }
  CObject3D*& slot = Table(added)[i];
  UndoWake(copy);
  if (slot && slot != copy) {
    if (added && keepEnv) copy->Env = slot->Env;
    ReleaseUndoObject(slot);
  }
  slot = copy;
  copy->Modified = 1;
  if (!added)
    for (int f = 0; f < copy->nFaces; ++f) copy->Faces[f].coef = -1;
}

// The placement back; changed: the object's buffers are rebuilt too (the items
// of several objects ask it, a single placement does not).
void Place(int added, int i, const CVector& position, const CVector& rotation, bool changed) {
  if (!InTable(added, i)) return;
  if (CObject3D* o = Table(added)[i]) {
    o->Coo = position;
    o->Rot = rotation;
    if (changed) o->Modified = 1;
  }
}

void ReleaseSlot(int added, int i) {
  if (i < 0 || i >= SCENE_OBJECTS) return;
  CObject3D*& slot = Table(added)[i];
  ReleaseUndoObject(slot);
  slot = nullptr;
}

// Objects from slot first to the end of the table released; count = first.
void Truncate(int added, int first) {
  if (first < 0) first = 0;
  for (int i = first; i < Clamp(Count(added)); ++i) ReleaseSlot(added, i);
  Count(added) = Clamp(first);
}

void ClearSelection(int added) {
  for (int i = 0; i < Clamp(Count(added)); ++i) WorldObjectSelected[i] = 0;
}

// World slot from, with its bone tree, bones and smoothing byte, into slot to.
void MoveWorldSlot(int from, int to) {
  Scene.World[to] = Scene.World[from];
  Scene.WorldTrees[to] = Scene.WorldTrees[from];
  Scene.WorldAttribute[to] = Scene.WorldAttribute[from];
  Scene.WorldNodesCount[to] = Scene.WorldNodesCount[from];
  memcpy(Scene.WorldNodes[to], Scene.WorldNodes[from], sizeof Scene.WorldNodes[to]);
  Scene.World[from] = nullptr;
  Scene.WorldTrees[from] = nullptr;
  Scene.WorldNodesCount[from] = 0;
  memset(Scene.WorldNodes[from], 0, sizeof Scene.WorldNodes[from]);
}

// The object in world slot i moves to the end of the table.
bool MoveToEnd(int i) {
  const int n = Clamp(Scene.nbWorld);
  if (i < 0 || i >= n || n >= SCENE_OBJECTS) return false;
  MoveWorldSlot(i, n);
  Scene.nbWorld = n + 1;
  return true;
}

// A copy appended at the end of the record's table.
void Append(int added, CObject3D* copy) {
  if (!copy) return;
  const int n = Clamp(Count(added));
  if (n >= SCENE_OBJECTS) {
    ReleaseUndoObject(copy);
    return;
  }
  UndoWake(copy);
  copy->Modified = 1;
  Table(added)[n] = copy;
  Count(added) = n + 1;
}

void CallHook(UndoRemoveFunction hook) {
  if (hook) hook();
}

// The items of the record, each with its copy woken.
template <class F>
void EachItem(Modification& r, F f) {
  for (CElement<UndoItem>* e = r.items.First; e; e = e->next) {
    UndoWake(e->data.copy);
    f(e->data);
    e->data.copy = nullptr;
  }
  r.items.Free();
}

void ObjectCopies(Modification& r) {
  if (r.listMode == 0) {
    PutBack(r.added, r.index, r.copy, !r.envChanged);
    r.copy = nullptr;
  } else if (r.listMode == 1) {
    EachItem(r, [&](UndoItem& it) { PutBack(r.added, it.index, it.copy, false); });
  } else {
    EachItem(r, [&](UndoItem& it) { Place(r.added, it.index, it.position, it.rotation, true); });
  }
  if (r.listMode != 2) PairBack(r);
}

void Rotations(Modification& r) {
  if (r.listMode == 0) {
    if (r.fullCopy) {
      PutBack(r.added, r.index, r.copy, !r.envChanged);
      r.copy = nullptr;
    } else {
      Place(r.added, r.index, r.position, r.rotation, false);
    }
  } else {
    EachItem(r, [&](UndoItem& it) {
      if (it.flags == 0)
        PutBack(r.added, it.index, it.copy, false);
      else
        Place(r.added, it.index, it.position, it.rotation, true);
    });
  }
  PairBack(r);
}

void Translations(Modification& r) {
  if (r.listMode == 0) {
    if (r.fullCopy) {
      PutBack(r.added, r.index, r.copy, false);
      r.copy = nullptr;
    } else {
      Place(r.added, r.index, r.position, r.rotation, false);
    }
    PairBack(r);
  } else {
    EachItem(r, [&](UndoItem& it) { Place(r.added, it.index, it.position, it.rotation, true); });
  }
}

void ObjectLists(Modification& r) {
  PairBack(r);
  TOGGLE_ADDED = r.added;
  TOGGLE_SELECTION = r.listMode;
  // Without the mapping of the command's end the tables stay as they are.
  if (!r.worldMoves || !r.addedMoves) return;
  RecoverUndoMoves();
  memcpy(Scene.AddedProps, r.shapes, sizeof r.shapes);
  Scene.nbWorld = Clamp(r.savedCount);
  Scene.nbAdded = Clamp(r.savedCount2);
}

void DetachFaces(Modification& r) {
  PutBack(0, r.index, r.copy, false);
  r.copy = nullptr;
  Scene.Focus = r.worldCount;
  CallHook(DeleteWorldSelectedHook);
  PairBack(r);
}

// The operands' slots back as the command found them. A removed operand's
// slot took the table's last object (the command removed the higher slot
// first), so the removals are undone lower slot first: the object in the slot
// goes back to the end, or, where the operand was the last object itself, the
// table grows by that slot again. A replaced operand's result is released.
void TwoObjects(Modification& r) {
  int removed[2], n = 0;
  if (r.kept == 0) removed[n++] = r.index;
  if (r.kept2 == 0) removed[n++] = r.index2;
  if (n == 2 && removed[0] > removed[1]) std::swap(removed[0], removed[1]);
  for (int k = 0; k < n; ++k) {
    const int s = removed[k];
    if (s < 0 || s >= SCENE_OBJECTS) continue;
    if (s < Clamp(Scene.nbWorld))
      MoveToEnd(s);
    else if (s == Clamp(Scene.nbWorld))
      Scene.nbWorld = s + 1;
  }
  if (r.kept != 0) ReleaseSlot(0, r.index);
  if (r.kept2 != 0) ReleaseSlot(0, r.index2);
  const struct {
    int slot;
    CObject3D* copy;
    unsigned char smoothing;
  } back[2] = {{r.index, r.copy, r.smoothing}, {r.index2, r.copy2, r.smoothing2}};
  for (const auto& b : back) {
    if (!b.copy) continue;
    if (b.slot < 0 || b.slot >= SCENE_OBJECTS) {
      ReleaseUndoObject(b.copy);
      continue;
    }
    PutBack(0, b.slot, b.copy, false);
    Scene.WorldAttribute[b.slot] = b.smoothing;
  }
  r.copy = r.copy2 = nullptr;
  PairBack(r);
}

void Split(Modification& r) {
  PutBack(0, r.index, r.copy, false);
  // The second object was not touched: its copy is not needed.
  ReleaseUndoObject(r.copy2);
  r.copy = r.copy2 = nullptr;
  if (InTable(0, r.index)) Scene.WorldAttribute[r.index] = r.smoothing;
  // The piece the split appended, in the last slot.
  const int n = Clamp(Scene.nbWorld);
  if (n > 0) {
    Scene.nbWorld = n - 1;
    ReleaseSlot(0, n - 1);
  }
  PairBack(r);
}

void AppendedOne(Modification& r, int added, UndoRemoveFunction hook) {
  const int saved = Scene.Focus;
  Scene.Focus = r.index;
  CallHook(hook);
  // The freed last slot of the added table gets its shape byte back.
  if (added && r.index >= 0 && r.index < SCENE_OBJECTS && Count(1) == r.index) Scene.AddedProps[r.index] = r.smoothing;
  // A current index of the other table stays as it was.
  if ((TOGGLE_ADDED ? 1 : 0) != added) {
    Scene.Focus = saved;
    return;
  }
  // The current and previous objects of before the command, as far as they
  // are still in the table.
  const int n = Clamp(Count(added));
  Scene.Focus = r.index2 >= 0 && r.index2 < n ? r.index2 : saved < n ? saved : n - 1;
  if (r.focusOld >= 0 && r.focusOld < n) Scene.FocusOld = r.focusOld;
}

void AllObjects(Modification& r) {
  TOGGLE_SELECTION = r.listMode;
  PairBack(r);
  ClearSelection(r.added);
  Truncate(r.added, 0);
  Count(r.added) = Clamp(r.savedCount);
  EachItem(r, [&](UndoItem& it) {
    if (it.index < 0 || it.index >= SCENE_OBJECTS) {
      ReleaseUndoObject(it.copy);
      return;
    }
    Table(r.added)[it.index] = it.copy;
    if (it.copy) it.copy->Modified = 1;
    if (r.added) {
      WorldObjectSelected[it.index] = it.flags;
    } else {
      WorldObjectSelected[it.index] = (it.flags & 4) ? 1 : 0;
      Scene.WorldAttribute[it.index] = (it.flags & 1) ? 1 : 0;
    }
  });
}

void SetKind(Modification& r) {
  if (r.listMode == 1) {
    EachItem(r, [&](UndoItem& it) { PutBack(r.added, it.index, it.copy, false); });
  } else {
    PutBack(r.added, r.index, r.copy, !r.envChanged);
    r.copy = nullptr;
  }
  PairBack(r);
}

void Duplicates(Modification& r) {
  if (r.listMode == 1) {
    ClearSelection(r.added);
    Truncate(r.added, r.savedCount);
    EachItem(r, [&](UndoItem& it) {
      if (!InTable(r.added, it.index)) return;
      WorldObjectSelected[it.index] = 1;
      if (CObject3D* o = Table(r.added)[it.index]) o->Modified = 1;
    });
  } else {
    Truncate(r.added, r.savedCount);
    TOGGLE_SELECTION = 0;
  }
  PairBack(r);
}

void Population(Modification& r) {
  PairBack(r);
  Truncate(1, r.copyCount);
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
}

void Delete(Modification& r) {
  if (r.listMode == 1) {
    EachItem(r, [&](UndoItem& it) { Append(r.added, it.copy); });
    return;
  }
  if (r.added) {
    const int n = Clamp(Scene.nbAdded);
    if (n < SCENE_OBJECTS && r.copy) Scene.AddedProps[n] = (unsigned char)r.attribute;
    Append(1, r.copy);
    r.copy = nullptr;
    PairBack(r);
    return;
  }
  const int i = r.index, n = Clamp(Scene.nbWorld);
  if (!r.copy || i < 0 || i > n || n >= SCENE_OBJECTS) {
    PairBack(r);
    return;
  }
  // The object that took the slot moves to the end, with what is its own.
  if (i < n) MoveWorldSlot(i, n);
  UndoWake(r.copy);
  r.copy->Modified = 1;
  Scene.World[i] = r.copy;
  r.copy = nullptr;
  Scene.WorldTrees[i] = r.tree;
  r.tree = nullptr;
  if (r.boneCount > 0) {
    Scene.WorldNodesCount[i] = (short)r.boneCount;
    memcpy(Scene.WorldNodes[i], r.bones, sizeof r.bones);
  }
  r.boneCount = 0;
  Scene.nbWorld = n + 1;
  PairBack(r);
}

void DeleteLight(Modification& r) {
  const int n = Scene.nbLights < 0 ? 0 : Scene.nbLights;
  if (n >= RENDER_LIGHTS) return;
  Render.SetLightPoint(n, r.position, r.light[0], r.light[2], r.light[1], r.light[3], 50.0f);
  Scene.nbLights = n + 1;
  Render.lightCount = Scene.nbLights;
}

void DeleteVegetal(Modification& r) {
  const int v = Scene.nbVegetals < 0 ? 0 : Scene.nbVegetals;
  if (v >= SCENE_OBJECTS) return;
  unsigned char* record = (unsigned char*)malloc(UNDO_VEGETAL_BYTES);
  if (!record) return;
  memcpy(record, r.vegetal, UNDO_VEGETAL_BYTES);
  Scene.VegetalData[v] = record;
  Scene.nbVegetals = v + 1;
  CVegetalParams* params = SceneVegetalParams(record);
  int offset = 0;
  for (int j = 0; j < v; ++j)
    if (Scene.Vegetals[j].Near && Scene.Vegetals[j].Near->useMetaballs != 1) offset += 3;
  CVegetal* parts[2] = {new CVegetal, new CVegetal};
  for (int k = 0; k < 2; ++k) {
    CVegetal* p = parts[k];
    p->leavesMin.Init(100000, 100000, 100000);
    p->leavesMax.Init(-100000, -100000, -100000);
    p->api = &Render;
    p->useMetaballs = Scene.MetaVegetation == 0 ? 0 : 1;
    p->gen(params, VegetalRecordFloat(record, 9), offset, k);
    p->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20), VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
    p->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25), VegetalRecordInt(record, 26), VegetalRecordInt(record, 27));
    p->position = r.position;
  }
  Scene.Vegetals[v].Near = parts[0];
  Scene.Vegetals[v].Far = parts[1];
  TOGGLE_GREEN = 1;
  PairBack(r);
}

// The lines that record r's command appended, within the log.
void RemoveOwnLines(const Modification& r) {
  const int count = r.logOpen ? nScriptEdit_Log - r.logFirst : r.logCount;
  ScriptEditLogRemove(r.logFirst, count);
}

}  // namespace

void execute_undo() {
  // A command whose dialog has closed since may have changed nothing.
  UndoFrameSettle();
  if (nb_Undo < 1) return;
  ACTIVATE_TRANSFORM = 0;
  SELECT_VERTICES_COUNT_UNLOAD = 0;
  Modification& r = Undo[0];
  if (r.kind == -1) return;
  const UndoKind kind = UndoKindOf(r.kind);
  const bool undone = r.sceneOnly || (kind != KIND_NONE && !(r.kind == UNDO_SPLIT && TOGGLE_SELECTION));
  if (undone) RemoveOwnLines(r);
  for (CObject3D* c : {r.copy2, r.copy})
    if (c) {
      c->Modified = 1;
      UndoWake(c);
    }
  CALC_METABALLS = 1;
  if (!undone) return;
  if (r.sceneOnly || r.nodeCopies) {
    if (r.nodeCopies) NodesBack(r);
    UndoSceneBack(r);
    Drop(r);  // the copies go with the record
    return;
  }
  switch (kind) {
    case KIND_COPIES:
    case KIND_SCALE:
      ObjectCopies(r);
      break;
    case KIND_ROTATION:
      Rotations(r);
      break;
    case KIND_TRANSLATION:
      Translations(r);
      break;
    case KIND_LISTS:
      ObjectLists(r);
      break;
    case KIND_DETACH:
      DetachFaces(r);
      break;
    case KIND_TWO:
      if (r.kind == UNDO_SPLIT)
        Split(r);
      else
        TwoObjects(r);
      break;
    case KIND_APPEND_WORLD:
      AppendedOne(r, 0, DeleteWorldSelectedHook);
      break;
    case KIND_APPEND_ADDED:
      AppendedOne(r, 1, DeleteAddedSelectedHook);
      break;
    case KIND_APPENDED:
      ClearSelection(r.added);
      Truncate(r.added, r.savedCount);
      PairBack(r);
      break;
    case KIND_ALL:
      AllObjects(r);
      break;
    case KIND_SET:
      SetKind(r);
      break;
    case KIND_DUPLICATES:
      Duplicates(r);
      break;
    case KIND_POPULATION:
      Population(r);
      break;
    case KIND_DELETE:
      Delete(r);
      break;
    case KIND_CREATE_ADDED: {
      const int saved = Scene.Focus;
      Scene.Focus = r.index;
      CallHook(DeleteAddedSelectedHook);
      // The freed slot gets its shape byte back, as an appended object's does.
      if (r.index >= 0 && r.index < SCENE_OBJECTS && Count(1) == r.index) Scene.AddedProps[r.index] = r.smoothing;
      Scene.Focus = saved;
      break;
    }
    case KIND_FUR:
      Scene.Focus = r.addedCount;
      CallHook(DeleteAddedSelectedHook);
      PairBack(r);
      TOGGLE_ADDED = 0;
      break;
    case KIND_ADD_LIGHT:
      SelectedLight = r.listMode;
      CallHook(DeleteAmpoulesHook);
      break;
    case KIND_DELETE_LIGHT:
      DeleteLight(r);
      break;
    case KIND_DELETE_VEGETAL:
      DeleteVegetal(r);
      break;
    case KIND_ADD_VEGETAL:
      Scene.Focus = r.vegetalIndex;
      CallHook(DeleteVegetalHook);
      PairBack(r);
      break;
    case KIND_TEXTURES:
      UndoPutBackSlots(r.slotCopies, r.slotCopyCount);
      PairBack(r);
      break;
    case KIND_NONE:
      return;
  }
  // The scene's own values last: the command's current object, camera and
  // colours as they were, whatever the kind's own step set.
  UndoSceneBack(r);
  Drop(r);
}

void marvelous_undo() {
  if (GEOMETRY_BLENDING != 0)
    for (int id : {40234, 40236, 40239}) SendMessage(1, 12, id, 1);
  if (GEOMETRY_TAPING != 0)
    for (int id : {40240, 40241, 40242}) SendMessage(1, 12, id, 1);
  SetEnablingStateToolBar();
  GEOMETRY_BLENDING = 0;
  GEOMETRY_TAPING = 0;
  BIDULE_SELECTED = 0;
}
