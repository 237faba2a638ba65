// The junction record: the open border loops of two objects, uploaded from
// their tagged open edges, and the small tests every junction builder uses to
// accept or refuse a candidate triangle. All positions are world positions;
// two points are equal when their squared distance is below SMALLF.
#pragma once

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "foundation/vector.h"
#include "mesh/booleans/boxtree.h"

class CObject3D;

enum {
  JUNCTION_EDGES = 4096,      // edge records of both objects together
  JUNCTION_POINTS = 4096,     // points of one loop
  JUNCTION_TRIANGLES = 4096,  // triangles of one strip
};
// The most steps one strip's build takes: some seconds (4,000,000 at start;
// the junction of spheres of 100,000 and 50,000 faces takes under 300,000).
extern long long JunctionWork;

// One open edge of a face of one side's object.
struct JunctionEdge {
  CVector start;
  CVector end;
  CVector normal;  // world normal of the face
  int used;        // 1 once in a loop, or covered by a builder
  int loop;        // -1 until walked
  int side;
};

struct JunctionTriangle {
  CVector p[3];
};

// Items (edge records, triangles) filed by the cells of their points, a
// cell as wide as two points may be apart and still be the same point: the
// items at a point lie in the cells around it.
class JunctionCells {
 public:
  void Clear();
  void Add(const CVector& p, int item);
  // Every item filed in a cell around p, possibly more than once.
  template <class Visit>
  void Near(const CVector& p, Visit visit) const {
    if (cells_.empty()) return;
    const int64_t c[3] = {Cell(p.x), Cell(p.y), Cell(p.z)};
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = cells_.find(Key(c[0] + dx, c[1] + dy, c[2] + dz));
          if (it != cells_.end())
            for (int item : it->second) visit(item);
        }
  }

 private:
  int64_t Cell(float v) const;
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z);
  }
  std::unordered_map<uint64_t, std::vector<int>> cells_;
  float size_ = 1;
};

class Junction {
 public:
  JunctionEdge edges[JUNCTION_EDGES];
  int edgeCount;
  CVector scratchPoint;
  CVector scratchNormal;
  CVector loopPoints[2][2][JUNCTION_POINTS];
  CVector loopNormals[2][2][JUNCTION_POINTS];
  int pointFlags[2][2][JUNCTION_POINTS];
  int loopCounts[2][2];
  int lastHit;
  CObject3D* second;
  CObject3D* first;
  // The last Do gave up past the most steps a strip's build may take.
  bool tooLong = false;

  // Appends the object's open edges whose two vertices are selected (tag2)
  // and walks up to two closed loops into side: 0 none (or an open chain, or
  // the record full), 1 or 2 loops. A negative direction keeps the faces'
  // winding, any other reverses it. Sets each face's tag to 1 when it touches
  // a selected vertex.
  int ARRupload(CObject3D* obj, int side, float direction);
  int ARRuploadVoid(CObject3D* obj, int side, float direction);
  // Each point normal of the loop becomes the mean world normal of the
  // selected vertices there, negated unless the object's Status is 0.
  void CalcNormals(CObject3D* obj, int side, int loop);
  // The point of the loop nearest to from (squared distance below 1e6) whose
  // normal is not turned away from facing and that is not nearly in line with
  // from-along; -1 when none.
  int ARRgetCloserNADX(int side, int loop, CVector& from, CVector& facing, CVector& along,
                       JunctionTriangle* tris, int count);
  // The first edge record with ends p and q in either order; -1 when none.
  int getArr(CVector& p, CVector& q);
  // False when a triangle with corner p has its second or third corner on the
  // loop.
  bool getOcc(JunctionTriangle* tris, int count, CVector& p, int side, int loop);
  // Some triangle has the edge p to q in its winding.
  bool edgeexistnext(JunctionTriangle* tris, int count, CVector& p, CVector& q);
  bool Tri2Tri(CVector& t0, CVector& t1, CVector& t2, CVector& p, CVector& q);
  bool Tri2TriOR(CVector& t0, CVector& t1, CVector& t2, CVector& p, CVector& q);
  bool TriTri(CVector& a0, CVector& a1, CVector& a2, CVector& b0, CVector& b1, CVector& b2);
  bool TriArr(CVector& a, CVector& b, CVector& c, CVector& p, CVector& q);
  bool Intersect3(CVector& a, CVector& b, CVector& c, CVector& p, CVector& q);
  bool Intersect(CObject3D* obj, CVector& a, CVector& b, CVector& c);
  // Whether triangle n of the list must be refused: it cuts second or first,
  // crosses an earlier triangle, or has two equal corners.
  bool triexist(JunctionTriangle* tris, int n);
  bool incorrect(JunctionTriangle* tris, int n, CVector& a, CVector& b, CVector& c);
  bool complet(JunctionTriangle* tris, int n, CVector& a, CVector& b, CVector& c);

  // The strip between the loops of first and second, a new "JUNCTION" object
  // whose kind is layer; null when none can be made.
  CObject3D* Do(CObject3D* firstObject, CObject3D* secondObject, int layer = 0);

  // Face trees of the two objects and of the accepted triangles of the list
  // being built, so that the crossing tests visit only nearby faces.
  void BuildObjectTrees();
  void DropTrees();
  void TrackTriangles(JunctionTriangle* tris);
  // The triangles of the list (the first n) that have the edge p-q, in
  // either direction or (directed) from p to q, in increasing order. The
  // triangles of the tracked list are found through the cells of their
  // corners: those up to n must stay as they are from one call to the next.
  void WithEdge(JunctionTriangle* tris, int n, CVector& p, CVector& q, bool directed, std::vector<int>& out);
  // The triangles of the list (the first n) with a corner at p.
  void AtCorner(JunctionTriangle* tris, int n, const CVector& p, std::vector<int>& out);

 private:
  int WalkLoop(int side, int loop, int record, int steps);
  void IndexTriangles(JunctionTriangle* tris, int n);
  CObject3D* Strip(int layer);
  CObject3D* Pairing(int layer);
  CObject3D* Branching(int layer);
  bool CrossesTriangles(JunctionTriangle* tris, int n);

  int depth_ = 0;  // nesting of the two-loop pairing
  int texture_ = 0;
  CVector centreDiff_{0, 0, 0}, secondSize_{0, 0, 0};
  CObject3D* treeObj_[2] = {nullptr, nullptr};
  CBoxTree faceTree_[2];
  JunctionTriangle* treeList_ = nullptr;
  int treeCount_ = 0;
  CBoxTree triTree_;
  // The edge records and the accepted triangles of the list being built, by
  // the cells of their points.
  JunctionCells recordCells_, triCells_;
  int recordsFiled_ = -1, trianglesFiled_ = 0;
  std::vector<int> found_[2];
};

extern Junction JUNK;

// True when a and b are closer than the root of SMALLF.
inline bool JunctionSame(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }
