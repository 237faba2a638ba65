// Inside tests of points against the scene's objects. Crossings are computed in
// double: the rays' ends lie 1e6 away, where a float step is 1/16.
#include "mesh/volumes/scene/interior.h"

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
  for (int e = 0; e < 3; e++) {
    const CVector& p = *v[e];
    const CVector& q = *v[e == 2 ? 0 : e + 1];
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, ez = double(q.z) - p.z;
    const double wx = X[0] - p.x, wy = X[1] - p.y, wz = X[2] - p.z;
    const double cx = ey * wz - ez * wy, cy = ez * wx - ex * wz, cz = ex * wy - ey * wx;
    if (!(cx * nx + cy * ny + cz * nz >= -0.1)) return count;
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

bool Interior(CObject3D* object, float x, float y, float z, int flag) {
  if (!object || object->nFaces <= 0 || !object->Faces || !object->Vertices) return false;
  InteriorRay& ray = interior_ray;
  const float p[3] = {x, y, z};
  for (int axis = 0; axis < 3; axis++) {
    CVector a{x, y, z}, b{x, y, z};
    (&a.x)[axis] = -1000000.0f;
    (&b.x)[axis] = 1000000.0f;
    int count = 0;
    for (int i = 0; i < object->nFaces; i++) {
      ray.Room(count);
      count = RaycastHorizontal(object, i, a, b, ray.hits.data(), ray.signs.data(), count, flag, axis);
    }
    if (InteriorResolve(ray.hits.data(), ray.signs.data(), count, p[axis])) return true;
  }
  return false;
}

int InteriorWorldFlag(const CObject3D* object) { return object && object->Status == 0 ? 1 : 0; }

float InteriorScene(Variable* a) {
  const float x = a[0].fval, y = a[1].fval, z = a[2].fval;
  bool inside = false;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i] && Interior(Scene.World[i], x, y, z, InteriorWorldFlag(Scene.World[i]))) inside = true;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i] && Interior(Scene.Added[i], x, y, z, 0)) inside = true;
  return inside ? 1.0f : 0.0f;
}

float InteriorWorld(Variable* a) {
  const float x = a[0].fval, y = a[1].fval, z = a[2].fval;
  const int n = a[3].ival;
  if (n == -1) {
    for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
      if (Scene.World[i] && Interior(Scene.World[i], x, y, z, InteriorWorldFlag(Scene.World[i]))) return 1.0f;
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
      if (Scene.Added[i] && Interior(Scene.Added[i], x, y, z, 0)) return 1.0f;
    return 0.0f;
  }
  CObject3D* o = InteriorObject(Scene.Added, Scene.nbAdded, n);
  return o && Interior(o, x, y, z, 0) ? 1.0f : 0.0f;
}
