// The spike generator: the root's openings become spikes grown beyond the
// opening's plane, optional tips, then the affectation and a harmonisation
// without settled vertices.
#include "modelling/bones/spikes.h"

#include "mesh/object/object3d.h"       // Required for: CObject3D, CFace
#include "modelling/bones/bonetree.h"   // Required for: CNode
#include "modelling/bones/skinnodes.h"  // Required for: nRNT_Nodes

static bool SpikeBeyondPlane(const CObject3D* o, const CFace& f, const CVector& v, float d, float limit) {
  for (int k = 0; k < 3; ++k)
    if (v.dot(o->Vertices[NodalCorner(f, k)].Stok) + d > limit) return true;
  return false;
}

void recursFacesSpikeSeuil(NodalWork& w, int face, float ring, CVector normal, float offset, float radius, int strict) {
  CObject3D* o = w.mesh;
  if (face < 0 || face >= o->nFaces) return;
  const float limit = 0.1f * radius;
  w.Stack.assign(1, face);
  while (!w.Stack.empty()) {
    const int j = w.Stack.back();
    w.Stack.pop_back();
    if (w.Growth[j]) continue;
    w.Growth[j] = 1;
    w.Marked.push_back(j);
    const CFace& f = o->Faces[j];
    const int q3[3] = {f.f20, f.f12, f.f01};  // pushed last to first: visited in edge order
    for (int q : q3) {
      if (q < 0 || q >= o->nFaces || !(w.Ring[q] >= ring)) continue;
      if (strict == 1 && !SpikeBeyondPlane(o, o->Faces[q], normal, offset, limit)) continue;
      w.Stack.push_back(q);
    }
  }
}

static CVector SpikeDirection(const CVector& c, const CNode* from) {
  CVector v = c - from->Pivot;
  v.Normalise();
  return v;
}

static int SpikeOpenings(NodalWork& w, CVector* c, float* s) {
  const int n = w.probe.groups(w.marker, w.mesh, c, s, w.marks);
  return n < 0 ? 0 : (n > MARKER_MAX_OPENINGS ? MARKER_MAX_OPENINGS : n);
}

static void SpikeClearHits(NodalWork& w) {
  for (auto& h : w.marks.Hit) h = 0;
}

void RecursNodalSpike(NodalWork& w, int level, int depth, CNode* root, CVector point, float radius) {
  root->NbChilds = 0;
  CVector c[MARKER_MAX_OPENINGS];
  float s[MARKER_MAX_OPENINGS];
  point = w.probe.relax(point, CVector{0, -1, 0}, radius, w.marker, w.mesh, w.marks);
  const int n = SpikeOpenings(w, c, s);
  SpikeClearHits(w);
  CNode* spike[MARKER_MAX_OPENINGS] = {};
  CObject3D* o = w.mesh;
  for (int k = 0; k < n; ++k) {
    const CVector v = SpikeDirection(c[k], root);
    CNode* N = NodalNewNode(root, level + 1, c[k]);
    if (!N) break;
    spike[k] = N;
    NodalClearGrowth(w);
    const float d = -c[k].dot(v);
    for (int j = 0; j < o->nFaces; ++j)
      if (o->Faces[j].tag == k + 1) recursFacesSpikeSeuil(w, j, w.Ring[j], v, d, radius, 1);
    NodalBindGrowth(w, -1, N->Id);
  }
  SpikeClearHits(w);
  if (depth < 2) return;
  // The tips of the first spikes only.
  for (int k = 0; k < n && k < NODAL_MAX_BRANCHES; ++k) {
    if (!spike[k]) continue;
    RecursNodalTreeSpike(w, level + 1, spike[k], c[k], s[k] * 3.0f * radius, SpikeDirection(c[k], root));
  }
}

void RecursNodalTreeSpike(NodalWork& w, int level, CNode* spike, CVector point, float radius, CVector direction) {
  spike->NbChilds = 0;
  CVector c[MARKER_MAX_OPENINGS];
  float s[MARKER_MAX_OPENINGS];
  point = w.probe.relax(point, direction, radius, w.marker, w.mesh, w.marks);
  const int n = SpikeOpenings(w, c, s);
  for (int k = 0; k < n; ++k) {
    if (!(SpikeDirection(c[k], spike).dot(direction) > 0.75f)) continue;
    CNode* N = NodalNewNode(spike, level, c[k]);
    if (N) NodalGrowOpening(w, k, -1, N->Id);
    break;
  }
  SpikeClearHits(w);
}

int NodalSpikeFromFaces(CObject3D* obj, int depth, const NodalProbe* probe) {
  if (!NodalHasBase(obj)) return 0;
  NodalWork w;
  w.probe = probe ? *probe : NodalMarkerProbe();
  w.depth = depth;
  NodalPrepare(obj, w);
  w.marker = NodalMarker(24);
  nRNT_Nodes = 0;
  CNode* N0 = NodalNewNode(nullptr, 0, w.Base);
  if (w.marker) RecursNodalSpike(w, 0, depth, N0, w.Base, 0.55f * w.BaseRadius);
  NodalAffectLeftOvers(obj);
  NodalHarmonise(obj, nRNT_Nodes, false);
  if (w.marker) DeleteObject(w.marker);
  return nRNT_Nodes;
}
