// Probe collisions: the probe shot at one world or added object, every tagged
// one, a clone, the voxel object or straight down the world; the impact with
// its tangent frame, the frame of a normal, the reflected point, and the probe
// against a box.
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/registryvars.h"  // Required for: INTERSECT_UP, INTERSECT_DOWN
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

namespace {

struct Probe {
  CVector p, d, a, b;
};

Probe MakeProbe(const CVector& p, const CVector& dir) {
  Probe q;
  q.p = p;
  q.d = dir;
  q.d.Normalise();
  ProbeSegment(p, dir, &q.a, &q.b);
  return q;
}

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// The world-object facing rule: status 0 shows the faces turned towards the
// probe, any other status those turned away.
bool WorldFacing(const CObject3D* o, const CVector& n, const CVector& d) {
  const float s = n.dot(d);
  return o->Status == 0 ? s < 0.0f : s > 0.0f;
}
bool Against(const CVector& n, const CVector& d) { return n.dot(d) < 0.0f; }

// Which hits a walk keeps: every one (the last in walking order stays), those
// below the best height, or those nearer p than the best.
struct Keep {
  enum Rule { kLast, kLowest, kNearest } rule = kLast;
  float best = 0;
  CVector from = {0, 0, 0};
  bool any = false;
};

bool Offer(Keep* k, const CObject3D& x, int face, int world, int added) {
  if (k->rule == Keep::kLowest) {
    if (!(x.HitPoint.y < k->best)) return false;
    k->best = x.HitPoint.y;
  } else if (k->rule == Keep::kNearest) {
    const float d2 = (x.HitPoint - k->from).Norme2();
    if (!(d2 < k->best)) return false;
    k->best = d2;
  }
  ScriptRecordHit(x, face, world, added);
  k->any = true;
  return true;
}

enum Facing { kWorldRule, kAgainstRule };
enum Box { kBoxed, kUnboxed };

// Faces of x on their world positions: facing rule, texture filter when asked,
// box test when asked, segment test.
void Faces(const Probe& q, CObject3D* x, Facing facing, bool filtered, Box box, Keep* k, int world, int added) {
  for (int i = 0; x && x->Faces && i < x->nFaces; ++i) {
    if (!FaceReadable(x, i)) continue;
    CFace* f = &x->Faces[i];
    if (facing == kWorldRule ? !WorldFacing(x, f->NormCalc, q.d) : !Against(f->NormCalc, q.d)) continue;
    if (filtered && !TextureTested(ActualScene, f->nT)) continue;
    if (box == kBoxed && !CloseFace(x, i, q.p)) continue;
    CVector a = q.a, b = q.b;
    if (x->IntersectFace(a, b, f)) Offer(k, *x, i, world, added);
  }
}

// The faces of g placed by o's world matrix into the working positions, their
// local normals turned by o's orientation matrix; the texture filter when
// filtered, the box test when boxed.
void PlacedFaces(const Probe& q, const CObject3D* o, CObject3D* g, bool filtered, Box box, Keep* k, int added) {
  if (!g || !g->Vertices || !g->Faces) return;
  for (int v = 0; v < g->nVertices; ++v) g->Vertices[v].Stok0 = g->Vertices[v].Stok * o->M;
  for (int i = 0; i < g->nFaces; ++i) {
    if (!FaceReadable(g, i)) continue;
    CFace* f = &g->Faces[i];
    if (filtered && !TextureTested(ActualScene, f->nT)) continue;
    CVector n = f->Norm * o->MR;
    if (!Against(n, q.d)) continue;
    if (box == kBoxed && !CloseFace0(g, i, q.p)) continue;
    CVector a = q.a, b = q.b;
    if (g->IntersectFaceMatrix(a, b, f, n)) Offer(k, *g, i, -1, added);
  }
}

// Added object n through its proxy, else its geometry source (or the source's
// proxy) placed by its matrix, else its own faces.
void AddedObject(const Probe& q, int n, Keep* k) {
  CObject3D* o = ActualScene->Added[n];
  if (!o) return;
  if (CObject3D* proxy = NavigationProxy(ActualScene, o)) {
    Faces(q, proxy, kAgainstRule, false, kUnboxed, k, -1, n);
  } else if (CObject3D* source = GeometrySource(ActualScene, o)) {
    CObject3D* sourceProxy = NavigationProxy(ActualScene, source);
    PlacedFaces(q, o, sourceProxy ? sourceProxy : source, !sourceProxy, kBoxed, k, n);
  } else {
    Faces(q, o, kAgainstRule, true, kBoxed, k, -1, n);
  }
}

bool ReadProbe(Variable* args, int first, const char* name, Probe* q) {
  const float* v = ArgVector(args, first, name);
  const float* dir = v ? ArgVector(args, first + 1, name) : nullptr;
  if (!dir) return false;
  *q = MakeProbe(Get(v), Get(dir));
  return true;
}

int CollideAdded(Variable* args, const char* name, bool lowest) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, name)) return 0;
  Probe q;
  if (!ReadProbe(args, 1, name, &q)) return 0;
  ScriptWakeObject(ActualScene->Added[n]);
  Keep k;
  if (lowest) {
    script_vpointI.y = 10000.0f;
    k.rule = Keep::kLowest;
    k.best = 10000.0f;
  }
  AddedObject(q, n, &k);
  return k.any ? 1 : 0;
}

