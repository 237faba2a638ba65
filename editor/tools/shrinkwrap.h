// Shrink-wrapping a copy onto a target: the nearest crossing along a
// direction, the vertices moved onto the target, and the unwelded copy.
#pragma once

#include <vector>

#include "foundation/vector.h"

class CObject3D;
struct CVector;
struct CMatrix;

extern int face_spouze_vertices;  // the face of the last hit
// Nearest crossing of P + 100 d .. P - 100 d with the target faces whose tag3
// is set and that face against d; 1000000 when none.
float SpouzeVertice(CVector& P, CVector d, CObject3D* target, CVector* hit);
void SpouzeFormObjectNormal(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
void SpouzeFormObjectAvoid(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
void SpouzeFormObject(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
CObject3D* FacesVertices(CObject3D* obj);
// Frees the cached welded target of the shrink-wrap mode and forgets its source.
void FreeSpouzeCache();

// The kernels, with what they read of the editor as arguments: shift makes
// every target face a candidate; turn follows TOGGLE_ADDED; receiver is the
// single added object the avoiding wrap keeps clear of (null: plain wrap).
void SpouzeWrap(CObject3D* copy, CObject3D* target, const CVector& b, const CMatrix& M, bool shift, bool turn,
                CObject3D* receiver);

// The avoiding wrap's occupancy grid over a box of world points.
struct SpouzeGrid {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  int n[3] = {0, 0, 0};
  std::vector<unsigned short> first, second;
  // The widened box of the points and the cell counts: at most 128 cells
  // along the largest extent; false when the box is empty or flat everywhere.
  bool Frame(const std::vector<CVector>& points);
  // The cell of p (i + nx (j + ny k)), -1 outside.
  int Cell(const CVector& p) const;
  // Samples the receiver's faces into the second grid (12288 a touched cell).
  void Fill(CObject3D* receiver);
  // Five 3 x 3 x 3 box passes, second to first and back, ending in first
  // (fewer when asked: an odd count ends in first, an even one in second).
  void Blur(int passes = 5);
  // Flag 2 (inside the gathered geometry) for the flagged points whose blurred
  // cell holds 17 or more.
  void Mark(const std::vector<CVector>& world, std::vector<int>& flag) const;
};
