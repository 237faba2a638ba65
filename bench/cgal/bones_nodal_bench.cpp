// The trunk generator (depth 4) on a branching mesh of 50,000 faces with the
// marker probe, beside the same generator whose probes take the mesh faces
// overlapping each marker face from CGAL's AABB_tree (box queries); and, at
// 5,000 faces, the probe that scans every face. The three runs give the same
// nodes and bindings, checked before timing. Every figure is one whole
// command (first call; the input is copied each time).
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <iterator>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/marker.h"
#include "modelling/bones/nodal.h"
#include "modelling/bones/skinnodes.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Cuboid = Kernel::Iso_cuboid_3;

// A face box for the tree.
struct NbBox {
  int face;
  Cuboid box;
};
using NbBoxes = std::vector<NbBox>;

struct NbBoxPrimitive {
  typedef int Id;
  typedef Kernel::Point_3 Point;
  typedef Cuboid Datum;
  NbBoxes::const_iterator it;
  NbBoxPrimitive() {}
  NbBoxPrimitive(NbBoxes::const_iterator i) : it(i) {}
  Id id() const { return it->face; }
  Datum datum() const { return it->box; }
  Point reference_point() const { return it->box.min(); }
};
using NbTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, NbBoxPrimitive>>;

// The mesh faces a marker face's box can touch: from CGAL's tree, or all.
struct NbQuery {
  bool scan = false;
  NbBoxes boxes;
  NbTree tree;
  std::vector<int> found;
  const MarkerMarks* built = nullptr;
  void Build(const MarkerMarks& marks, int faces) {
    boxes.clear();
    for (int j = 0; j < faces; ++j) {
      const CVector &a = marks.BoxMin[j], &b = marks.BoxMax[j];
      boxes.push_back({j, Cuboid(Kernel::Point_3(a.x, a.y, a.z), Kernel::Point_3(b.x, b.y, b.z))});
    }
    tree.clear();
    if (!scan) {
      tree.insert(boxes.cbegin(), boxes.cend());
      tree.build();
    }
    built = &marks;
  }
  void Faces(const CVector& mn, const CVector& mx, int count) {
    found.clear();
    if (scan) {
      for (int j = 0; j < count; ++j) found.push_back(j);
      return;
    }
    tree.all_intersected_primitives(Cuboid(Kernel::Point_3(mn.x, mn.y, mn.z), Kernel::Point_3(mx.x, mx.y, mx.z)),
                                    std::back_inserter(found));
  }
};
NbQuery nbQuery;

bool NbOverlap(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1) {
  return !(a1.x < b0.x || a1.y < b0.y || a1.z < b0.z || a0.x > b1.x || a0.y > b1.y || a0.z > b1.z);
}

// One probe as the marker probe makes it, the candidates from nbQuery.
CVector NbProbe(CVector P, CVector, float r, CObject3D* marker, CObject3D* mesh, MarkerMarks& marks) {
  const int nf = mesh->nFaces;
  if (nbQuery.built != &marks) nbQuery.Build(marks, nf);
  std::fill(marks.Hit.begin(), marks.Hit.end(), 0);
  marks.HitFlag.assign(marker->nFaces, 0);
  for (int i = 0; i < marker->nVertices; ++i) {
    CVertex& v = marker->Vertices[i];
    v.Calc = CVector{v.Stok.x * r * KF_IMF + P.x, v.Stok.y * r + P.y, v.Stok.z * r * KF_IMF + P.z};
  }
  for (int i = 0; i < mesh->nVertices; ++i) mesh->Vertices[i].Calc = mesh->Vertices[i].Stok;
  const float top = P.y + 1.2f * r, bottom = P.y - 1.2f * r;
  for (int j = 0; j < nf; ++j)
    marks.Band[j] = marks.Connected[j] && !(marks.BoxMin[j].y > top || marks.BoxMax[j].y < bottom) ? 1 : 0;
  CVector sum{0, 0, 0};
  int count = 0;
  std::vector<int> tagged;
  for (int j = 0; j < nf; ++j) mesh->Faces[j].tag = 0;
  for (int i = 0; i < marker->nFaces; ++i) {
    const CFace& mf = marker->Faces[i];
    CVector B0{10000, 10000, 10000}, B1{-10000, -10000, -10000};
    for (int v : {mf.v0, mf.v1, mf.v2}) GrowBox(&B0, &B1, marker->Vertices[v].Calc);
    for (int j : tagged) mesh->Faces[j].tag = 0;
    tagged.clear();
    nbQuery.Faces(B0, B1, nf);
    CVector H0{10000, 10000, 10000}, H1{-10000, -10000, -10000};
    for (int j : nbQuery.found) {
      if (!marks.Band[j] || !NbOverlap(marks.BoxMin[j], marks.BoxMax[j], B0, B1)) continue;
      mesh->Faces[j].tag = 1;
      tagged.push_back(j);
      GrowBox(&H0, &H1, marks.BoxMin[j]);
      GrowBox(&H0, &H1, marks.BoxMax[j]);
    }
    if (tagged.empty()) continue;
    sum += (H0 + H1) * 0.5f;
    ++count;
    const CVector b = B1 - B0, h = H1 - H0;
    if (b.x * b.y * b.z < 4 * (h.x * h.y * h.z)) {
      for (int j : tagged) marks.Hit[j] = (unsigned short)(i + 1);
      marks.HitFlag[i] = 1;
    }
  }
  return count ? sum / (float)count : P;
}

