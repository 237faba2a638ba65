// The commands found by the index of their first word in script_strings, and
// the object-table commands among them: MERGE and MERGEADDED join the flagged
// objects into one "MERGED" object, DUPLICATE copies, DELETE removes the
// selected light, vegetal or objects. All act on the scene they are given.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy()

#include "editor/state/modes.h"  // Required for: TOGGLE_AMPOULES, TOGGLE_GREEN, SelectedLight
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"  // Required for: SCRIPT_STRINGS
#include "mesh/builder/builder.h"              // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"    // Required for: CTree
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "render/api.h"            // Required for: Render
#include "scene/anim.h"            // Required for: anim_class
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

namespace {

enum { MERGE_LINE = 23, MERGEADDED_LINE = 24, DUPLICATE_LINE = 33, DELETE_LINE = 44 };

int Clamp(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

template <typename T>
void MoveEntry(T* table, int from, int to) {
  table[to] = table[from];
  table[from] = T();
}

void ReleaseBuffer(CVertexBuffer*& vb) {
  FreeVB(vb);
  vb = nullptr;
}

void ReleaseObject(CObject3D*& o) {
  DeleteObject(o);
  o = nullptr;
}

// World object n goes with what the scene keeps for it beside the table.
void ReleaseWorld(QEL* q, int n) {
  q->SRCleanWO(n);
  ReleaseObject(q->World[n]);
  ReleaseObject(q->WorldParts[n]);
  ReleaseObject(q->WorldPartsB[n]);
  ReleaseObject(q->WorldPhysicEnv[n]);
  ReleaseObject(q->WorldPhysicObjects[n]);
  ReleaseBuffer(q->WorldLightmapVB[n]);
  QELFREENODEARRAY(q->WorldNodes[n], Clamp(q->WorldNodesCount[n], SCENE_NODES));
  q->WorldNodesCount[n] = 0;
  CTree*& tree = q->WorldTreesSaved[n] ? q->WorldTreesSaved[n] : q->WorldTrees[n];
  if (tree) {
    tree->Free();
    delete tree;
  }
  q->WorldTrees[n] = q->WorldTreesSaved[n] = nullptr;
}

// The key-frame track of an object (start pose and keys 0 to nbFrames) follows
// it to its new slot.
void MoveTrack(QEL* q, bool added, int from, int to) {
  anim_class* a = q->anim;
  if (!a || !a->allocated || a->nbFrames <= 0 || from >= ANIM_SLOTS || to >= ANIM_SLOTS) return;
  CVector* start = added ? a->startPositionAdded : a->startPosition;
  CVector* turn = added ? a->startRotationAdded : a->startRotation;
  CVector** positions = added ? a->positionAddedKeys : a->positionKeys;
  CVector** rotations = added ? a->rotationAddedKeys : a->rotationKeys;
  start[to] = start[from];
  turn[to] = turn[from];
  for (int k = 0; k <= a->nbFrames; ++k) {
    if (positions[to] && positions[from]) positions[to][k] = positions[from][k];
    if (rotations[to] && rotations[from]) rotations[to][k] = rotations[from][k];
  }
}

void MoveWorld(QEL* q, int last, int n) {
  MoveEntry(q->World, last, n);
  MoveEntry(q->WorldAttribute, last, n);
  MoveEntry(q->WorldTrees, last, n);
  MoveEntry(q->WorldTreesSaved, last, n);
  MoveEntry(q->WorldVB, last, n);
  MoveEntry(q->WorldEdgesVB, last, n);
  MoveEntry(q->WorldDynamicVB, last, n);
  MoveEntry(q->WorldEditVB, last, n);
  MoveEntry(q->WorldLightmapVB, last, n);
  MoveEntry(q->WorldParts, last, n);
  MoveEntry(q->WorldPartsB, last, n);
  MoveEntry(q->WorldPhysicEnv, last, n);
  MoveEntry(q->WorldPhysicObjects, last, n);
  MoveEntry(q->WorldVisible, last, n);
  MoveEntry(q->WorldOnlyShadows, last, n);
  MoveEntry(q->WorldAnimated, last, n);
  MoveEntry(q->WorldTags, last, n);
  MoveEntry(q->WorldLightingMode, last, n);
  for (int k = 0; k < SCENE_NODES; ++k) {
    q->WorldNodes[n][k] = q->WorldNodes[last][k];
    q->WorldNodes[last][k] = nullptr;
  }
  MoveEntry(q->WorldNodesCount, last, n);
  MoveTrack(q, false, last, n);
}

void ReleaseAdded(QEL* q, int n) {
  q->KillAdded(n);  // a buffer another instance shares is only forgotten
  ReleaseBuffer(q->AddedEditVB[n]);
  ReleaseBuffer(q->AddedDiffuseVB[n]);
  for (AddedPlacement*& p : q->AddedPlacements[n]) {
    delete p;
    p = nullptr;
  }
  q->AddedProps[n] = 0;
}

void MoveAdded(QEL* q, int last, int n) {
  MoveEntry(q->Added, last, n);
  MoveEntry(q->AddedProps, last, n);
  MoveEntry(q->AddedVB, last, n);
  MoveEntry(q->AddedEdgesVB, last, n);
  MoveEntry(q->AddedEditVB, last, n);
  MoveEntry(q->AddedDiffuseVB, last, n);
  MoveEntry(q->AddedVisible, last, n);
  MoveEntry(q->AddedOnlyShadows, last, n);
  MoveEntry(q->AddedAnimated, last, n);
  MoveEntry(q->AddedTags, last, n);
  for (int k = 0; k < 4; ++k) {
    q->AddedPlacements[n][k] = q->AddedPlacements[last][k];
    q->AddedPlacements[last][k] = nullptr;
  }
  MoveTrack(q, true, last, n);
  // Instances follow their mesh to its new slot; those of the removed one show their own.
  for (int i = 0; i < last; ++i)
    if (CObject3D* a = q->Added[i]) {
      if (a->Impostor == n)
        a->Impostor = -1;
      else if (a->Impostor == last)
        a->Impostor = n;
    }
}

// Slot n of a table is released; the last object (with its flag and what the
// scene keeps beside it) takes the slot and is marked changed.
void RemoveSlot(QEL* q, bool added, int n) {
  int& count = added ? q->nbAdded : q->nbWorld;
  const int total = Clamp(count, SCENE_OBJECTS);
  if (n < 0 || n >= total) return;
  const int last = total - 1;
  // The links of n go, those of the last object follow it to slot n.
  if (added) {
    q->UpdateLinks(n);
    ReleaseAdded(q, n);
  } else {
    q->UpdateLinksWorld(n);
    ReleaseWorld(q, n);
  }
  if (last != n) {
    if (added)
      MoveAdded(q, last, n);
    else
      MoveWorld(q, last, n);
    WorldObjectSelected[n] = WorldObjectSelected[last];
    if (CObject3D* moved = added ? q->Added[n] : q->World[n]) moved->Modified = 1;
  } else if (added) {
    for (int i = 0; i < last; ++i)
      if (q->Added[i] && q->Added[i]->Impostor == n) q->Added[i]->Impostor = -1;
  }
  WorldObjectSelected[last] = 0;
  count = last;
}

void RemoveFlagged(QEL* q, bool added) {
  for (int i = 0; i < Clamp(added ? q->nbAdded : q->nbWorld, SCENE_OBJECTS);) {
    if (WorldObjectSelected[i])
      RemoveSlot(q, added, i);  // the slot now holds the last object: look again
    else
      ++i;
  }
}

void ClampIndexes(QEL* q, int count) {
  if (q->Focus >= count) q->Focus = count - 1;
  if (q->FocusOld >= count) q->FocusOld = count - 1;
}

void MarkAll(QEL* q) {
  for (int i = 0; i < Clamp(q->nbWorld, SCENE_OBJECTS); ++i)
    if (q->World[i]) q->World[i]->Modified = 1;
  for (int i = 0; i < Clamp(q->nbAdded, SCENE_OBJECTS); ++i)
    if (q->Added[i]) q->Added[i]->Modified = 1;
}

// The mesh an added object shows: its own, or that of the added object its
// reference names (a reference outside the table counts as none).
CObject3D* ShownMesh(QEL* q, CObject3D* o) {
  const int k = o->Impostor;
  if (k >= 0 && k < Clamp(q->nbAdded, SCENE_OBJECTS) && q->Added[k]) return q->Added[k];
  return o;
}

// The operands of a merge flagged in WorldObjectSelected, with their vertex and
// face sums; false when there is nothing to merge.
bool MergeOperands(QEL* q, bool added, int* vertices, int* faces) {
  const int count = Clamp(added ? q->nbAdded : q->nbWorld, SCENE_OBJECTS);
  CObject3D** table = added ? q->Added : q->World;
  if (count == 0) return false;
  if (TOGGLE_SELECTION != 1) {
    const int a = q->Focus, b = q->FocusOld;
    if (a == b || a < 0 || a >= count || b < 0 || b >= count || !table[a] || !table[b]) return false;
    for (int& f : WorldObjectSelected) f = 0;
    WorldObjectSelected[a] = WorldObjectSelected[b] = 1;
  }
  long long v = 0, f = 0;
  int flagged = 0;
  for (int i = 0; i < count; ++i) {
    if (!WorldObjectSelected[i] || !table[i]) continue;
    const CObject3D* m = added ? ShownMesh(q, table[i]) : table[i];
    v += m->nVertices > 0 ? m->nVertices : 0;
    f += m->nFaces > 0 ? m->nFaces : 0;
    ++flagged;
  }
  if (flagged == 0 || v + 150000 > 0x7fffffff || f + 50000 > 0x7fffffff) return false;
  *vertices = (int)v;
  *faces = (int)f;
  return true;
}

// The merged object goes to the end of its table, selected and centred. The
// flagged objects left first, so there is always room for it.
void PlaceMerged(QEL* q, bool added, CObject3D* n) {
  int& count = added ? q->nbAdded : q->nbWorld;
  CObject3D** table = added ? q->Added : q->World;
  count = Clamp(count, SCENE_OBJECTS - 1);
  naming(n->Name, "MERGED");
  n->Status = 2;
  n->Layer = q->CurrentGroup;
  n->Impostor = -1;
  table[count] = n;
  WorldObjectSelected[count] = 0;
  q->Focus = count;
  ++count;
  const CVector c = n->Centered();
  n->Modified = 1;
  n->Coo = c;
  n->Rot = CVector{0, 0, 0};
  if (count < SCENE_OBJECTS) table[count] = nullptr;
}

// MERGE: world objects, kinds other than 0 added turned over (and turned back).
int Merge(QEL* q) {
  int vertices = 0, faces = 0;
  if (!MergeOperands(q, false, &vertices, &faces)) return 1;
  // A builder of its own: an import that holds GT between its lines keeps it.
  CGenerator* g = NewGenerator(vertices + 150000, faces + 50000);
  if (!g) return 1;
  const int count = Clamp(q->nbWorld, SCENE_OBJECTS);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = WorldObjectSelected[i] ? q->World[i] : nullptr;
    if (!o) continue;
    o->Set();
    if (o->Status != 0) o->InverseOrientation();
    g->Add(o);
    if (o->Status != 0) o->InverseOrientation();
  }
  for (int i = 0; i < count; ++i) q->SRCleanWO(i);
  RemoveFlagged(q, false);
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  if (!r) return 1;
  naming(r->Name, "MERGED");
  CObject3D* n = r->Inverse2();
  DeleteObject(r);
  if (!n) return 1;
  resetobjecttags(n);
  PlaceMerged(q, false, n);
  if (q->FocusOld >= q->nbWorld) q->FocusOld = q->nbWorld - 1;
  MarkAll(q);
  TOGGLE_SELECTION = 0;
  return 1;
}

// MERGEADDED: added objects at their world placement, an instance through the
// mesh it shows. 0 when there was nothing to merge.
int MergeAdded(QEL* q) {
  int vertices = 0, faces = 0;
  if (!MergeOperands(q, true, &vertices, &faces)) return 0;
  CGenerator* g = NewGenerator(vertices + 150000, faces + 50000);
  if (!g) return 0;
  const int count = Clamp(q->nbAdded, SCENE_OBJECTS);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = WorldObjectSelected[i] ? q->Added[i] : nullptr;
    if (!o) continue;
    CObject3D* mesh = ShownMesh(q, o);
    if (mesh == o) {
      o->Calculate();
    } else {
      CMatrix M, R;
      M.Id();
      M.RotationDegre(o->Rot);
      M.Translation(o->Coo);
      R.Id();
      R.RotationDegre(o->Rot);
      mesh->Calculate(&M, &R);
    }
    g->AddCalc(mesh);
  }
  for (int i = 0; i < count; ++i) q->KillAddedVB(i);
  RemoveFlagged(q, true);
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  if (!r) return 0;
  CObject3D* n = r->Duplicate2();
  DeleteObject(r);
  if (!n) return 0;
  PlaceMerged(q, true, n);
  TOGGLE_SELECTION = 0;
  for (int& f : WorldObjectSelected) f = 0;
  MarkAll(q);
  return 1;
}

