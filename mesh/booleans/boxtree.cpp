// Building the box tree: median splits on the longest axis of the centres, on an
// explicit stack, or splits along the Morton curve of the centres; leaves of at
// most four items.
#include "mesh/booleans/boxtree.h"

#include <math.h>  // Required for: isfinite
#include <stdint.h>  // Required for: uint64_t

#include <algorithm>
#include <utility>  // Required for: std::move

#include "foundation/floatorder.h"
#include "mesh/booleans/workers.h"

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

// A centre coordinate's key, -0 taken as 0 (the floats compare them equal).
unsigned Key(float f) { return OrderKey(f == 0 ? 0.0f : f); }

}  // namespace

// Splits the entries of span at its median on the longest axis of the
// centres (ties by item): the runs of its two halves, the lower first.
void CBoxTree::Split(std::vector<Entry>& entries, const Span& s, Span children[2]) {
  unsigned lo[3], hi[3];
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = entries[s.first].key[k];
  for (int i = s.first; i < s.first + s.count; ++i) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], entries[i].key[k]);
      hi[k] = std::max(hi[k], entries[i].key[k]);
    }
  }
  float clo[3], chi[3];
  for (int k = 0; k < 3; ++k) clo[k] = 0.5f * FromOrderKey(lo[k]), chi[k] = 0.5f * FromOrderKey(hi[k]);
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
  const int half = s.count / 2;
  std::vector<Entry>::iterator begin = entries.begin() + s.first;
  // Twice the centres, ties by item: one comparison of 64 bits.
  std::nth_element(begin, begin + half, begin + s.count, [axis](const Entry& x, const Entry& y) {
    return (uint64_t(x.key[axis]) << 32 | unsigned(x.item)) < (uint64_t(y.key[axis]) << 32 | unsigned(y.item));
  });
  children[0] = Span{s.node, s.first, half};  // nodes are given by the caller
  children[1] = Span{s.node, s.first + half, s.count - half};
}

// Splits the entries of span until its leaves hold at most four items, its
// nodes in nodes (span.node already there). The nodes' boxes are set after,
// from their items.
void CBoxTree::BuildSpan(std::vector<Node>& nodes, std::vector<Entry>& entries, Span span) {
  std::vector<Span> stack(1, span);
  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    if (s.count <= 4) {
      nodes[s.node].first = s.first;
      nodes[s.node].count = s.count;
      continue;
    }
    Span halves[2];
    Split(entries, s, halves);
    const int child = int(nodes.size());
    nodes.push_back(Node{});
    nodes.push_back(Node{});
    nodes[s.node].first = child;
    nodes[s.node].count = 0;
    stack.push_back(Span{child, halves[0].first, halves[0].count});
    stack.push_back(Span{child + 1, halves[1].first, halves[1].count});
  }
}

// The boxes of nodes [from, to) from the leaves up: children come after their
// parent.
void CBoxTree::SetBoxes(std::vector<Node>& nodes, const std::vector<CBox>& boxes, const std::vector<int>& items,
                        size_t from, size_t to) {
  for (size_t i = to; i-- > from;) {
    Node& node = nodes[i];
    if (node.count) {
      node.box = boxes[size_t(items[size_t(node.first)])];
      for (int k = 1; k < node.count; ++k) Grow(&node.box, boxes[size_t(items[size_t(node.first + k)])]);
    } else {
      node.box = nodes[size_t(node.first)].box;
      Grow(&node.box, nodes[size_t(node.first) + 1].box);
    }
  }
}

void CBoxTree::Build(std::vector<CBox> boxes) {
  boxes_ = std::move(boxes);
  items_.clear();
  nodes_.clear();
  for (int i = 0; i < int(boxes_.size()); ++i)
    if (Valid(boxes_[i])) items_.push_back(i);
  if (items_.empty()) return;
  const int n = int(items_.size());
  nodes_.reserve(items_.size() / 2 + 1);
  // Twice the boxes' centres beside their items, so that the splits read one
  // small array in order.
  std::vector<Entry> entries(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    const CBox& b = boxes_[items_[i]];
    entries[i] = Entry{{Key(b.lo[0] + b.hi[0]), Key(b.lo[1] + b.hi[1]), Key(b.lo[2] + b.hi[2])},
                       items_[i]};
  }
  nodes_.push_back(Node{});
  if (n < 8192) {
    BuildSpan(nodes_, entries, Span{0, 0, n});
    for (size_t i = 0; i < entries.size(); ++i) items_[i] = entries[i].item;
    SetBoxes(nodes_, boxes_, items_, 0, nodes_.size());
    return;
  }
  // A large tree: its top levels one level at a time, the spans of a level
  // split side by side; then the subtrees below (each its own run of entries)
  // side by side, their nodes appended in span order. Each span is split as
  // the one-by-one build would split it: the tree does not depend on the
  // number of workers.
  const int defer = n / 16;
  const int workers = SharedWorkers();
  std::vector<Span> level(1, Span{0, 0, n}), deferred;
  while (!level.empty()) {
    std::vector<Span> halves(2 * level.size());
    RunTasks(int(level.size()), workers,
             [&](int k) { Split(entries, level[size_t(k)], &halves[2 * size_t(k)]); });
    std::vector<Span> next;
    for (size_t k = 0; k < level.size(); ++k) {
      const int child = int(nodes_.size());
      nodes_.push_back(Node{});
      nodes_.push_back(Node{});
      nodes_[size_t(level[k].node)].first = child;
      nodes_[size_t(level[k].node)].count = 0;
      for (int h = 0; h < 2; ++h) {
        const Span c{child + h, halves[2 * k + size_t(h)].first, halves[2 * k + size_t(h)].count};
        (c.count <= defer ? deferred : next).push_back(c);
      }
    }
    level.swap(next);
  }
  const size_t top = nodes_.size();
  std::vector<std::vector<Node>> subtrees(deferred.size());
  RunTasks(int(deferred.size()), workers, [&](int k) {
    std::vector<Node>& local = subtrees[size_t(k)];
    const Span& d = deferred[size_t(k)];
    local.reserve(size_t(d.count / 2 + 1));
    local.push_back(Node{});
    BuildSpan(local, entries, Span{0, d.first, d.count});
    for (int i = d.first; i < d.first + d.count; ++i) items_[size_t(i)] = entries[size_t(i)].item;
    SetBoxes(local, boxes_, items_, 0, local.size());
  });
  for (size_t k = 0; k < deferred.size(); ++k) {
    const std::vector<Node>& local = subtrees[k];
    const int root = deferred[k].node, base = int(nodes_.size()) - 1;
    for (size_t i = 0; i < local.size(); ++i) {
      Node node = local[i];
      if (node.count == 0) node.first += base;  // children are never the local root
      if (i == 0) nodes_[size_t(root)] = node;
      else nodes_.push_back(node);
    }
  }
  SetBoxes(nodes_, boxes_, items_, 0, top);
}

