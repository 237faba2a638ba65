// View and shape tests: boxes against the side planes of the view and against
// the plane facing it, the distance a ray travels to a world object, points in
// boxes, cylinders and spheres, and the radius of an object.
#include "foundation/globals.h"  // Required for: Camera
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace {

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }
CVector Point(const float* frustum, int i) { return {frustum[3 * i], frustum[3 * i + 1], frustum[3 * i + 2]}; }

bool Strictly(float v, float lo, float hi) { return lo < v && v < hi; }
bool CameraInside(const CVector& lo, const CVector& hi) {
  return Strictly(Camera.x, lo.x, hi.x) && Strictly(Camera.y, lo.y, hi.y) && Strictly(Camera.z, lo.z, hi.z);
}

CVector Corner(const CVector& lo, const CVector& hi, int k) {
  return {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
}

// 0 when the box lies wholly beyond one side plane of the view.
int BoxInView(const CVector& lo, const CVector& hi) {
  if (CameraInside(lo, hi)) return 1;
  float* frustum = Render.GetFrustum();
  int visible = 1;
  for (int i = 0; i < 4 && visible; ++i) {
    int beyond = 0;
    for (int k = 0; k < 8; ++k) beyond += SidePlane(i, Corner(lo, hi, k), frustum);
    if (beyond == 8) visible = 0;
  }
  delete[] frustum;
  return visible;
}

CObject3D* Object(int n, bool world, const char* name) {
  if (world ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return nullptr;
  return world ? ActualScene->World[n] : ActualScene->Added[n];
}

float Radius(Variable* args, bool world, bool anew, const char* name) {
  CObject3D* o = Object(ArgInt(args, 0), world, name);
  if (!o) return 0.0f;
  if (anew || o->Radius < 0.0f) o->Radius = o->CalculateRadius();
  return o->Radius;
}

}  // namespace

int SidePlane(int i, const CVector& p, const float* frustum) {
  const CVector e = Point(frustum, 0);
  const CVector a = Point(frustum, 1 + i) - e, b = Point(frustum, 1 + (i + 1) % 4) - e;
  CVector n;
  n.cross(a, b);
  n.Normalise();
  return n.dot(p - e) <= 0.0f ? 1 : 0;
}

int script_view_box2(Variable* args) {
  const float* pos = ArgVector(args, 0, "isBoxPositionVisible");
  const float* mini = pos ? ArgVector(args, 1, "isBoxPositionVisible") : nullptr;
  const float* maxi = mini ? ArgVector(args, 2, "isBoxPositionVisible") : nullptr;
  if (!maxi) return 0;
  return BoxInView(Get(pos) + Get(mini), Get(pos) + Get(maxi));
}

int script_view_box(Variable* args) {
  const float* mini = ArgVector(args, 0, "isBoxVisible");
  const float* maxi = mini ? ArgVector(args, 1, "isBoxVisible") : nullptr;
  return maxi ? BoxInView(Get(mini), Get(maxi)) : 0;
}

int script_view_plane(Variable* args) {
  const float* mini = ArgVector(args, 0, "isBoxVisiblePlane");
  const float* maxi = mini ? ArgVector(args, 1, "isBoxVisiblePlane") : nullptr;
  if (!maxi) return 0;
  const CVector lo = Get(mini), hi = Get(maxi);
  if (CameraInside(lo, hi)) return 1;
  float* frustum = Render.GetFrustum();
  const CVector s = ActualScene ? ActualScene->Camera : Camera;
  CVector c = (Point(frustum, 1) + Point(frustum, 2) + Point(frustum, 3) + Point(frustum, 4)) * 0.25f;
  delete[] frustum;
  CVector n = c - s;
  n.Normalise();
  const float d = n.dot(s);
  for (int k = 0; k < 8; ++k)
    if (n.dot(Corner(lo, hi, k)) - d > 0.0f) return 1;
  return 0;
}

float script_distance_to_wo(Variable* args) {
  CObject3D* o = Object(ArgInt(args, 0), true, "distanceTo");
  if (!o) return 0.0f;
  CVector a = {ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  CVector b = a + CVector{ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6)};
  CVector from = a;
  if (!o->Vertices || !o->Faces || !o->IntersectObjet(a, b, from)) return -1.0f;
  return (o->HitPoint - a).Norme();
}

int script_test_cube(Variable* args) {
  const float* p = ArgVector(args, 0, "insideCube");
  const float* o = p ? ArgVector(args, 1, "insideCube") : nullptr;
  if (!o) return 0;
  for (int k = 0; k < 3; ++k) {
    const float d = p[k] - o[k];
    const float half = ArgFloat(args, 2 + k);
    if (!(d <= half && -d <= half)) return 0;
  }
  return 1;
}

int script_test_cylinder(Variable* args) {
  const float* p = ArgVector(args, 0, "insideCylinder");
  const float* o = p ? ArgVector(args, 1, "insideCylinder") : nullptr;
  if (!o) return 0;
  const CVector d = {p[0] - o[0], 0, p[2] - o[2]};
  return d.Norme() < ArgFloat(args, 2) ? 1 : 0;
}

int script_test_cylinder_axe(Variable* args) {
  const float* p = ArgVector(args, 0, "insideCylinderAxe");
  const float* o = p ? ArgVector(args, 1, "insideCylinderAxe") : nullptr;
  const float* axe = o ? ArgVector(args, 2, "insideCylinderAxe") : nullptr;
  if (!axe) return 0;
  const CVector u = Get(axe);
  const float length = u.Norme();
  if (!(length > 0.0f)) return 0;
  return (Get(o) - Get(p)).dot(u) / length < ArgFloat(args, 3) ? 1 : 0;
}

int script_test_sphere(Variable* args) {
  const float* p = ArgVector(args, 0, "insideSphere");
  const float* o = p ? ArgVector(args, 1, "insideSphere") : nullptr;
  if (!o) return 0;
  return (Get(p) - Get(o)).Norme() < ArgFloat(args, 2) ? 1 : 0;
}

float script_radius_wo(Variable* args) { return Radius(args, true, false, "radius"); }
float script_radius_added(Variable* args) { return Radius(args, false, false, "radiusAdded"); }
float script_radius_wo_calc(Variable* args) { return Radius(args, true, true, "radiusCalc"); }
float script_radius_added_calc(Variable* args) { return Radius(args, false, true, "radiusAddedCalc"); }
