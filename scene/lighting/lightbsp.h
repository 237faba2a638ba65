// The shadow BSP of one light: a set of trees of shadow-volume planes. The scene
// owns one per light and per calculation thread; copies share the trees.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

#include <memory>
#include <vector>

class CDataContainer;
class CDataReader;
class CObject3D;
struct CShortFace;
struct CTriangle;
struct CTriangles;
struct CVertex;
struct CBSPLightNode;

// Box of one tree's triangle corners, recorded by Add; unknown for loaded trees.
struct CBSPLightExtent {
  float lo[3], hi[3];
  bool known;
};

// Two levels of a tree in an index's packed copy, one cache line: the planes
// of a node (lane 0) and of its front and back children (lanes 1 and 2), and
// the four ways out as packed numbers (front-front, front-back, back-front,
// back-back). A child that is no inner node has a zero plane and both its ways
// lead to its end. Numbers SHADOW and LIT come first and lead to themselves:
// the ends of the walks (SHADOW for a shadow leaf, another leaf type or a
// missing child).
struct alignas(64) CBSPLightPacked {
  enum Ends { SHADOW = 0, LIT = 1, INNER = 2 };
  float a[3], b[3], c[3], d[3];
  int Next[4];
};

// Cells of the points around a light, each listing (in Roots order) the trees
// that can send some point of the cell to a shadow leaf; the others answer lit
// there. Each listed tree is entered at the node where the walks of the cell's
// points part (every node above it sends the whole cell one way), or at its
// parent when that node is a child in its parent's two levels, in a packed copy
// of the trees that keeps each tree's nodes together. Built for one set of
// trees and shared by the copies of that set.
struct CBSPLightIndex {
  enum Kinds { POINT_LIGHT, DAY_LIGHT };
  int Kind;
  int TreeCount;    // Roots.Count() when built
  float Tolerance;  // SMALLF when built
  int Side;         // cells per side: point light 6 faces of Side x Side, day light Side x Side
  double Origin[3];   // light position (point light)
  double Axis[3][3];  // day light: two axes across the light and the light direction
  double Lo[3], Hi[3];  // day light: the box of the cells, in Axis coordinates
  double Reach;         // day light: the outer cells reach this far past the box
  std::vector<unsigned> Start;  // cell c lists Entries[Start[c]] .. Entries[Start[c + 1] - 1]
  std::vector<int> Entries;     // per listed tree, the packed number its walk starts at
  std::vector<CBSPLightPacked> Nodes;

  // The entries of the trees to walk for p, or false when p must walk every
  // tree (near the light, beyond the outer cells' reach, not finite).
  bool Find(const CVector& p, const int** first, const int** end) const;
};

struct CBSPLightNode {
  unsigned char Type;  // 255 inner node, 0 shadow leaf, 1 lit leaf
  unsigned char SidePlane;
  short Index;
  CBSPLightNode* Child[2];  // front, back
  float a, b, c, d;
};

class CBSPLight {
 public:
  int NodeCount;
  CBSPLightNode* Root;
  CList<CBSPLightNode*> Roots;
  int LightObject;
  // Work lists of the shadow pass, empty between calls. Work faces name their
  // corners by record number in WorkVertices.
  std::vector<CVertex> WorkVertices;
  std::vector<CShortFace> LitFaces;
  std::vector<CShortFace> UnlitFaces;
  std::vector<CShortFace> Pieces;
  std::vector<CShortFace> FacesToCut;
  int ResultVertexCount;
  std::vector<CPlane> Planes;
  float TesselateValue;
  int ShadowFound;
  unsigned char SharedTrees;  // 1 when Roots belong to another CBSPLight
  // One per Roots element while they are kept in step (Add, LoadBsp).
  std::vector<CBSPLightExtent> Extents;
  // Built by IndexPointLight / IndexDayLight; shared with Duplicate copies.
  // Dropped by Free, Add and LoadBsp; unused when Roots no longer matches it.
  std::shared_ptr<const CBSPLightIndex> QueryIndex;