// A copy of table[i] appended to its table (the collision code follows).
void AppendCopy(QEL* q, bool added, int i, const CVector& at) {
  int& count = added ? q->nbAdded : q->nbWorld;
  CObject3D** table = added ? q->Added : q->World;
  CObject3D* copy = table[i]->Duplicate2();
  if (!copy) return;
  copy->Coo = at;
  copy->Modified = 1;
  table[count] = copy;
  WorldObjectSelected[count] = 0;
  if (added) q->AddedProps[count] = q->AddedProps[i];
  ++count;
}

int Duplicate(const LineWords& w, QEL* q) {
  if (q->nbWorld <= 0) return 1;
  const bool added = TOGGLE_ADDED != 0;
  CObject3D** table = added ? q->Added : q->World;
  if (TOGGLE_SELECTION == 1) {
    const int count = ActiveCount(q);
    for (int i = 0; i < count; ++i) {
      if (!WorldObjectSelected[i] || !table[i]) continue;
      if (!ActiveRoom(q)) break;  // what was made stays
      AppendCopy(q, added, i, table[i]->Coo);
    }
    return 1;
  }
  CObject3D* o = SelectedObject(q);
  if (!o || !ActiveRoom(q)) return 1;
  CVector p = o->Coo;
  if (!w.Is(1, "STAY")) p.y += 1.0f;
  const int count = ActiveCount(q);
  AppendCopy(q, added, q->Focus, p);
  if (ActiveCount(q) == count) return 1;
  q->FocusOld = q->Focus;
  q->Focus = count;
  return 1;
}

