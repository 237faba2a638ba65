// Inside tests of points against the scene's objects. Crossings are computed in
// double: the rays' ends lie 1e6 away, where a float step is 1/16.
#include "mesh/volumes/scene/interior.h"

#include <math.h>    // Required for: fabs
#include <stdint.h>  // Required for: int64_t

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"  // Required for: Scene
#include "script/program.h"

namespace {

// Crossing buffers, grown as a ray needs (the first 8,192 are never moved).
struct InteriorRay {
  std::vector<float> hits;
  std::vector<int> signs;
  InteriorRay() : hits(8192), signs(8192) {}
  void Room(int count) {
    if (count + 1 > int(hits.size())) {
      hits.resize(hits.size() * 2);
      signs.resize(signs.size() * 2);
    }
  }
};

thread_local InteriorRay interior_ray;

// Exchange sort by increasing coordinate, then the cleaning walk; true when c
// lies strictly inside a pair 2k, 2k + 1.
bool InteriorResolve(float* hits, int* signs, int n, float c) {
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (hits[j] < hits[i]) {
        const float h = hits[i];
        hits[i] = hits[j];
        hits[j] = h;
        const int s = signs[i];
        signs[i] = signs[j];
        signs[j] = s;
      }
  int i = 0;
  while (i + 1 < n) {
    int drop = -1;
    if (signs[i] > 0 && signs[i + 1] > 0) drop = i + 1;
    else if (signs[i] < 0 && signs[i + 1] < 0) drop = i;
    if (drop < 0) {
      i++;
      continue;
    }
    for (int k = drop; k + 1 < n; k++) {
      hits[k] = hits[k + 1];
      signs[k] = signs[k + 1];
    }
    n--;
  }
  for (int k = 0; 2 * k + 1 < n; k++)
    if (hits[2 * k] < c && c < hits[2 * k + 1]) return true;
  return false;
}

// Per-object face grids, one per ray axis over the two other axes: each cell
// lists, in index order, the faces whose crossing region (the points of the
// face's plane that pass its three edge tests) meets the cell; faces whose
// region is unbounded or not finite are listed for every ray. A ray then visits
// the faces in the same order as the all-faces walk, so the crossings and their
// ties are the same. Built by InitSalesCommunautes for the positions it makes.
struct InteriorAxisGrid {
  int cells = 0;  // per side
  double lo[2] = {0, 0}, step[2] = {1, 1};
  double along[2] = {-1e300, 1e300};  // the crossings' range along the ray (all: unbounded)
  std::vector<int> start;  // cells * cells + 1
  std::vector<int> faces;
  std::vector<int> always;
};

struct InteriorGrid {
  const CObject3D* object = nullptr;
  const CFace* faces = nullptr;
  const CVertex* vertices = nullptr;
  int nfaces = 0, nvertices = 0;
  InteriorAxisGrid axis[3];
};

std::vector<InteriorGrid> interior_grids;
std::unordered_map<const CObject3D*, size_t> interior_grid_index;
std::vector<int> interior_world_grids, interior_added_grids;  // grid of each table slot, -1 none

// How far outside an edge a crossing may lie, as a part of twice the
// triangle's area (its edge values sum to that in the plane).
constexpr double INTERIOR_EDGE_SLACK = 1e-5;

// The sum of a face's three edge values, ((V1 - V0) x (V2 - V0)) . N: its sign
// tells the winding about the normal; 0 for a face the normal does not see.
double InteriorFaceTurn(const CVector* const v[3], const CVector& n) {
  const double ax = double(v[1]->x) - v[0]->x, ay = double(v[1]->y) - v[0]->y, az = double(v[1]->z) - v[0]->z;
  const double bx = double(v[2]->x) - v[0]->x, by = double(v[2]->y) - v[0]->y, bz = double(v[2]->z) - v[0]->z;
  return (ay * bz - az * by) * n.x + (az * bx - ax * bz) * n.y + (ax * by - ay * bx) * n.z;
}

// The box, over the axes u and w, of the ray positions whose crossing with the
// face passes the edge tests; false when that set is unbounded or not finite.
bool InteriorFaceRegion(const CObject3D* o, const CFace& f, int axis, double box[6]) {
  const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
  const CVector& n = f.NormCalc;
  const double N[3] = {n.x, n.y, n.z};
  if (N[axis] == 0) return true;  // never crossed: an empty box
  const CVector* v[3] = {&o->Vertices[f.v0].Calc, &o->Vertices[f.v1].Calc, &o->Vertices[f.v2].Calc};
  const double c = N[0] * v[0]->x + N[1] * v[0]->y + N[2] * v[0]->z;
  const double S = InteriorFaceTurn(v, n);
  if (!(S != 0)) return true;  // never hit: an empty box
  const double side = S > 0 ? 1 : -1, slack = INTERIOR_EDGE_SLACK * fabs(S);
  // Each edge value g = m . (X - Vi), m = N x e, with X on the plane over (u, w).
  double A[3], B[3], C[3];
  for (int e = 0; e < 3; e++) {
    const CVector& p = *v[e];
    const CVector& q = *v[e == 2 ? 0 : e + 1];
    const double E[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    const double m[3] = {N[1] * E[2] - N[2] * E[1], N[2] * E[0] - N[0] * E[2], N[0] * E[1] - N[1] * E[0]};
    const double P[3] = {p.x, p.y, p.z};
    // X[axis] = (c - N[u] X[u] - N[w] X[w]) / N[axis]
    // region: A u + B w + C >= 0
    A[e] = side * (m[u] - m[axis] * N[u] / N[axis]);
    B[e] = side * (m[w] - m[axis] * N[w] / N[axis]);
    C[e] = side * (m[axis] * c / N[axis] - (m[0] * P[0] + m[1] * P[1] + m[2] * P[2])) + slack;
  }
  double px[3], py[3];
  for (int k = 0; k < 3; k++) {
    const int i = k, j = k == 2 ? 0 : k + 1;
    const double det = A[i] * B[j] - A[j] * B[i];
    if (!(det != 0)) return false;
    px[k] = (-C[i] * B[j] + C[j] * B[i]) / det;
    py[k] = (-A[i] * C[j] + A[j] * C[i]) / det;
  }
  const double mx = (px[0] + px[1] + px[2]) / 3, my = (py[0] + py[1] + py[2]) / 3;
  for (int e = 0; e < 3; e++)
    if (!(A[e] * mx + B[e] * my + C[e] >= 0)) return false;  // the bounded cell is not the region
  box[0] = box[2] = px[0];
  box[1] = box[3] = py[0];
  for (int k = 1; k < 3; k++) {
    box[0] = px[k] < box[0] ? px[k] : box[0];
    box[2] = px[k] > box[2] ? px[k] : box[2];
    box[1] = py[k] < box[1] ? py[k] : box[1];
    box[3] = py[k] > box[3] ? py[k] : box[3];
  }
  // A margin for the rounding of the crossing test itself.
  const double size = (box[2] - box[0]) + (box[3] - box[1]);
  const double margin = 1e-4 * size + 1e-6 * (fabs(box[0]) + fabs(box[1]) + fabs(box[2]) + fabs(box[3])) + 1e-5;
  box[0] -= margin, box[1] -= margin, box[2] += margin, box[3] += margin;
  // The crossings' coordinate along the ray is linear over the region: its
  // range is that of the three corners.
  for (int k = 0; k < 3; k++) {
    const double t = (c - N[u] * px[k] - N[w] * py[k]) / N[axis];
    if (k == 0 || t < box[4]) box[4] = t;
    if (k == 0 || t > box[5]) box[5] = t;
  }
  const double along_margin = 1e-4 * (box[5] - box[4]) + 1e-6 * (fabs(box[4]) + fabs(box[5])) + 1e-5;
  box[4] -= along_margin, box[5] += along_margin;
  for (int k = 0; k < 6; k++)
    if (!(fabs(box[k]) < 1e15)) return false;
  return true;
}

void InteriorBuildAxis(const CObject3D* o, int axis, InteriorAxisGrid& g) {
  const int nf = o->nFaces;
  std::vector<double> boxes(size_t(nf) * 6);
  std::vector<unsigned char> kind(nf);  // 0 never, 1 boxed, 2 always
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  double along[2] = {1e300, -1e300};
  for (int i = 0; i < nf; i++) {
    const CFace& f = o->Faces[i];
    const int nv = o->nVertices;
    if (f.v0 < 0 || f.v0 >= nv || f.v1 < 0 || f.v1 >= nv || f.v2 < 0 || f.v2 >= nv) continue;
    double* b = &boxes[size_t(i) * 6];
    b[0] = 1, b[2] = 0;
    if (!InteriorFaceRegion(o, f, axis, b)) {
      kind[i] = 2;
      continue;
    }
    if (b[0] > b[2]) continue;
    kind[i] = 1;
    if (b[4] < along[0]) along[0] = b[4];
    if (b[5] > along[1]) along[1] = b[5];
    lo[0] = b[0] < lo[0] ? b[0] : lo[0];
    lo[1] = b[1] < lo[1] ? b[1] : lo[1];
    hi[0] = b[2] > hi[0] ? b[2] : hi[0];
    hi[1] = b[3] > hi[1] ? b[3] : hi[1];
  }
  // Twice as many cells as faces.
  int cells = 1;
  while (cells < 256 && cells * cells < 2 * nf) cells++;
  g.cells = lo[0] <= hi[0] ? cells : 0;
  for (int k = 0; k < 2 && g.cells; k++) {
    g.lo[k] = lo[k];
    g.step[k] = (hi[k] - lo[k]) / cells;
    if (!(g.step[k] > 0)) g.step[k] = 1;
  }
  auto cell_range = [&](const double* b, int r[4]) {
    for (int k = 0; k < 2; k++) {
      double a = (b[k] - g.lo[k]) / g.step[k], z = (b[k + 2] - g.lo[k]) / g.step[k];
      r[k] = a < 0 ? 0 : a >= cells ? cells - 1 : int(a);
      r[k + 2] = z < 0 ? 0 : z >= cells ? cells - 1 : int(z);
    }
  };
  // A face whose region spans more than 64 cells (large, or small edges under
  // the absolute tolerance) is listed for every ray instead: the cells hold at
  // most 64 entries a face.
  if (g.cells)
    for (int i = 0; i < nf; i++) {
      if (kind[i] != 1) continue;
      int r[4];
      cell_range(&boxes[size_t(i) * 6], r);
      if (int64_t(r[2] - r[0] + 1) * int64_t(r[3] - r[1] + 1) > 64) kind[i] = 2;
    }
  g.always.clear();
  for (int i = 0; i < nf; i++)
    if (kind[i] == 2) g.always.push_back(i);
  if (g.always.empty()) g.along[0] = along[0], g.along[1] = along[1];
  if (!g.cells) return;
  g.start.assign(size_t(cells) * cells + 1, 0);
  for (int pass = 0; pass < 2; pass++) {
    std::vector<int> fill;
    if (pass) {
      for (size_t c = 1; c < g.start.size(); c++) g.start[c] += g.start[c - 1];
      g.faces.resize(g.start.back());
      fill.assign(g.start.begin(), g.start.end() - 1);
    }
    for (int i = 0; i < nf; i++) {
      if (kind[i] != 1) continue;
      int r[4];
      cell_range(&boxes[size_t(i) * 6], r);
      for (int cw = r[1]; cw <= r[3]; cw++)
        for (int cu = r[0]; cu <= r[2]; cu++) {
          const int c = cw * cells + cu;
          if (pass) g.faces[fill[c]++] = i;
          else g.start[c + 1]++;
        }
    }
  }
}

int InteriorBuildGrid(CObject3D* o) {
  if (!o || o->nFaces <= 0 || !o->Faces || !o->Vertices) return -1;
  const auto known = interior_grid_index.find(o);
  if (known != interior_grid_index.end()) return int(known->second);
  InteriorGrid g;
  g.object = o, g.faces = o->Faces, g.vertices = o->Vertices, g.nfaces = o->nFaces, g.nvertices = o->nVertices;
  for (int a = 0; a < 3; a++) InteriorBuildAxis(o, a, g.axis[a]);
  interior_grid_index[o] = interior_grids.size();
  interior_grids.push_back(std::move(g));
  return int(interior_grids.size()) - 1;
}

bool InteriorGridFits(const InteriorGrid& g, const CObject3D* o) {
  return g.object == o && g.faces == o->Faces && g.vertices == o->Vertices && g.nfaces == o->nFaces &&
         g.nvertices == o->nVertices;
}

const InteriorGrid* InteriorFindGrid(const CObject3D* o) {
  const auto it = interior_grid_index.find(o);
  if (it == interior_grid_index.end()) return nullptr;
  const InteriorGrid& g = interior_grids[it->second];
  return InteriorGridFits(g, o) ? &g : nullptr;
}

CObject3D* InteriorObject(CObject3D** table, int count, int n) {
  if (n < 0 || n >= count || count > SCENE_OBJECTS) return nullptr;
  return table[n];
}

}  // namespace

void InitSalesCommunautes() {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i]) Scene.World[i]->Calculate();
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i]) Scene.Added[i]->Calculate();
  InteriorFreeGrids();
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) interior_world_grids.push_back(InteriorBuildGrid(Scene.World[i]));
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++) interior_added_grids.push_back(InteriorBuildGrid(Scene.Added[i]));
}

