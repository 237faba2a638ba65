// Segment intersections: the nearest hit of a ray on one object or on every
// object of a table, kept in the object's last-hit fields, read back by the
// getters; the mapping and the texel colour at a stored hit.
#include <math.h>  // Required for: fabsf(), isfinite()

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

namespace {

enum Table { kWorld, kAdded };

// A search counts hits up to this many segment lengths ahead.
const float kFarFraction = 100000.0f;

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// Object n of the table, null for a bad number or an empty entry (no report).
CObject3D* Quiet(int n, Table t) {
  if (!ActualScene || n < 0 || n >= SCENE_OBJECTS) return nullptr;
  if (t == kWorld ? n >= ActualScene->nbWorld : n >= ActualScene->nbAdded) return nullptr;
  return t == kWorld ? ActualScene->World[n] : ActualScene->Added[n];
}

// The same with the table's message blamed on name; ok tells a bad number.
CObject3D* Reported(int n, Table t, const char* name, bool* ok) {
  *ok = t == kWorld ? WorldIndexOk(ActualScene, n, name) : AddedIndexOk(ActualScene, n, name);
  return *ok ? Quiet(n, t) : nullptr;
}

}  // namespace

bool IntersectFaceClose(CObject3D* o, const CVector& a, const CVector& b, const CFace* f) {
  if (!o || !f || !FaceCornersValid(*o, *f)) return false;
  const float L = (b - a).Norme();
  if (!(L > 0.0f) || !isfinite(L)) return false;
  const CVector d = (b - a) * (1.0f / L);
  const CVector& v0 = o->Vertices[f->v0].Calc;
  const CVector e1 = o->Vertices[f->v1].Calc - v0, e2 = o->Vertices[f->v2].Calc - v0;
  CVector h, q;
  h.cross(d, e2);
  const float det = e1.dot(h);
  if (!(fabsf(det) >= SMALLF)) return false;
  const CVector s = a - v0;
  const float u = s.dot(h) / det;
  if (!(u >= 0.0f && u <= 1.0f)) return false;
  q.cross(s, e1);
  const float v = d.dot(q) / det;
  if (!(v >= 0.0f && u + v <= 1.0f)) return false;
  const float t = e2.dot(q) / det;
  if (!(t >= 0.0f)) return false;
  const float fraction = t / L;
  if (!(fraction < o->HitRatio)) return false;
  o->HitPoint = a + d * t;
  o->HitRatio = fraction;
  o->HitNormal = f->NormCalc;
  return true;
}

bool IntersectObjectClose(CObject3D* o, const CVector& a, const CVector& b) {
  if (!o || !o->Faces) return false;
  o->HitRatio = kFarFraction;
  bool any = false;
  for (int i = 0; i < o->nFaces; ++i)
    if (IntersectFaceClose(o, a, b, &o->Faces[i])) {
      o->HitFace = i;
      any = true;
    }
  return any;
}

