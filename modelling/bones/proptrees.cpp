// Prop groups to temporary nodes: the linear chain, the contact tree and the
// nodes of a pattern's outlines.
#include "modelling/bones/proptrees.h"

#include <string.h>  // Required for: strncpy()

#include <vector>

#include "foundation/vector.h"               // Required for: SMALLF
#include "mesh/builder/builder.h"            // Required for: CGenerator, NewGenerator()
#include "mesh/object/object3d.h"            // Required for: CObject3D, Box(), DeleteObject()
#include "mesh/topology/edges.h"             // Required for: EdgeListD
#include "modelling/bones/nodelayouts.h"     // Required for: NearestNodeBinding()
#include "modelling/bones/tempnodes.h"       // Required for: TEMP_NODES_MAX
#include "modelling/bones/treeseparate.h"    // Required for: objtmp, RecursNodalTree*()
#include "modelling/objecttags.h"            // Required for: resetobjecttags()
#include "modelling/select/exterior.h"       // Required for: BoxCalc()
#include "modelling/weld/weld.h"             // Required for: ConvertLinear()

namespace {

// The nodes held in the table are deleted and the slots cleared.
void PropTreeClearNodes(CNode** nodes, short& count) {
  const int n = count < 0 ? 0 : count > TEMP_NODES_MAX ? (int)TEMP_NODES_MAX : (int)count;
  for (int i = 0; i < n; ++i) {
    delete nodes[i];
    nodes[i] = nullptr;
  }
  count = 0;
}

void PropTreeBind(CObject3D* o, int k) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    for (int s = 0; s < 4; ++s) {
      SetBoneIndex(v, s, s == 0 ? (unsigned short)k : 0);
      SetBoneWeight(v, s, s == 0 ? 1.0f : 0.0f);
    }
  }
}

bool PropTreeUsable(CObject3D* const* props, int n) {
  if (!props || n <= 0) return false;
  for (int i = 0; i < n; ++i)
    if (!props[i] || (props[i]->nVertices > 0 && !props[i]->Vertices)) return false;
  return true;
}

// The checks the two prop trees share: NONE, REFUSED, or DONE to go on.
int PropTreeCheck(CObject3D* const* props, int n, CObject3D** merged, CNode** nodes) {
  if (!merged || !nodes || !PropTreeUsable(props, n)) return PROP_TREE_NONE;
  if (n > PROP_TREE_MAX_PROPS) return PROP_TREE_REFUSED;
  return PROP_TREE_DONE;
}

float PropTreeAxis(const CVector& v, int axis) { return axis == 2 ? v.z : axis == 1 ? v.y : v.x; }

}  // namespace

int PropMergeWinding(CObject3D* const* props, int n) {
  bool two = false;
  for (int i = 0; i < n; ++i) {
    if (!props || !props[i]) continue;
    if (props[i]->Status == 0) return 0;
    if (props[i]->Status == 2) two = true;
  }
  return two ? 2 : 1;
}

CObject3D* MergeProps(CObject3D* const* props, int n, const char* name, int layer) {
  if (!PropTreeUsable(props, n)) return nullptr;
  const int mode = PropMergeWinding(props, n);
  long long nv = 150000, nf = 50000;
  for (int i = 0; i < n; ++i) {
    nv += props[i]->nVertices > 0 ? props[i]->nVertices : 0;
    nf += props[i]->nFaces > 0 ? props[i]->nFaces : 0;
  }
  if (nv > 0x7fffffff || nf > 0x7fffffff) return nullptr;
  CGenerator* g = NewGenerator((int)nv, (int)nf);
  if (!g) return nullptr;
  for (int i = 0; i < n; ++i) {
    CObject3D* p = props[i];
    p->Set();
    if (p->Status != 0) p->InverseOrientation();
    g->Add(p);
    if (p->Status != 0) p->InverseOrientation();
  }
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  CObject3D* o = mode == 0 ? r->Duplicate2() : r->Inverse2();
  DeleteObject(r);
  strncpy(o->Name, name ? name : "", OBJECT_NAME_SIZE - 1);
  o->Name[OBJECT_NAME_SIZE - 1] = 0;
  resetobjecttags(o);
  o->Status = mode;
  o->Layer = layer;
  // The appended object then takes Status 2 and one more reversal.
  o->Status = 2;
  o->Modified = 1;
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->InverseOrientation();
  return o;
}

