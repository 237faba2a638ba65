// Node layouts from the bounding box: each kernel checks the object, builds
// its nodes, links them with CNode::Add, binds the vertices and only then
// replaces the table, so a refusal leaves everything as it was.
#include "modelling/bones/nodelayouts.h"

#include <vector>

#include "mesh/object/object3d.h"       // Required for: CObject3D, Box(), SetBoneIndex(), SetBoneWeight()
#include "modelling/bones/bonetree.h"   // Required for: CNode
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX

namespace {

// Box minimum m, maximum M, extent e, centre c and spread d (0.4 e), by axis.
struct NodeLayoutBox {
  float m[3], M[3], e[3], c[3], d[3];
};

bool NodeLayoutUsable(CObject3D* obj, CNode** nodes) {
  if (!obj || !nodes) return false;
  obj->awake();
  return obj->Vertices && obj->nVertices > 0 && AllFaceCornersValid(*obj);
}

NodeLayoutBox NodeLayoutBounds(CObject3D* obj) {
  CVector lo, hi;
  Box(obj, lo, hi);
  NodeLayoutBox b;
  const float mn[3] = {lo.x, lo.y, lo.z}, mx[3] = {hi.x, hi.y, hi.z};
  for (int a = 0; a < 3; ++a) {
    b.m[a] = mn[a];
    b.M[a] = mx[a];
    b.e[a] = mx[a] - mn[a];
    b.c[a] = (mn[a] + mx[a]) / 2.0f;
    b.d[a] = 0.4f * b.e[a];
  }
  return b;
}

float& NodeLayoutAxis(CVector& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }
float NodeLayoutAxis(const CVector& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// The plane of the flat layouts: the normal is the smallest extent (ties: x),
// a and b the two other axes in order.
void NodeLayoutPlane(const NodeLayoutBox& b, int& normal, int& pa, int& pb) {
  const float* e = b.e;
  if (e[2] < e[1] && e[2] < e[0])
    normal = 2;
  else if (e[1] < e[0] && e[1] < e[2])
    normal = 1;
  else
    normal = 0;
  pa = normal == 0 ? 1 : 0;
  pb = normal == 2 ? 1 : 2;
}

// A set of new nodes, Id = slot, no parent, all at the box centre.
struct NodeLayoutSet {
  std::vector<CNode*> made;
  NodeLayoutSet(int n, const NodeLayoutBox& b) {
    made.reserve(n);
    for (int i = 0; i < n; ++i) {
      CNode* x = new CNode(nullptr, i);
      x->Pivot.Init(b.c[0], b.c[1], b.c[2]);
      made.push_back(x);
    }
  }
  CNode* operator[](int i) const { return made[i]; }
  void Link(int parent, int child) { made[parent]->Add(made[child]); }
  void At(int i, int a, float value) { NodeLayoutAxis(made[i]->Pivot, a) = value; }
};

// Binding slot 0 to k with weight 1, the other slots cleared.
void NodeLayoutBind(CVertex& v, int k) {
  SetBoneIndex(v, 0, static_cast<unsigned short>(k));
  SetBoneWeight(v, 0, 1.0f);
  for (int s = 1; s < 4; ++s) {
    SetBoneIndex(v, s, 0);
    SetBoneWeight(v, s, 0.0f);
  }
}

// The new nodes replace the table's: the old ones (each once) are deleted.
int NodeLayoutInstall(CObject3D* obj, CNode** nodes, short& count, const NodeLayoutSet& set) {
  const int old = count < 0 ? 0 : (count > TEMP_NODES_MAX ? static_cast<int>(TEMP_NODES_MAX) : count);
  for (int k = 0; k < old; ++k) {
    CNode* x = nodes[k];
    if (!x) continue;
    for (int j = k; j < old; ++j)
      if (nodes[j] == x) nodes[j] = nullptr;
    delete x;
  }
  const int n = static_cast<int>(set.made.size());
  for (int k = 0; k < TEMP_NODES_MAX; ++k) nodes[k] = k < n ? set.made[k] : nullptr;
  count = static_cast<short>(n);
  obj->Modified = 1;
  return n;
}

int NodeLayoutNearest(CObject3D* obj, CNode** nodes, short& count, NodeLayoutSet& set) {
  NearestNodeBinding(obj, set.made.data(), static_cast<int>(set.made.size()));
  return NodeLayoutInstall(obj, nodes, count, set);
}

enum { NODE_LAYOUT_VERTICAL, NODE_LAYOUT_DOWN, NODE_LAYOUT_LINIC };

int NodeLayoutChain(CObject3D* obj, CNode** nodes, short& count, int s, int kind) {
  if (!NodeLayoutUsable(obj, nodes) || s < 1 || s > TEMP_NODES_MAX - 1) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  int axis = 1;
  if (kind == NODE_LAYOUT_LINIC) {
    const float* e = b.e;
    if (e[2] > e[0] && e[2] > e[1])
      axis = 2;
    else if (e[0] > e[1] && e[0] > e[2])
      axis = 0;
  }
  const float top = b.M[axis], bottom = b.m[axis], e = b.e[axis];
  const bool down = kind == NODE_LAYOUT_DOWN;
  NodeLayoutSet set(s + 1, b);
  for (int i = 0; i <= s; ++i) {
    set.At(i, axis, down ? bottom + i * e / s : top - i * e / s);
    if (i < s) set.Link(i, i + 1);
  }
  const float inv = e > 0 ? 1.0f / e : 0.0f;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const float p = NodeLayoutAxis(static_cast<const CVector&>(v.Stok), axis);
    const float from = down ? p - bottom : top - p;
    int k = 0;
    if (e > 0) {
      const float t = from * s * inv;
      if (from >= e || t >= s)
        k = s;  // the far end of the box
      else if (t > 0)
        k = static_cast<int>(t);
    }
    NodeLayoutBind(v, k);
  }
  return NodeLayoutInstall(obj, nodes, count, set);
}

}  // namespace

