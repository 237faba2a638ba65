// The commands found by the index of their first word in script_strings, and
// the object-table commands among them: MERGE and MERGEADDED join the flagged
// objects into one "MERGED" object, DUPLICATE copies, DELETE removes the
// selected light, vegetal or objects. All act on the scene they are given.
#include "editor/selection/deletion.h"  // Required for: RemoveWorldEntry(), RemoveAddedEntry(), RemoveLight()
#include "editor/state/modes.h"  // Required for: TOGGLE_AMPOULES, TOGGLE_GREEN, SelectedLight
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"  // Required for: SCRIPT_STRINGS
#include "mesh/builder/builder.h"              // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { MERGE_LINE = 23, MERGEADDED_LINE = 24, DUPLICATE_LINE = 33, DELETE_LINE = 44 };

int Clamp(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// Slot n of a table is released; the last object (with its flag and what the
// scene keeps beside it) takes the slot and is marked changed.
void RemoveSlot(QEL* q, bool added, int n) {
  const int total = Clamp(added ? q->nbAdded : q->nbWorld, SCENE_OBJECTS);
  if (n < 0 || n >= total) return;
  const int last = total - 1;
  if (added)
    RemoveAddedEntry(q, n);
  else
    RemoveWorldEntry(q, n);
  WorldObjectSelected[n] = WorldObjectSelected[last];
  WorldObjectSelected[last] = 0;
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
  // The merged kind, as the editor's merge gives it: empty when an operand is
  // empty, else exterior when one is exterior, else plain.
  bool empty = false, exterior = false;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = WorldObjectSelected[i] ? q->World[i] : nullptr;
    if (!o) continue;
    empty = empty || o->Status == 0;
    exterior = exterior || o->Status == 2;
    o->Set();
    if (o->Status != 0) o->InverseOrientation();
    g->Add(o);
    if (o->Status != 0) o->InverseOrientation();
  }
  const int kind = empty ? 0 : exterior ? 2 : 1;
  for (int i = 0; i < count; ++i) q->SRCleanWO(i);
  RemoveFlagged(q, false);
  ClampIndexes(q, Clamp(q->nbWorld, SCENE_OBJECTS));  // as the removals of the editor's merge leave them
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  if (!r) return 1;
  naming(r->Name, "MERGED");
  CObject3D* n = kind != 0 ? r->Inverse2() : r->Duplicate2();
  DeleteObject(r);
  if (!n) return 1;
  resetobjecttags(n);
  PlaceMerged(q, false, n);
  n->Status = kind;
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

// The vegetal at the current index goes; the current index becomes 0.
void DeleteVegetal(QEL* q) {
  if (!RemoveVegetalEntry(q, q->Focus, nullptr)) return;
  if (q->nbVegetals == 0) TOGGLE_GREEN = 0;
  q->Focus = 0;
}

int Delete(QEL* q) {
  if (TOGGLE_AMPOULES) {
    RemoveLight(q, SelectedLight);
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
