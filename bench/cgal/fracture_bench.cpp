// The fracture of a noisy sphere (about 20k and 100k faces, normalised into the
// unit box as the fracture run does) beside CGAL's clip with clip_volume(true)
// (Epick, one thread) of the same mesh by the same planes, piece by piece down
// the same tree; and one plane split (SplitObject, CuttingPlane) beside the two
// clips that give both sides, and beside one clip. The planes are read from our
// tree: each cut piece's plane is the one SplitObject builds from the face
// GetLargerFace picks. The piece volumes are compared, and our pieces checked
// closed, before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "boolean_inputs.h"
#include "closed_soup.h"
#include "foundation/matrix.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/boolcut.h"
#include "modelling/cut/fracturecuts.h"
#include "modelling/cut/planesplit.h"
#include "modelling/groups/grouptags.h"
#include "modelling/weld/postbool.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

enum { kIterations = 3, kLeaves = 16, kFirstLeaf = 15 };

// The root as the fracture run makes it, placed and normalised into its box,
// whose corners and centre the run keeps; welded by ConvertLinear alone, since
// the run's coplanar merge (OptimizeCP) leaves T-junctions that CGAL's clip
// cannot close.
CObject3D* Root(int n) {
  CObject3D sphere;
  BooleanBumpySphere(&sphere, 1.0f, n, 0.08f, 0.0f, CVector{0, 0, 0});
  CObject3D* copy = sphere.Duplicate2();
  tagNL(copy);
  CObject3D* root = ConvertLinear(copy, SMALLF, -1.0f);
  DeleteObject(copy);
  sphere.Free();
  CVector lo{1e7f, 1e7f, 1e7f}, hi{-1e7f, -1e7f, -1e7f};
  for (int i = 0; i < root->nVertices; ++i) {
    const CVector& p = root->Vertices[i].Stok;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
  const CVector c = (lo + hi) * 0.5f, d = hi - lo;
  for (int i = 0; i < root->nVertices; ++i) {
    CVector& p = root->Vertices[i].Stok;
    p = CVector{(p.x - c.x) / d.x, (p.y - c.y) / d.y, (p.z - c.z) / d.z};
  }
  CPSmini = lo;
  CPSmaxi = hi;
  CPSmedi = c;
  return root;
}

// The plane a fracture plane record stands for: the first piece on its
// negative side, as CGAL's clip keeps it.
Kernel::Plane_3 PlaneOf(const FracturePlane& f) {
  return Kernel::Plane_3(Kernel::Point_3(f.P.x, f.P.y, f.P.z), Kernel::Vector_3(f.N.x, f.N.y, f.N.z));
}

// What the peer does at each slot: nothing, copy the piece on (a piece the
// first two levels leave uncut) or clip it into the children present.
struct Node {
  enum Kind { NONE, COPY, CUT } kind = NONE;
  Kernel::Plane_3 plane;
  bool first = false, second = false;
};

// The root as one closed surface: our mapping seams keep copies of a position,
// which the soup repair merges.
Mesh ToCgal(const CObject3D* o) {
  std::vector<Kernel::Point_3> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = o->Vertices[i].Stok + o->Coo;
    points.emplace_back(p.x, p.y, p.z);
  }
  for (int i = 0; i < o->nFaces; ++i)  // CGAL's order of our winding
    faces.push_back({size_t(o->Faces[i].v0), size_t(o->Faces[i].v2), size_t(o->Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  PMP::orient_polygon_soup(points, faces);
  Mesh m;
  PMP::polygon_soup_to_polygon_mesh(points, faces, m);
  if (!PMP::is_outward_oriented(m)) PMP::reverse_face_orientations(m);
  return m;
}

double Volume(const CObject3D* o) {
  double v = 0;
  for (int i = 0; o && i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    v += ((double)a.x * ((double)b.y * c.z - (double)b.z * c.y) - (double)a.y * ((double)b.x * c.z - (double)b.z * c.x) +
          (double)a.z * ((double)b.x * c.y - (double)b.y * c.x)) /
         6.0;
  }
  return fabs(v);
}

struct Input {
  int faces = 0;
  CObject3D* root = nullptr;
  CVector lo, hi, centre;  // the run's box (CPSmini, CPSmaxi, CPSmedi)
  Mesh mesh;
  double volume = 0;
  std::vector<Node> nodes[2];  // [0] FractureLevels as built, [1] without its limit
  std::vector<double> pieces[2];
  int count[2] = {0, 0};
  Kernel::Plane_3 plane0;  // the first cut
  bool same[2] = {false, false};
  std::string why[2];
};

void RunOurs(const Input& in, bool, int workers, std::vector<CObject3D*>& tree,
             FracturePlane* planes = nullptr) {
  CPSmini = in.lo;
  CPSmaxi = in.hi;
  CPSmedi = in.centre;
  tree.assign(FRACTURE_SLOTS, nullptr);
  tree[0] = in.root->Duplicate2();
  FractureLevels(tree.data(), kIterations, workers, false, 1.0f, planes);
}

void Free(std::vector<CObject3D*>& tree) {
  for (CObject3D*& o : tree)
    if (o) DeleteObject(o), o = nullptr;
}

void RunPeer(const Input& in, int which, std::vector<Mesh>& t) {
  t.assign(2 * kFirstLeaf + 1, Mesh());
  t[0] = in.mesh;
  for (int k = 0; k < kFirstLeaf; ++k) {
    const Node& n = in.nodes[which][k];
    if (n.kind == Node::COPY) {
      t[2 * k + 1] = t[k];
    } else if (n.kind == Node::CUT) {
      if (n.first) {
        t[2 * k + 1] = t[k];
        PMP::clip(t[2 * k + 1], n.plane, CGAL::parameters::clip_volume(true));
      }
      if (n.second) {
        t[2 * k + 2] = t[k];
        PMP::clip(t[2 * k + 2], n.plane.opposite(), CGAL::parameters::clip_volume(true));
      }
    }
  }
}

Input& In(int which) {
  static Input inputs[2];
  Input& in = inputs[which];
  if (in.root) return in;
  in.root = Root(which == 0 ? 100 : 224);
  in.faces = in.root->nFaces;
  in.lo = CPSmini;
  in.hi = CPSmaxi;
  in.centre = CPSmedi;
  in.mesh = ToCgal(in.root);
  in.volume = Volume(in.root);
  FracturePlane first;
  first.cut = SplitObjectPlane(in.root, GetLargerFace(in.root, 67, 25, 0, 1.0f), 1.0f, 67, 25, 0, &first.P, &first.N);
  in.plane0 = PlaneOf(first);
  for (int all = 0; all < 1; ++all) {
    std::vector<CObject3D*> tree;
    std::vector<FracturePlane> planes(FRACTURE_SLOTS);
    RunOurs(in, all == 1, 1, tree, planes.data());
    in.nodes[all].assign(kFirstLeaf, Node());
    for (int k = 0; k < kFirstLeaf; ++k) {
      if (!tree[k]) continue;
      Node& n = in.nodes[all][k];
      if (!planes[k].cut) {
        n.kind = tree[2 * k + 1] ? Node::COPY : Node::NONE;
        continue;
      }
      n.kind = Node::CUT;
      n.plane = PlaneOf(planes[k]);
      n.first = tree[2 * k + 1] != nullptr;
      n.second = tree[2 * k + 2] != nullptr;
    }
    std::vector<Mesh> t;
    RunPeer(in, all, t);
    in.same[all] = true;
    double worst = 0;
    int closed = 0, once = 0, strict = 0;
    for (int l = 0; l < kLeaves; ++l) {
      CObject3D* o = tree[kFirstLeaf + l];
      const bool cgal = t[kFirstLeaf + l].number_of_faces() > 0;
      if ((o != nullptr) != cgal) {
        in.same[all] = false;
        in.why[all] = "piece " + std::to_string(l) + " on one side only";
        continue;
      }
      if (!o) continue;
      ++in.count[all];
      // Closed: every edge used as often one way as the other.
      ClosedSoup soup;
      soup.Add(o);
      if (RimSoupEdges(soup, SMALLF)) {
        in.same[all] = false;
        in.why[all] += " piece " + std::to_string(l) + " open";
      } else {
        ++closed;
      }
      once += OpenSoupEdges(soup, SMALLF) == 0;
      // Also with every edge split at every corner on it, as the fracture settles them.
      strict += OpenSoupEdges(soup, SMALLF, true) == 0;
      const double ours = Volume(o), peer = fabs(CGAL::to_double(PMP::volume(t[kFirstLeaf + l])));
      in.pieces[all].push_back(ours);
      worst = fmax(worst, fabs(ours - peer));
    }
    if (worst > 1e-4 * in.volume) {
      in.same[all] = false;
      in.why[all] += " volumes differ by " + std::to_string(worst / in.volume) + " of the object's";
    }
    fprintf(stderr,
            "fracture %d faces, %s: %d pieces, %d closed, %d using every edge once each way (%d in the strict "
            "form), largest volume difference %.2e of the object's\n",
            in.faces, all ? "without the limit" : "as built", in.count[all], closed, once, strict, worst / in.volume);
    Free(tree);
  }
  return in;
}

int Cores() {
  const int n = (int)std::thread::hardware_concurrency();
  return n < 1 ? 1 : n > FRACTURE_MAX_WORKERS ? FRACTURE_MAX_WORKERS : n;
}

void Register() {
  for (int which = 0; which < 2; ++which) {
    const std::string size = which == 0 ? "20k" : "100k";
    for (int all = 0; all < 1; ++all) {
      const std::string form = "_built";
      for (int one = 0; one < 2; ++one) {
        const std::string name = "fracture" + form + (one ? "_one_worker/" : "_workers/") + size;
        benchmark::RegisterBenchmark(name.c_str(), [which, all, one](benchmark::State& s) {
          Input& in = In(which);
          if (!in.same[all]) {
            s.SkipWithError(in.why[all].c_str());
            return;
          }
          std::vector<CObject3D*> tree;
          for (auto _ : s) {
            RunOurs(in, all == 1, one ? 1 : Cores(), tree);
            Free(tree);
          }
          s.counters["faces"] = in.faces;
          s.counters["pieces"] = in.count[all];
        })->Unit(benchmark::kMillisecond)->UseRealTime();
      }
      const std::string peer = "cgal_clip_tree" + form + "/" + size;
      benchmark::RegisterBenchmark(peer.c_str(), [which, all](benchmark::State& s) {
        Input& in = In(which);
        if (!in.same[all]) {
          s.SkipWithError(in.why[all].c_str());
          return;
        }
        std::vector<Mesh> t;
        for (auto _ : s) RunPeer(in, all, t);
        s.counters["faces"] = in.faces;
        s.counters["pieces"] = in.count[all];
      })->Unit(benchmark::kMillisecond)->UseRealTime();
      const std::string label = std::string(all ? "Fracture into 16 (no size limit) " : "FractureLevels as built ") +
                                size + " faces vs CGAL clip by the same planes";
      AddPair(label + " (workers: cores)", "fracture" + form + "_workers/" + size + "/real_time",
              peer + "/real_time", 1.0);
      AddPair(label + " (one worker)", "fracture" + form + "_one_worker/" + size + "/real_time", peer + "/real_time",
              1.0);
    }
  }

  // One plane on the 100k root: SplitObject and CuttingPlane (both pieces,
  // capped and cleaned) beside the two clips of both sides and one clip.
  benchmark::RegisterBenchmark("split_object/100k", [](benchmark::State& s) {
    Input& in = In(1);
    const int face = GetLargerFace(in.root, 67, 25, 0, 1.0f);
    CObject3D *a = nullptr, *b = nullptr;
    SplitObject(in.root, face, 1.0f, 67, 25, 0, &a, &b);
    Mesh m = in.mesh;
    PMP::clip(m, in.plane0, CGAL::parameters::clip_volume(true));
    const double want = fabs(CGAL::to_double(PMP::volume(m)));
    const double got = Volume(a);
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    if (fabs(got - want) > 1e-4 * in.volume) {
      s.SkipWithError(("volume " + std::to_string(got) + " instead of " + std::to_string(want)).c_str());
      return;
    }
    for (auto _ : s) {
      a = b = nullptr;
      SplitObject(in.root, face, 1.0f, 67, 25, 0, &a, &b);
      if (a) DeleteObject(a);
      if (b) DeleteObject(b);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cutting_plane/100k", [](benchmark::State& s) {
    Input& in = In(1);
    const Kernel::Vector_3 n = in.plane0.orthogonal_vector();
    const double l = sqrt(CGAL::to_double(n.squared_length()));
    const float a = float(n.x() / l), b = float(n.y() / l), c = float(n.z() / l);
    // CuttingPlane cuts through the object's origin: the root's is its box centre.
    const Kernel::Plane_3 plane(a, b, c, 0);
    CObject3D *p = nullptr, *q = nullptr;
    CuttingPlane(in.root, a, b, c, 0, &p, &q);
    Mesh m = in.mesh;
    PMP::clip(m, plane, CGAL::parameters::clip_volume(true));
    const double want = fabs(CGAL::to_double(PMP::volume(m)));
    const double got1 = Volume(p), got2 = Volume(q);
    if (p) DeleteObject(p);
    if (q) DeleteObject(q);
    if (fmin(fabs(got1 - want), fabs(got2 - want)) > 1e-4 * in.volume) {
      s.SkipWithError(("volumes " + std::to_string(got1) + ", " + std::to_string(got2) + " instead of " +
                       std::to_string(want))
                          .c_str());
      return;
    }
    for (auto _ : s) {
      p = q = nullptr;
      CuttingPlane(in.root, a, b, c, 0, &p, &q);
      if (p) DeleteObject(p);
      if (q) DeleteObject(q);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_clip_both_sides/100k", [](benchmark::State& s) {
    Input& in = In(1);
    for (auto _ : s) {
      Mesh m = in.mesh, n = in.mesh;
      PMP::clip(m, in.plane0, CGAL::parameters::clip_volume(true));
      PMP::clip(n, in.plane0.opposite(), CGAL::parameters::clip_volume(true));
      benchmark::DoNotOptimize(m.number_of_faces() + n.number_of_faces());
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_clip_one_side/100k", [](benchmark::State& s) {
    Input& in = In(1);
    for (auto _ : s) {
      Mesh m = in.mesh;
      PMP::clip(m, in.plane0, CGAL::parameters::clip_volume(true));
      benchmark::DoNotOptimize(m.number_of_faces());
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("SplitObject 100k faces vs CGAL clip of both sides", "split_object/100k/real_time",
          "cgal_clip_both_sides/100k/real_time", 1.0);
  AddPair("SplitObject 100k faces vs one CGAL clip", "split_object/100k/real_time",
          "cgal_clip_one_side/100k/real_time", 1.0);
  AddPair("CuttingPlane 100k faces vs CGAL clip of both sides", "cutting_plane/100k/real_time",
          "cgal_clip_both_sides/100k/real_time", 1.0);
  AddPair("CuttingPlane 100k faces vs one CGAL clip", "cutting_plane/100k/real_time",
          "cgal_clip_one_side/100k/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace
