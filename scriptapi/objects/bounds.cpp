#include "scriptapi/objects/bounds.h"

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

enum { kPlanes = 6 };
const float kStart = 10000.0f;

struct Box {
  CVector mini{kStart, kStart, kStart};
  CVector maxi{-kStart, -kStart, -kStart};
  void Add(const CVector& p) {
    if (p.x > maxi.x) maxi.x = p.x;
    if (p.x < mini.x) mini.x = p.x;
    if (p.y > maxi.y) maxi.y = p.y;
    if (p.y < mini.y) mini.y = p.y;
    if (p.z > maxi.z) maxi.z = p.z;
    if (p.z < mini.z) mini.z = p.z;
  }
};

// Positions measured: world (Calc), local (Stok) or one key frame's.
enum Source { kCalc, kStok, kKey };

Box Measure(const CObject3D* o, Source s, int key) {
  Box b;
  for (int i = 0; i < o->nVertices; i++) {
    if (s == kKey) b.Add(o->Keys[key][i].Stok);
    else b.Add(s == kCalc ? o->Vertices[i].Calc : o->Vertices[i].Stok);
  }
  return b;
}

// The added object whose mesh A shows: its impostor source when that names
// an added object, else A itself.
CObject3D* Shown(CObject3D* a) {
  const QEL* q = ActualScene;
  const int b = a->Impostor;
  if (b >= 0 && b < q->nbAdded && b < SCENE_OBJECTS && q->Added[b]) return q->Added[b];
  return a;
}

// The box of object (table added or world) index, arguments from first.
int Bounds(bool added, Source s, Variable* args, const char* name) {
  CObject3D* o = added ? ScriptAddedObject(ArgInt(args, 0), name) : ScriptWorldObject(ArgInt(args, 0), name);
  if (!o) return 0;
  const int out = s == kKey ? 2 : 1;
  float* mini = ArgVector(args, out, name);
  float* maxi = mini ? ArgVector(args, out + 1, name) : nullptr;
  if (!maxi) return 0;
  CObject3D* m = added ? Shown(o) : o;
  int key = 0;
  if (s == kKey) {
    key = ArgInt(args, 1);
    if (key < 0 || key >= m->nKeys || key >= MAX_KEYS || (m->nVertices > 0 && !m->Keys[key])) {
      ScriptRefuseOverbounds(name, key, m->nKeys);
      return 0;
    }
  }
  if (s == kCalc) {
    if (m == o) {
      o->Calculate();
    } else {
      CMatrix M, R;
      M.Id();
      M.RotationDegre(o->Rot);
      R = M;
      M.Translation(o->Coo);
      m->Calculate(&M, &R);
    }
  }
  const Box b = Measure(m, s, key);
  mini[0] = b.mini.x;
  mini[1] = b.mini.y;
  mini[2] = b.mini.z;
  maxi[0] = b.maxi.x;
  maxi[1] = b.maxi.y;
  maxi[2] = b.maxi.z;
  return 0;
}

float MaxY(const CObject3D* o) {
  float y = -kStart;
  for (int i = 0; i < o->nVertices; i++)
    if (o->Vertices[i].Stok.y > y) y = o->Vertices[i].Stok.y;
  return y;
}

float KeyMaxY(const CObject3D* o, Variable* args) {
  const int k1 = ArgInt(args, 1), k2 = ArgInt(args, 2);
  const float t = ArgFloat(args, 3);
  const int keys = o->nKeys < MAX_KEYS ? o->nKeys : MAX_KEYS;
  if (keys <= 0 || k1 < 0 || k1 >= keys || k2 < 0 || k2 >= keys || o->nVertices <= 0 || !o->Keys[k1] || !o->Keys[k2])
    return -kStart;
  float y = -kStart;
  for (int i = 0; i < o->nVertices; i++) {
    const float y1 = o->Keys[k1][i].Stok.y, y2 = o->Keys[k2][i].Stok.y;
    const float v = y1 + (y2 - y1) * t;
    if (v > y) y = v;
  }
  return y;
}

// World object wo's plane np: a pointer to its a, b, c, d, or null with the
// refusal (the plane number against min(planes, 6)).
const float* Plane(Variable* args, const char* name) {
  const CObject3D* o = ScriptWorldObject(ArgInt(args, 0), name);
  if (!o) return nullptr;
  const int np = ArgInt(args, 1);
  const int count = o->nPlanes < kPlanes ? (o->nPlanes > 0 ? o->nPlanes : 0) : kPlanes;
  if (np < 0 || np >= count) {
    ScriptRefuseOverbounds(name, np, count);
    return nullptr;
  }
  return &o->Params[4 * np];
}

float PlaneValue(Variable* args, int i, const char* name) {
  const float* p = Plane(args, name);
  return p ? p[i] : 0.0f;
}

}  // namespace

int script_bounds_world(Variable* a) { return Bounds(false, kCalc, a, "worldGetBounds"); }
int script_bounds_added(Variable* a) { return Bounds(true, kCalc, a, "addedGetBounds"); }
int script_bounds_world_stok(Variable* a) { return Bounds(false, kStok, a, "worldGetBaseBounds"); }
int script_bounds_added_stok(Variable* a) { return Bounds(true, kStok, a, "addedGetBaseBounds"); }
int script_bounds_world_morph(Variable* a) { return Bounds(false, kKey, a, "worldGetBaseKeyBounds"); }
int script_bounds_added_morph(Variable* a) { return Bounds(true, kKey, a, "addedGetBaseKeyBounds"); }

float script_get_object_size_y(Variable* a) {
  const CObject3D* o = ScriptWorldObject(ArgInt(a, 0), "getWorldMaxY");
  return o ? MaxY(o) : 0.0f;
}

float script_get_added_size_y(Variable* a) {
  const CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "getAddedMaxY");
  return o ? MaxY(o) : 0.0f;
}

float script_get_object_key_size_y(Variable* a) {
  const CObject3D* o = ScriptWorldObject(ArgInt(a, 0), "getWorldMaxY");
  return o ? KeyMaxY(o, a) : 0.0f;
}

float script_get_added_key_size_y(Variable* a) {
  const CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "getAddedMaxY");
  return o ? KeyMaxY(o, a) : 0.0f;
}

int script_get_object_nb_plane(Variable* a) {
  const CObject3D* o = ScriptWorldObject(ArgInt(a, 0), "getNbPlanesWorldObject");
  return o ? o->nPlanes : 0;
}

int script_get_object_plane_n(Variable* a) {
  const char* name = "getNormalPositionPlane";
  const float* p = Plane(a, name);
  if (!p) return 0;
  float* P = ArgVector(a, 2, name);
  float* N = P ? ArgVector(a, 3, name) : nullptr;
  if (!N) return 0;
  N[0] = p[0];
  N[1] = p[1];
  N[2] = p[2];
  P[0] = 0.0f;
  P[1] = 0.0f;
  P[2] = -p[3] / p[2];
  return 0;
}

float script_get_object_plane_n_a(Variable* a) { return PlaneValue(a, 0, "getAPlane"); }
float script_get_object_plane_n_b(Variable* a) { return PlaneValue(a, 1, "getBPlane"); }
float script_get_object_plane_n_c(Variable* a) { return PlaneValue(a, 2, "getCPlane"); }
float script_get_object_plane_n_d(Variable* a) { return PlaneValue(a, 3, "getDPlane"); }