  CBSPLight();
  ~CBSPLight();
  CBSPLight(const CBSPLight&) = delete;
  CBSPLight& operator=(const CBSPLight&) = delete;

  // Frees the trees unless they are shared and empties the lists.
  void Free();
  // Frees this object's own trees and list, then lists the source's trees
  // without copying them; null does nothing.
  void Duplicate(CBSPLight* source);
  static void FreeNode(CBSPLightNode* n);

  // Builds one tree from the groups (the first group of every list splits the
  // others; normals point into the shadow) and appends it to Roots. A null or
  // empty list appends nothing and gives null.
  CBSPLightNode* Add(CList<CTriangles>* groups, CVector& light);
  // Add in two steps: the box of the groups' triangle corners (unknown when
  // some corner is not finite), and a tree built from them appended with it.
  // BuildNode and ExtentOf only read the object, so that several threads may
  // build trees of one light at once.
  static CBSPLightExtent ExtentOf(const CList<CTriangles>* groups);
  void AddBuilt(CBSPLightNode* root, const CBSPLightExtent& box);
  // The same tree kept in Root (replacing and freeing an earlier one that Roots
  // does not list); Roots is left alone.
  CBSPLightNode* Build(CList<CTriangles>* groups, CVector& light);
  // A new tree, or null for a null or empty list. Runs on an explicit stack.
  CBSPLightNode* BuildNode(CList<CTriangles>* groups, CVector& light);
  void DecoupeTRIANGLE3(float factor, CTriangles* g1, CTriangles* g2, CTriangle* t, float a, float b, float c,
                        float d, CList<CTriangle*>* front, CList<CTriangle*>* back);
  bool CotePlusTriangle(const CTriangle* t, float a, float b, float c, float d) const;
  // 2: h is flagged, or no corner of h is in front of g's plane; 1: all are; 3: some.
  int TestSurface(CTriangles* g, CTriangles* h) const;
  void SetTesselateValue(float v) { TesselateValue = v; }

  // Index of the trees by the directions from the light at `light` that each
  // can shadow. Answers of Lighted stay those of the walk over every tree. The
  // six cube faces are indexed on up to `workers` threads.
  void IndexPointLight(const CVector& light, int workers = 1);
  // The same for the day light travelling along `direction` (trees built with
  // side planes parallel to it): a grid across the direction over the box of
  // the trees added here. Runs of trees are indexed on up to `workers` threads.
  void IndexDayLight(const CVector& direction, int workers = 1);

  // Stored form: tree count, then per tree its node count and its nodes in
  // preorder. A tree of more than 65535 nodes is written as an empty one.
  void SaveBsp(CDataContainer* data);
  // Appends the stored trees at the reader's cursor to Roots. A tree whose
  // child indexes do not form one tree in preorder, or of more than 30000
  // nodes, is skipped; a stream that ends early keeps the whole trees read
  // before. False when anything was skipped or cut.
  bool LoadBsp(CDataReader* data);
  // Numbers the nodes below n in preorder, continuing from NodeCount.
  void NodeIndice(CBSPLightNode* n);
  // Stores at *result the node below n whose Index is i; untouched when none.
  static void getNode(CBSPLightNode* n, int i, CBSPLightNode** result);

  // True when every tree sends p to a lit leaf (a point on a plane, or within
  // SMALLF behind it, goes to the front side); true without trees. Null roots
  // are skipped. Walks only the trees of p's cell when indexed. Reads Roots
  // without its cursor, so it may run from many threads.
  bool Lighted(const CVector& p) const;

