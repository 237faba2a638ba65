// Undo of object moves between the world and added tables: the before-tables,
// the move tables of record 0 and the recovery.
#include "editor/core/undo/undomoves.h"

#include <string.h>  // Required for: memset

#include <algorithm>  // Required for: std::sort, std::lower_bound
#include <utility>    // Required for: std::pair
#include <vector>

#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"

CObject3D* objs_worldprev[UNDO_MOVE_SLOTS];
CObject3D* objs_addedprev[UNDO_MOVE_SLOTS];
CObject3D* objs_worldnext[UNDO_MOVE_SLOTS];
CObject3D* objs_addednext[UNDO_MOVE_SLOTS];
int objs_worldprevstatus[UNDO_MOVE_SLOTS], objs_worldnextstatus[UNDO_MOVE_SLOTS];
int objs_addedprevstatus[UNDO_MOVE_SLOTS], objs_addednextstatus[UNDO_MOVE_SLOTS];
unsigned char objs_worldprevenv[UNDO_MOVE_SLOTS], objs_worldnextenv[UNDO_MOVE_SLOTS];
unsigned char objs_addedprevenv[UNDO_MOVE_SLOTS], objs_addednextenv[UNDO_MOVE_SLOTS];

// InitUndoMoves ran for record 0 and no snapshot or record came after it.
static bool movesOpen = false;

static int Clamp(int n) { return n < 0 ? 0 : n > UNDO_MOVE_SLOTS ? (int)UNDO_MOVE_SLOTS : n; }

static void ClearPointerTables() {
  memset(objs_worldprev, 0, sizeof objs_worldprev);
  memset(objs_addedprev, 0, sizeof objs_addedprev);
  memset(objs_worldnext, 0, sizeof objs_worldnext);
  memset(objs_addednext, 0, sizeof objs_addednext);
}

void InitUndoMoves(unsigned char* selection) {
  ClearPointerTables();
  if (selection)
    for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) selection[i] = (unsigned char)WorldObjectSelected[i];
  const int nw = Clamp(Scene.nbWorld), na = Clamp(Scene.nbAdded);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = Scene.World[i];
    objs_worldprev[i] = o;
    objs_worldprevstatus[i] = o ? o->Status : 0;
    objs_worldprevenv[i] = o ? o->Env : 0;
  }
  for (int i = 0; i < na; ++i) {
    CObject3D* o = Scene.Added[i];
    objs_addedprev[i] = o;
    objs_addedprevstatus[i] = o ? o->Status2 : 0;
    objs_addedprevenv[i] = o ? o->Env : 0;
  }
  movesOpen = true;
}

void CloseUndoMoves() { movesOpen = false; }

int retPtrObjs(const CObject3D* object, CObject3D* const* table) {
  if (!object || !table) return -1;
  for (int i = 0; i < UNDO_MOVE_SLOTS && table[i]; ++i)
    if (table[i] == object) return i;
  return -1;
}

namespace {

// The slots of a before-table by object, for the lookups of every object after
// the command; the same answers as retPtrObjs (the first slot holding it, the
// scan ending at the first empty slot).
class SlotIndex {
 public:
  explicit SlotIndex(CObject3D* const* table) {
    for (int i = 0; i < UNDO_MOVE_SLOTS && table[i]; ++i) slots.emplace_back(table[i], i);
    std::stable_sort(slots.begin(), slots.end(),
                     [](const Entry& a, const Entry& b) { return std::less<const CObject3D*>()(a.first, b.first); });
  }
  int Find(const CObject3D* o) const {
    auto it = std::lower_bound(slots.begin(), slots.end(), o, [](const Entry& e, const CObject3D* p) {
      return std::less<const CObject3D*>()(e.first, p);
    });
    return it != slots.end() && it->first == o ? it->second : -1;
  }

 private:
  using Entry = std::pair<const CObject3D*, int>;
  std::vector<Entry> slots;
};

UndoMove* NewMoveTable() {
  UndoMove* t = new UndoMove[UNDO_MOVE_SLOTS];
  for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) t[i] = UndoMove{-1, -1, 0, 0, 0};
  return t;
}