int LinearPropTree(CObject3D* const* props, int n, int layer, CObject3D** merged, CNode** nodes, short& count) {
  const int check = PropTreeCheck(props, n, merged, nodes);
  if (check != PROP_TREE_DONE) return check;
  CVector gmin{1e7f, 1e7f, 1e7f}, gmax{-1e7f, -1e7f, -1e7f};
  for (int i = 0; i < n; ++i) {
    CVector mn, mx;
    BoxCalc(props[i], mn, mx);
    gmin.Init(mn.x < gmin.x ? mn.x : gmin.x, mn.y < gmin.y ? mn.y : gmin.y, mn.z < gmin.z ? mn.z : gmin.z);
    gmax.Init(mx.x > gmax.x ? mx.x : gmax.x, mx.y > gmax.y ? mx.y : gmax.y, mx.z > gmax.z ? mx.z : gmax.z);
  }
  const CVector e = gmax - gmin;
  const int axis = e.z > e.x && e.z > e.y ? 2 : e.y > e.x && e.y > e.z ? 1 : 0;

  std::vector<objtmp> rec(n);
  std::vector<float> key(n);
  for (int i = 0; i < n; ++i) {
    rec[i] = objtmp{};
    rec[i].junction = props[i]->Coo;
    rec[i].nobj = i;
    key[i] = PropTreeAxis(props[i]->Coo, axis);
  }
  // The exchange order: records i and j swap when key j is strictly below key i.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (key[j] < key[i]) {
        std::swap(key[i], key[j]);
        std::swap(rec[i], rec[j]);
      }
  for (int k = 0; k < n; ++k) PropTreeBind(props[rec[k].nobj], k);

  *merged = MergeProps(props, n, "MERGED", layer);
  if (!*merged) return PROP_TREE_NONE;
  PropTreeClearNodes(nodes, count);
  for (int i = 0; i < n; ++i) nodes[i] = new CNode(nullptr, i);
  nodes[0]->Pivot = rec[0].junction;
  for (int i = 1; i < n; ++i) nodes[i]->Pivot = (rec[i - 1].junction + rec[i].junction) * 0.5f;
  for (int i = 0; i + 1 < n; ++i) {
    nodes[i]->Add(nodes[i + 1]);
    nodes[i + 1]->Prev = nodes[i];
  }
  count = (short)n;
  return PROP_TREE_DONE;
}

int NodalPropTree(CObject3D* const* props, int n, int selected, bool vertical, int layer, CObject3D** merged,
                  CNode** nodes, short& count) {
  const int check = PropTreeCheck(props, n, merged, nodes);
  if (check != PROP_TREE_DONE) return check;
  std::vector<objtmp> rec(n);
  for (int i = 0; i < n; ++i) {
    rec[i] = objtmp{};
    rec[i].junction = props[i]->Coo;
    rec[i].nobj = i;
    props[i]->Calculate();
  }
  int root = selected >= 0 && selected < n ? selected : 0;
  if (vertical) {
    float best = -100000000.0f;
    root = 0;
    for (int i = 0; i < n; ++i)
      if (props[i]->Coo.y > best) best = props[i]->Coo.y, root = i;
  }
  for (int k = 0; k < n; ++k) PropTreeBind(props[k], k);

  RecursNodalTreeVoid(props, n, root, rec.data(), n);
  bool sons = false;
  for (int i = 0; i < n; ++i) sons = sons || rec[i].nsons > 0;
  if (!sons) {
    RecursNodalTreeNear(props, n, root, rec.data(), n);
  } else {
    // Each pass that attaches a record visits it: at most n passes attach.
    for (int pass = 0; pass <= n; ++pass) {
      while_near_tree_nodal = 0;
      RecursNodalTreeNearX(props, n, root, rec.data(), n);
      if (!while_near_tree_nodal) break;
    }
  }

  *merged = MergeProps(props, n, "NODALTREE", layer);
  if (!*merged) return PROP_TREE_NONE;
  PropTreeClearNodes(nodes, count);
  for (int i = 0; i < n; ++i) {
    nodes[i] = new CNode(nullptr, i);
    nodes[i]->Pivot = rec[i].junction;
  }
  for (int i = 0; i < n; ++i) {
    const int s = rec[i].nsons < 0 ? 0 : rec[i].nsons > OBJTMP_SONS ? OBJTMP_SONS : rec[i].nsons;
    for (int k = 0; k < s; ++k) {
      const int c = rec[i].sons[k];
      if (c < 0 || c >= n || c == i) continue;
      if (nodes[i]->Add(nodes[c])) nodes[c]->Prev = nodes[i];
    }
  }
  count = (short)n;
  return PROP_TREE_DONE;
}

namespace {

struct PropTreeEdge {
  int a, b;
  bool done;
};

// Per axis om + (v - pm) (oM - om) / (pM - pm); a flat pattern axis maps to
// the middle of the object's box.
float PropTreeMap(float v, float pm, float pM, float om, float oM) {
  const float d = pM - pm;
  if (!(d > 0.0f)) return (om + oM) * 0.5f;
  return om + (v - pm) * (oM - om) / d;
}

}  // namespace

