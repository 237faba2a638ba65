// Building the box tree: median splits on the longest axis of the centres, on an
// explicit stack; leaves of at most four items.
#include "mesh/booleans/boxtree.h"

#include <algorithm>
#include <utility>  // Required for: std::move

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

}  // namespace

// Splits the entries of span until its leaves hold at most four items, its
// nodes in nodes (span.node already there); spans of at most defer items
// (when defer > 0) are left whole in *deferred. The nodes' boxes are set
// after, from their items.
void CBoxTree::BuildSpan(std::vector<Node>& nodes, std::vector<Entry>& entries, Span span, int defer,
                         std::vector<Span>* deferred) {
  std::vector<Span> stack(1, span);
  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    if (defer > 0 && s.count <= defer) {
      deferred->push_back(s);
      continue;
    }
    if (s.count <= 4) {
      nodes[s.node].first = s.first;
      nodes[s.node].count = s.count;
      continue;
    }
    float clo[3], chi[3];
    for (int k = 0; k < 3; ++k) clo[k] = chi[k] = 0.5f * entries[s.first].twice[k];
    for (int i = s.first; i < s.first + s.count; ++i) {
      for (int k = 0; k < 3; ++k) {
        const float c = 0.5f * entries[i].twice[k];
        clo[k] = std::min(clo[k], c);
        chi[k] = std::max(chi[k], c);
      }
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    const int half = s.count / 2;
    std::vector<Entry>::iterator begin = entries.begin() + s.first;
    // Twice the centres, ties by item.
    std::nth_element(begin, begin + half, begin + s.count, [axis](const Entry& x, const Entry& y) {
      const float cx = x.twice[axis], cy = y.twice[axis];
      return cx < cy || (cx == cy && x.item < y.item);
    });
    const int child = int(nodes.size());
    nodes.push_back(Node{});
    nodes.push_back(Node{});
    nodes[s.node].first = child;
    nodes[s.node].count = 0;
    stack.push_back(Span{child, s.first, half});
    stack.push_back(Span{child + 1, s.first + half, s.count - half});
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
    entries[i] = Entry{{b.lo[0] + b.hi[0], b.lo[1] + b.hi[1], b.lo[2] + b.hi[2]}, items_[i]};
  }
  nodes_.push_back(Node{});
  // A large tree: its top levels here, then the subtrees below (each its own
  // run of entries) side by side, their nodes appended in span order. The
  // split does not depend on the number of workers.
  const int defer = n >= 8192 ? n / 16 : 0;
  std::vector<Span> deferred;
  BuildSpan(nodes_, entries, Span{0, 0, n}, defer, &deferred);
  if (!deferred.empty()) {
    std::vector<std::vector<Node>> subtrees(deferred.size());
    RunTasks(int(deferred.size()), SharedWorkers(), [&](int k) {
      std::vector<Node>& local = subtrees[size_t(k)];
      local.reserve(size_t(deferred[size_t(k)].count / 2 + 1));
      local.push_back(Node{});
      BuildSpan(local, entries, Span{0, deferred[size_t(k)].first, deferred[size_t(k)].count}, 0, nullptr);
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
  }
  for (size_t i = 0; i < entries.size(); ++i) items_[i] = entries[i].item;
  // Boxes from the leaves up: children come after their parent.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    if (node.count) {
      node.box = boxes_[items_[node.first]];
      for (int k = 1; k < node.count; ++k) Grow(&node.box, boxes_[items_[node.first + k]]);
    } else {
      node.box = nodes_[size_t(node.first)].box;
      Grow(&node.box, nodes_[size_t(node.first) + 1].box);
    }
  }
}
