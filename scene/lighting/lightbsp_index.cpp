// Index of light shadow BSP trees by the cells of points they can shadow. Each
// tree is walked with the whole region of a cell: at a plane that leaves the
// region on one side (with the tolerance and the float error of the walk's own
// plane test) one child is followed, else both. A tree whose walk reaches no
// shadow leaf answers lit at every point of the cell and is left out of it.
#include "scene/lighting/lightbsp.h"
#include "mesh/booleans/workers.h"  // Required for: RunTasks()

#include <math.h>

#include <stdint.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const int kCubeSide = 64;
const int kDaySide = 128;
// Points nearer the light than this walk every tree.
const double kNear = 0.01;
// Points farther from the light (along the cube face axis) walk every tree.
const double kFar = 1e12;
// Bound on the error of a·x + b·y + c·z + d in float, per unit of the sum of
// the terms' sizes (four roundings of 2^-24 each, with room to spare).
const double kFloatError = 1e-6;
const double kSumCap = 1e30;

struct Region {
  double v[8][3];  // corners of a convex cell (a frustum or a box)
};

enum Sides { FRONT = 1, BACK = 2, BOTH = 3 };

// Which sides of the node's plane the points of the region can take in the
// float walk. f - e (e the error bound) is concave and f + e convex, so their
// extremes over the region lie at its corners.
int Classify(const CBSPLightNode* n, const Region& r, double tol) {
  const double a = n->a, b = n->b, c = n->c, d = n->d;
  if (!isfinite(a) || !isfinite(b) || !isfinite(c) || !isfinite(d)) return BOTH;
  bool front = true, back = true;
  for (const double* v : r.v) {
    const double f = a * v[0] + b * v[1] + c * v[2] + d;
    const double h = fabs(a * v[0]) + fabs(b * v[1]) + fabs(c * v[2]) + fabs(d);
    if (!(h < kSumCap)) return BOTH;
    const double e = kFloatError * h + 1e-30;
    if (!(f - e >= -tol)) front = false;
    if (!(f + e < -tol)) back = false;
    if (!front && !back) return BOTH;
  }
  return front ? FRONT : BACK;
}

// True when some point of the region can end in a shadow leaf, or at an inner
// node without the child it goes to (the walk answers shadow there).
bool CanShadow(const CBSPLightNode* root, const Region& r, double tol, std::vector<const CBSPLightNode*>* stack) {
  stack->clear();
  stack->push_back(root);
  while (!stack->empty()) {
    const CBSPLightNode* n = stack->back();
    stack->pop_back();
    if (n->Type != 255) {
      if (n->Type != 1) return true;
      continue;
    }
    const int sides = Classify(n, r, tol);
    for (int k = 1; k >= 0; --k) {
      if (!(sides & (k == 0 ? FRONT : BACK))) continue;
      if (!n->Child[k]) return true;
      stack->push_back(n->Child[k]);
    }
  }
  return false;
}

// A node of a packed tree with its packed number: its block's when it heads
// the block (Lane 0) or is its front or back child (Lane 1 or 2), its end's
// when it is a leaf.
struct Packed {
  const CBSPLightNode* n;
  int code;
  int lane;
};

bool Inner(const CBSPLightNode* n) { return n && n->Type == 255; }

int End(const CBSPLightNode* n) { return n && n->Type == 1 ? CBSPLightPacked::LIT : CBSPLightPacked::SHADOW; }

// Child k of an inner node, numbered from the node's block.
Packed ChildOf(const Packed& p, int k, const std::vector<CBSPLightPacked>& nodes) {
  const CBSPLightNode* c = p.n->Child[k];
  if (!Inner(c)) return {c, End(c), 0};
  if (p.lane == 0) return {c, p.code, 1 + k};
  return {c, nodes[(size_t)p.code].Next[2 * (p.lane - 1) + k], 0};
}

// The node where the walks of the region's points part: above it every point
// of the region takes the same child. A missing child or a leaf ends the
// descent (the walk from there answers as it would from the root).
Packed StartNode(Packed p, const Region& r, double tol, const std::vector<CBSPLightPacked>& nodes) {
  while (p.n->Type == 255) {
    const int sides = Classify(p.n, r, tol);
    if (sides == BOTH) break;
    const int k = sides == FRONT ? 0 : 1;
    if (!p.n->Child[k]) break;
    p = ChildOf(p, k, nodes);
  }
  return p;
}