  // Single-tree queries; every one is safe on a shared tree.
  static bool RootLight(const CBSPLightNode* root, const CVector& p);
  static bool RootShadow(const CBSPLightNode* root, const CVector& p);
  // Some walk that passes the occluders' own planes on both sides ends lit.
  static bool RootExtShadowVolume(const CBSPLightNode* root, const CVector& p);
  static bool RootShadowedFace(const CBSPLightNode* root, const CShortFace* f);
  // Some sample of the n x n grid over the quad is not lit (null tree: true).
  static bool RootShadowedQuad(const CBSPLightNode* root, const CVector& A, const CVector& B, const CVector& C,
                               const CVector& D);
  // Some sample along the object's open edges is not lit; edges of non-finite
  // length or naming vertices outside the object are passed over.
  static bool ObjectInShadow(const CBSPLightNode* root, CObject3D* obj);

  // Shadow pass: a new mesh (the caller's) cut along the shadows of every tree,
  // each face keeping bit c of its tag only when no tree shadows it (c = 1 sets
  // every tag to 1 first, any other c is added). Mesh gets its world positions
  // and bounds. *failed (when given) tells whether some step failed: a
  // coplanar merge (the mesh before that tree goes on and
  // TRIANGULARISATION_ERROR is set), faces naming vertices outside the mesh
  // (left out), non-finite positions (returned uncut). Null roots are skipped.
  // A null mesh, or one whose counts promise arrays it lacks, gives null here
  // and in the other cuts.
  CObject3D* BspApply(CObject3D* mesh, int c, CVector& light, bool* failed = nullptr);
  // The same for light travelling along direction.
  CObject3D* BspDirectionnalApply(CObject3D* mesh, int c, CVector& direction, bool* failed = nullptr);
  // Some part of the faces of box (world coordinates in its local positions)
  // falls into a shadow leaf of the tree. The vector is not used.
  bool TestIfShadows(CObject3D* box, CBSPLightNode* root, CVector& light);
  bool TestIfShadowsExt(CObject3D* box, CBSPLightNode* root, CVector& direction);
  // The walk behind the box test: ShadowFound = 1 once a face reaches a shadow
  // leaf; may append crossing vertices to WorkVertices.
  void ApplyToFacesGruged(CBSPLightNode* n, std::vector<CShortFace>* faces);
  // One tree: a new mesh in which the faces the tree shadows have lost bit c.
  CObject3D* RootApply(CBSPLightNode* root, CObject3D* mesh, int c, CVector& light);
  CObject3D* RootApplyDirectionnal(CBSPLightNode* root, CObject3D* mesh, int c, CVector& direction);
  // Appends the distinct unit planes below n to Planes, in preorder.
  void PlaneList(CBSPLightNode* n);
  // Cuts the first count faces by plane i, the grown list by plane i + 1 and so
  // on; the list ends in Pieces (emptied first). Crossing vertices are shared
  // per edge; a vertex counts as in front at a distance of factor * SMALLF.
  void CutFacesFast(int i, std::vector<CShortFace>* faces, int count, float factor);
  // Sorts faces by centroid into LitFaces and UnlitFaces (bit c removed). The
  // float is not used.
  void ShadowTraitment(CBSPLightNode* n, std::vector<CShortFace>* faces, float unused, int c);
  // The centroid of f ends in a shadow leaf (then f loses bit c).
  bool FaceShadowTraitment(CBSPLightNode* n, CShortFace* f, float unused, int c);
  // The three vertex numbers differ.
  static bool Valid(const CShortFace* f);
  // Older form of CutFacesFast: every face, tolerance -SMALLF, a new list per
  // plane; the result is appended to Pieces.
  void CutFaces(int i, std::vector<CShortFace>* faces);
  // Whole-tree cut: faces facing the light are pushed down every tree and split
  // on the way; those lit by every tree gain bit c, the others keep their tags.
  // Only status 1 reverses the facing sense. Null roots are skipped.
  CObject3D* Apply(CObject3D* mesh, int c, CVector& light);
  // Moves the faces, cut where needed, into LitFaces or UnlitFaces.
  void ApplyToFaces(CBSPLightNode* n, std::vector<CShortFace>* faces);
};

// True when some part of the segment A-B ends in a shadow leaf (both children
// of a crossed plane receive the whole segment, front first).
bool __RootShadow(const CBSPLightNode* root, const CVector& A, const CVector& B);