void InteriorFreeGrids() {
  interior_grids.clear();
  interior_grids.shrink_to_fit();
  interior_grid_index.clear();
  interior_world_grids.clear();
  interior_added_grids.clear();
}

int RaycastHorizontal(CObject3D* object, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag,
                      int axis) {
  if (!object || face < 0 || face >= object->nFaces) return count;
  const CFace& f = object->Faces[face];
  const int nv = object->nVertices;
  if (f.v0 < 0 || f.v0 >= nv || f.v1 < 0 || f.v1 >= nv || f.v2 < 0 || f.v2 >= nv) return count;
  const CVector& n = f.NormCalc;
  const CVector* v[3] = {&object->Vertices[f.v0].Calc, &object->Vertices[f.v1].Calc, &object->Vertices[f.v2].Calc};
  const double nx = n.x, ny = n.y, nz = n.z;
  const double c = nx * v[0]->x + ny * v[0]->y + nz * v[0]->z;
  const double da = nx * a.x + ny * a.y + nz * a.z - c;
  const double db = nx * b.x + ny * b.y + nz * b.z - c;
  if (!(da * db < 0)) return count;  // also no hit for non-finite points
  const double t = da / (da - db);
  const double X[3] = {a.x + t * (double(b.x) - a.x), a.y + t * (double(b.y) - a.y), a.z + t * (double(b.z) - a.z)};
  // The crossing must lie in the triangle, whichever way it is wound about
  // its normal, within a small part of the triangle's own size.
  const double S = InteriorFaceTurn(v, n);
  if (!(S != 0)) return count;
  const double side = S > 0 ? 1 : -1, slack = INTERIOR_EDGE_SLACK * fabs(S);
  for (int e = 0; e < 3; e++) {
    const CVector& p = *v[e];
    const CVector& q = *v[e == 2 ? 0 : e + 1];
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, ez = double(q.z) - p.z;
    const double wx = X[0] - p.x, wy = X[1] - p.y, wz = X[2] - p.z;
    const double cx = ey * wz - ez * wy, cy = ez * wx - ex * wz, cz = ex * wy - ey * wx;
    if (!(side * (cx * nx + cy * ny + cz * nz) >= -slack)) return count;
  }
  object->HitPoint.Init(float(X[0]), float(X[1]), float(X[2]));
  object->HitNormal = n;
  if (axis < 0 || axis > 2) return count;
  const float along = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
  int sign = along >= 0 ? -1 : 1;
  if (flag) sign = -sign;
  hits[count] = float(X[axis]);
  signs[count] = sign;
  return count + 1;
}

