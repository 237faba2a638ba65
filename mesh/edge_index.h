// The faces of a mesh sorted by directed edge, so that the face across an edge
// is found by binary search instead of a scan of all faces.
#pragma once

#include <vector>

class CObject3D;

class DirectedEdgeIndex {
 public:
  void Build(const CObject3D& o);
  bool Built() const { return built_; }
  // The lowest-numbered face other than c that holds the edge from->to, or -1.
  int Find(int c, int from, int to) const;

 private:
  struct Directed {
    int from, to, face;
    bool operator<(const Directed& o) const {
      if (from != o.from) return from < o.from;
      if (to != o.to) return to < o.to;
      return face < o.face;
    }
  };
  bool built_ = false;
  std::vector<Directed> index_;
};
