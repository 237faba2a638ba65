// CBSPVolumic: the volume BSP tree of a closed mesh (solid leaves: split
// planes whose leaves are inside or outside the volume), its inside queries and
// plane list, and the working triangle records the booleans cut.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

#include <vector>

class CObject3D;
struct CFace;
struct CFaceGROUP;

enum { BSP_SPLIT = 1, BSP_OUTSIDE = 2, BSP_INSIDE = 3 };

// One node. A split node has a plane and both children; a leaf only its kind.
struct CBSPNode {
  CBSPNode* Front;  // where the plane distance is above the query's threshold
  CBSPNode* Back;
  float a, b, c, d;  // distance of p: a*p.x + b*p.y + c*p.z + d
  int Kind;          // BSP_SPLIT, BSP_OUTSIDE or BSP_INSIDE
  int Face = -1;     // the mesh face whose plane a split node holds, -1 when none
};

// Three world positions, in order.
struct CTriangle {
  CVector p[3];
};

// A coplanar group of triangles with its plane normal.
struct CTriangles {
  CList<CTriangle> List;
  CVector Normal;
  int Face = -1;  // the mesh face of a one-face group, -1 otherwise
  CVector Point;  // a point of the plane (light shadow groups)
  int Flag = 0;   // light shadow groups: 1 side plane, 0 occluder plane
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
  int Code;    // depth * 2 + side while cutting; -1 inside leaf, -2 outside leaf
  int Face;    // face it stands for (light projections)
  unsigned char Cut;  // 1 on pieces made by a split
  unsigned char Ref;
};

// One record of the light volumes' array form: corners, plane normal, and the
// subtree it belongs to (depth * 2 + side, side 1 front; -1 once a splitter).
struct CTriangle2 {
  CVector P0, P1, P2;
  float a, b, c;
  int Code;
};

// A plain record: callers keep it empty-initialised, Build, query, then Free.
struct CBSPVolumic {
  CBSPNode* Root = nullptr;
  float SplitBias = 0.0f;
  CList<CPlane> Plans;
  unsigned char FullCut = 0;
  unsigned char GroupCoplanar = 0;
  // Set by a cutter that ran out of room and left faces uncut; callers clear it.
  unsigned char GrowFailed = 0;
  CVector Centre = {0, 0, 0};  // centre of the face FaceInside classifies
  CShortFaceMap* Faces = nullptr;
  int nFaces = 0, MaxFaces = 0;
  CShortVertexMap* Vertices = nullptr;
  int nVertices = 0, MaxVertices = 0;

  // Builds Root from obj's faces (world positions, the faces' tags: faces tagged
  // non-zero on entry are left out; those taken get group numbers from 1).
  // orientation multiplies every face normal; bias scales the split threshold.
  // A tree already built is freed first; Plans stay.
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

  // Light and extrusion volumes (lightvolumes.cpp), from world positions
  // (Calc). Each frees a tree already built first; inside is behind every plane.
  // The prism over one face along its world normal, or over a quad along n.
  void BuildVolumeFaceNormal(CObject3D* obj, int face, float, float);
  void BuildVolumeQuadNormal(const CVector& n, const CVector& a, const CVector& b, const CVector& c,
                             const CVector& d, float, float);
  // The pyramid from L through one face (L on the side the normal points to).
  void BuildVolumeFace(CObject3D* obj, int face, float, float, const CVector& L);
  // The pyramid from L through the outlines of a face group (orientation -1
  // gives BuildVolumeFace's sense). Storage grows with the outlines.
  void BuildGroupVolume(CObject3D* obj, const CFaceGROUP* group, float orientation, float bias, const CVector& L);
  // The array form of BuildNode over the records of one subtree (side -1: every
  // record with a code of 0 or more); pieces are appended to records.
  CBSPNode* BuildNode2(std::vector<CTriangle2>* records, int depth, int side, float bias);
  // The volume bounded by the planes through L and the outline edges of the
  // faces tagged tag.
  void BuildVolume(CObject3D* obj, int, float orientation, float bias, const CVector& L, int tag);
  // The tree of obj in its own coordinates (Stok, Norm), coplanar faces grouped.
  void BuildObjectVolume(CObject3D* obj, float orientation, float bias);

  // Empties Plans and frees the tree.
  void Free();
  static void FreeNode(CBSPNode* node);

  // Face cutting (facecut.cpp) over the working arrays; faces must be the
  // record's Faces. Cutters out of room grow Faces and Vertices (rebasing
  // vp0..vp2); when growing fails they stop, leaving every face whole or cut.
  // Every plane of Plans from index plane on, in list order, each applied to
  // the faces that existed before it; returns the new face count.
  int CutFacesMap(int plane, CShortFaceMap* faces, int n, float bias);
  // The same without mapping, face attributes or Source, leaving faces whose
  // crossings both lie within SMALLF3 of one end uncut.
  int CutFaces(int plane, CShortFaceMap* faces, int n, float bias);
  // Walks the nFaces working faces whose Code is depth * 2 + side down the tree
  // from node, cutting them by the planes on their way; each ends with Code -1
  // (inside leaf) or -2 (outside leaf). Split pieces get Cut 1.
  void InOut(int side, int depth, CBSPNode* node, float bias);
  // The same without mapping or Source, distances taken afresh at every node.
  void InOutNoMap(int side, int depth, CBSPNode* node, float bias);
  // InOutNoMap's pieces, codes and Marks, with the distances taken at each node
  // for the corners of the faces there only (Dist is left as it was).
  void InOutNoMapFaces(int side, int depth, CBSPNode* node, float bias);
  // Gives the working arrays room for this many more vertices and faces.
  bool Reserve(int moreVertices, int moreFaces);
  // Frees both working arrays (counts and capacities 0).
  void FreeWorking();
};

// The array form of DecoupeTRIANGLE: record index takes the code of its side
// (or keeps the lone-corner piece), pieces of the other side are appended.
void DecoupeTRIANGLE_array(float bias, int index, float a, float b, float c, float d, std::vector<CTriangle2>* records,
                           int depth, int* back, int* front);

// Whether triangle f touches triangle g (world positions and normals); not
// symmetric: callers try both orders. (Anti)parallel faces always touch.
bool CalcFacesCollision(CFace* f, CFace* g);
// Boxes overlapping or touching.
bool _BoxBox(const CVector& minA, const CVector& maxA, const CVector& minB, const CVector& maxB);
// The box of a working face's three world positions.
void _Box(CShortFaceMap* f, CVector* min, CVector* max);
// The faces' world boxes, each scaled by 1.5 about its centre, overlap.
bool CalcFacesCollisionTag(CFace* f, CFace* g);
// False for c < 0, true for a == -1, else whether a + 2b == c.
bool maskequiv(int a, int b, int c);

// Sorts a triangle, or its pieces, to the front and back of a plane (threshold
// bias * SMALLF); pieces keep the triangle's winding.
void DecoupeTRIANGLE(float bias, CTriangle* t, float a, float b, float c, float d, CList<CTriangle>* front,
                     CList<CTriangle>* back);
