// CBSPOrtho: a tree of axis-aligned planes over the faces of one object (in its
// own coordinates), holding single faces or groups of connected coplanar faces
// with their outlines; queried by sphere (per-slot results, for parallel
// callers), by frustum and by group.
#pragma once

#include <vector>

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/polygons/figure.h"

class CObject3D;

// Smallest spread along an axis that is still split, and the switch to the
// builders that split on vertical planes only.
extern float DIM_ORTHOBSP;
extern unsigned char BUILD_ORHOBSP_2D;

enum { ORTHO_SLOTS = 64, ORTHO_MAX_DEPTH = 64 };

// A volume tree that a user attaches to a face group, with its light number.
struct CGroupVolume {
  CBSPVolumic Tree;
  int Light = 0;
};

// A set of connected coplanar faces sharing texture, light map and tag.
struct CFaceGROUP {
  CList<int>* Faces = nullptr;  // ascending
  CList<CFigure>* Figures = nullptr;
  short Id = 0;  // from 1 in creation order
  short nT = 0;
  short LightMap = 0;  // first face's nLV - 1
  short Tag = 0;       // first face's tag before the build, low 16 bits
  CList<CGroupVolume>* Volumes = nullptr;
};

// Deep copy of faces, figures, Id, nT, LightMap and Tag; dst's Volumes stay.
void CopyGroup(CFaceGROUP* dst, const CFaceGROUP* src);
// Frees a group's faces, figures and volume trees.
void FreeGroup(CFaceGROUP* g);

enum { ORTHO_SPLIT = 1, ORTHO_LEAF = 2 };

struct CBSPOrthoNode {
  unsigned char Kind = 0;
  float a = 0, b = 0, c = 0, d = 0;  // unit axis normal and offset
  CBSPOrthoNode* Front = nullptr;     // positive distance
  CBSPOrthoNode* Back = nullptr;
  CList<int>* Faces = nullptr;
  CList<CFaceGROUP>* FaceGroups = nullptr;
};

class CBSPOrtho {
 public:
  CBSPOrthoNode* Root = nullptr;
  CList<int>* FaceList = nullptr;
  CList<int>* SlotFaceLists[ORTHO_SLOTS] = {};
  CList<CFaceGROUP>* Groups = nullptr;
  CList<CFaceGROUP*>* GroupList = nullptr;

  CBSPOrtho() = default;
  ~CBSPOrtho() { Free(); }
  CBSPOrtho(const CBSPOrtho&) = delete;
  CBSPOrtho& operator=(const CBSPOrtho&) = delete;

  // Builds over every face (a tree already built is freed first). A depth above
  // 64 counts as 64.
  void Build(int depth, CObject3D* obj);
  // Groups over every face, then the group tree. Face tags come back unchanged.
  void BuildWithFigures(int depth, CObject3D* obj);
  // Groups over the faces tagged non-zero; the depth follows the group count.
  void BuildWithFigures2(int depth, CObject3D* obj);

  // Faces of the leaves the sphere reaches (centre in world space, m the
  // object's placement), into the slot's own list; null for a slot outside 0-63.
  CList<int>* GetFaceList(const CVector& centre, float radius, const CMatrix& m, int slot);
  // The same faces into the slot's own array, without list nodes; the inverse
  // of m is kept between calls with the same m. Empty for a slot outside 0-63.
  const std::vector<int>& GetFaceIndices(const CVector& centre, float radius, const CMatrix& m, int slot);
  // Faces or groups of the leaves the five points' frustum reaches.
  CList<int>* FrustumGetFaceList(const CVector* points, const CMatrix& m);
  CList<CFaceGROUP*>* FrustumGetGroupList(const CVector* points, const CMatrix& m);
  // Every group of Groups, in order.
  CList<CFaceGROUP*>* GetGroupList();

  // Frees the volume trees attached to the groups of the nodes.
  void clean();
  // Frees everything; every pointer null.
  void Free();

 private:
  // Groups' faces, ascending, into members: group Id k's from (*offsets)[k].
  void BuildGroups(CObject3D* obj, bool taggedOnly, int steps, std::vector<int>* members, std::vector<int>* offsets);
  template <class Visit>
  void WalkFrustum(const CVector* points, const CMatrix& m, Visit visit);

  int nFaces_ = 0;   // face count of the build (size of the seen marks)
  int nGroups_ = 0;  // groups made by the last group build
  // Marks of the duplicate tests: one array per slot, one for the frustum
  // queries; a mark equal to the stamp means "already listed".
  std::vector<unsigned> slotSeen_[ORTHO_SLOTS];
  unsigned slotStamp_[ORTHO_SLOTS] = {};
  // Each slot's last answer, walk stack and placement inverse; made by the
  // builds (before any query), none while no tree was built.
  struct SlotQuery {
    std::vector<int> faces;
    std::vector<const CBSPOrthoNode*> stack;
    std::vector<int> flatStack;
    CMatrix m, inverse;
    bool placed = false;
  };
  std::vector<SlotQuery> slotQuery_;
  // The tree in one array and its leaves' faces in another, made by the
  // builds for the sphere queries and used while Root is the tree they copy.
  struct FlatNode {
    float a, b, c, d;
    int front, back;  // -1 for none
    int first, count;  // a leaf's faces in flatFaces_
    bool split;
  };
  std::vector<FlatNode> flat_;
  std::vector<int> flatFaces_;
  const CBSPOrthoNode* flatRoot_ = nullptr;
  void Mirror();
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
};
