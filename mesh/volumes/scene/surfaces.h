// Implicit surfaces: a formula typed as text, polygonised on a grid around the origin.
#pragma once

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/object/object3d.h"  // Required for: CObject3D
#include "script/program.h"        // Required for: Program

class CVertexBuffer;

// Told as each x column of the sweep begins: the fraction done and the column count.
typedef void (*SurfaceProgressFunction)(float fraction, int columns);
// Null until the equation dialog installs its progress bar.
extern SurfaceProgressFunction surface_fonction_progress_calculate;

// The room the formula program text may take, its terminating zero included.
enum { SURFACES_TEXT_SIZE = 65536 };

class CSurfaces {
 public:
  Program program;                // the compiled formula
  float Tolerance = 0;            // scale x 0.01: the placement's stop
  float Equipotentielle = 0;      // the level
  int ix = -1, iy = -1, iz = -1, iff = -1;  // globals x, y, z and f
  unsigned char VertexBuffer = 1; // also fill the drawable copy
  unsigned char Normals = 1;      // the copy carries normals
  CObject3D Result;               // the mesh, named "Surfaces"
  CVertexBuffer* VB = nullptr;    // the drawable copy, made on its first use
  CVector Centre = {0, 0, 0};     // mean of the last mesh's vertices; origin when empty
  int CellMin[3] = {0, 0, 0}, CellMax[3] = {0, 0, 0};
  float CellSize = 0;
  int Built = 0;                  // 1 while Result holds a mesh made by Calculate

  CSurfaces();
  ~CSurfaces();
  CSurfaces(const CSurfaces&) = delete;
  CSurfaces& operator=(const CSurfaces&) = delete;

  // Compiles "f = formula" with the declarations (globals and functions) in
  // front. False, with the program released, when it does not compile or the
  // text passes SURFACES_TEXT_SIZE. Debug collection stays on after a success.
  bool Init(const char* formula, const char* declarations);
  void SetEquipotentielle(float level, float scale);
  // The formula at p (one run of the program).
  float Potentiel(const CVector& p);
  // The vertex between P and Q: ends not at least 0 are evaluated afresh, then
  // bisection until the value is within the tolerance (at most 32 halvings).
  // Non-finite values count as below the level and stop the bisection.
  CVector EquiPotentielle(const CVector& P, float vP, const CVector& Q, float vQ);
  // Polygonises every cell of [-16, 16]^3 into Result (a mesh made before is
  // freed first). Returns the cell count; 0, with an empty mesh, without a
  // program, for a cell size that is not positive or a grid past the sweep's limits.
  int Calculate();
  // Releases the mesh and the drawable copy.
  void Free();
  // Whether some function of the program calls the table's rand.
  bool CallsRand() const;
};
