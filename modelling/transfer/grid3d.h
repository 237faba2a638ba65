// Nearest-face queries over an object: face spheres and their box tests, a
// coarse 12 x 12 x 12 grid of face indices, the flood fill by distance, the
// first face a segment hits and two small triangle constructions.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

class CObject3D;
struct CFace;

// The same three floats as CVector, and two as CVector2, for callers that keep
// positions and pairs in plain records.
struct UCVector {
  float x, y, z;
};
struct UCVector2 {
  float x, y;
};

// Margin added to every face radius by the box tests (defined beside the
// vertical fits, initially 0.1); callers set it for the time of an operation
// and put it back after.
extern float RAYON_MINIMAL_COLLIDE_REMODEL;

// Face centres (Center) and radii (coef) from the corners' Calc positions, as
// PrecalcDistFaces does from Stok. Faces whose corners leave the vertex array get
// centre (0, 0, 0) and radius -1.
void PrecalcDistFacesCalc(CObject3D* obj);

// Whether p lies in the box of the face's sphere (Center, coef) enlarged by the
// margin, on the axes named: ClosieFace and ClosieFaceZ test x and y,
// ClosieFaceX y and z, ClosieFaceY x and z, ClosieFaceXYZ all three. Inclusive;
// a NaN fails; false for a face index outside the object.
bool ClosieFace(CObject3D* obj, int face, CVector& p);
bool ClosieFaceX(CObject3D* obj, int face, CVector& p);
bool ClosieFaceY(CObject3D* obj, int face, CVector& p);
bool ClosieFaceZ(CObject3D* obj, int face, CVector& p);
bool ClosieFaceXYZ(CObject3D* obj, int face, CVector& p);

enum {
  GRID3D_SIDE = 12,
  GRID3D_CELLS = GRID3D_SIDE * GRID3D_SIDE * GRID3D_SIDE,
};

// Face indices by cell over the box of an object's face centres (one unit of
// margin each side); cell (x, y, z) is CellList(x + 12 y + 144 z). Large:
// allocate it with new. One thread at a time (walking a cell moves its list's
// cursor).
struct Grid3D {
  CList<int> Cells[GRID3D_CELLS];
  CVector Min;
  CVector Max;
  CVector Size;
  // Every cell lists every face: the one list is kept in Cells[0].
  bool Whole = false;

  Grid3D();
  ~Grid3D();
  // Empties every cell.
  void Free();
  // Fills the grid from the face centres (PrecalcDistFaces first). Below 1,024
  // faces every cell lists every face (Whole); otherwise a face goes to its cell and to
  // the face-adjacent cells on the axes where it lies within a quarter cell of
  // the border. A grid already filled is emptied first.
  void Affect(CObject3D* obj);
  // The cell of a point; a point outside the box takes the nearest border cell.
  int CellIndex(const CVector& p) const;
  CList<int>& CellList(int c) { return Cells[Whole ? 0 : c]; }
  const CList<int>& CellList(int c) const { return Cells[Whole ? 0 : c]; }
  CList<int>* Cell(const CVector& p) { return &CellList(CellIndex(p)); }
  // The face entries the grid keeps.
  long Stored() const;
};

// Flood fill from face (call with depth 0, face tags cleared): the face gets tag
// 1, each existing neighbour whose centre lies within squared distance limit2
// of centre is filled in turn (up to depth 256), the others get -1.
void TagCloseFaceDistance(int depth, CObject3D& obj, int& face, CVector& centre, float& limit2);
void TagCloseFaceDistance(int depth, CObject3D& obj, int& face, UCVector& centre, float& limit2);

// The box of the face's three Calc positions (through its corner pointers);
// (10000, 10000, 10000) and (-10000, -10000, -10000) when a pointer is missing.
void FaceBox(CFace* face, CVector* min, CVector* max);

// Whether the segment a-b hits a face (Calc positions): the first face in order
// whose hit has a ratio above 0 goes into HitFace, the hit fields stay as
// IntersectFace left them. Faces with corners outside the vertex array are
// skipped.
bool IntersectObjet(CObject3D* obj, CVector& a, CVector& b);

// The centre of the circle through a, b and c and its squared radius. Collinear
// or coincident corners give the mean of the three and r2 = FLT_MAX.
void circumCenter(CVector& a, CVector& b, CVector& c, CVector& centre, float& r2);

// The foot of the perpendicular from p on the line through a and b (a itself
// when a and b coincide).
CVector Intersection(CVector& p, CVector& a, CVector& b);