void NearestNodeBinding(CObject3D* obj, CNode** nodes, int n) {
  if (!obj || !obj->Vertices || !nodes) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    int k = 0;
    float best = 10000.0f;
    for (int j = 0; j < n; ++j) {
      if (!nodes[j]) continue;
      const float dist = (v.Stok - nodes[j]->Pivot).Norme();
      if (dist < best) best = dist, k = j;
    }
    NodeLayoutBind(v, k);
  }
}

int CreateNodalQuad(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeLayoutUsable(obj, nodes)) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  int normal, pa, pb;
  NodeLayoutPlane(b, normal, pa, pb);
  NodeLayoutSet set(8, b);
  int i = 0;
  for (int r = -1; r <= 1; ++r)
    for (int q = -1; q <= 1; ++q) {
      if (r == 0 && q == 0) continue;
      set.At(i, pa, b.c[pa] + q * b.d[pa]);
      set.At(i, pb, b.c[pb] + r * b.d[pb]);
      ++i;
    }
  // The ring 0, 1, 2, 4, 7, 6, 5, 3 and back to 0.
  const int ring[8][2] = {{1, 2}, {2, 4}, {4, 7}, {7, 6}, {6, 5}, {5, 3}, {3, 0}, {0, 1}};
  for (const auto& l : ring) set.Link(l[0], l[1]);
  return NodeLayoutNearest(obj, nodes, count, set);
}

int TreeGrid(CObject3D* obj, CNode** nodes, short& count, int h) {
  if (!NodeLayoutUsable(obj, nodes) || h < 1 || h > 2) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  int normal, pa, pb;
  NodeLayoutPlane(b, normal, pa, pb);
  const int w = 2 * h + 1;
  NodeLayoutSet set(w * w, b);
  int cell[5][5];  // [r + h][q + h]
  int next = 1;
  for (int r = -h; r <= h; ++r)
    for (int q = -h; q <= h; ++q) {
      if (r == 0 && q == 0) {
        cell[h][h] = 0;
        continue;
      }
      const int i = next++;
      cell[r + h][q + h] = i;
      set.At(i, pa, b.c[pa] + q * b.d[pa] / h);
      set.At(i, pb, b.c[pb] + r * b.d[pb] / h);
    }
  set[0]->Pivot.Init(0, 0, 0);  // the root stays at the object's origin
  auto at = [&](int r, int q) { return cell[r + h][q + h]; };
  set.Link(0, at(0, 1));
  set.Link(0, at(0, -1));
  set.Link(0, at(1, 0));
  set.Link(0, at(-1, 0));
  if (h == 2) {
    set.Link(at(0, -1), at(0, -2));
    set.Link(at(0, 1), at(0, 2));
    set.Link(at(-1, 0), at(-2, 0));
    set.Link(at(1, 0), at(2, 0));
  }
  for (int q = -h; q <= h; ++q)
    for (int r = -h; r <= h; ++r) {
      if (r == 0 || q == 0) continue;
      set.Link(at(r, q > 0 ? q - 1 : q + 1), at(r, q));
      set.Link(at(r > 0 ? r - 1 : r + 1, q), at(r, q));
    }
  return NodeLayoutNearest(obj, nodes, count, set);
}