// The packed copy of the trees: after the two ends, each tree's two-level
// blocks in preorder (front first), a block at every second level from the
// root.
struct Packer {
  std::vector<CBSPLightPacked>* nodes;
  std::vector<std::pair<const CBSPLightNode*, long long>> stack;  // node, parent's way slot (-1: none)

  // Packs the tree; gives its root with its number.
  Packed Tree(const CBSPLightNode* root) {
    const Packed top = {root, Inner(root) ? (int)nodes->size() : End(root), 0};
    stack.clear();
    stack.push_back({root, -1});
    while (!stack.empty()) {
      const CBSPLightNode* n = stack.back().first;
      const long long slot = stack.back().second;
      stack.pop_back();
      int code;
      if (!Inner(n)) {
        code = End(n);
      } else {
        code = (int)nodes->size();
        CBSPLightPacked t = {};
        const CBSPLightNode* lane[3] = {n, n->Child[0], n->Child[1]};
        for (int k = 0; k < 3; ++k) {
          if (!Inner(lane[k])) continue;
          t.a[k] = lane[k]->a, t.b[k] = lane[k]->b, t.c[k] = lane[k]->c, t.d[k] = lane[k]->d;
        }
        for (int k = 0; k < 2; ++k) {
          const CBSPLightNode* child = lane[1 + k];
          if (!Inner(child)) t.Next[2 * k] = t.Next[2 * k + 1] = End(child);
        }
        nodes->push_back(t);
        // Back ways first on the stack, so that the front ones come out first.
        for (int w = 3; w >= 0; --w) {
          const CBSPLightNode* child = lane[1 + w / 2];
          if (Inner(child)) stack.push_back({child->Child[w % 2], 4LL * code + w});
        }
      }
      if (slot >= 0) (*nodes)[(size_t)slot / 4].Next[slot % 4] = code;
    }
    return top;
  }
};

struct Builder {
  double tol;
  Packer packer;
  std::vector<std::vector<int>> cells;
  std::vector<const CBSPLightNode*> stack;
  std::vector<Packed> trees;  // the packed trees' roots, in packing order
};

// Lists the tree in every cell of the square block (i0, j0, size) of one face
// or grid that it can shadow, halving blocks it can shadow somewhere. `tree` is
// the node the walks of an enclosing block's points part at: the block's points
// reach it the same way.
template <class RegionOf>
void Cover(Builder* b, std::vector<const CBSPLightNode*>* stack, const Packed& tree, int base, int side, int i0,
           int j0, int size, const RegionOf& regionOf) {
  const Region r = regionOf(i0, j0, size);
  const Packed start = StartNode(tree, r, b->tol, *b->packer.nodes);
  if (!CanShadow(start.n, r, b->tol, stack)) return;
  if (size == 1) {
    b->cells[(size_t)base + (size_t)j0 * side + i0].push_back(start.code);
    return;
  }
  const int h = size / 2;
  Cover(b, stack, start, base, side, i0, j0, h, regionOf);
  Cover(b, stack, start, base, side, i0 + h, j0, h, regionOf);
  Cover(b, stack, start, base, side, i0, j0 + h, h, regionOf);
  Cover(b, stack, start, base, side, i0 + h, j0 + h, h, regionOf);
}

std::shared_ptr<CBSPLightIndex> Flatten(Builder* b, CBSPLightIndex* head) {
  auto ix = std::make_shared<CBSPLightIndex>(*head);
  ix->Start.reserve(b->cells.size() + 1);
  size_t total = 0;
  for (const auto& c : b->cells) total += c.size();
  ix->Entries.reserve(total);
  for (const auto& c : b->cells) {
    ix->Start.push_back((unsigned)ix->Entries.size());
    ix->Entries.insert(ix->Entries.end(), c.begin(), c.end());
  }
  ix->Start.push_back((unsigned)ix->Entries.size());
  ix->Nodes.swap(*b->packer.nodes);
  return ix;
}