int RaycastHorizontalx(CObject3D* o, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag) {
  return RaycastHorizontal(o, face, a, b, hits, signs, count, flag, 0);
}
int RaycastHorizontaly(CObject3D* o, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag) {
  return RaycastHorizontal(o, face, a, b, hits, signs, count, flag, 1);
}
int RaycastHorizontalz(CObject3D* o, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag) {
  return RaycastHorizontal(o, face, a, b, hits, signs, count, flag, 2);
}

namespace {

// The grid made for a table slot, when it still fits the object there.
const InteriorGrid* InteriorSlotGrid(const std::vector<int>& slots, int i, const CObject3D* o) {
  if (i < 0 || i >= int(slots.size()) || slots[i] < 0) return nullptr;
  const InteriorGrid& g = interior_grids[slots[i]];
  return InteriorGridFits(g, o) ? &g : nullptr;
}

bool InteriorOn(CObject3D* object, const InteriorGrid* grid, float x, float y, float z, int flag);

}  // namespace

bool Interior(CObject3D* object, float x, float y, float z, int flag) {
  if (!object || object->nFaces <= 0 || !object->Faces || !object->Vertices) return false;
  return InteriorOn(object, InteriorFindGrid(object), x, y, z, flag);
}

namespace {

bool InteriorOn(CObject3D* object, const InteriorGrid* grid, float x, float y, float z, int flag) {
  if (!object || object->nFaces <= 0 || !object->Faces || !object->Vertices) return false;
  InteriorRay& ray = interior_ray;
  const float p[3] = {x, y, z};
  const int* deferred[3] = {nullptr, nullptr, nullptr};
  int deferred_count[3] = {0, 0, 0};
  bool crossed[3] = {false, false, false};
  for (int axis = 0; axis < 3; axis++) {
    CVector a{x, y, z}, b{x, y, z};
    (&a.x)[axis] = -1000000.0f;
    (&b.x)[axis] = 1000000.0f;
    int count = 0;
    auto visit = [&](int i) {
      ray.Room(count);
      count = RaycastHorizontal(object, i, a, b, ray.hits.data(), ray.signs.data(), count, flag, axis);
    };
    const InteriorAxisGrid* g = grid ? &grid->axis[axis] : nullptr;
    if (!g) {
      for (int i = 0; i < object->nFaces; i++) visit(i);
    } else {
      // The cell's faces merged with those listed for every ray, in index order.
      const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
      const int* cf = nullptr;
      int ncf = 0;
      if (g->cells) {
        const double cu = (double(p[u]) - g->lo[0]) / g->step[0], cw = (double(p[w]) - g->lo[1]) / g->step[1];
        if (cu >= 0 && cw >= 0 && cu < g->cells + 1e-9 && cw < g->cells + 1e-9) {
          const int iu = cu >= g->cells ? g->cells - 1 : int(cu), iw = cw >= g->cells ? g->cells - 1 : int(cw);
          const int c = iw * g->cells + iu;
          cf = g->faces.data() + g->start[c];
          ncf = g->start[c + 1] - g->start[c];
        }
      }
      const int* al = g->always.data();
      const int nal = int(g->always.size());
      if (!nal && !(p[axis] > g->along[0] && p[axis] < g->along[1])) {
        // Every crossing lies on one side of the point: not inside along this
        // axis. Its last crossing is found only if it is the call's last one.
        deferred[axis] = cf, deferred_count[axis] = ncf;
        continue;
      }
      int i = 0, j = 0;
      while (i < ncf || j < nal) {
        if (j >= nal || (i < ncf && cf[i] < al[j])) visit(cf[i++]);
        else visit(al[j++]);
      }
    }
    crossed[axis] = count > 0;
    if (InteriorResolve(ray.hits.data(), ray.signs.data(), count, p[axis])) return true;
  }
  // The object keeps the point and normal of the last crossing of the last ray
  // that crossed a face, as when every ray visits its faces.
  for (int axis = 2; axis >= 0; axis--) {
    if (crossed[axis]) break;
    if (!deferred[axis]) continue;
    CVector a{x, y, z}, b{x, y, z};
    (&a.x)[axis] = -1000000.0f;
    (&b.x)[axis] = 1000000.0f;
    float hit;
    int sign;
    int k = deferred_count[axis] - 1;
    while (k >= 0 && !RaycastHorizontal(object, deferred[axis][k], a, b, &hit, &sign, 0, flag, axis)) k--;
    if (k >= 0) break;
  }
  return false;
}

}  // namespace

