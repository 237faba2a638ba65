// Copies of one object laid on a grid (outlet grid) or scattered over a
// shuffled lattice (outlet populated), and what every replication shares: the
// template object, the base position and the registration of each copy.
#pragma once

#include "foundation/vector.h"  // Required for: CVector
#include "platform/kit/controls.h"

class CObject3D;

// Populate: spacing percentage, lattice side N (N x N x N cells), percentage of
// the cells that get a copy, random values thrown away first.
extern int POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed;

enum {
  POPULATED_MAX_SIDE = 10,       // a larger lattice side is refused: the shuffle is cubic in N cubed
  REPLICATION_WORLD_MAX = 8192,  // room of the world-object table
};

// Where the copies go: the editor installs its generation point here; without
// it the copies go around LOCAL_CREATE_OBJECT.
typedef CVector (*ReplicationBaseFunction)();
extern ReplicationBaseFunction ReplicationBaseHook;
CVector ReplicationBase();

// The object a replication copies, by BANK_OBJ_NUMBER: bank entry 0 to 3, or
// (negative) the current added object when TOGGLE_ADDED is 1, else the current
// world object. Null when that names nothing. Nothing is changed.
CObject3D* ReplicationSource();
// Takes the template: the bank object itself, or a private copy of the current
// object, which is then deleted from the scene. Null when there is none.
struct ReplicationTemplate {
  CObject3D* object = nullptr;
  bool bank = false;
};
ReplicationTemplate TakeReplicationTemplate();
// Releases the private copy (a bank object stays in its bank).
void ReleaseReplicationTemplate(ReplicationTemplate* t);

// World objects the table still has room for.
int ReplicationRoom();
// Stores copy at the end of the world table: the reference texture reset while
// the left Shift key is held, its name, rotation, position and the current
// group; then it becomes the current object, the camera zoom 10 and the count
// grows. False (copy untouched) when the table is full.
bool RegisterReplica(CObject3D* copy, const char* name, const CVector& rotation, const CVector& position);

// (2 nx + 1) x (2 ny + 1) x (2 nz + 1) copies spaced by the template's extent
// widened by percent. Nothing (the template untaken) for a negative count.
// Returns the copies made.
int GRID(int nx, int ny, int nz, int percent);
// The populate globals' lattice, shuffled, filled with copies of random size
// and turn; at most N cubed copies. Nothing for a side outside 0 to 10 or
// fewer than one copy. Returns the copies made.
int POPULATED();

class AppGrid {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *value_x = nullptr, *value_y = nullptr, *value_z = nullptr, *percent = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};

class AppPopulated {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *scale = nullptr, *numbers = nullptr, *density = nullptr, *seed = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};