void DeleteLight(QEL* q) {
  const int count = Clamp(Render.lightCount, RENDER_LIGHTS);
  const int k = SelectedLight;
  if (k < 0 || k >= count) return;
  const int last = count - 1;
  Render.lights[k] = Render.lights[last];
  if (k < SCENE_PENUMBRAS && last < SCENE_PENUMBRAS) {
    q->LightCopies[k] = q->LightCopies[last];
    q->LightPenumbra[k] = q->LightPenumbra[last];
    q->lodlight[k] = q->lodlight[last];
  }
  Render.lightCount = last;
  q->nbLights = last;
}

float TrunkOf(const QEL* q, int k) {
  float trunk = 0;
  if (q->VegetalData[k]) memcpy(&trunk, q->VegetalData[k] + 36, sizeof trunk);
  return trunk;
}

void DeleteParams(CVegetal* near, CVegetal* far) {
  CVegetalParams* p = near->params;
  if (far && far->params == p) far->params = nullptr;
  near->params = nullptr;
  delete p;
}

// The vegetal at the current index; a clone of it takes over the geometry it
// shares instead of losing it.
void DeleteVegetal(QEL* q) {
  const int v = q->Focus, count = Clamp(q->nbVegetals, SCENE_OBJECTS);
  if (v < 0 || v >= count) return;
  CVegetal* near = q->Vegetals[v].Near;
  CVegetal* far = q->Vegetals[v].Far;
  if (near) {
    CVegetal* heir = nullptr;
    for (int j = v + 1; near->shared != 1 && j < count && !heir; ++j) {
      CVegetal* c = q->Vegetals[j].Near;
      if (c && c->shared == 1 && CVegetal::isClone(c->params, TrunkOf(q, j), near->params, TrunkOf(q, v))) heir = c;
    }
    if (heir) {
      heir->shared = 0;  // the clone keeps the geometry it shows, and now owns it
    } else {
      DeleteParams(near, far);
      near->clean();
      if (far) far->clean();
    }
  }
  if (far != near) delete far;
  delete near;
  free(q->VegetalData[v]);
  q->VegetalData[v] = nullptr;
  q->Vegetals[v] = VegetalPair{nullptr, nullptr};
  const int last = count - 1;
  q->nbVegetals = last;
  if (last == 0) {
    TOGGLE_GREEN = 0;
  } else if (last != v) {
    MoveEntry(q->Vegetals, last, v);
    MoveEntry(q->VegetalData, last, v);
  }
  q->Focus = 0;
}

