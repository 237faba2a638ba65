// Swarms of points drifting through the potential field of a few charges: up
// to eight of them, each a cube of (2K)^3 points in a periodic box, stepped
// and read back by scene scripts.
#pragma once

#include "foundation/vector.h"

struct Variable;

enum { IBLISS_SLOTS = 8, IBLISS_CHARGES = 64, IBLISS_SIDE = 128 };
enum { IBLISS_POINTS = IBLISS_SIDE * IBLISS_SIDE * IBLISS_SIDE };

class WhiteMoon {
 public:
  float weights[IBLISS_CHARGES];
  CVector charges[IBLISS_CHARGES];
  int count = 0;
  CVector* grid = nullptr;  // IBLISS_POINTS points, owned
  int K = 24;
  float D = 20;
  int Di = 20;
  float S = 300;

  // The grid allocated whole (zeros); check grid before use.
  WhiteMoon();
  ~WhiteMoon();
  WhiteMoon(const WhiteMoon&) = delete;
  WhiteMoon& operator=(const WhiteMoon&) = delete;

  void InitMeta() { count = 0; }
  // False when the charges are full.
  bool AddMeta(float x, float y, float z, float w);
  // The next value of the random table.
  static int alea();
  void Stars(int k, float d);
  void CIAInit();
  float potentiel(float x, float y, float z) const;
  CVector gradiant(float x, float y, float z) const;
  void Calc(int k1, int k2, float dt);
  // Point (x, y, z) of the grid of side 2K.
  CVector& At(int x, int y, int z) { return grid[x + 2 * K * y + 4 * K * K * z]; }

 private:
  void Fill();
};

extern WhiteMoon* Ibliss[IBLISS_SLOTS];

// Deletes every swarm; installed as the play start's reset.
void IblissResetAll();
void InstallIbliss();

// The slots a scene tab keeps.
struct IblissTab {
  WhiteMoon* slots[IBLISS_SLOTS] = {};
};
void SaveIblissTab(IblissTab* t);
void LoadIblissTab(const IblissTab& t);

int script_ibliss_get(Variable* args);
int script_ibliss_set(Variable* args);
int script_ibliss_calc(Variable* args);
int script_ibliss_newcia(Variable* args);
int script_ibliss_new(Variable* args);
int script_ibliss_newwith(Variable* args);
int script_ibliss_setKD(Variable* args);
int script_ibliss_getK(Variable* args);
float script_ibliss_getD(Variable* args);
int script_ibliss_zero(Variable* args);
int script_ibliss_add(Variable* args);
int script_ibliss_reset(Variable* args);
