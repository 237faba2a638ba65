// CBSPVolumic: the volume BSP tree of a closed mesh (solid leaves: split
// planes whose leaves are inside or outside the volume), its inside queries and
// plane list, and the working triangle records the booleans cut.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

class CObject3D;
struct CFace;

enum { BSP_SPLIT = 1, BSP_OUTSIDE = 2, BSP_INSIDE = 3 };

// One node. A split node has a plane and both children; a leaf only its kind.
struct CBSPNode {
  CBSPNode* Front;  // where the plane distance is above the query's threshold
  CBSPNode* Back;
  float a, b, c, d;  // distance of p: a*p.x + b*p.y + c*p.z + d
  int Kind;          // BSP_SPLIT, BSP_OUTSIDE or BSP_INSIDE
};

// Three world positions, in order.
struct CTriangle {
  CVector p[3];
};

// A coplanar group of triangles with its plane normal.
struct CTriangles {
  CList<CTriangle> List;
  CVector Normal;
};

// Working vertex of the booleans.
struct CShortVertexMap {
  CVector Stok;   // local position
  CVector Calc;   // world position: every plane test uses it
  CVector2 Map;
  int Mark;       // scratch: distance already computed at this node; light volume mark
  float Dist;     // signed distance to the plane being applied
  int Source;     // vertex of the first object whose colour and bones it carries
  float Diff;     // distance difference of the light projections
};

// Working triangle of the booleans.
struct CShortFaceMap {
  int v0, v1, v2;
  CShortVertexMap *vp0, *vp1, *vp2;
  short nT, nT2;
  int nL;
  short Code;  // depth * 2 + side while cutting; -1 inside leaf, -2 outside leaf
  short Face;  // face it stands for (light projections)
  unsigned char Cut;  // 1 on pieces made by a split
  unsigned char Ref;
};

// A plain record: callers keep it empty-initialised, Build, query, then Free.
struct CBSPVolumic {
  CBSPNode* Root = nullptr;
  float SplitBias = 0.0f;
  CList<CPlane> Plans;
  unsigned char FullCut = 0;
  unsigned char GroupCoplanar = 0;
  CVector Centre = {0, 0, 0};  // centre of the face FaceInside classifies
  CShortFaceMap* Faces = nullptr;
  int nFaces = 0, MaxFaces = 0;
  CShortVertexMap* Vertices = nullptr;
  int nVertices = 0, MaxVertices = 0;

  // Builds Root from obj's faces (world positions, the faces' tags: faces tagged
  // non-zero on entry are left out; those taken get group numbers from 1).
  // orientation multiplies every face normal; bias scales the split threshold.
  // Does not free an existing tree.
  void Build(CObject3D* obj, float orientation, float bias);
  // A new subtree for the groups (emptied), null for an empty list.
  CBSPNode* BuildNode(CList<CTriangles>* groups, float bias);

  // False on an empty tree. A point on a plane counts as in front.
  bool Inside(const CVector& p) const;
  bool Outside(const CVector& p) const;
  // The face's centre (its corners' Calc) classified from node, with the
  // threshold bias * SMALLF; the centre is taken when node is Root.
  bool FaceInside(CBSPNode* node, CFace* f, float bias);
  bool ShortFaceInside(CBSPNode* node, CShortFaceMap* f) const;

  // Appends the subtree's distinct planes (normalised) to Plans, pre-order,
  // front first.
  void ListePlans(CBSPNode* node);

  // Empties Plans and frees the tree.
  void Free();
  static void FreeNode(CBSPNode* node);
};

// Sorts a triangle, or its pieces, to the front and back of a plane (threshold
// bias * SMALLF); pieces keep the triangle's winding.
void DecoupeTRIANGLE(float bias, CTriangle* t, float a, float b, float c, float d, CList<CTriangle>* front,
                     CList<CTriangle>* back);
