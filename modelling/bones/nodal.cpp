// The trunk generator: preparation from the base faces, the growth of trunk
// and branch nodes through the marker probe, the affectation of the vertices
// no growth reached and the harmonisation of the faces.
#include "modelling/bones/nodal.h"

#include <algorithm>  // Required for: std::fill

#include "mesh/object/object3d.h"         // Required for: CObject3D, CFace, BoneIndex()
#include "modelling/bones/bonetree.h"     // Required for: CNode
#include "modelling/bones/skinnodes.h"    // Required for: RNT_Nodes, nRNT_Nodes
#include "modelling/bones/tempnodes.h"    // Required for: TEMP_NODES_MAX
#include "modelling/bones/voxelaffect.h"  // Required for: AffectCloseVoxel(), start_percent
#include "modelling/groups/jacobiaxes.h"  // Required for: CalcJacobiAxes()
#include "modelling/hooks.h"              // Required for: ModellingProgressSet()
#include "modelling/objecttags.h"         // Required for: TagCloseToClose()
#include "modelling/weld/weld.h"          // Required for: ConvertLinear()

NodalProbe NodalMarkerProbe() { return NodalProbe{IntersectMarkerFacesRelax, GetSelectedGroupNodes}; }

static CVector NodalCentroid(const CObject3D* o, const CFace& f) {
  const CVector& a = o->Vertices[f.v0].Stok;
  const CVector& b = o->Vertices[f.v1].Stok;
  const CVector& c = o->Vertices[f.v2].Stok;
  return (a + b + c) / 3.0f;
}

static int NodalNeighbour(const CObject3D* o, const CFace& f, int e) {
  const int q = e == 0 ? f.f01 : (e == 1 ? f.f12 : f.f20);
  return q >= 0 && q < o->nFaces ? q : -1;
}

bool NodalHasBase(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag2 != 0) return true;
  return false;
}

void NodalPrepare(CObject3D* obj, NodalWork& w) {
  const int nf = obj->nFaces;
  w.mesh = obj;
  obj->SetF012Near();
  ModellingProgressSet(0.2f);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const unsigned short unbound[4] = {NODAL_NO_BONE, 0, 0, 0};
    SetBoneIndices(v, unbound);
    v.Diffuse.Init(1, 0, 0, 0);
  }
  // Connected part of the selection.
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag = 0;
  for (int i = 0; i < nf; ++i)
    if (obj->Faces[i].tag2 != 0) TagCloseToClose(obj, i, 1);
  w.marks.Prepare(obj);
  w.marks.Hit.assign(nf, 0);
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    w.marks.Connected[i] = f.tag != 0 ? 1 : 0;
    f.tag = f.tag2;
    if (w.marks.Connected[i])
      for (int k = 0; k < 3; ++k) SetBoneIndex(obj->Vertices[NodalCorner(f, k)], 0, 0);
  }
  // Rings from the selection: ring L hands L + 1 to its untagged neighbours.
  std::vector<int> ring, next, higher;
  for (int i = 0; i < nf; ++i) {
    if (obj->Faces[i].tag == 1) ring.push_back(i);
    if (obj->Faces[i].tag > 1) higher.push_back(i);
  }
  int L = 1;
  for (;;) {
    next.clear();
    for (int i : ring) {
      const CFace& f = obj->Faces[i];
      for (int e = 0; e < 3; ++e) {
        const int q = NodalNeighbour(obj, f, e);
        if (q >= 0 && obj->Faces[q].tag == 0) {
          obj->Faces[q].tag = L + 1;
          next.push_back(q);
        }
      }
    }
    if (next.empty()) break;
    ++L;
    ring.swap(next);
    // A selection mark equal to the new ring number joins it.
    for (int i : higher)
      if (obj->Faces[i].tag2 == L) ring.push_back(i);
  }
  const int E = L + 1;
  w.Ring.assign(nf, 0.0f);
  for (int i = 0; i < nf; ++i) w.Ring[i] = (float)obj->Faces[i].tag / (float)(E + 1);
  // Base centre and radius.
  CVector sum{0, 0, 0};
  int count = 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    if (f.tag2 != 0) {
      sum += NodalCentroid(obj, f);
      ++count;
    }
    f.tag = 0;
  }
  w.Base = count ? sum / (float)count : CVector{0, 0, 0};
  float R = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag2 == 0) continue;
    for (int k = 0; k < 3; ++k) {
      const float d = (obj->Vertices[NodalCorner(f, k)].Stok - w.Base).Norme();
      if (d > R) R = d;
    }
  }
  w.BaseRadius = R;
  // The face boxes (MarkerBoxObj over the corner indices) came with Prepare.
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag2 = 0;
  w.marks.Reset();
  w.Growth.assign(nf, 0);
  w.Marked.clear();
}

