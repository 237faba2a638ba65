// Writes the reference tables of the boolean tests from CGAL: for the torus and
// the noisy sphere of boolean_inputs.h, whether each of 10,000 seeded points
// lies inside (Side_of_triangle_mesh), or within 1e-4 x the diagonal of the
// surface (not compared); for the operand pairs of boolean_inputs.h at about
// 2,000, 20,000 and 100,000 faces a side, the volumes of their union,
// intersection and difference (exact corefinement), and the same for the
// editor's primitive pairs (primitives.txt). Run by tools/dev.sh
// fixtures-booleans:
//   velmora_boolean_fixtures <tests/fixtures/booleans> [cuts | primitives]
// It also writes the plane cuts' tables (cuts_2k.txt, cuts_20k.txt) for the
// objects of cut_inputs.h: the planes SplitObject, CuttingPlane and the
// fracture's tree (3 iterations) cut by, as the cuts themselves report them,
// and the volumes of CGAL's clip (clip_volume, exact constructions) of each
// piece by the planes of its branch.
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <exception>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "cut_inputs.h"
#include "modelling/cut/boolcut.h"
#include "modelling/cut/fracturecuts.h"
#include "modelling/cut/planesplit.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

bool Write(const char* folder, const char* name, void (*make)(CObject3D*), uint32_t seed) {
  CObject3D o;
  make(&o);
  std::vector<Point> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& c = o.Vertices[i].Calc;
    points.emplace_back(c.x, c.y, c.z);
  }
  // Our faces' normal is (P2 - P0) x (P1 - P0): CGAL's order is v0, v2, v1.
  for (int i = 0; i < o.nFaces; ++i)
    faces.push_back({size_t(o.Faces[i].v0), size_t(o.Faces[i].v2), size_t(o.Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  PMP::orient_polygon_soup(points, faces);
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  if (!CGAL::is_closed(mesh)) {
    fprintf(stderr, "%s: the mesh is not closed\n", name);
    return false;
  }
  const CVector lo{-1.6f, -1.6f, -1.6f}, hi{1.6f, 1.6f, 1.6f};
  const std::vector<CVector> queries = BooleanPoints(seed, 10000, lo, hi);
  CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
  using Traits = CGAL::AABB_traits<Kernel, CGAL::AABB_face_graph_triangle_primitive<Mesh>>;
  CGAL::AABB_tree<Traits> tree(mesh.faces_begin(), mesh.faces_end(), mesh);
  const auto box = CGAL::Polygon_mesh_processing::bbox(mesh);
  const double dx = box.xmax() - box.xmin(), dy = box.ymax() - box.ymin(), dz = box.zmax() - box.zmin();
  const double near = 1e-4 * std::sqrt(dx * dx + dy * dy + dz * dz);
  std::string answers;
  for (const CVector& q : queries) {
    const Point p(q.x, q.y, q.z);
    if (tree.squared_distance(p) < near * near)
      answers += 'b';
    else
      answers += side(p) == CGAL::ON_BOUNDED_SIDE ? 'i' : 'o';
  }
  const std::string path = std::string(folder) + "/" + name + ".txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  fprintf(f, "checksum %08x faces %d points %zu\n%s\n", BooleanChecksum(&o, queries), o.nFaces, queries.size(),
          answers.c_str());
  bool ok = fclose(f) == 0;
  o.Free();
  return ok;
}

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Exact::Point_3>;

ExactMesh ToExact(CObject3D* o) {
  o->Calculate();
  std::vector<Exact::Point_3> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    points.emplace_back(c.x, c.y, c.z);
  }
  for (int i = 0; i < o->nFaces; ++i)
    faces.push_back({size_t(o->Faces[i].v0), size_t(o->Faces[i].v2), size_t(o->Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  ExactMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  return mesh;
}

// One line a pair (none when CGAL refuses it): name, segments, checksum of both operands, the operands'
// volumes, then the union, intersection and difference volumes.
bool WritePeers(const char* folder, int segments) {
  const std::string path = std::string(folder) + "/peer_" + std::to_string(segments) + ".txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  for (int which = 0; which < BOOLEAN_PAIRS; ++which) {
    CObject3D a, b;
    BooleanPair(which, segments, &a, &b);
    const std::vector<CVector> none;
    const uint32_t checksum = BooleanChecksum(&a, none) ^ (BooleanChecksum(&b, none) * 16777619u);
    double volumes[5];
    ExactMesh ea = ToExact(&a), eb = ToExact(&b);
    volumes[0] = CGAL::to_double(PMP::volume(ea));
    volumes[1] = CGAL::to_double(PMP::volume(eb));
    bool ok = true;
    for (int op = 0; op < 3 && ok; ++op) {
      ExactMesh x = ea, y = eb, out;
      fprintf(stderr, "%s: operation %d\n", BooleanPairName(which), op);
      try {
        ok = op == 0   ? PMP::corefine_and_compute_union(x, y, out)
             : op == 1 ? PMP::corefine_and_compute_intersection(x, y, out)
                       : PMP::corefine_and_compute_difference(x, y, out);
      } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", BooleanPairName(which), e.what());
        ok = false;
      }
      volumes[2 + op] = out.number_of_faces() ? CGAL::to_double(PMP::volume(out)) : 0.0;
    }
    if (!ok) fprintf(stderr, "%s: CGAL refused the pair; no row\n", BooleanPairName(which));
    if (ok)
      fprintf(f, "%s %d %08x %.9g %.9g %.9g %.9g %.9g\n", BooleanPairName(which), segments, checksum, volumes[0],
            volumes[1], volumes[2], volumes[3], volumes[4]);
    a.Free();
    b.Free();
  }
  return fclose(f) == 0;
}

// The mesh with its corners within 1e-5 of one another at one point, as the
// closedness counts take them (a primitive's seams keep copies of a position
// that the rounding of sin and cos moves apart), turned to look out of its
// solid.
ExactMesh ToWeldedExact(CObject3D* o) {
  o->Calculate();
  std::vector<Exact::Point_3> points;
  std::vector<int> at(size_t(o->nVertices));
  std::vector<CVector> kept;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    int found = -1;
    for (size_t k = 0; k < kept.size() && found < 0; ++k)
      if ((kept[k] - c).Norme() <= 1e-5f) found = int(k);
    if (found < 0) {
      found = int(kept.size());
      kept.push_back(c);
      points.emplace_back(c.x, c.y, c.z);
    }
    at[size_t(i)] = found;
  }
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const size_t a = size_t(at[size_t(f.v0)]), b = size_t(at[size_t(f.v2)]), c = size_t(at[size_t(f.v1)]);
    if (a != b && b != c && c != a) faces.push_back({a, b, c});
  }
  PMP::repair_polygon_soup(points, faces);
  PMP::orient_polygon_soup(points, faces);
  ExactMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  if (CGAL::is_closed(mesh) && !PMP::is_outward_oriented(mesh)) PMP::reverse_face_orientations(mesh);
  return mesh;
}

