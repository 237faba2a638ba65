// Nodal trees grown through a mesh from the user's base faces: the marker
// probe walks from node to node, every opening ahead of a node gets a child,
// and the faces beyond the opening are bound to that child. The nodes go to
// RNT_Nodes; the vertices end bound to one node each (slot 0, weight 1).
#pragma once

#include <vector>

#include "foundation/vector.h"       // Required for: CVector
#include "modelling/bones/marker.h"  // Required for: MarkerMarks

class CNode;
class CObject3D;

enum {
  NODAL_NO_BONE = 6666,     // slot 0 of a vertex no growth reached yet
  NODAL_MAX_BRANCHES = 32,  // branches (or spikes with a tip) recorded at one node
};

// What the growth asks at a point: the relaxed probe, then the openings of
// its last probe (at most MARKER_MAX_OPENINGS).
struct NodalProbe {
  CVector (*relax)(CVector point, CVector direction, float radius, CObject3D* marker, CObject3D* mesh,
                   MarkerMarks& marks);
  int (*groups)(CObject3D* marker, CObject3D* mesh, CVector* centres, float* sizes, MarkerMarks& marks);
};
// Corner k (0, 1, 2) of a face.
template <class Face>
inline int NodalCorner(const Face& f, int k) {
  return k == 0 ? f.v0 : (k == 1 ? f.v1 : f.v2);
}

// IntersectMarkerFacesRelax and GetSelectedGroupNodes.
NodalProbe NodalMarkerProbe();

// The working values of one generation over a mesh: the probe's marks (with
// the connected flags and face boxes), the ring fraction and growth mark of
// every face. The faces' own fields are left alone.
struct NodalWork {
  CObject3D* mesh = nullptr;
  CObject3D* marker = nullptr;
  NodalProbe probe{};
  int depth = 0;
  MarkerMarks marks;
  std::vector<float> Ring;
  std::vector<unsigned char> Growth;
  std::vector<int> Marked;  // the faces whose growth mark is set
  std::vector<int> Stack;
  std::vector<float> StackRing;
  CVector Base{0, 0, 0};  // mean centre of the selected faces
  float BaseRadius = 0;   // farthest corner of a selected face from Base
};

// Whether obj can grow a tree: every face corner inside its vertex array and
// at least one face selected (tag2 not 0).
bool NodalHasBase(CObject3D* obj);
// The common preparation of the generators, on an object NodalHasBase accepts:
// welded face adjacency, every vertex unbound (6666, weight 1), the part
// connected to the selection bound to node 0, rings and ring fractions, the
// base centre and radius, the face boxes; face selections end cleared.
void NodalPrepare(CObject3D* obj, NodalWork& w);
// The unit marker sphere of segments segments, turned upright and welded, with
// its face adjacency. The caller releases it (DeleteObject).
CObject3D* NodalMarker(int segments);

// A new node in RNT_Nodes, child of parent, with pivot and Flag; null (and
// nothing changed) when 256 nodes exist or parent has 128 children.
CNode* NodalNewNode(CNode* parent, int flag, CVector pivot);
// Growth of one node's region: face and every face reached from it through
// neighbours of strictly larger ring fraction get a growth mark; nothing from
// a face already marked.
void recursFacesSeuil(NodalWork& w, int face, float ring);
// Clears the growth marks.
void NodalClearGrowth(NodalWork& w);
// Slot 0 of every corner of a marked face becomes to where it is from (any
// bone when from is negative).
void NodalBindGrowth(NodalWork& w, int from, int to);
// The ring-ascending growth from every face of tag opening + 1, bound from
// `from` to `to` (from negative: any bone).
void NodalGrowOpening(NodalWork& w, int opening, int from, int to);
// Grows the nodes below parent: the trunk phase when the probe finds exactly
// `expected` openings, then the branches ahead and their own growth, down to
// w.depth levels.
void RecursNodalTree(NodalWork& w, int level, CNode* parent, CVector point, float radius, CVector direction,
                     int expected);

// Face tag 1 where no corner is unbound, then AffectCloseVoxel with the
// progress range 0.6, 0.2.
void NodalAffectLeftOvers(CObject3D* obj);
// One bone per face: faces whose corners differ in slot 0 (or name a bone at
// or above n) give their corners one of them. settled: corners of faces on a
// single bone, and corners already harmonised, keep theirs (vertex tags 1).
void NodalHarmonise(CObject3D* obj, int n, bool settled);

// The trunk generator (depth 1 to 4 for the trunk buttons, 32 for the dragon
// body). Returns the node count left in RNT_Nodes; 0 with nothing changed for
// a null object, a corner outside the vertex array or no selected face.
// probe null: the marker probe.
int NodalTreeFromFaces(CObject3D* obj, int depth, const NodalProbe* probe = nullptr);
// nodes[0 .. nRNT_Nodes - 1] = RNT_Nodes, count = nRNT_Nodes (at most 256);
// the slots above are cleared. The previous nodes are the caller's.
void NodalStoreNodes(CNode** nodes, short& count);