CObject3D* NodalMarker(int segments) {
  CObject3D* sphere = new CObject3D;
  sphere->Sphere(1.0f, segments);
  sphere->Rotation(90, 0, 0);
  CObject3D* marker = ConvertLinear(sphere, SMALLF, 1000, 1);
  DeleteObject(sphere);
  if (marker) marker->SetF012();
  return marker;
}

CNode* NodalNewNode(CNode* parent, int flag, CVector pivot) {
  if (nRNT_Nodes < 0 || nRNT_Nodes >= TEMP_NODES_MAX) return nullptr;
  if (parent && parent->NbChilds >= NODE_MAX_CHILDS) return nullptr;
  CNode* n = new CNode(parent, nRNT_Nodes);
  n->Pivot = pivot;
  n->Flag = flag;
  if (parent) parent->Childs[parent->NbChilds++] = n;
  RNT_Nodes[nRNT_Nodes++] = n;
  return n;
}

void recursFacesSeuil(NodalWork& w, int face, float ring) {
  CObject3D* o = w.mesh;
  if (face < 0 || face >= o->nFaces) return;
  w.Stack.assign(1, face);
  w.StackRing.assign(1, ring);
  while (!w.Stack.empty()) {
    const int j = w.Stack.back();
    const float fj = w.StackRing.back();
    w.Stack.pop_back();
    w.StackRing.pop_back();
    if (w.Growth[j]) continue;
    w.Growth[j] = 1;
    w.Marked.push_back(j);
    // Pushed last to first so that they are visited in edge order.
    for (int e = 2; e >= 0; --e) {
      const int q = NodalNeighbour(o, o->Faces[j], e);
      if (q >= 0 && w.Ring[q] > fj) {
        w.Stack.push_back(q);
        w.StackRing.push_back(w.Ring[q]);
      }
    }
  }
}

void NodalClearGrowth(NodalWork& w) {
  for (int j : w.Marked) w.Growth[j] = 0;
  w.Marked.clear();
}

void NodalBindGrowth(NodalWork& w, int from, int to) {
  CObject3D* o = w.mesh;
  for (int j : w.Marked)
    for (int k = 0; k < 3; ++k) {
      CVertex& v = o->Vertices[NodalCorner(o->Faces[j], k)];
      if (from < 0 || BoneIndex(v, 0) == from) SetBoneIndex(v, 0, (unsigned short)to);
    }
}

void NodalGrowOpening(NodalWork& w, int opening, int from, int to) {
  NodalClearGrowth(w);
  CObject3D* o = w.mesh;
  for (int j = 0; j < o->nFaces; ++j)
    if (o->Faces[j].tag == opening + 1) recursFacesSeuil(w, j, w.Ring[j]);
  NodalBindGrowth(w, from, to);
}

static void NodalClearHits(NodalWork& w) { std::fill(w.marks.Hit.begin(), w.marks.Hit.end(), 0); }

static int NodalOpenings(NodalWork& w, CVector* c, float* s) {
  const int n = w.probe.groups(w.marker, w.mesh, c, s, w.marks);
  return n < 0 ? 0 : (n > MARKER_MAX_OPENINGS ? MARKER_MAX_OPENINGS : n);
}

static CVector NodalDirection(const CVector& c, const CNode* from) {
  CVector v = c - from->Pivot;
  v.Normalise();
  return v;
}

void RecursNodalTree(NodalWork& w, int level, CNode* parent, CVector point, float radius, CVector direction,
                     int expected) {
  parent->NbChilds = 0;
  if (level >= w.depth) return;
  const float t = w.depth >= 17 ? 0.2f : -0.1f;
  CVector c[MARKER_MAX_OPENINGS];
  float s[MARKER_MAX_OPENINGS];
  CVector g = direction;
  point = w.probe.relax(point, g, radius, w.marker, w.mesh, w.marks);
  int n = NodalOpenings(w, c, s);
  auto ahead = [&](int k) { return NodalDirection(c[k], parent).dot(g) > t; };
  if (n == expected) {
    // Trunk: the chain goes on while two openings remain and one lies ahead.
    while (n == 2 && (ahead(0) || ahead(1))) {
      parent->NbChilds = 0;
      const int k = ahead(0) ? 0 : 1;
      CNode* N = NodalNewNode(parent, level, c[k]);
      if (!N) break;
      NodalGrowOpening(w, k, parent->Id, N->Id);
      g = NodalDirection(c[k], parent);
      parent = N;
      point = w.probe.relax(c[k], g, radius, w.marker, w.mesh, w.marks);
      n = NodalOpenings(w, c, s);
    }
  }
  // Branches.
  parent->NbChilds = 0;
  ++level;
  CNode* branch[MARKER_MAX_OPENINGS] = {};
  int made = 0;
  for (int k = 0; k < n && made < NODAL_MAX_BRANCHES; ++k) {
    if (!ahead(k)) continue;
    CNode* N = NodalNewNode(parent, level, c[k]);
    if (!N) break;
    branch[k] = N;
    ++made;
    NodalGrowOpening(w, k, parent->Id, N->Id);
  }
  NodalClearHits(w);
  for (int k = 0; k < n; ++k) {
    if (!branch[k]) continue;
    if (w.depth >= 16) {
      const float d = (c[k] - parent->Pivot).Norme();
      if (!(0.5f * radius < d && d < 1.65f * radius)) continue;
    }
    RecursNodalTree(w, level, branch[k], c[k], s[k] * 0.6f * radius, NodalDirection(c[k], parent), -1);
  }
}