int InteriorWorldFlag(const CObject3D* object) { return object && object->Status == 0 ? 1 : 0; }

float InteriorScene(Variable* a) {
  const float x = a[0].fval, y = a[1].fval, z = a[2].fval;
  bool inside = false;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i] && InteriorOn(Scene.World[i], InteriorSlotGrid(interior_world_grids, i, Scene.World[i]), x, y,
                                     z, InteriorWorldFlag(Scene.World[i])))
      inside = true;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i] && InteriorOn(Scene.Added[i], InteriorSlotGrid(interior_added_grids, i, Scene.Added[i]), x, y,
                                     z, 0))
      inside = true;
  return inside ? 1.0f : 0.0f;
}

float InteriorWorld(Variable* a) {
  const float x = a[0].fval, y = a[1].fval, z = a[2].fval;
  const int n = a[3].ival;
  if (n == -1) {
    for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
      if (Scene.World[i] && InteriorOn(Scene.World[i], InteriorSlotGrid(interior_world_grids, i, Scene.World[i]), x,
                                       y, z, InteriorWorldFlag(Scene.World[i])))
        return 1.0f;
    return 0.0f;
  }
  CObject3D* o = InteriorObject(Scene.World, Scene.nbWorld, n);
  return o && Interior(o, x, y, z, InteriorWorldFlag(o)) ? 1.0f : 0.0f;
}

float InteriorAdded(Variable* a) {
  const float x = a[0].fval, y = a[1].fval, z = a[2].fval;
  const int n = a[3].ival;
  if (n == -1) {
    for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
      if (Scene.Added[i] && InteriorOn(Scene.Added[i], InteriorSlotGrid(interior_added_grids, i, Scene.Added[i]), x,
                                       y, z, 0))
        return 1.0f;
    return 0.0f;
  }
  CObject3D* o = InteriorObject(Scene.Added, Scene.nbAdded, n);
  return o && Interior(o, x, y, z, 0) ? 1.0f : 0.0f;
}
