// Iso-surfaces of script functions: a script function gives the field, which
// is sampled on cubic cells of a box, each crossed cell split into five
// tetrahedra, the crossings found by bisection and shared between neighbouring
// cells; the surface becomes an added object. The work arrays are bounded:
// a surface that would pass them is refused and nothing is appended.
#pragma once

#include <unordered_map>
#include <vector>

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/object/object3d.h"  // Required for: CObject3D

struct Fonction;
struct Variable;

enum { SURFACES_SCRIPT_VERTICES = 300000, SURFACES_SCRIPT_TRIANGLES = 100000 };

class CSurfacesScript {
 public:
  CVector Mini = {-4, -4, -4};
  CVector Maxi = {4, 4, 4};
  float Tolerance = 0;
  float Level = 0;
  CObject3D Result;
  int CellMin[3] = {0, 0, 0}, CellMax[3] = {0, 0, 0};
  CVector EdgePoint[8][8];
  int Computed[8][8];
  int InTetrahedron[8][8];
  int Parity = 0;
  int Orientation = 1;
  int Off[3][8];
  CVector Corner[8];
  float Value[8];
  CVector* Vertices = nullptr;
  int (*Triangles)[3] = nullptr;
  int nVertices = 0, nTriangles = 0;
  float CellSize = 0;
  int Base[3][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}};
  int Built = 0;
  Fonction* Potential = nullptr;
  unsigned char Quad = 0;
  int Window = 0;
  // Set when a bound was passed or the function raised a run-time error: the
  // calculation stops and gives nothing.
  int Failed = 0;
  long long Evaluations = 0;
  // The duplicate search: the vertices by position cell, and the first vertex
  // it considers (the start of the previous slab).
  std::unordered_map<long long, std::vector<int>> Grid;
  int SearchFrom = 0;
  static long long GridKey(long long x, long long y, long long z) {
    return (x * 73856093LL) ^ (y * 19349663LL) ^ (z * 83492791LL);
  }

  CSurfacesScript();
  ~CSurfacesScript();
  CSurfacesScript(const CSurfacesScript&) = delete;
  CSurfacesScript& operator=(const CSurfacesScript&) = delete;

  bool Init();
  void SetEquipotentielle(float level, float percent);
  float Potentiel(const CVector& p);
  CVector EquiPotentielle(const CVector& p1, const CVector& p2, float fa, float fb);
  CVector CalculateIntersectionSegment(int c, int d);
  int UploadVertices(const CVector& p);
  void UploadTriangle(int ref, const CVector& p1, const CVector& p2, const CVector& p3);
  void UploadQuad(int ref, const CVector& p1, const CVector& p2, const CVector& p3, const CVector& p4);
  void CalcTetrahedron(int a, int b, int c, int d);
  void chg(int i, int j);
  // The cell count of the box; the result object holds the surface unless Failed.
  int Calculate();
  void Free();
  // The whole state traded with another instance (a scene tab's), each
  // keeping one owner of its arrays.
  void Swap(CSurfacesScript& other);
};

extern CSurfacesScript CSS;

int script_borneinf(Variable* args);
int script_bornesup(Variable* args);
int script_new_nurbs(Variable* args);
int script_modify_nurbs(Variable* args);