CVector NbRelax(CVector P, CVector g, float r, CObject3D* marker, CObject3D* mesh, MarkerMarks& marks) {
  CVector c = NbProbe(P, g, r, marker, mesh, marks);
  float step = (P - c).Norme();
  P = c;
  if (step < 0.1f * r) return P;
  for (int k = 1; k < MARKER_MAX_RELAX_STEPS; ++k) {
    c = NbProbe(P, g, r, marker, mesh, marks);
    const float s = (P - c).Norme();
    P = c;
    if (s < 0.1f * r || s > step) break;
    step = s;
  }
  return P;
}

// A tube of `around` segments from the base ring, `levels` rings high along
// dir, whose top ring splits in two halves sharing a chord, each half a tube
// of its own, `splits` times: a connected branching surface, open at the ends.
struct NbBuilder {
  std::vector<CVector> points;
  std::vector<int> faces;
  int levels;
  void Tube(std::vector<int> ring, CVector dir, int splits) {
    CVector c{0, 0, 0};
    for (int v : ring) c += points[v];
    c = c / (float)ring.size();
    for (int l = 0; l < levels; ++l) {
      std::vector<int> next;
      for (int v : ring) {
        next.push_back((int)points.size());
        // Rings narrow a little towards the centre line as they rise.
        const CVector p = points[v] + dir * 0.05f;
        const CVector axis = c + dir * (0.05f * (l + 1));
        points.push_back(axis + (p - axis) * 0.995f);
      }
      const int n = (int)ring.size();
      for (int k = 0; k < n; ++k) {
        const int a = ring[k], b = ring[(k + 1) % n], a2 = next[k], b2 = next[(k + 1) % n];
        faces.insert(faces.end(), {a, b, a2, b, b2, a2});
      }
      ring = next;
    }
    if (splits == 0 || ring.size() < 6) return;
    CVector top{0, 0, 0};
    for (int v : ring) top += points[v];
    top = top / (float)ring.size();
    const int n = (int)ring.size(), h = n / 2;
    std::vector<int> A(ring.begin(), ring.begin() + h + 1), B(ring.begin() + h, ring.end());
    B.push_back(ring[0]);
    for (const std::vector<int>* half : {&A, &B}) {
      CVector m{0, 0, 0};
      for (int v : *half) m += points[v];
      CVector side = m / (float)half->size() - top;
      side.Normalise();
      CVector d = dir + side * 0.8f;
      d.Normalise();
      Tube(*half, d, splits - 1);
    }
  }
};

// A trunk of `around` segments, radius 1, along +y; four generations of
// splits; the first row of faces selected.
CObject3D* NbBranching(int around, int levels) {
  NbBuilder b;
  b.levels = levels;
  std::vector<int> ring;
  for (int k = 0; k < around; ++k) {
    const float a = 6.2831853f * k / around;
    ring.push_back((int)b.points.size());
    b.points.push_back(CVector{cosf(a), 0, sinf(a)});
  }
  b.Tube(ring, CVector{0, 1, 0}, 4);
  CObject3D* o = new CObject3D;
  o->Init((int)b.points.size(), (int)b.faces.size() / 3);
  for (size_t i = 0; i < b.points.size(); ++i) o->Vertices[i].Stok = b.points[i];
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Init(b.faces[3 * f], b.faces[3 * f + 1], b.faces[3 * f + 2]);
  o->SetFaces();
  for (int f = 0; f < 2 * around; ++f) o->Faces[f].tag2 = 1;
  return o;
}