int Delete(QEL* q) {
  if (TOGGLE_AMPOULES) {
    DeleteLight(q);
    return 1;
  }
  if (TOGGLE_GREEN) {
    DeleteVegetal(q);
    return 1;
  }
  const bool added = TOGGLE_ADDED != 0;
  if (TOGGLE_SELECTION == 1) {
    RemoveFlagged(q, added);
  } else {
    if (!SelectedObject(q)) return 1;
    RemoveSlot(q, added, q->Focus);
    if (added && q->nbAdded == 0) TOGGLE_ADDED = 0;
  }
  ClampIndexes(q, Clamp(added ? q->nbAdded : q->nbWorld, SCENE_OBJECTS));
  return 1;
}

int MergeLine(int, const LineWords&, QEL* scene, const TailModifiers&) { return Merge(scene); }
int MergeAddedLine(int, const LineWords&, QEL* scene, const TailModifiers&) { return MergeAdded(scene); }
int DuplicateLine(int, const LineWords& w, QEL* scene, const TailModifiers&) { return Duplicate(w, scene); }
int DeleteLine(int, const LineWords&, QEL* scene, const TailModifiers&) { return Delete(scene); }

}  // namespace

const TailRow kMergeTailRows[] = {
    {MERGE_LINE, MergeLine},
    {MERGEADDED_LINE, MergeAddedLine},
    {DUPLICATE_LINE, DuplicateLine},
    {DELETE_LINE, DeleteLine},
    {0, nullptr},
};

namespace {

// The handler of each index of script_strings, built once.
struct TailTable {
  TailHandler run[SCRIPT_STRINGS] = {};
  TailTable() {
    for (const TailRow* t : {kMergeTailRows, kStepTailRows, kRenderFlagTailRows, kSubdivisionTailRows})
      for (const TailRow* r = t; r->run; ++r)
        if (r->index >= 0 && r->index < SCRIPT_STRINGS) run[r->index] = r->run;
  }
};

}  // namespace

int TailLine(int index, const LineWords& w, QEL* scene) {
  static const TailTable table;
  if (index < 0 || index >= SCRIPT_STRINGS || !table.run[index]) return 0;
  TailModifiers m;
  m.large = w.Is(1, "++") || w.Is(1, "SPACE");
  m.step = m.large ? 10 : 1;
  m.control = w.Is(1, "CTRL") || w.Is(2, "CTRL");
  const int r = table.run[index](index, w, scene, m);
  return r == LINE_GOES_ON ? 0 : r;
}
