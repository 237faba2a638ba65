// Union and subtraction of two closed forms through 2D partition trees of
// their segments; the kept pieces are chained into the global form Result.
#pragma once

#include <stdint.h>  // Required for: int32_t

#include <memory>
#include <vector>

#include "foundation/list.h"
#include "foundation/vector.h"
#include "mesh/polygons/bsp2d.h"  // Required for: BSP2D_SPLIT, BSP2D_BACK, BSP2D_FRONT
#include "mesh/volumes/form.h"

// A segment by value.
struct CSegment2D0 {
  CVector2 a, b;
};

// A segment by point index.
struct CSegment2D0i {
  int32_t a, b;
  int32_t used;
};

struct CBSP2D0Node {
  unsigned char kind;  // BSP2D_SPLIT, BSP2D_BACK (inside) or BSP2D_FRONT (outside)
  float a, b, d;       // a point p is in front when (a, b) . p + d > 0
  CBSP2D0Node* front;
  CBSP2D0Node* back;
};

class CBSP2D0 {
 public:
  CBSP2D0Node* root = nullptr;
  CList<CSegment2D0i> outside;  // pieces that reached a front leaf
  CList<CSegment2D0i> inside;   // pieces that reached a back leaf
  // Point array of Apply, owned by the caller and allocated with malloc; the
  // splits append to it and grow it (so read it back from here after Apply).
  CVector2* points = nullptr;
  int32_t nPoints = 0;
  int32_t nPointsMax = 0;

  CBSP2D0() = default;
  CBSP2D0(const CBSP2D0&) = delete;
  CBSP2D0& operator=(const CBSP2D0&) = delete;
  ~CBSP2D0() { Free(); }

  // Tree of f's closed outline moved by its translation; an empty form gives no root.
  void Build(CForm* f, float sign);
  CBSP2D0Node* BuildNode(CList<CSegment2D0>* list, float sign);
  // Pushes index segments through the subtree into inside and outside. Returns
  // 0 when an index lies outside the point array (nothing is pushed) or when
  // the array cannot grow any more (stopping there); 1 otherwise.
  int Apply(CBSP2D0Node* node, CList<CSegment2D0i>* list);
  // The nodes of BuildNode come from blocks this tree owns: freeing the root
  // hands every block back; an inner subtree is kept until then.
  void FreeNode(CBSP2D0Node* node);
  // Releases the tree and the Apply outputs (not the point array).
  void Free();
  // Forgets the tree and the Apply outputs but keeps the node blocks, which
  // the next Build fills again.
  void Clear();
  // A node in the tree's blocks, a copy of n.
  CBSP2D0Node* NewNode(const CBSP2D0Node& n);

 private:
  std::vector<std::unique_ptr<CBSP2D0Node[]>> nodeBlocks;
  std::vector<size_t> nodeBlockSizes;
  size_t nodeBlock = 0, nodeBlockUsed = 0;  // the block being filled and its nodes in use
};

// The boolean's working state, kept between calls.
extern CVector2* points;
extern CVector2* points1;
extern CVector2* points2;
extern int32_t npoints, npoints1, npoints2;
extern CList<CSegment2D0i> lseg, seg_in1, seg_in2;
extern int32_t BOOLEAN_ADD;  // not 0: union, 0: subtraction

// End index of the first unused segment of list starting at index, marked
// used; -1 when there is none.
int GetNext(int index, CList<CSegment2D0i>* list);
void Boolean1on2(CForm* a, CForm* b);
void Boolean2on1(CForm* a, CForm* b);
// Result = a united with b, or a minus b (BOOLEAN_ADD).
void Boolean(CForm* a, CForm* b);