// The working positions of a clone's source: its keys blended by f, or its
// local positions, placed by m.
void PlaceClone(CObject3D* s, const CMatrix& m, int key1, int key2, float f) {
  for (int v = 0; v < s->nVertices; ++v) {
    CVector p = s->Vertices[v].Stok;
    if (key1 >= 0) {
      const CVector k1 = s->Keys[key1][v].Stok, k2 = s->Keys[key2][v].Stok;
      p = k1 + (k2 - k1) * f;
    }
    s->Vertices[v].Stok0 = p * m;
  }
}

bool KeyUsable(const CObject3D* s, int key) {
  return key >= 0 && key < s->nKeys && key < MAX_KEYS && s->Keys[key] != nullptr;
}

}  // namespace

bool insideCube(const CVector& mini, const CVector& maxi, const CVector& a, const CVector& b) {
  auto inside = [&](const CVector& p) {
    return mini.x < p.x && p.x < maxi.x && mini.y < p.y && p.y < maxi.y && mini.z < p.z && p.z < maxi.z;
  };
  if (inside(a) || inside(b)) return true;
  // The planes in the order they are tried: axis and bound.
  const struct {
    int axis;
    const CVector* bound;
  } planes[] = {{2, &maxi}, {1, &mini}, {0, &mini}, {1, &maxi}, {0, &maxi}, {2, &mini}};
  for (const auto& plane : planes) {
    const float c = (&plane.bound->x)[plane.axis];
    const float oa = (&a.x)[plane.axis] - c, ob = (&b.x)[plane.axis] - c;
    if (!(oa * ob < 0.0f)) continue;
    const float s = oa / (oa - ob);
    const CVector p = a + (b - a) * s;
    for (int axis = 0; axis < 3; ++axis) {
      if (axis == plane.axis) continue;
      const float v = (&p.x)[axis];
      if (!((&mini.x)[axis] <= v && v <= (&maxi.x)[axis])) return false;
    }
    return true;
  }
  return false;
}

int script_collide_world(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, n, "collideWorld")) return 0;
  Probe q;
  if (!ReadProbe(args, 1, "collideWorld", &q)) return 0;
  Keep k;
  Faces(q, ActualScene->World[n], kWorldRule, true, kBoxed, &k, n, -1);
  return k.any ? 1 : 0;
}

int script_collide_added(Variable* args) { return CollideAdded(args, "collideAdded", false); }
int script_collide_added_up(Variable* args) { return CollideAdded(args, "collideAddedUp", true); }

int script_collide_tagged(Variable* args) {
  Probe q;
  if (!ActualScene || !ReadProbe(args, 0, "collideTagged", &q)) return 0;
  Keep k;
  k.rule = Keep::kLowest;
  k.best = 100000.0f;
  for (int n = 0; n < ActualScene->nbWorld && n < SCENE_OBJECTS; ++n)
    if (ActualScene->WorldTags[n]) Faces(q, ActualScene->World[n], kWorldRule, true, kBoxed, &k, n, -1);
  for (int n = 0; n < ActualScene->nbAdded && n < SCENE_OBJECTS; ++n) {
    const CObject3D* o = ActualScene->Added[n];
    if (ActualScene->AddedTags[n] && o && !o->NoCollide) AddedObject(q, n, &k);
  }
  return k.any ? 1 : 0;
}

int script_collide_clone(Variable* args) {
  const int c = ArgInt(args, 0);
  if (!ActualScene) return 0;
  if (c < 0 || c >= SCENE_CLONES) {
    ScriptRefuseOverbounds("collideClone", c, SCENE_CLONES);
    return 0;
  }
  const Clone& clone = ActualScene->Clones[c];
  const int kind = clone.CloneKind, src = clone.Source;
  if (kind != 1 && kind != 2 && kind != 3) return 0;
  const bool world = kind == 1;
  if (world ? !WorldIndexOk(ActualScene, src, "collideClone") : !AddedIndexOk(ActualScene, src, "collideClone"))
    return 0;
  Probe q;
  if (!ReadProbe(args, 1, "collideClone", &q)) return 0;
  CObject3D* s = world ? ActualScene->World[src] : ActualScene->Added[src];
  if (!s || !s->Vertices || !s->Faces) return 0;
  const bool keyed = kind != 2;
  if (keyed && (!KeyUsable(s, clone.Key1) || !KeyUsable(s, clone.Key2))) return 0;
  const CMatrix& m = clone.WorldMatrix;
  const float R = s->Radius;
  if (!(m.m[12] - R <= q.p.x && q.p.x <= m.m[12] + R && m.m[14] - R <= q.p.z && q.p.z <= m.m[14] + R)) return 0;
  PlaceClone(s, m, keyed ? clone.Key1 : -1, clone.Key2, clone.Interpolation);
  Keep k;
  for (int i = 0; i < s->nFaces; ++i) {
    if (!FaceReadable(s, i)) continue;
    CFace* f = &s->Faces[i];
    if (!TextureTested(ActualScene, f->nT) || !CloseFace0123(s, i, q.p)) continue;
    const CVector& p0 = s->Vertices[f->v0].Stok0;
    CVector n;
    n.cross(s->Vertices[f->v2].Stok0 - p0, s->Vertices[f->v1].Stok0 - p0);
    n.Normalise();
    if (!Against(n, q.d)) continue;
    if (IntersectFaceMatrix(s, q.a, q.b, f, n)) Offer(&k, *s, i, world ? src : -1, world ? -1 : src);
  }
  return k.any ? 1 : 0;
}