int ReplicatePropTree(CObject3D* obj, CNode** nodes, short& count, CObject3D* pattern, bool scale) {
  if (!obj || !nodes || !pattern) return PROP_TREE_NONE;
  if (!AllFaceCornersValid(*obj) || !AllFaceCornersValid(*pattern)) return PROP_TREE_NONE;
  CVector om, oM, pm, pM;
  Box(obj, om, oM);
  // The weld reorders its argument: it works on a copy.
  CObject3D* copy = pattern->Duplicate2();
  CObject3D* P = copy ? ConvertLinear(copy, SMALLF, 100.0f) : nullptr;
  if (copy) DeleteObject(copy);
  if (!P) return PROP_TREE_REFUSED;
  Box(P, pm, pM);

  for (int i = 0; i < P->nVertices; ++i) P->Vertices[i].tag = 0;
  for (int i = 0; i < P->nFaces; ++i) {
    const CFace& f = P->Faces[i];
    P->Vertices[f.v0].tag = P->Vertices[f.v1].tag = P->Vertices[f.v2].tag = 1;
  }
  std::vector<int> nodeOf(P->nVertices, -1);
  int used = 0;
  for (int i = 0; i < P->nVertices; ++i)
    if (P->Vertices[i].tag == 1) nodeOf[i] = used++;
  if (used > TEMP_NODES_MAX) {
    DeleteObject(P);
    return PROP_TREE_REFUSED;
  }

  // Coplanar connected groups 1, 2, 3 ... in the faces' tag.
  for (int i = 0; i < P->nFaces; ++i) P->Faces[i].tag = 0;
  int groups = 0;
  for (int f = 0; f < P->nFaces; ++f) {
    if (P->Faces[f].tag != 0) continue;
    ++groups;
    P->TagCoplanarFaces(f, f, groups);
    P->Faces[f].tag = groups;  // a face the fill refused still forms its group
  }
  std::vector<std::vector<int>> members(groups + 1);
  for (int f = 0; f < P->nFaces; ++f) {
    const int g = P->Faces[f].tag;
    if (g >= 1 && g <= groups) members[g].push_back(f);
  }
  // Outlines: within a group an edge cancels an earlier one running the other way.
  std::vector<PropTreeEdge> edges;
  for (int g = 1; g <= groups; ++g) {
    EdgeListD list;
    list.Init(3 * (int)members[g].size());
    for (int f : members[g]) {
      const CFace& c = P->Faces[f];
      list.AddEdge(c.v0, c.v1);
      list.AddEdge(c.v1, c.v2);
      list.AddEdge(c.v2, c.v0);
    }
    for (int k = 0; k < list.nOpen; ++k) edges.push_back({list.Open[k].a, list.Open[k].b, false});
    list.Free();
  }

  PropTreeClearNodes(nodes, count);
  for (int i = 0; i < P->nVertices; ++i) {
    if (nodeOf[i] < 0) continue;
    CNode* n = new CNode(nullptr, nodeOf[i]);
    const CVector& v = P->Vertices[i].Stok;
    if (scale)
      n->Pivot.Init(PropTreeMap(v.x, pm.x, pM.x, om.x, oM.x), PropTreeMap(v.y, pm.y, pM.y, om.y, oM.y),
                    PropTreeMap(v.z, pm.z, pM.z, om.z, oM.z));
    else
      n->Pivot = v;
    nodes[nodeOf[i]] = n;
  }

  std::vector<std::vector<int>> from(P->nVertices);
  for (int e = 0; e < (int)edges.size(); ++e)
    if (edges[e].a >= 0 && edges[e].a < P->nVertices) from[edges[e].a].push_back(e);
  bool warning = false;
  for (int u = 0; u < P->nVertices; ++u) {
    if (nodeOf[u] < 0) continue;
    for (int e : from[u]) {
      PropTreeEdge& d = edges[e];
      if (d.done || d.b < 0 || d.b >= P->nVertices || nodeOf[d.b] < 0 || d.b == u) continue;
      CNode* A = nodes[nodeOf[u]];
      CNode* B = nodes[nodeOf[d.b]];
      if (A->IndexNode(B) >= 0) continue;
      if (B->Prev) warning = true;
      if (B->IndexNode(A) < 0 && A->Add(B)) B->Prev = A;
      d.done = true;
    }
  }
  count = (short)used;
  NearestNodeBinding(obj, nodes, used);
  obj->Modified = 1;
  DeleteObject(P);
  return warning ? PROP_TREE_WARNING : PROP_TREE_DONE;
}
