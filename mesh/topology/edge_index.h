// The faces of a mesh sorted by directed edge, so that the face across an edge
// is found by binary search instead of a scan of all faces.
#pragma once

#include <vector>

class CObject3D;
struct CFace;

class DirectedEdgeIndex {
 public:
  void Build(const CObject3D& o);
  void Build(const CFace* faces, int nFaces);
  bool Built() const { return built_; }
  // The lowest-numbered face other than c that holds the edge from->to, or -1;
  // *edge receives which of its edges it is (0 v0->v1, 1 v1->v2, 2 v2->v0).
  int Find(int c, int from, int to, int* edge = nullptr) const;

 private:
  struct Directed {
    int from, to, face, edge;
    bool operator<(const Directed& o) const {
      if (from != o.from) return from < o.from;
      if (to != o.to) return to < o.to;
      if (face != o.face) return face < o.face;
      return edge < o.edge;
    }
  };
  bool built_ = false;
  std::vector<Directed> index_;
};

// Neighbours across v0-v1, v1-v2, v2-v0 by the rule of the owner's Face_01,
// Face_12 and Face_20 (the lowest-numbered other face holding the reverse edge).
// The first faces of a fill use that linear search itself; past a few dozen
// faces the index gives the same answers without a pass over all faces.
template <class Owner>
class LazyNeighbours {
 public:
  LazyNeighbours(Owner& o, int nFaces) : o_(o), nFaces_(nFaces) {}

  void Build() { index_.Build(o_.Faces, nFaces_); }

  void Get(int c, int n[3]) {
    if (!index_.Built() && ++entered_ > kIndexAfter) Build();
    if (!index_.Built()) {
      n[0] = o_.Face_01(c);
      n[1] = o_.Face_12(c);
      n[2] = o_.Face_20(c);
      return;
    }
    const auto& f = o_.Faces[c];
    n[0] = index_.Find(c, f.v1, f.v0);
    n[1] = index_.Find(c, f.v2, f.v1);
    n[2] = index_.Find(c, f.v0, f.v2);
  }

 private:
  static const int kIndexAfter = 32;

  Owner& o_;
  int nFaces_;
  int entered_ = 0;
  DirectedEdgeIndex index_;
};
