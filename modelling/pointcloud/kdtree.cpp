// The k-d tree: an iterative build over a permutation of the points and the
// nearer-child-first search with the gap and box tests, on explicit stacks, so
// that deep trees (points on a spiral) cost no recursion.
#include "modelling/pointcloud/kdtree.h"

#include <stdlib.h>
#include <string.h>

namespace kdtree {

// ---- Results ----

void KDTreeResultVector::push_element_and_heapify(const KDTreeResult& e) {
  if (count < capacity) items[count++] = e;
}

float KDTreeResultVector::max_value() const {
  float m = count > 0 ? items[0].sqdist : 0.0f;
  for (int i = 1; i < count; ++i)
    if (items[i].sqdist > m) m = items[i].sqdist;
  return m;
}

float KDTreeResultVector::replace_maxpri_elt_return_new_maxpri(const KDTreeResult& e) {
  if (count <= 0) return 0.0f;
  int at = 0;
  for (int i = 1; i < count; ++i)
    if (items[i].sqdist > items[at].sqdist) at = i;
  items[at] = e;
  return max_value();
}

void KDTree::sort_results(KDTreeResultVector& r) {
  for (int i = 0; i < r.count; ++i)
    for (int j = i + 1; j < r.count; ++j)
      if (r.items[j].sqdist < r.items[i].sqdist) {
        const KDTreeResult t = r.items[i];
        r.items[i] = r.items[j];
        r.items[j] = t;
      }
}

// ---- Build ----

KDTree::KDTree(const KDTreeArray& points, bool keep, int d)
    : source(points), point_count(points.count), dims(d > 0 ? d : points.dims), keep_copy(keep) {
  if (point_count < 0 || !points.values) point_count = 0;
  if (dims < 1) dims = 1;
  if (dims > 3) dims = 3;
  build_tree();
  search_points = &source;
  if (keep_copy) {
    reordered.count = point_count;
    reordered.dims = dims;
    reordered.values = point_count > 0 ? (float*)calloc((size_t)point_count * 3, sizeof(float)) : nullptr;
    if (reordered.values) {
      for (int p = 0; p < point_count; ++p)
        for (int c = 0; c < dims; ++c) reordered.values[3 * p + c] = source.values[3 * perm[p] + c];
      search_points = &reordered;
    } else {
      reordered.count = 0;
      keep_copy = false;
    }
  }
}

KDTree::~KDTree() {
  free(perm);
  free(reordered.values);
}

void KDTree::spread_in_coordinate(int c, int first, int last, interval& out) const {
  // Values that are not numbers take no part: a range of them alone has no extent.
  float lo = 1.0f / 0.0f, hi = -lo;
  for (int p = first; p <= last; ++p) {
    const float v = coord(p, c);
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  out.lower = lo;
  out.upper = hi;
}

int KDTree::select_on_coordinate_value(int c, float value, int first, int last) {
  int l = first, r = last;
  while (l < r) {
    if (coord(l, c) <= value) {
      ++l;
    } else {
      const int t = perm[l];
      perm[l] = perm[r];
      perm[r] = t;
      --r;
    }
  }
  return coord(l, c) <= value ? l : l - 1;
}

void KDTree::select_on_coordinate(int c, int k, int first, int last) {
  while (first < last) {
    const float t = coord(first, c);
    int m = first;
    for (int i = first + 1; i <= last; ++i)
      if (coord(i, c) < t) {
        ++m;
        const int x = perm[m];
        perm[m] = perm[i];
        perm[i] = x;
      }
    const int x = perm[first];
    perm[first] = perm[m];
    perm[m] = x;
    if (m == k) return;
    if (m < k)
      first = m + 1;
    else
      last = m - 1;
  }
}

int KDTree::ExactSplit(int first, int last, float* split) const {
  int sd = -1;
  float best = 0;
  interval widest{0, 0};
  for (int c = 0; c < dims; ++c) {
    interval e;
    spread_in_coordinate(c, first, last, e);
    if (e.upper - e.lower > best) {
      best = e.upper - e.lower;
      sd = c;
      widest = e;
    }
  }
  if (sd < 0) {
    // One value along every coordinate but for values that are not numbers: those
    // go to one side.
    for (int c = 0; c < dims; ++c) {
      interval e;
      spread_in_coordinate(c, first, last, e);
      if (!(e.lower <= e.upper)) continue;
      for (int p = first; p <= last; ++p)
        if (coord(p, c) != coord(p, c)) {
          *split = e.lower;
          return c;
        }
    }
    return -1;
  }
  // A value with points on both sides: lower <= split < upper.
  float s = (float)(((double)widest.lower + (double)widest.upper) * 0.5);
  if (!(s >= widest.lower && s < widest.upper)) s = widest.lower;
  *split = s;
  return sd;
}

void KDTree::build_tree() {
  if (!perm && point_count > 0) perm = (int*)malloc((size_t)point_count * sizeof(int));
  if (!perm) point_count = 0;
  for (int i = 0; i < point_count; ++i) perm[i] = i;
  nodes.clear();
  root = nullptr;
  max_depth = 0;
  if (point_count == 0) return;

  // Children are kept as indices while the node array grows, pointers at the end.
  struct Frame {
    int node, parent, depth;
    bool split;
  };
  std::vector<int> leftOf, rightOf;
  std::vector<Frame> stack;
  auto make = [&](int first, int last) {
    KDTreeNode n;
    n.first = first;
    n.last = last;
    nodes.push_back(n);
    leftOf.push_back(-1);
    rightOf.push_back(-1);
    return (int)nodes.size() - 1;
  };
  stack.push_back({make(0, point_count - 1), -1, 0, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    KDTreeNode& node = nodes[f.node];
    if (f.depth > max_depth) max_depth = f.depth;
    if (f.split) {
      // Both children built: the node's exact box and its edges.
      const KDTreeNode& L = nodes[leftOf[f.node]];
      const KDTreeNode& R = nodes[rightOf[f.node]];
      const int sd = node.split_dim;
      node.right_edge = R.bounds[sd].lower;
      node.left_edge = L.bounds[sd].upper;
      node.split_value = (node.left_edge + node.right_edge) * 0.5f;
      for (int c = 0; c < dims; ++c) {
        node.bounds[c].lower = L.bounds[c].lower < R.bounds[c].lower ? L.bounds[c].lower : R.bounds[c].lower;
        node.bounds[c].upper = L.bounds[c].upper > R.bounds[c].upper ? L.bounds[c].upper : R.bounds[c].upper;
      }
      stack.pop_back();
      continue;
    }
    const int first = node.first, last = node.last;
    bool leaf = last - first <= 12;
    if (!leaf) {
      if (f.parent < 0) {
        for (int c = 0; c < dims; ++c) spread_in_coordinate(c, first, last, node.bounds[c]);
      } else {
        const KDTreeNode& P = nodes[f.parent];
        for (int c = 0; c < dims; ++c) node.bounds[c] = P.bounds[c];
        spread_in_coordinate(P.split_dim, first, last, node.bounds[P.split_dim]);
      }
      int sd = -1;
      float best = 0;
      for (int c = 0; c < dims; ++c) {
        const float extent = node.bounds[c].upper - node.bounds[c].lower;
        if (extent > best) {
          best = extent;
          sd = c;
        }
      }
      float split = 0;
      if (sd >= 0) {
        float sum = 0;
        for (int p = first; p <= last; ++p) sum += coord(p, sd);
        split = sum / (float)(last - first + 1);
        int below = 0;
        for (int p = first; p <= last; ++p)
          if (coord(p, sd) <= split) ++below;
        // Rounding put the whole range on one side of the mean: the middle of the
        // exact extent of the widest coordinate splits it instead.
        if (below == 0 || below == last - first + 1) sd = ExactSplit(first, last, &split);
      }
      if (sd < 0) {
        leaf = true;  // coincident points: nothing to split on
      } else {
        const int m = select_on_coordinate_value(sd, split, first, last);
        node.split_dim = sd;
        const int l = make(first, m), r = make(m + 1, last);
        Frame& g = stack.back();
        leftOf[g.node] = l;
        rightOf[g.node] = r;
        g.split = true;
        const int self = g.node, depth = g.depth + 1;
        stack.push_back({r, self, depth, false});
        stack.push_back({l, self, depth, false});
        continue;
      }
    }
    // A leaf: its exact box, no split.
    KDTreeNode& n = nodes[f.node];
    n.split_dim = 0;
    n.split_value = 0;
    for (int c = 0; c < dims; ++c) spread_in_coordinate(c, first, last, n.bounds[c]);
    // The same place: equal coordinates, or not numbers both (either way every
    // query is as far from one as from the other).
    n.coincident = last > first;
    for (int p = first + 1; p <= last && n.coincident; ++p)
      for (int c = 0; c < dims; ++c) {
        const float a = source.values[3 * perm[p] + c], b = source.values[3 * perm[first] + c];
        if (memcmp(&a, &b, sizeof(float)) && !(a != a && b != b)) {
          n.coincident = false;
          break;
        }
      }
    stack.pop_back();
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].left = leftOf[i] >= 0 ? &nodes[leftOf[i]] : nullptr;
    nodes[i].right = rightOf[i] >= 0 ? &nodes[rightOf[i]] : nullptr;
  }
  root = &nodes[0];
}

// ---- Search ----

namespace {

bool Skipped(const SearchRecord& sr, int index) {
  if (sr.centre_index <= 0) return false;
  const int gap = index - sr.centre_index;
  return (gap < 0 ? -gap : gap) < sr.window;
}

bool Same(float a, float b) { return a == b || (a != a && b != b); }

// A leaf of points at one place (or any leaf for a query that is not a number,
// every distance then being NaN): the same answer as testing each in turn, without
// the cost. Once the list is full and its first largest entry is at that distance,
// every later point only takes that entry's place, so the last one's index stays.
void ProcessCoincident(const KDTreeNode& n, SearchRecord& sr) {
  const float* pt = sr.search_points->values + 3 * (sr.keep_copy ? n.first : sr.perm[n.first]);
  float dis = 0;
  for (int c = 0; c < sr.dims; ++c) {
    const float d = pt[c] - sr.query[c];
    dis += d * d;
    if (dis > sr.ball) return;
  }
  KDTreeResultVector& result = *sr.result;
  for (int p = n.first; p <= n.last; ++p) {
    const int index = sr.perm[p];
    if (Skipped(sr, index)) continue;
    if ((unsigned)result.count < sr.wanted) {
      if (result.count == result.capacity) return;  // no room: nothing more changes
      result.push_element_and_heapify({dis, index});
      if ((unsigned)result.count == sr.wanted) sr.ball = result.max_value();
      continue;
    }
    if (dis > sr.ball) return;
    int at = 0;
    for (int i = 1; i < result.count; ++i)
      if (result.items[i].sqdist > result.items[at].sqdist) at = i;
    if (Same(result.items[at].sqdist, dis) && Same(sr.ball, dis)) {
      for (int q = n.last; q >= p; --q)
        if (!Skipped(sr, sr.perm[q])) {
          result.items[at].index = sr.perm[q];
          break;
        }
      return;
    }
    result.items[at] = {dis, index};
    sr.ball = result.max_value();
  }
}

}  // namespace

void KDTreeNode::process_terminal_node(SearchRecord& sr) const {
  if (coincident || sr.query_nan) {
    ProcessCoincident(*this, sr);
    return;
  }
  const int dims = sr.dims;
  const float* q = sr.query;
  const float* values = sr.search_points->values;
  KDTreeResultVector& result = *sr.result;
  float ball = sr.ball;
  for (int p = first; p <= last; ++p) {
    const float* pt = values + 3 * (sr.keep_copy ? p : sr.perm[p]);
    float dis = 0;
    bool rejected = false;
    for (int c = 0; c < dims; ++c) {
      const float d = pt[c] - q[c];
      dis += d * d;
      if (dis > ball) {
        rejected = true;
        break;
      }
    }
    if (rejected) continue;
    const int index = sr.perm[p];
    if (Skipped(sr, index)) continue;
    const KDTreeResult e{dis, index};
    if ((unsigned)result.count < sr.wanted) {
      result.push_element_and_heapify(e);
      if ((unsigned)result.count == sr.wanted) ball = result.max_value();
    } else {
      ball = result.replace_maxpri_elt_return_new_maxpri(e);
    }
  }
  sr.ball = ball;
}

namespace {

// Whether the query lies within ball of the node's box.
bool BoxInBall(const KDTreeNode& n, const SearchRecord& sr) {
  float dis = 0;
  for (int c = 0; c < sr.dims; ++c) {
    const float q = sr.query[c];
    float d = 0;
    if (q > n.bounds[c].upper)
      d = q - n.bounds[c].upper;
    else if (q < n.bounds[c].lower)
      d = n.bounds[c].lower - q;
    dis += d * d;
    if (dis > sr.ball) return false;
  }
  return true;
}

struct Pending {
  const KDTreeNode* node;
  float gap2;
  bool tested;  // the farther child: visited only when the gap and the box allow
};

void SearchFrom(const KDTreeNode* start, SearchRecord& sr, Pending* stack, int room,
                std::vector<Pending>* spill) {
  int top = 0;
  auto push = [&](const Pending& p) {
    if (spill)
      spill->push_back(p);
    else
      stack[top++] = p;
    (void)room;
  };
  auto empty = [&]() { return spill ? spill->empty() : top == 0; };
  auto pop = [&]() {
    if (spill) {
      const Pending p = spill->back();
      spill->pop_back();
      return p;
    }
    return stack[--top];
  };
  push({start, 0.0f, false});
  while (!empty()) {
    const Pending p = pop();
    const KDTreeNode& n = *p.node;
    if (p.tested && !(p.gap2 < sr.ball && BoxInBall(n, sr))) continue;
    if (!n.left && !n.right) {
      n.process_terminal_node(sr);
      continue;
    }
    const float q = sr.query[n.split_dim];
    const KDTreeNode *nearer, *farther;
    float gap;
    if (q >= n.split_value) {
      nearer = n.right;
      farther = n.left;
      gap = q - n.left_edge;
    } else {
      nearer = n.left;
      farther = n.right;
      gap = n.right_edge - q;
    }
    // Pushed first, so tested only once the nearer side is done.
    if (farther) push({farther, gap * gap, true});
    if (nearer) push({nearer, 0.0f, false});
  }
}

}  // namespace

void KDTreeNode::search(SearchRecord& sr) const {
  std::vector<Pending> spill;
  SearchFrom(this, sr, nullptr, 0, &spill);
}

void KDTree::search(SearchRecord& sr) const {
  // Each level holds at most one pending farther child, plus the one popped.
  const int room = max_depth + 2;
  if (room <= 128) {
    Pending stack[128];
    SearchFrom(root, sr, stack, room, nullptr);
  } else {
    std::vector<Pending> spill;
    spill.reserve((size_t)room);
    SearchFrom(root, sr, nullptr, room, &spill);
  }
  if (sort_output) sort_results(*sr.result);
}

namespace {

bool HasNan(const float* q, int dims) {
  for (int c = 0; c < dims; ++c)
    if (q[c] != q[c]) return true;
  return false;
}

}  // namespace

void KDTree::n_nearest(const floatvector& query, int nn, KDTreeResultVector& result) const {
  result.count = 0;
  if (!root || nn < 1) return;
  SearchRecord sr{query, dims, keep_copy, (unsigned)nn, 1e38f, -1, 0, &result, search_points, perm, HasNan(query, dims)};
  search(sr);
}

void KDTree::n_nearest_around_point(int point, int window, int nn, KDTreeResultVector& result) const {
  result.count = 0;
  if (!root || nn < 1 || point < 0 || point >= point_count) return;
  float q[3] = {0, 0, 0};
  for (int c = 0; c < dims; ++c) q[c] = source.values[3 * point + c];
  SearchRecord sr{q, dims, keep_copy, (unsigned)nn, 1e38f, point, window, &result, search_points, perm, HasNan(q, dims)};
  search(sr);
}

void KDTree::n_nearest_brute_force(const floatvector& query, int /*nn*/, KDTreeResultVector& result) const {
  result.count = 0;
  for (int i = 0; i < point_count && result.count < result.capacity; ++i) {
    float dis = 0;
    for (int c = 0; c < dims; ++c) {
      const float d = source.values[3 * i + c] - query[c];
      dis += d * d;
    }
    result.push_element_and_heapify({dis, i});
  }
  sort_results(result);
}

}  // namespace kdtree