// The two end blocks SHADOW and LIT, which lead to themselves.
void PushEnds(std::vector<CBSPLightPacked>* nodes) {
  for (int end : {CBSPLightPacked::SHADOW, CBSPLightPacked::LIT}) {
    CBSPLightPacked t = {};
    for (int& w : t.Next) w = end;
    nodes->push_back(t);
  }
}

// Packs every tree of the list; false when the nodes outgrow the numbers.
bool PackTrees(const CList<CBSPLightNode*>& roots, Builder* b) {
  PushEnds(b->packer.nodes);
  for (const CElement<CBSPLightNode*>* e = roots.First; e; e = e->next)
    if (e->data) {
      b->trees.push_back(b->packer.Tree(e->data));
      if (b->packer.nodes->size() > (size_t)INT32_MAX / 4) return false;
    }
  return true;
}

// floor(t * side) clamped to the cells (NaN to 0): below side the product's
// integer part is its floor.
inline int CellOf(double t, int side) {
  const double x = t * side;
  if (!(x >= 0)) return 0;
  return x >= side ? side - 1 : (int)x;
}

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

bool CBSPLightIndex::Find(const CVector& p, const int** first, const int** end) const {
  const double q[3] = {p.x, p.y, p.z};
  size_t cell;
  if (Kind == POINT_LIGHT) {
    const double d[3] = {q[0] - Origin[0], q[1] - Origin[1], q[2] - Origin[2]};
    const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(len2 >= kNear * kNear)) return false;  // near, or not finite
    const double m[3] = {fabs(d[0]), fabs(d[1]), fabs(d[2])};
    const int axis = m[1] > m[0] ? (m[2] > m[1] ? 2 : 1) : (m[2] > m[0] ? 2 : 0);
    const double s = m[axis];
    if (!(s <= kFar)) return false;
    const int face = axis * 2 + (d[axis] < 0 ? 1 : 0);
    static const int kNext[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    // (u + 1) / 2 for u = d / s, off by a few roundings at most: far inside
    // the cells' widening.
    const double half = 0.5 / s;
    const int i = CellOf((d[kNext[axis][0]] + s) * half, Side), j = CellOf((d[kNext[axis][1]] + s) * half, Side);
    cell = ((size_t)face * Side + j) * Side + i;
  } else {
    double c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = Dot3(Axis[k], q);
      if (!(c[k] >= Lo[k] - Reach && c[k] <= Hi[k] + Reach)) return false;  // beyond, or not finite
    }
    const int i = CellOf((c[0] - Lo[0]) / (Hi[0] - Lo[0]), Side);
    const int j = CellOf((c[1] - Lo[1]) / (Hi[1] - Lo[1]), Side);
    cell = (size_t)j * Side + i;
  }
  const int* base = Entries.data();
  *first = base + Start[cell];
  *end = base + Start[cell + 1];
  return true;
}

void CBSPLight::IndexPointLight(const CVector& light, int workers) {
  QueryIndex.reset();
  const double L[3] = {light.x, light.y, light.z};
  if (!isfinite(L[0]) || !isfinite(L[1]) || !isfinite(L[2])) return;
  CBSPLightIndex head;
  head.Kind = CBSPLightIndex::POINT_LIGHT;
  head.TreeCount = Roots.Count();
  head.Tolerance = SMALLF;
  head.Side = kCubeSide;
  for (int k = 0; k < 3; ++k) {
    head.Origin[k] = L[k];
    head.Lo[k] = head.Hi[k] = 0;
    head.Reach = 0;
    for (int m = 0; m < 3; ++m) head.Axis[k][m] = 0;
  }
  std::vector<CBSPLightPacked> packed;
  Builder b;
  b.tol = SMALLF;
  b.packer.nodes = &packed;
  if (!PackTrees(Roots, &b)) return;
  b.cells.resize((size_t)6 * kCubeSide * kCubeSide);
  // Points of a cell have |d| >= kNear, so their face coordinate is at least
  // kNear / sqrt(3); the bounds are widened against the rounding of d, u, v.
  const double s0 = kNear / sqrt(3.0) * (1 - 1e-9), s1 = kFar * (1 + 1e-9);
  const double grow = 1e-7;
  // Each cube face fills cells of its own: the faces run on the workers.
  RunTasks(6, workers, [&](int face) {
    std::vector<const CBSPLightNode*> stack;
    const int axis = face / 2;
    const double sign = face % 2 ? -1.0 : 1.0;
    auto regionOf = [&](int i0, int j0, int size) {
      const double u0 = -1 + 2.0 * i0 / kCubeSide - grow, u1 = -1 + 2.0 * (i0 + size) / kCubeSide + grow;
      const double v0 = -1 + 2.0 * j0 / kCubeSide - grow, v1 = -1 + 2.0 * (j0 + size) / kCubeSide + grow;
      Region r;
      int k = 0;
      for (double s : {s0, s1})
        for (double u : {u0, u1})
          for (double v : {v0, v1}) {
            double w[3];
            w[axis] = sign;
            w[(axis + 1) % 3] = u;
            w[(axis + 2) % 3] = v;
            for (int m = 0; m < 3; ++m) r.v[k][m] = L[m] + s * w[m];
            ++k;
          }
      return r;
    };
    for (const Packed& t : b.trees)
      Cover(&b, &stack, t, face * kCubeSide * kCubeSide, kCubeSide, 0, 0, kCubeSide, regionOf);
  });
  // Each cell's list is in Roots order.
  QueryIndex = Flatten(&b, &head);
}