namespace {

int Nearest(Variable* args, Table t) {
  static const char kName[] = "intersection";
  const float* p = ArgVector(args, 0, kName);
  const float* d = p ? ArgVector(args, 1, kName) : nullptr;
  float* out = d ? ArgVector(args, 2, kName) : nullptr;
  if (!out || !ActualScene) return -1;
  const int count = t == kWorld ? ActualScene->nbWorld : ActualScene->nbAdded;
  const CVector a = Get(p), b = a + Get(d);
  float best = kFarFraction;
  int result = -1;
  CVector point;
  for (int n = 0; n < count && n < SCENE_OBJECTS; ++n) {
    CObject3D* o = Quiet(n, t);
    if (!IntersectObjectClose(o, a, b)) continue;
    const float distance = (o->HitPoint - a).Norme();
    if (distance < best) {
      best = distance;
      result = n;
      point = o->HitPoint;
    }
  }
  if (result >= 0) Put(out, point);
  return result;
}

int One(Variable* args, Table t) {
  static const char kName[] = "intersectionWO";
  CObject3D* o = Quiet(ArgInt(args, 0), t);
  if (!o) return 0;
  const float* p = ArgVector(args, 1, kName);
  const float* d = p ? ArgVector(args, 2, kName) : nullptr;
  float* out = d ? ArgVector(args, 3, kName) : nullptr;
  if (!out) return 0;
  const CVector a = Get(p);
  if (!IntersectObjectClose(o, a, a + Get(d))) return 0;
  Put(out, o->HitPoint);
  return 1;
}

// The texture slot of the nearest face hit by wo along (dx, dy, dz) from
// (x, y, z), -1 for none; hit tells whether one was hit.
int Between(Variable* args, bool* hit) {
  *hit = false;
  CObject3D* o = Quiet(ArgInt(args, 0), kWorld);
  if (!o) return -1;
  const CVector a = {ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  const CVector b = a + CVector{ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6)};
  if (!IntersectObjectClose(o, a, b)) return -1;
  *hit = true;
  return o->Faces[o->HitFace].nT;
}

enum Field { kPoint, kNormal };

int StoredVector(Variable* args, Table t, Field field, const char* name) {
  bool ok = false;
  CObject3D* o = Reported(ArgInt(args, 0), t, name, &ok);
  float* out = o ? ArgVector(args, 1, name) : nullptr;
  if (out) Put(out, field == kPoint ? o->HitPoint : o->HitNormal);
  return 0;
}

float StoredAxis(Variable* args, Table t, int axis, const char* name) {
  bool ok = false;
  const CObject3D* o = Reported(ArgInt(args, 0), t, name, &ok);
  if (!o) return 0.0f;
  return axis == 0 ? o->HitPoint.x : axis == 1 ? o->HitPoint.y : o->HitPoint.z;
}

// The texel column (row) of coordinate u on a side of w texels, in 64 bits;
// false when w u is not finite or too far for them.
bool Texel(float u, int w, long long* x) {
  const double s = double(w) * double(u);
  if (!isfinite(s) || fabs(s) > 4611686018427387904.0) return false;
  *x = u > 0.0f ? (long long)s % w : w - ((long long)(-s) % w) - 1;
  return true;
}

int Mapping(Variable* args, Table t, const char* name) {
  bool ok = false;
  CObject3D* o = Reported(ArgInt(args, 0), t, name, &ok);
  if (!o || o->HitFace < 0 || !FaceReadable(o, o->HitFace)) return 0;
  const CFace& f = o->Faces[o->HitFace];
  const CVertex* V = o->Vertices;
  const CVector c[3] = {V[f.v0].Calc, V[f.v1].Calc, V[f.v2].Calc};
  CMatrix columns;
  columns.Id();
  for (int j = 0; j < 3; ++j) {
    columns.m[j] = c[j].x;
    columns.m[4 + j] = c[j].y;
    columns.m[8 + j] = c[j].z;
  }
  if (!(fabsf(columns.Determinant3x3()) >= SMALLF)) return 0;
  const CVector w = o->HitPoint * columns.Inverse3x3();
  const float sum = w.x + w.y + w.z;
  const CVector2 &m0 = V[f.v0].Map, &m1 = V[f.v1].Map, &m2 = V[f.v2].Map;
  TexCoord.x = (w.x * m0.x + w.y * m1.x + w.z * m2.x) / sum;
  TexCoord.y = (w.x * m0.y + w.y * m1.y + w.z * m2.y) / sum;
  const int slot = f.nT;
  if (!ActualTextureScene || slot < 0 || slot >= SCENE_SLOTS) return 1;
  const TextureSlot& s = ActualTextureScene->Textures[slot];
  if (!s.Present) return 1;
  if (s.Width <= 0 || s.Height <= 0) {
    TexR = TexG = TexB = TexA = 0;
    return 1;
  }
  long long x = 0, y = 0;
  if (!s.Pixels || !Texel(TexCoord.x, s.Width, &x) || !Texel(TexCoord.y, s.Height, &y)) return 1;
  const unsigned char* texel = s.Pixels + (size_t(x) + size_t(s.Width) * size_t(y)) * 4;
  TexR = texel[0];
  TexG = texel[1];
  TexB = texel[2];
  TexA = texel[3];
  return 1;
}

const float kByte = 0.003921569f;

}  // namespace

int script_distance_to_wo2(Variable* args) {
  bool hit = false;
  return Between(args, &hit);
}
int script_distance_to_wo3(Variable* args) {
  bool hit = false;
  Between(args, &hit);
  return hit ? 1 : 0;
}
int script_intersection(Variable* args) { return Nearest(args, kWorld); }
int script_intersection_add(Variable* args) { return Nearest(args, kAdded); }
int script_intersectionWO(Variable* args) { return One(args, kWorld); }
int script_intersectionWOADD(Variable* args) { return One(args, kAdded); }

int script_get_intersection_vector(Variable* args) { return StoredVector(args, kWorld, kPoint, "getI"); }
int script_get_intersection_normal_vector(Variable* args) {
  return StoredVector(args, kWorld, kNormal, "getNormalI");
}
float script_get_intersection_x(Variable* args) { return StoredAxis(args, kWorld, 0, "getIX"); }
float script_get_intersection_y(Variable* args) { return StoredAxis(args, kWorld, 1, "getIY"); }
float script_get_intersection_z(Variable* args) { return StoredAxis(args, kWorld, 2, "getIZ"); }
int script_get_intersection_vector_added(Variable* args) { return StoredVector(args, kAdded, kPoint, "getIAdded"); }
int script_get_intersection_vector_normal_added(Variable* args) {
  return StoredVector(args, kAdded, kNormal, "getNormalIAdded");
}
float script_get_intersection_x_added(Variable* args) { return StoredAxis(args, kAdded, 0, "getIXAdded"); }
float script_get_intersection_y_added(Variable* args) { return StoredAxis(args, kAdded, 1, "getIYAdded"); }
float script_get_intersection_z_added(Variable* args) { return StoredAxis(args, kAdded, 2, "getIZAdded"); }

int script_get_mapping_infos(Variable* args) { return Mapping(args, kWorld, "getMappingInfos"); }
int script_get_mapping_infos_added(Variable* args) { return Mapping(args, kAdded, "getMappingInfosAdded"); }
int script_get_mi_r(Variable*) { return TexR; }
int script_get_mi_g(Variable*) { return TexG; }
int script_get_mi_b(Variable*) { return TexB; }
int script_get_mi_a(Variable*) { return TexA; }
int script_get_mi_color(Variable* args) {
  float* out = ArgVector(args, 0, "getValueMIColor");
  if (out) Put(out, {float(TexR) * kByte, float(TexG) * kByte, float(TexB) * kByte});
  return 0;
}
float script_get_mi_alpha(Variable*) { return float(TexA) * kByte; }
int script_get_mi_coord(Variable* args) {
  float* out = ArgVector(args, 0, "getValueMICoord");
  if (out) Put(out, {TexCoord.x, TexCoord.y, 0});
  return 0;
}