int CreateNodalCrux(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeLayoutUsable(obj, nodes)) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  int normal, pa, pb;
  NodeLayoutPlane(b, normal, pa, pb);
  NodeLayoutSet set(5, b);
  const int corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};  // (a, b) signs of nodes 1 to 4
  for (int i = 1; i <= 4; ++i) {
    set.At(i, pa, b.c[pa] + corner[i - 1][0] * b.d[pa]);
    set.At(i, pb, b.c[pb] + corner[i - 1][1] * b.d[pb]);
    set.Link(0, i);
  }
  return NodeLayoutNearest(obj, nodes, count, set);
}

int TreePlus(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeLayoutUsable(obj, nodes)) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  int normal, pa, pb;
  NodeLayoutPlane(b, normal, pa, pb);
  NodeLayoutSet set(5, b);
  set.At(1, pa, b.c[pa] - b.d[pa]);
  set.At(2, pb, b.c[pb] + b.d[pb]);
  set.At(3, pa, b.c[pa] + b.d[pa]);
  set.At(4, pb, b.c[pb] - b.d[pb]);
  for (int i = 1; i <= 4; ++i) set.Link(0, i);
  return NodeLayoutNearest(obj, nodes, count, set);
}

int Curtains(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeLayoutUsable(obj, nodes)) return NODE_LAYOUT_NONE;
  const NodeLayoutBox b = NodeLayoutBounds(obj);
  const int g = b.e[0] >= b.e[2] ? 0 : 2;
  NodeLayoutSet set(9, b);
  // Row (y) and column (g) steps of nodes 0 to 8.
  const int row[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
  const int col[9] = {0, -1, 1, -1, 0, 1, -1, 0, 1};
  for (int i = 0; i < 9; ++i) {
    set.At(i, 1, b.c[1] + row[i] * b.d[1]);
    set.At(i, g, b.c[g] + col[i] * b.d[g]);
  }
  // Three columns from 0: 0-1-3-6, 0-4-7 and 0-2-5-8.
  const int links[8][2] = {{0, 1}, {0, 2}, {1, 3}, {3, 6}, {0, 4}, {4, 7}, {2, 5}, {5, 8}};
  for (const auto& l : links) set.Link(l[0], l[1]);
  return NodeLayoutNearest(obj, nodes, count, set);
}

int CreateVerticalTree(CObject3D* obj, CNode** nodes, short& count, int s) {
  return NodeLayoutChain(obj, nodes, count, s, NODE_LAYOUT_VERTICAL);
}

int CreateDownTree(CObject3D* obj, CNode** nodes, short& count, int s) {
  return NodeLayoutChain(obj, nodes, count, s, NODE_LAYOUT_DOWN);
}

int CreateLinicTree(CObject3D* obj, CNode** nodes, short& count, int s) {
  return NodeLayoutChain(obj, nodes, count, s, NODE_LAYOUT_LINIC);
}

bool IsNodeLayoutCommand(unsigned int value) {
  const unsigned int action = value >> 8, button = value & 0xff;
  switch (action) {
    case 118:  // 30209..30211
    case 119:  // 30465..30467
    case 131:  // 33537..33539
    case 132:  // 33793..33795
    case 150:  // 38401..38403
      return button >= 1 && button <= 3;
    default:
      return false;
  }
}

int NodeLayoutCommand(unsigned int value, CObject3D* obj, CNode** nodes, short& count, bool multipleSelection,
                      bool addedMode) {
  if (!IsNodeLayoutCommand(value)) return NODE_LAYOUT_NONE;
  if (multipleSelection || addedMode) return NODE_LAYOUT_REFUSED;
  const int button = static_cast<int>(value & 0xff);
  const int segments = 2 * button + 1;  // 3, 5, 7
  switch (value >> 8) {
    case 118:
      return button == 1 ? CreateNodalQuad(obj, nodes, count) : TreeGrid(obj, nodes, count, button - 1);
    case 119:
      return button == 1 ? CreateNodalCrux(obj, nodes, count)
                         : (button == 2 ? TreePlus(obj, nodes, count) : Curtains(obj, nodes, count));
    case 131:
      return CreateVerticalTree(obj, nodes, count, segments);
    case 150:
      return CreateDownTree(obj, nodes, count, segments);
    default:
      return CreateLinicTree(obj, nodes, count, segments);
  }
}