// The editor's primitive pairs: name, checksum of both operands, the
// operands' volumes, then the union, intersection and difference volumes of
// the solids they bound (each mesh turned to look out of its solid).
bool WritePrimitives(const char* folder) {
  const std::string path = std::string(folder) + "/primitives.txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = true;
  for (const BooleanPrimitivePair& pair : BooleanPrimitivePairs()) {
    CObject3D a, b;
    BooleanPrimitiveShape(pair.a, CVector{0, 0, 0}, &a);
    BooleanPrimitiveShape(pair.b, pair.at, &b);
    const std::vector<CVector> none;
    const uint32_t checksum = BooleanChecksum(&a, none) ^ (BooleanChecksum(&b, none) * 16777619u);
    ExactMesh ea = ToWeldedExact(&a), eb = ToWeldedExact(&b);
    double volumes[5] = {CGAL::to_double(PMP::volume(ea)), CGAL::to_double(PMP::volume(eb)), 0, 0, 0};
    for (int op = 0; op < 3 && ok; ++op) {
      ExactMesh x = ea, y = eb, out;
      try {
        ok = op == 0   ? PMP::corefine_and_compute_union(x, y, out)
             : op == 1 ? PMP::corefine_and_compute_intersection(x, y, out)
                       : PMP::corefine_and_compute_difference(x, y, out);
      } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", pair.name, e.what());
        ok = false;
      }
      volumes[2 + op] = out.number_of_faces() ? CGAL::to_double(PMP::volume(out)) : 0.0;
    }
    if (!ok) fprintf(stderr, "%s: CGAL refused the pair\n", pair.name);
    fprintf(f, "%s %08x %.9g %.9g %.9g %.9g %.9g\n", pair.name, checksum, volumes[0], volumes[1], volumes[2],
            volumes[3], volumes[4]);
    a.Free();
    b.Free();
  }
  return fclose(f) == 0 && ok;
}

// A piece's planes, each with the piece on the side its normal looks away
// from, and the exact volume of the mesh clipped by them.
struct Plane {
  CVector P, N;
};

ExactMesh Clip(const ExactMesh& mesh, const Plane& p) {
  ExactMesh out = mesh;
  const Exact::Vector_3 n(p.N.x, p.N.y, p.N.z);
  const Exact::Point_3 at(p.P.x, p.P.y, p.P.z);
  const Exact::Plane_3 plane(at, n);  // clip keeps the negative side
  if (!PMP::clip(out, plane, CGAL::parameters::clip_volume(true))) fprintf(stderr, "clip refused\n");
  return out;
}

double ExactVolume(const ExactMesh& m) { return m.number_of_faces() ? CGAL::to_double(PMP::volume(m)) : 0.0; }