struct NbResult {
  int nodes = 0;
  std::vector<CVector> pivots;
  std::vector<int> bones;
};

enum NbSide { NB_OURS, NB_CGAL, NB_SCAN };

NbResult NbRun(const CObject3D* source, NbSide side) {
  CObject3D* o = const_cast<CObject3D*>(source)->Duplicate2();
  const NodalProbe peer{NbRelax, GetSelectedGroupNodes};
  nbQuery.scan = side == NB_SCAN;
  nbQuery.built = nullptr;
  NbResult r;
  r.nodes = NodalTreeFromFaces(o, 4, side == NB_OURS ? nullptr : &peer);
  for (int k = 0; k < r.nodes; ++k) r.pivots.push_back(RNT_Nodes[k]->Pivot);
  for (int v = 0; v < o->nVertices; ++v) r.bones.push_back(BoneIndex(o->Vertices[v], 0));
  for (int k = 0; k < r.nodes; ++k) delete RNT_Nodes[k];
  nRNT_Nodes = 0;
  DeleteObject(o);
  return r;
}

struct NbInputs {
  CObject3D* big = nullptr;    // about 50,000 faces
  CObject3D* small = nullptr;  // about 5,000 faces
  NbInputs() {
    big = NbBranching(64, 66);
    small = NbBranching(20, 25);
  }
};

NbInputs& NbIn() {
  static NbInputs in;
  return in;
}

bool NbSame(benchmark::State& state, const CObject3D* o, NbSide peer) {
  const NbResult a = NbRun(o, NB_OURS), b = NbRun(o, peer);
  bool same = a.nodes == b.nodes && a.bones == b.bones;
  for (int k = 0; same && k < a.nodes; ++k)
    same = a.pivots[k].x == b.pivots[k].x && a.pivots[k].y == b.pivots[k].y && a.pivots[k].z == b.pivots[k].z;
  if (!same)
    state.SkipWithError(
        ("nodes " + std::to_string(a.nodes) + " and " + std::to_string(b.nodes) + ", other bindings").c_str());
  state.counters["nodes"] = a.nodes;
  state.counters["faces"] = o->nFaces;
  return same;
}

void BM_NodalFromSelectedFaces(benchmark::State& state) {
  if (!NbSame(state, NbIn().big, NB_CGAL)) return;
  for (auto _ : state) benchmark::DoNotOptimize(NbRun(NbIn().big, NB_OURS).nodes);
}
BENCHMARK(BM_NodalFromSelectedFaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NodalCgalAabbProbe(benchmark::State& state) {
  if (!NbSame(state, NbIn().big, NB_CGAL)) return;
  for (auto _ : state) benchmark::DoNotOptimize(NbRun(NbIn().big, NB_CGAL).nodes);
}
BENCHMARK(BM_NodalCgalAabbProbe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NodalFromSelectedFaces5k(benchmark::State& state) {
  if (!NbSame(state, NbIn().small, NB_SCAN)) return;
  for (auto _ : state) benchmark::DoNotOptimize(NbRun(NbIn().small, NB_OURS).nodes);
}
BENCHMARK(BM_NodalFromSelectedFaces5k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NodalLiteralProbe5k(benchmark::State& state) {
  if (!NbSame(state, NbIn().small, NB_SCAN)) return;
  for (auto _ : state) benchmark::DoNotOptimize(NbRun(NbIn().small, NB_SCAN).nodes);
}
BENCHMARK(BM_NodalLiteralProbe5k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void NbRegister() {
  AddPair("Nodal tree (depth 4) of a 50k-face branching mesh vs the probe on CGAL's AABB_tree",
          "BM_NodalFromSelectedFaces/iterations:1/real_time", "BM_NodalCgalAabbProbe/iterations:1/real_time", 1.5);
  // Reported: the probe as written, every face tested for every marker face.
  AddPair("Nodal tree (depth 4) of a 5k-face branching mesh vs the face-scanning probe",
          "BM_NodalFromSelectedFaces5k/iterations:1/real_time", "BM_NodalLiteralProbe5k/iterations:1/real_time", 1.0);
}
const BenchSetup nbSetup(NbRegister);

}  // namespace
