// CFigure: a planar polygon held as a closed list of vertex indices, with its
// overlap and winding tests, hull reduction, hole splicing and clean-up passes.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

struct CVertex;

// Positions come from the vertex array passed to each measuring call (Stok).
// Operations that need the polygon's plane take its normal N.
class CFigure : public CList<int> {
 public:
  using CList<int>::Add;

  // 1 when no point of other lies inside this figure (an empty other gives 1).
  bool Disjoint(CVertex* V, CVector N, CFigure* other);
  // The winding about N, times s, is positive (s = 1: counter-clockwise about N).
  bool Sens(int s, CVertex* V, CVector N);
  // One forward pass removing the start of every edge whose line cuts the figure.
  void ConvexHull(CVertex* V, CVector N);
  // This figure becomes F's points, in order / in reverse order.
  void Copy(CFigure* F);
  void InvCopy(CFigure* F);
  // Splices F in after position c, entering F at its position s and coming back
  // to the point at c (a bridge): the figure grows by F's count + 2.
  void Add(int c, CFigure* F, int s);
  // Drops coincident, collinear and needle points.
  void OptimizeFrom(CVertex* V);
  // The same, looking only at points whose tag2 agrees with both neighbours.
  void OptimizeFromPreserve(CVertex* V);
  // OptimizeFrom for an outline whose points with keep set (by vertex index)
  // other faces use: such points go only within SMALLF of the outline left.
  void OptimizeFromKeeping(CVertex* V, const unsigned char* keep);
  // Coincident points first, then collinear and needle points with a tolerance
  // that tightens with edge length.
  void preOptimizeFrom(CVertex* V);
  // Coincident and needle points with the coarse tolerances.
  void OptimizeHugeFrom(CVertex* V);
};