void WriteRow(FILE* f, const char* op, int which, int size, uint32_t checksum, double volume, int slot,
              const std::vector<Plane>& planes, double clipped) {
  fprintf(f, "%s %s %d %08x %.9g %d %zu", op, CutObjectName(which), size, checksum, volume, slot, planes.size());
  for (const Plane& p : planes)
    fprintf(f, " %.9g %.9g %.9g %.9g %.9g %.9g", p.P.x, p.P.y, p.P.z, p.N.x, p.N.y, p.N.z);
  fprintf(f, " %.9g\n", clipped);
}

Plane Turned(const Plane& p) { return Plane{p.P, p.N * -1.0f}; }

// One file a size: per object the split's two pieces, the plane cut's two
// and the fracture's sixteen (fewer when the first levels leave a piece uncut).
bool WriteCuts(const char* folder, int size) {
  const std::string path = std::string(folder) + "/cuts_" + (size ? "20k" : "2k") + ".txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = true;
  for (int which = 0; which < CUT_OBJECTS && ok; ++which) {
    fprintf(stderr, "%s %d\n", CutObjectName(which), size);
    CObject3D o;
    CutObject(which, size, &o);
    const std::vector<CVector> none;
    ExactMesh mesh = ToExact(&o);
    if (!CGAL::is_closed(mesh)) {
      fprintf(stderr, "%s: the mesh is not closed\n", CutObjectName(which));
      ok = false;
      break;
    }
    const uint32_t checksum = BooleanChecksum(&o, none);
    const double volume = ExactVolume(mesh);
    float a[3];
    CutSplitAngles(a);
    Plane split;
    const int face = GetLargerFace(&o, a[0], a[1], a[2], 1);
    if (!SplitObjectPlane(&o, face, 1, a[0], a[1], a[2], &split.P, &split.N)) ok = false;
    CVector n = CutPlaneNormal();
    n = n * (1.0f / n.Norme());
    const Plane cut{CVector{0, 0, 0}, n};
    const struct {
      const char* op;
      Plane plane;
    } halves[2] = {{"split", split}, {"plane", cut}};
    for (const auto& h : halves)
      for (int slot = 1; slot <= 2; ++slot) {
        const Plane p = slot == 1 ? h.plane : Turned(h.plane);
        WriteRow(f, h.op, which, size, checksum, volume, slot, {p}, ExactVolume(Clip(mesh, p)));
      }
    // The fracture's tree in its normalised space, every branch clipped.
    CObject3D* root = o.Duplicate2();
    CutFractureRoot(root);
    const uint32_t rootChecksum = BooleanChecksum(root, none);
    std::vector<CObject3D*> tree(FRACTURE_SLOTS, nullptr);
    std::vector<FracturePlane> planes(FRACTURE_SLOTS);
    tree[0] = root;
    FractureLevels(tree.data(), 3, 1, false, 1, planes.data());
    std::vector<ExactMesh> clipped(31);
    std::vector<std::vector<Plane>> branch(31);
    clipped[0] = ToExact(root);
    const double rootVolume = ExactVolume(clipped[0]);
    // A slot that went on uncut (too large for the first levels) passes its
    // piece to its first child without a plane.
    std::vector<bool> reached(31, false);
    reached[0] = true;
    for (int k = 0; k < 15; ++k) {
      if (!reached[k] || !tree[k]) continue;
      if (!planes[k].cut) {
        fprintf(stderr, "%s: slot %d went on uncut\n", CutObjectName(which), k);
        reached[2 * k + 1] = true;
        branch[2 * k + 1] = branch[k];
        clipped[2 * k + 1] = clipped[k];
        continue;
      }
      reached[2 * k + 1] = reached[2 * k + 2] = true;
      const Plane p{planes[k].P, planes[k].N};
      for (int child = 1; child <= 2; ++child) {
        const Plane q = child == 1 ? p : Turned(p);
        branch[2 * k + child] = branch[k];
        branch[2 * k + child].push_back(q);
        clipped[2 * k + child] = Clip(clipped[k], q);
      }
    }
    for (int k = 15; k < 31 && ok; ++k)
      if (reached[k]) WriteRow(f, "fracture", which, size, rootChecksum, rootVolume, k, branch[k], ExactVolume(clipped[k]));
    for (CObject3D* s : tree)
      if (s) DeleteObject(s);
    o.Free();
  }
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : ".";
  if (argc > 2 && strcmp(argv[2], "cuts") == 0) return WriteCuts(folder, 0) && WriteCuts(folder, 1) ? 0 : 1;
  if (argc > 2 && strcmp(argv[2], "primitives") == 0) return WritePrimitives(folder) ? 0 : 1;
  bool ok = WriteCuts(folder, 0) && WriteCuts(folder, 1) && Write(folder, "torus_side", BooleanTorus, 101) && Write(folder, "noisy_sphere_side", BooleanNoisySphere, 202) &&
            WritePeers(folder, 32) && WritePeers(folder, 100) && WritePeers(folder, 224) && WritePrimitives(folder);
  return ok ? 0 : 1;
}
