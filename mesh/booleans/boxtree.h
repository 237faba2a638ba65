// A bounding-box tree over numbered boxes: which boxes meet a box, which boxes
// a ray may pass through. Built once, read by any number of threads.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

struct CBox {
  float lo[3], hi[3];
};

class CBoxTree {
 public:
  // Items are the indices of boxes; an item whose box has a lower bound above
  // its upper bound (or a NaN) is left out.
  void Build(std::vector<CBox> boxes);
  // The same items in a tree built in a few passes: the centres in the order
  // of a Morton curve, each node split where its run's codes first differ.
  // Queries find the same items, in another order.
  void BuildByCurve(std::vector<CBox> boxes);
  bool Empty() const { return nodes_.empty(); }
  static bool Meets(const CBox& b, const float lo[3], const float hi[3]) {
    return !(b.lo[0] > hi[0] || b.hi[0] < lo[0] || b.lo[1] > hi[1] || b.hi[1] < lo[1] || b.lo[2] > hi[2] ||
             b.hi[2] < lo[2]);
  }
  static bool Crosses(const CBox& b, const double o[3], const double inv[3]) {
    double t0 = 0, t1 = 1e300;
    for (int k = 0; k < 3; ++k) {
      double a = (b.lo[k] - o[k]) * inv[k], c = (b.hi[k] - o[k]) * inv[k];
      if (a > c) {
        const double s = a;
        a = c;
        c = s;
      }
      if (a > t0) t0 = a;
      if (c < t1) t1 = c;
    }
    return t0 <= t1;
  }

  // Calls visit(item) for every item whose box meets [lo, hi] (touching counts).
  template <class Visit>
  void Query(const float lo[3], const float hi[3], Visit visit) const {
    if (nodes_.empty()) return;
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
      const Node& n = nodes_[stack[--top]];
      if (!Meets(n.box, lo, hi)) continue;
      if (n.count) {
        for (int i = 0; i < n.count; ++i) {
          const int item = items_[n.first + i];
          if (Meets(boxes_[item], lo, hi)) visit(item);
        }
      } else {
        stack[top++] = n.first;
        stack[top++] = n.first + 1;
      }
    }
  }

  // Calls visit(item) for every item whose box the ray o + t d (t >= 0) may
  // cross.
  template <class Visit>
  void Ray(const double o[3], const double d[3], Visit visit) const {
    if (nodes_.empty()) return;
    double inv[3];
    for (int k = 0; k < 3; ++k) inv[k] = 1.0 / d[k];
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
      const Node& n = nodes_[stack[--top]];
      if (!Crosses(n.box, o, inv)) continue;
      if (n.count) {
        for (int i = 0; i < n.count; ++i) {
          const int item = items_[n.first + i];
          if (Crosses(boxes_[item], o, inv)) visit(item);
        }
      } else {
        stack[top++] = n.first;
        stack[top++] = n.first + 1;
      }
    }
  }

 private:
  struct Node {
    CBox box;
    int first;  // leaf: first of its items; inner: the first of two children
    int count;  // items of a leaf, 0 for an inner node
  };
  // Twice a box's centre, each coordinate as bits that order as the floats
  // do, beside its item; and a run of them under one node while building.
  struct Entry {
    unsigned key[3];
    int item;
  };
  struct Span {
    int node, first, count;
  };
  static void Split(std::vector<Entry>& entries, const Span& s, Span children[2]);
  static void BuildSpan(std::vector<Node>& nodes, std::vector<Entry>& entries, Span span);
  static void SetBoxes(std::vector<Node>& nodes, const std::vector<CBox>& boxes, const std::vector<int>& items,
                       size_t from, size_t to);
  std::vector<CBox> boxes_;
  std::vector<int> items_;
  std::vector<Node> nodes_;
};
