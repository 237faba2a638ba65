// SelectDoublonsDiscrim on a doubled shell of about 20k faces (a sphere of
// radius 1 facing out, and over all but its lowest side a second layer of
// radius 1.05 turned back towards it), beside the same sample segments tested
// by CGAL's AABB_tree (Epick, built in the timing): each segment CGAL's
// do_intersect traversal, stopping at the first hit, over the faces turned
// back. Both sides settle a face at its first sample without a hit. The selections are compared before
// timing (see Register).
#include <benchmark/benchmark.h>
#include <math.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/select/doubles.h"
#include "aabb_terrain.h"
#include "pairs.h"

namespace {

using aabb_terrain::Kernel;
using aabb_terrain::Tree;
using aabb_terrain::Triangles;

// The sides of a cube of k x k cells pushed onto the sphere of radius r, each
// side on vertices of its own; facing out, or in when inward. Side 3 (-y) is
// left out when open.
void AddCubeSphere(std::vector<CVector>& points, std::vector<int>& corners, float r, int k, bool inward, bool open) {
  const CVector axes[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                              {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (int s = 0; s < 6; ++s) {
    if (open && s == 3) continue;
    const CVector &n = axes[s][0], &u = axes[s][1], &v = axes[s][2];
    const int base = (int)points.size();
    for (int j = 0; j <= k; ++j)
      for (int i = 0; i <= k; ++i) {
        CVector p = n + u * (2.0f * i / k - 1.0f) + v * (2.0f * j / k - 1.0f);
        p.Normalise();
        points.push_back(p * r);
      }
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        const int a = base + j * (k + 1) + i, b = a + 1, c = a + k + 1, d = c + 1;
        const int tris[2][3] = {{a, b, d}, {a, d, c}};
        for (const auto& t : tris) {
          corners.push_back(t[0]);
          corners.push_back(inward ? t[2] : t[1]);
          corners.push_back(inward ? t[1] : t[2]);
        }
      }
  }
}

CObject3D* Shell() {
  std::vector<CVector> points;
  std::vector<int> corners;
  AddCubeSphere(points, corners, 1.0f, 30, false, false);
  AddCubeSphere(points, corners, 1.05f, 30, true, true);
  CObject3D* o = new CObject3D;
  o->Init((int)points.size(), (int)corners.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) o->Vertices[i].Stok = points[i];
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  // Normals out of the inner sphere and into the outer one, whatever the
  // winding rule.
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& t = o->Faces[f];
    const CVector c = o->Vertices[t.v0].Stok + o->Vertices[t.v1].Stok + o->Vertices[t.v2].Stok;
    const bool outer = c.Norme() > 3.0f * 1.025f;
    if ((t.Norm.dot(c) > 0) == outer) t.Norm = t.Norm * -1.0f;
  }
  return o;
}

CObject3D* Source() {
  static CObject3D* o = Shell();
  return o;
}

// CGAL's do_intersect traversal (any hit ends it) over the faces turned back
// from N: boxes by CGAL's segment-box test, faces by its segment-triangle test.
struct TurnedBackHit {
  const CObject3D* o;
  Triangles::const_iterator first;
  CVector N;
  bool found = false;
  bool go_further() const { return !found; }
  template <class Primitive>
  void intersection(const Kernel::Segment_3& s, const Primitive& p) {
    if (!(o->Faces[p.id() - first].NormCalc.dot(N) < 0.0f)) return;
    if (CGAL::do_intersect(s, *p.id())) found = true;
  }
  template <class Node>
  bool do_intersect(const Kernel::Segment_3& s, const Node& node) const {
    return CGAL::do_intersect(s, node.bbox());
  }
};

// The steps of SelectDoublonsDiscrim with the segments through CGAL.
void Peer(CObject3D* o) {
  const float r = o->CalculateRadius();
  o->Calculate();
  const float L = 0.1f * r;
  const Triangles triangles = aabb_terrain::PlacedTriangles(*o);
  const Tree tree(triangles.begin(), triangles.end());
  const CVertex* V = o->Vertices;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    const CVector A = V[f.v0].Calc, B = V[f.v1].Calc, C = V[f.v2].Calc, N = f.NormCalc;
    bool all = true;
    for (int k = 1; k <= 7 && all; ++k) {
      const float t = (float)k / 8.0f;
      for (int j = 1; j <= 7 && all; ++j) {
        const float u = (float)j / 8.0f;
        const CVector P = A + (B - A) * t + (C - B) * (u * t);
        const CVector a = P + N * SMALLF, b = a + N * L;
        TurnedBackHit hit{o, triangles.begin(), N};
        tree.traversal(Kernel::Segment_3(Kernel::Point_3(a.x, a.y, a.z), Kernel::Point_3(b.x, b.y, b.z)), hit);
        all = hit.found;
      }
    }
    f.tag2 = all ? 1 : 0;
  }
}

std::vector<int> Selection(const CObject3D* o) {
  std::vector<int> t((size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) t[i] = o->Faces[i].tag2;
  return t;
}

void Register() {
  benchmark::RegisterBenchmark("select_doublons_discrim/20k", [](benchmark::State& s) {
    CObject3D* o = Source();
    SelectDoublonsDiscrim(o, 1.0f);
    const std::vector<int> ours = Selection(o);
    Peer(o);
    const std::vector<int> peer = Selection(o);
    int differ = 0, selected = 0;
    for (size_t i = 0; i < ours.size(); ++i) differ += ours[i] != peer[i], selected += ours[i] == 1;
    // A sample on an edge of the other layer may be a hit for one exact test
    // and not for the other: at most one face in a thousand may differ, and
    // the count is shown.
    if (differ > o->nFaces / 1000) {
      s.SkipWithError(("selections differ on " + std::to_string(differ) + " faces").c_str());
      return;
    }
    for (auto _ : s) SelectDoublonsDiscrim(o, 1.0f);
    s.counters["faces"] = o->nFaces;
    s.counters["selected"] = selected;
    s.counters["differ"] = differ;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_aabb_doublons/20k", [](benchmark::State& s) {
    CObject3D* o = Source();
    for (auto _ : s) Peer(o);
    s.counters["faces"] = o->nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("SelectDoublonsDiscrim 20k-face doubled shell vs the same segments through CGAL AABB_tree do_intersect",
          "select_doublons_discrim/20k/real_time", "cgal_aabb_doublons/20k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
