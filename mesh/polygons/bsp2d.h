// CBSP2D: a tree of the edge lines of one planar polygon, for testing whether
// points of its plane lie inside it.
#pragma once

#include <stdint.h>  // Required for: int32_t

#include "foundation/list.h"
#include "foundation/vector.h"

class CFigure;
struct CVertex;

// An edge by value.
struct CSegment {
  CVector a, b;
};

// An edge by point index.
struct CSegmenti {
  int32_t a, b;
  int32_t flag;
};

enum {
  BSP2D_SPLIT = 1,
  BSP2D_BACK = 2,   // inside
  BSP2D_FRONT = 3,  // outside
};

struct CBSP2DNode {
  unsigned char kind;
  float a, b, c, d;  // a point p is in front when (a, b, c) . p + d > 0
  CBSP2DNode* front;
  CBSP2DNode* back;
};

class CBSP2D {
 public:
  CBSP2DNode* root = nullptr;
  CList<CSegmenti> outside;  // outputs of Apply
  CList<CSegmenti> inside;
  CVector* points = nullptr;  // point array of Apply, grown by its splits
  int32_t nPoints = 0;
  int32_t nPointsMax = 0;  // capacity of points
  CVector normal{0, 0, 0};

  CBSP2D() = default;
  CBSP2D(const CBSP2D&) = delete;
  CBSP2D& operator=(const CBSP2D&) = delete;
  ~CBSP2D() { Free(); }

  // Builds the tree of f's closed edge list; each splitting plane holds an edge
  // and the direction normal. An empty figure gives no root.
  void Build(CFigure* f, CVertex* vertices, CVector& normal);
  CBSP2DNode* BuildNode(CList<CSegment>* list);
  // True when p ends in a back leaf (inside for a polygon turning clockwise
  // about the normal). node must not be null.
  bool Inside(CBSP2DNode* node, CVector& p);
  // Pushes index edges over points through the tree into inside and outside.
  // Splits append to points; returns 0 (stopping) when a split would pass
  // nPointsMax, 1 otherwise.
  int Apply(CBSP2DNode* node, CList<CSegmenti>* list);
  void FreeNode(CBSP2DNode* node);
  // Releases the tree and the Apply outputs (not the point array).
  void Free();
};