void CBSPLight::IndexDayLight(const CVector& direction, int workers) {
  QueryIndex.reset();
  double D[3] = {direction.x, direction.y, direction.z};
  const double len = sqrt(Dot3(D, D));
  if (!(len > 0) || !isfinite(len)) return;
  for (double& c : D) c /= len;
  // Two axes across D: from the world axis least along D.
  int least = 0;
  for (int k = 1; k < 3; ++k)
    if (fabs(D[k]) < fabs(D[least])) least = k;
  double e0[3] = {0, 0, 0};
  e0[least] = 1;
  double e1[3] = {D[1] * e0[2] - D[2] * e0[1], D[2] * e0[0] - D[0] * e0[2], D[0] * e0[1] - D[1] * e0[0]};
  const double l1 = sqrt(Dot3(e1, e1));
  for (double& c : e1) c /= l1;
  const double e2[3] = {D[1] * e1[2] - D[2] * e1[1], D[2] * e1[0] - D[0] * e1[2], D[0] * e1[1] - D[1] * e1[0]};
  CBSPLightIndex head;
  head.Kind = CBSPLightIndex::DAY_LIGHT;
  head.TreeCount = Roots.Count();
  head.Tolerance = SMALLF;
  head.Side = kDaySide;
  for (int m = 0; m < 3; ++m) {
    head.Origin[m] = 0;
    head.Axis[0][m] = e1[m];
    head.Axis[1][m] = e2[m];
    head.Axis[2][m] = D[m];
    head.Lo[m] = INFINITY;
    head.Hi[m] = -INFINITY;
  }
  // The box of the trees' triangles in the axes. The cells on its border, and
  // all cells along the light, reach far past it, so that the points of a
  // light map reaching beyond the trees find few trees to walk.
  if (Extents.size() == (size_t)Roots.Count()) {
    for (const CBSPLightExtent& x : Extents) {
      if (!x.known) continue;
      for (int corner = 0; corner < 8; ++corner) {
        const double c[3] = {corner & 1 ? x.hi[0] : x.lo[0], corner & 2 ? x.hi[1] : x.lo[1],
                             corner & 4 ? x.hi[2] : x.lo[2]};
        for (int k = 0; k < 3; ++k) {
          const double t = Dot3(head.Axis[k], c);
          head.Lo[k] = fmin(head.Lo[k], t);
          head.Hi[k] = fmax(head.Hi[k], t);
        }
      }
    }
  }
  if (!(head.Lo[0] <= head.Hi[0])) return;  // no tree with a known box
  double size = 0, far = 0;
  for (int k = 0; k < 3; ++k) {
    size = fmax(size, head.Hi[k] - head.Lo[k]);
    far = fmax(far, fmax(fabs(head.Lo[k]), fabs(head.Hi[k])));
  }
  // Boxes beyond any float scene (or not finite) give no index.
  if (!(far < 1e15)) return;
  for (int k = 0; k < 3; ++k) {
    const double margin = 0.05 * size + 1e-3 + 1e-9 * far;
    head.Lo[k] -= margin;
    head.Hi[k] += margin;
  }
  head.Reach = 1e6 + 16 * far;
  const double reach = head.Reach;
  std::vector<const CBSPLightNode*> trees;
  for (const CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next)
    if (e->data) trees.push_back(e->data);
  const int kLeast = 64;
  const int parts = std::max(1, std::min(workers, (int)(trees.size() / kLeast)));
  std::vector<CBSPLightPacked> packed;
  Builder b;
  b.tol = SMALLF;
  b.packer.nodes = &packed;
  b.cells.resize((size_t)kDaySide * kDaySide);
  if (parts == 1 && !PackTrees(Roots, &b)) return;
  double grow[3];
  for (int k = 0; k < 3; ++k) grow[k] = 1e-9 * (head.Hi[k] - head.Lo[k]) + 1e-12 * far;
  auto regionOf = [&](int i0, int j0, int size) {
    const double cu = (head.Hi[0] - head.Lo[0]) / kDaySide, cv = (head.Hi[1] - head.Lo[1]) / kDaySide;
    double u0 = head.Lo[0] + cu * i0 - grow[0], u1 = head.Lo[0] + cu * (i0 + size) + grow[0];
    double v0 = head.Lo[1] + cv * j0 - grow[1], v1 = head.Lo[1] + cv * (j0 + size) + grow[1];
    if (i0 == 0) u0 = head.Lo[0] - reach;
    if (i0 + size == kDaySide) u1 = head.Hi[0] + reach;
    if (j0 == 0) v0 = head.Lo[1] - reach;
    if (j0 + size == kDaySide) v1 = head.Hi[1] + reach;
    Region r;
    int k = 0;
    for (double t : {head.Lo[2] - reach, head.Hi[2] + reach})
      for (double u : {u0, u1})
        for (double v : {v0, v1}) {
          for (int m = 0; m < 3; ++m) r.v[k][m] = u * e1[m] + v * e2[m] + t * D[m];
          ++k;
        }
    return r;
  };
  if (parts == 1) {
    for (const Packed& t : b.trees) Cover(&b, &b.stack, t, 0, kDaySide, 0, 0, kDaySide, regionOf);
    QueryIndex = Flatten(&b, &head);
    return;
  }
  // The trees in contiguous runs, each packed and listed in cells of its own
  // (inner nodes numbered from 2 as if the run came first); then the runs'
  // nodes follow one another, their inner numbers moved past the earlier
  // runs', and every cell takes the runs' entries in run order: what one pass
  // over all the trees gives.
  struct Run {
    Builder b;
    std::vector<CBSPLightPacked> nodes;
    int shift = 0;
  };
  std::vector<Run> runs((size_t)parts);
  RunRanges((int)trees.size(), parts, kLeast, [&](int k, int first, int last) {
    Run& r = runs[(size_t)k];
    r.b.tol = b.tol;
    r.b.packer.nodes = &r.nodes;
    r.nodes.resize(2);
    for (int t = first; t < last; ++t) r.b.trees.push_back(r.b.packer.Tree(trees[(size_t)t]));
    r.b.cells.resize(b.cells.size());
    for (const Packed& t : r.b.trees) Cover(&r.b, &r.b.stack, t, 0, kDaySide, 0, 0, kDaySide, regionOf);
  });
  size_t total = CBSPLightPacked::INNER;
  for (const Run& r : runs) total += r.nodes.size() - CBSPLightPacked::INNER;
  if (total > (size_t)INT32_MAX / 4) return;
  packed.reserve(total);
  PushEnds(&packed);
  for (Run& r : runs) {
    r.shift = (int)packed.size() - CBSPLightPacked::INNER;
    auto moved = [&r](int code) { return code >= CBSPLightPacked::INNER ? code + r.shift : code; };
    for (size_t n = CBSPLightPacked::INNER; n < r.nodes.size(); ++n) {
      CBSPLightPacked block = r.nodes[n];
      for (int& w : block.Next) w = moved(w);
      packed.push_back(block);
    }
  }
  for (size_t c = 0; c < b.cells.size(); ++c)
    for (const Run& r : runs)
      for (int code : r.b.cells[c]) b.cells[c].push_back(code >= CBSPLightPacked::INNER ? code + r.shift : code);
  QueryIndex = Flatten(&b, &head);
}