// The entry of one object after the command: found in its own before-table
// first, else in the other one; a created object keeps source -1.
UndoMove Describe(int slot, CObject3D* o, const SlotIndex& own, const int* ownStatus, const unsigned char* ownEnv,
                  const SlotIndex& other, const int* otherStatus, const unsigned char* otherEnv) {
  UndoMove m{(short)slot, -1, 0, 0, 0};
  int k = own.Find(o);
  if (k >= 0) {
    m.source = (short)k, m.status = (short)ownStatus[k], m.env = ownEnv[k];
    return m;
  }
  k = other.Find(o);
  if (k >= 0) m.source = (short)k, m.status = (short)otherStatus[k], m.fromOther = 1, m.env = otherEnv[k];
  return m;
}

}  // namespace

void FinishUndoMoves() {
  // A refused snapshot opened nothing: record 0 is then an earlier command's.
  if (!movesOpen || nb_Undo < 1 || UndoKindOf(Undo[0].kind) != KIND_LISTS) return;
  const int nw = Clamp(Scene.nbWorld), na = Clamp(Scene.nbAdded);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = Scene.World[i];
    objs_worldnext[i] = o;
    objs_worldnextstatus[i] = o ? o->Status : 0;
    objs_worldnextenv[i] = o ? o->Env : 0;
  }
  for (int i = 0; i < na; ++i) {
    CObject3D* o = Scene.Added[i];
    objs_addednext[i] = o;
    objs_addednextstatus[i] = o ? o->Status2 : 0;
    objs_addednextenv[i] = o ? o->Env : 0;
  }
  Modification& r = Undo[0];
  delete[] r.addedMoves;
  delete[] r.worldMoves;
  r.addedMoves = NewMoveTable();
  r.worldMoves = NewMoveTable();
  const SlotIndex world(objs_worldprev), added(objs_addedprev);
  for (int i = 0; i < nw; ++i)
    if (CObject3D* o = Scene.World[i])
      r.worldMoves[i] = Describe(i, o, world, objs_worldprevstatus, objs_worldprevenv, added, objs_addedprevstatus,
                                 objs_addedprevenv);
  for (int j = 0; j < na; ++j)
    if (CObject3D* o = Scene.Added[j])
      r.addedMoves[j] = Describe(j, o, added, objs_addedprevstatus, objs_addedprevenv, world, objs_worldprevstatus,
                                 objs_worldprevenv);
}

// Object o, now in the world table or not (nowWorld), back into its old table
// at source as entry m describes it; true when placed. An object that changes
// tables with a non-zero status had its faces reversed by the move.
static bool PutBack(CObject3D* o, const UndoMove& m, bool toWorld, bool nowWorld) {
  if (m.source < 0 || m.source >= UNDO_MOVE_SLOTS) return false;
  CObject3D** table = toWorld ? objs_worldnext : objs_addednext;
  if (table[m.source] && table[m.source] != o) return false;  // a slot taken twice: keep the first
  table[m.source] = o;
  if (toWorld) {
    o->Status = m.status;
    o->Env = 0;
    if (!nowWorld && m.status != 0) o->InverseOrientation();
  } else {
    o->Status = 2;
    o->Status2 = m.status;
    o->Env = m.env;
    if (nowWorld && m.status != 0) o->InverseOrientation();
  }
  return true;
}

void RecoverUndoMoves() {
  Modification& r = Undo[0];
  ClearPointerTables();
  for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) WorldObjectSelected[i] = (signed char)r.selection[i];
  const int nw = Clamp(Scene.nbWorld), na = Clamp(Scene.nbAdded);
  for (int i = 0; i < nw; ++i) objs_worldprev[i] = Scene.World[i];
  for (int i = 0; i < na; ++i) objs_addedprev[i] = Scene.Added[i];
  // Objects the command created, or that find no place, go with the undo.
  std::vector<CObject3D*> released;
  const struct {
    const UndoMove* moves;
    CObject3D* const* now;
    int count;
    bool world;
  } tables[2] = {{r.worldMoves, objs_worldprev, nw, true}, {r.addedMoves, objs_addedprev, na, false}};
  for (const auto& t : tables) {
    if (!t.moves) continue;
    for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) {
      const UndoMove& m = t.moves[i];
      if (m.slot < 0 || m.slot >= t.count) continue;
      CObject3D* o = t.now[m.slot];
      if (!o) continue;
      const bool toWorld = m.fromOther ? !t.world : t.world;
      if (!PutBack(o, m, toWorld, t.world)) released.push_back(o);
    }
  }
  for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) {
    Scene.World[i] = objs_worldnext[i];
    Scene.Added[i] = objs_addednext[i];
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
  }
  for (CObject3D* o : released) ReleaseUndoObject(o);
}