void NodalAffectLeftOvers(CObject3D* obj) {
  ModellingProgressSet(0.5f);
  start_percent = 0.6f;
  length_percent = 0.2f;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = 1;
    for (int k = 0; k < 3; ++k)
      if (BoneIndex(obj->Vertices[NodalCorner(f, k)], 0) == NODAL_NO_BONE) f.tag = 0;
  }
  AffectCloseVoxel(obj);
}

void NodalHarmonise(CObject3D* obj, int n, bool settled) {
  CVertex* V = obj->Vertices;
  if (settled) {
    for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 0;
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      const int x0 = BoneIndex(V[f.v0], 0), x1 = BoneIndex(V[f.v1], 0), x2 = BoneIndex(V[f.v2], 0);
      if (x0 < n && x0 == x1 && x1 == x2) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 1;
    }
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const int x0 = BoneIndex(V[f.v0], 0), x1 = BoneIndex(V[f.v1], 0), x2 = BoneIndex(V[f.v2], 0);
    const bool below = x0 < n && x1 < n && x2 < n;
    if (below && x0 == x1 && x1 == x2) continue;
    int m;
    if (below)
      m = x0 == x2 ? x2 : (x1 == x2 ? x2 : (x0 == x1 ? x1 : x0));
    else
      m = x2 < n ? x2 : (x1 < n ? x1 : (x0 < n ? x0 : 0));
    for (int k = 0; k < 3; ++k) {
      CVertex& v = V[NodalCorner(f, k)];
      if (!settled || v.tag == 0) SetBoneIndex(v, 0, (unsigned short)m);
      if (settled) v.tag = 1;
    }
  }
}

int NodalTreeFromFaces(CObject3D* obj, int depth, const NodalProbe* probe) {
  if (!NodalHasBase(obj)) return 0;
  CVector axisA, axisB, axisC;
  if (depth >= 16) CalcJacobiAxes(obj, axisA, axisB, axisC);
  NodalWork w;
  w.probe = probe ? *probe : NodalMarkerProbe();
  w.depth = depth;
  NodalPrepare(obj, w);
  w.marker = NodalMarker(depth <= 15 ? 16 : 10);
  const CVector C = w.Base;
  const float R = w.BaseRadius;
  nRNT_Nodes = 0;
  CNode* N0 = NodalNewNode(nullptr, 0, C);
  if (w.marker && depth <= 15) {
    CVector g = obj->Center() - C;
    g.Normalise();
    RecursNodalTree(w, 0, N0, C, 1.4f * R, g, 2);
  } else if (w.marker) {
    CVector u = axisB;
    u.Normalise();
    CNode* ends[2];
    for (int e = 0; e < 2; ++e) {
      const CVector ue = e == 0 ? u : -u;
      CNode* A = NodalNewNode(N0, 0, C + ue * (1.68f * R));
      ends[e] = A;
      const float limit = ue.dot(A->Pivot);
      NodalClearGrowth(w);
      for (int i = 0; i < obj->nFaces; ++i)
        if (ue.dot(NodalCentroid(obj, obj->Faces[i])) > limit) {
          w.Growth[i] = 1;
          w.Marked.push_back(i);
        }
      NodalBindGrowth(w, N0->Id, A->Id);
    }
    NodalClearGrowth(w);
    NodalClearHits(w);
    RecursNodalTree(w, 0, ends[0], ends[0]->Pivot, 2.24f * R, u, 2);
    RecursNodalTree(w, 0, ends[1], ends[1]->Pivot, 2.24f * R, -u, 2);
  }
  NodalAffectLeftOvers(obj);
  NodalHarmonise(obj, nRNT_Nodes, true);
  if (w.marker) DeleteObject(w.marker);
  return nRNT_Nodes;
}

void NodalStoreNodes(CNode** nodes, short& count) {
  const int n = nRNT_Nodes < 0 ? 0 : (nRNT_Nodes > (int)TEMP_NODES_MAX ? (int)TEMP_NODES_MAX : nRNT_Nodes);
  for (int k = 0; k < TEMP_NODES_MAX; ++k) nodes[k] = k < n ? RNT_Nodes[k] : nullptr;
  count = (short)n;
}