int script_collide_voxel(Variable* args) {
  Probe q;
  if (!ActualScene || !ActualScene->VoxelObject || !ReadProbe(args, 0, "collideVoxel", &q)) return 0;
  Keep k;
  Faces(q, ActualScene->VoxelObject, kAgainstRule, false, kBoxed, &k, -1, -666);
  return k.any ? 1 : 0;
}

int script_height_world(Variable* args) {
  const float* v = ArgVector(args, 0, "heightWorlds");
  if (!v || !ActualScene) return -1;
  const Probe q = MakeProbe(Get(v), {0, 1, 0});
  Keep k;
  k.rule = Keep::kLowest;
  k.best = 10000.0f;
  int kept = -1;
  for (int n = 0; n < ActualScene->nbWorld && n < SCENE_OBJECTS; ++n) {
    CObject3D* o = ActualScene->World[n];
    if (!o || !(o->Mini.x < q.p.x && q.p.x < o->Maxi.x && o->Mini.z < q.p.z && q.p.z < o->Maxi.z &&
                q.p.y < o->Maxi.y))
      continue;
    const bool before = k.any;
    const float best = k.best;
    Faces(q, o, kWorldRule, true, kBoxed, &k, n, -1);
    if (k.any && (!before || k.best < best)) kept = n;
  }
  return kept;
}

int script_quad_impact(Variable* args) {
  float* out[3];
  const float* p = ArgVector(args, 0, "calcImpact");
  const float* dir = p ? ArgVector(args, 1, "calcImpact") : nullptr;
  for (int i = 0; i < 3; ++i) out[i] = dir ? ArgVector(args, 2 + i, "calcImpact") : nullptr;
  if (!out[0] || !out[1] || !out[2] || !ActualScene) return 0;
  Probe q;
  q.p = q.a = Get(p);
  q.d = Get(dir);
  q.b = q.a + q.d * 1000.0f;
  Keep k;
  k.rule = Keep::kNearest;
  k.best = 1000000.0f;
  k.from = q.a;
  for (int n = 0; n < ActualScene->nbWorld && n < SCENE_OBJECTS; ++n)
    if (ActualScene->WorldTags[n]) Faces(q, ActualScene->World[n], kWorldRule, true, kUnboxed, &k, n, -1);
  for (int n = 0; n < ActualScene->nbAdded && n < SCENE_OBJECTS; ++n) {
    CObject3D* o = ActualScene->Added[n];
    if (!ActualScene->AddedTags[n] || !o) continue;
    if (CObject3D* source = GeometrySource(ActualScene, o))
      PlacedFaces(q, o, source, true, kUnboxed, &k, n);
    else
      Faces(q, o, kAgainstRule, true, kUnboxed, &k, -1, n);
  }
  const CVector n = script_vnormalI;
  CVector t, b;
  t.Base(n, 0);
  b.Base(n, 1);
  Put(out[0], script_vpointI);
  Put(out[1], t);
  Put(out[2], b);
  return 1;
}

int script_base_normale(Variable* args) {
  const float* n = ArgVector(args, 0, "baseFromNormal");
  float* t = n ? ArgVector(args, 1, "baseFromNormal") : nullptr;
  float* b = t ? ArgVector(args, 2, "baseFromNormal") : nullptr;
  if (!b) return 0;
  CVector vt, vb;
  vt.Base(Get(n), 0);
  vb.Base(Get(n), 1);
  Put(t, vt);
  Put(b, vb);
  return 0;
}

int script_reflexion(Variable* args) {
  const float* v = ArgVector(args, 0, "reflexion");
  if (!v) return 0;
  const CVector I = script_vpointI, N = script_vnormalI;
  const CVector d = I - Get(v);
  script_vresultI = I + d + N * (2.0f * d.dot(N));
  return 0;
}

int script_collide_bounds(Variable* args) {
  const float* lo = ArgVector(args, 2, "collideBounds");
  const float* hi = lo ? ArgVector(args, 3, "collideBounds") : nullptr;
  Probe q;
  if (!hi || !ReadProbe(args, 0, "collideBounds", &q)) return 0;
  return insideCube(Get(lo), Get(hi), q.a, q.b) ? 1 : 0;
}