namespace {

// The low 21 bits of x spread to every third bit.
uint64_t Spread(uint64_t x) {
  x &= 0x1FFFFF;
  x = (x | x << 32) & 0x1F00000000FFFFull;
  x = (x | x << 16) & 0x1F0000FF0000FFull;
  x = (x | x << 8) & 0x100F00F00F00F00Full;
  x = (x | x << 4) & 0x10C30C30C30C30C3ull;
  x = (x | x << 2) & 0x1249249249249249ull;
  return x;
}

struct Coded {
  uint64_t code;
  int item;
};

// Sorts by code, ties in their given order: eleven bits a pass.
void SortCodes(std::vector<Coded>& v) {
  std::vector<Coded> other(v.size());
  for (int shift = 0; shift < 63; shift += 11) {
    size_t count[2048] = {};
    for (const Coded& c : v) count[(c.code >> shift) & 2047]++;
    if (count[(v[0].code >> shift) & 2047] == v.size()) continue;  // one digit throughout
    size_t at = 0;
    for (size_t& c : count) {
      const size_t n = c;
      c = at;
      at += n;
    }
    for (const Coded& c : v) other[count[(c.code >> shift) & 2047]++] = c;
    v.swap(other);
  }
}

}  // namespace

void CBoxTree::BuildByCurve(std::vector<CBox> boxes) {
  boxes_ = std::move(boxes);
  items_.clear();
  nodes_.clear();
  std::vector<Coded> coded;
  coded.reserve(boxes_.size());
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int i = 0; i < int(boxes_.size()); ++i) {
    const CBox& b = boxes_[size_t(i)];
    if (!Valid(b)) continue;
    for (int k = 0; k < 3; ++k) {
      const float c = b.lo[k] + b.hi[k];
      if (coded.empty() || c < lo[k]) lo[k] = c;
      if (coded.empty() || c > hi[k]) hi[k] = c;
    }
    coded.push_back(Coded{0, i});
  }
  if (coded.empty()) return;
  // Twice the centres on a grid of 2^21 steps an axis over their bounds.
  double scale[3];
  for (int k = 0; k < 3; ++k) {
    const double extent = double(hi[k]) - lo[k];
    scale[k] = extent > 0 && isfinite(extent) ? 2097151.0 / extent : 0.0;
  }
  for (Coded& c : coded) {
    const CBox& b = boxes_[size_t(c.item)];
    uint64_t code = 0;
    for (int k = 0; k < 3; ++k) {
      const double q = (double(b.lo[k] + b.hi[k]) - lo[k]) * scale[k];
      code |= Spread(q > 0 ? uint64_t(std::min(q, 2097151.0)) : 0) << k;
    }
    c.code = code;
  }
  SortCodes(coded);
  items_.resize(coded.size());
  for (size_t i = 0; i < coded.size(); ++i) items_[i] = coded[i].item;
  // A run splits at the first code with the highest bit its ends differ in;
  // a run of one code at its middle. A path down takes at most 63 bit splits
  // and 31 middle ones, within the queries' stack of 128.
  nodes_.reserve(coded.size() / 2 + 1);
  nodes_.push_back(Node{});
  std::vector<Span> stack(1, Span{0, 0, int(coded.size())});
  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    if (s.count <= 4) {
      nodes_[size_t(s.node)].first = s.first;
      nodes_[size_t(s.node)].count = s.count;
      continue;
    }
    const uint64_t first = coded[size_t(s.first)].code, last = coded[size_t(s.first + s.count - 1)].code;
    int half = s.count / 2;
    if (first != last) {
      const uint64_t bit = uint64_t(1) << (63 - __builtin_clzll(first ^ last));
      const auto begin = coded.begin() + s.first, end = begin + s.count;
      half = int(std::partition_point(begin, end, [&](const Coded& c) { return !(c.code & bit); }) - begin);
    }
    const int child = int(nodes_.size());
    nodes_.push_back(Node{});
    nodes_.push_back(Node{});
    nodes_[size_t(s.node)].first = child;
    nodes_[size_t(s.node)].count = 0;
    stack.push_back(Span{child, s.first, half});
    stack.push_back(Span{child + 1, s.first + half, s.count - half});
  }
  SetBoxes(nodes_, boxes_, items_, 0, nodes_.size());
}
