// Building the box tree: median splits on the longest axis of the centres, on an
// explicit stack; leaves of at most four items.
#include "mesh/booleans/boxtree.h"

#include <algorithm>
#include <utility>  // Required for: std::move

namespace {

bool Valid(const CBox& b) {
  for (int k = 0; k < 3; ++k)
    if (!(b.lo[k] <= b.hi[k])) return false;
  return true;
}

void Grow(CBox* into, const CBox& b) {
  for (int k = 0; k < 3; ++k) {
    into->lo[k] = std::min(into->lo[k], b.lo[k]);
    into->hi[k] = std::max(into->hi[k], b.hi[k]);
  }
}

}  // namespace

void CBoxTree::Build(std::vector<CBox> boxes) {
  boxes_ = std::move(boxes);
  items_.clear();
  nodes_.clear();
  for (int i = 0; i < int(boxes_.size()); ++i)
    if (Valid(boxes_[i])) items_.push_back(i);
  if (items_.empty()) return;
  nodes_.reserve(items_.size() / 2 + 1);
  // The boxes beside their items, so that the splits read one array in order.
  struct Entry {
    CBox box;
    int item;
  };
  std::vector<Entry> entries(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) entries[i] = Entry{boxes_[items_[i]], items_[i]};
  struct Span {
    int node, first, count;
  };
  std::vector<Span> stack;
  nodes_.push_back(Node{});
  stack.push_back(Span{0, 0, int(items_.size())});
  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    CBox box = entries[s.first].box;
    float clo[3], chi[3];
    for (int k = 0; k < 3; ++k) clo[k] = chi[k] = 0.5f * (box.lo[k] + box.hi[k]);
    for (int i = s.first; i < s.first + s.count; ++i) {
      const CBox& b = entries[i].box;
      Grow(&box, b);
      for (int k = 0; k < 3; ++k) {
        const float c = 0.5f * (b.lo[k] + b.hi[k]);
        clo[k] = std::min(clo[k], c);
        chi[k] = std::max(chi[k], c);
      }
    }
    nodes_[s.node].box = box;
    if (s.count <= 4) {
      nodes_[s.node].first = s.first;
      nodes_[s.node].count = s.count;
      continue;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    const int half = s.count / 2;
    std::vector<Entry>::iterator begin = entries.begin() + s.first;
    // Twice the centres, ties by item.
    std::nth_element(begin, begin + half, begin + s.count, [axis](const Entry& x, const Entry& y) {
      const float cx = x.box.lo[axis] + x.box.hi[axis], cy = y.box.lo[axis] + y.box.hi[axis];
      return cx < cy || (cx == cy && x.item < y.item);
    });
    const int child = int(nodes_.size());
    nodes_.push_back(Node{});
    nodes_.push_back(Node{});
    nodes_[s.node].first = child;
    nodes_[s.node].count = 0;
    stack.push_back(Span{child, s.first, half});
    stack.push_back(Span{child + 1, s.first + half, s.count - half});
  }
  for (size_t i = 0; i < entries.size(); ++i) items_[i] = entries[i].item;
}
