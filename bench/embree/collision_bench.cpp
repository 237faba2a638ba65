// A game frame of the scene scripts' collision queries beside Embree 3 answering
// the same questions, on 256 world objects of 4,096 faces (wavy fields, half of
// them of status 1, whose faces are seen from below) and 64 added objects of
// 1,024 faces, 16 of which move every frame. The frame: one setPointerXY, 8
// heightWorlds, 8 collideWorld on chosen objects, 2 intersection and 4
// distanceTo. Embree is configured as its users configure it: each object's
// triangles committed once as a static scene, every object an instance of its
// scene in one top-level scene (world objects mask 1, added 2), the moving
// objects' instance transforms updated and the top level committed again each
// frame; the facing rules and the face kept come from an intersection filter
// (the back-face rule by status for the pick and the probes, all hits with the
// highest face kept for collideWorld, the lowest for distanceTo's first face in
// face order). Both sides must give the same object, face and point (1e-4, and 1e-6
// of the coordinate) for every query before timing; a difference stops the run with status 1.
// First frame, each in a forked child: our built-ins against Embree's device,
// scenes, commits and queries (goal at most 1.0x). Warm frames: threads=1 for the
// headline pair, Embree's default threads on a second line (ours runs one), with
// the frames after which Embree's first commit has paid for itself. Last,
// getCloserVertex on a 100,000-vertex object with and without its precalc,
// beside rtcPointQuery's nearest vertex: printed.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "elapsed.h"
#include "embree/object_geometry.h"
#include "first_call.h"
#include "foundation/globals.h"  // Required for: Camera
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/script_collision.h"
#include "view_placement.h"
#include "wavy_field.h"

namespace collision_bench {

const int kWorlds = 256, kAddeds = 64, kMoving = 16, kHeights = 8, kCollides = 8, kLines = 2, kDistances = 4;
const float kQuad = 0.25f;
const CVector kTarget{58, 0, 127}, kLook{10, -80, 40};  // the pick aims at world object 118
const int kPickX = 320, kPickY = 240;

// World object n's corner: a 16 x 16 grid of 8 x 16 fields.
CVector Base(int n) { return CVector{(float)(n % 16) * 9.0f, 0, (float)(n / 16) * 17.0f}; }

// A wavy field of cols x rows quads, its faces turned up, its vertices moved by
// `shift` (world objects: in world positions; added: about their own origin).
CObject3D* Field(int cols, int rows, const CVector& shift, float phase) {
  CObject3D* o = WavyField(cols, rows, kQuad, 0.4f, shift, phase);
  o->Rot.Init(0, 0, 0);
  o->CalculateOptimalRadius();
  o->CalculateRadius();
  return o;
}

// The play start's world data, face centres and radii.
void Prepare(CObject3D* o) {
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    const CVertex* v[3] = {&o->Vertices[face.v0], &o->Vertices[face.v1], &o->Vertices[face.v2]};
    face.Center = (v[0]->Calc + v[1]->Calc + v[2]->Calc) * 0.33333334f;
    const CVector mean = (v[0]->Stok + v[1]->Stok + v[2]->Stok) * 0.33333334f;
    float largest = 0;
    for (const CVertex* c : v) largest = std::max(largest, (mean - c->Stok).Norme2());
    face.coef = sqrtf(largest);
  }
}

CVector AddedPlace(int n, int frame) {
  const CVector at = Base((n * 4 + 1) % kWorlds) + CVector{2, 3, 4};
  return n < kMoving ? at + CVector{0.05f * (float)(frame % 20), 0, 0} : at;
}

// The queries of a frame, off the fields' grid lines (a probe through an edge
// meets both faces in ours, one in Embree's watertight test).
struct Query {
  CVector p, d;
  int object;
};
Query Heights[kHeights], Collides[kCollides], Lines[kLines], Distances[kDistances];

void MakeQueries() {
  for (int k = 0; k < kHeights; ++k)
    Heights[k] = {Base(2 * (k * 13 % 128) + 1) + CVector{1.31f + 0.713f * k, -1.5f, 3.13f + 1.117f * k}, {0, 1, 0}, -1};
  for (int k = 0; k < kCollides; ++k) {
    const int n = 2 * (k * 29 % 128);
    Collides[k] = {Base(n) + CVector{2.11f + 0.613f * k, 1.5f, 5.37f + 0.917f * k}, {0, -1, 0}, n};
  }
  Lines[0] = {{30.3f, 20, 40.7f}, {0.31f, -1, 0.17f}, -1};
  Lines[1] = {{100.2f, 15, 200.9f}, {-0.2f, -1, -0.4f}, -1};
  for (int k = 0; k < kDistances; ++k) {
    const int n = k * 67 % kWorlds;
    Distances[k] = {Base(n) + CVector{3.31f + 1.013f * k, 2, 7.13f + 2.017f * k}, {0, -5, 0}, n};
  }
}

void BuildScene() {
  DuzodInstallRecording();
  TheClass3DAPI = nullptr;
  Render.InitVideoWindowed(640, 480, 0);
  PlaceBenchView(kTarget, kLook);
  ActualScene = &Scene;
  Scene.Renderer = &Render;
  for (int n = 0; n < kWorlds; ++n) {
    CObject3D* o = Field(32, 64, Base(n), 0.1f * (float)n);
    o->Coo.Init(0, 0, 0);
    o->Status = n % 2;
    Prepare(o);
    Scene.World[Scene.nbWorld++] = o;
  }
  for (int n = 0; n < kAddeds; ++n) {
    CObject3D* o = Field(16, 32, CVector{0, 0, 0}, 0.2f * (float)n);
    o->Coo = AddedPlace(n, 0);
    Prepare(o);
    Scene.Added[Scene.nbAdded++] = o;
  }
  MakeQueries();
}

// What a frame answers, compared between the sides.
struct Answers {
  int pickObject = -1, pickKind = 0, pickFace = -1;
  CVector pickPoint;
  int height[kHeights] = {}, collideFace[kCollides] = {}, line[kLines] = {}, distanceFace[kDistances] = {};
  CVector heightPoint[kHeights], collidePoint[kCollides], linePoint[kLines];
  float distance[kDistances] = {};
};

// ---- Ours: the built-ins as a script calls them ----

struct Args {
  Variable a[7];
  float v[3][3];
  Args() {
    for (Variable& r : a) r.owns = 0;
  }
  void Vector(int i, int k, const CVector& p) {
    v[k][0] = p.x, v[k][1] = p.y, v[k][2] = p.z;
    a[i].fdata = v[k], a[i].size = 12, a[i].type = VAR_STRUCT;
  }
  CVector Out(int k) const { return {v[k][0], v[k][1], v[k][2]}; }
};

void OurFrame(int frame, Answers* r) {
  for (int n = 0; n < kMoving; ++n) Scene.Added[n]->Coo = AddedPlace(n, frame);
  Args a;
  a.a[0].ival = kPickX, a.a[1].ival = kPickY;
  script_set_pointer(a.a);
  r->pickObject = OBJECT_At, r->pickKind = WOADD_At, r->pickFace = FACE_At, r->pickPoint = Pointer_At;
  for (int k = 0; k < kHeights; ++k) {
    a.Vector(0, 0, Heights[k].p);
    r->height[k] = script_height_world(a.a);
    r->heightPoint[k] = script_vpointI;
  }
  for (int k = 0; k < kCollides; ++k) {
    a.a[0].ival = Collides[k].object;
    a.Vector(1, 0, Collides[k].p);
    a.Vector(2, 1, Collides[k].d);
    r->collideFace[k] = script_collide_world(a.a) ? script_vfaceI : -1;
    r->collidePoint[k] = script_vpointI;
  }
  for (int k = 0; k < kLines; ++k) {
    a.Vector(0, 0, Lines[k].p);
    a.Vector(1, 1, Lines[k].d);
    a.Vector(2, 2, CVector{0, 0, 0});
    r->line[k] = script_intersection(a.a);
    r->linePoint[k] = a.Out(2);
  }
  for (int k = 0; k < kDistances; ++k) {
    const Query& q = Distances[k];
    a.a[0].ival = q.object;
    a.a[1].fval = q.p.x, a.a[2].fval = q.p.y, a.a[3].fval = q.p.z;
    a.a[4].fval = q.d.x, a.a[5].fval = q.d.y, a.a[6].fval = q.d.z;
    r->distance[k] = script_distance_to_wo(a.a);
    r->distanceFace[k] = Scene.World[q.object]->HitFace;
  }
}

// ---- Embree ----

enum Mode { kPick, kProbe, kHighest, kLowest, kNearest };

// The context every query passes: what the filter keeps.
struct Context {
  RTCIntersectContext base;
  Mode mode;
  CVector dir;  // the probe's direction
  int status;   // the probed object's
  int face = -1;
  float t = 0;
};

struct Peer {
  RTCDevice device = nullptr;
  RTCScene top = nullptr;
  std::vector<RTCScene> scenes;
  RTCGeometry moving[kMoving] = {};
};

// Our objects' statuses by instance: world objects first, then added ones.
int StatusOf(unsigned instance) { return instance < (unsigned)kWorlds ? Scene.World[instance]->Status : -1; }

// The facing rules and the kept face, by the query's mode.
void Filter(const RTCFilterFunctionNArguments* args) {
  Context* c = reinterpret_cast<Context*>(args->context);
  RTCRayN* ray = args->ray;
  RTCHitN* hit = args->hit;
  // Embree's geometric normal points against our face normal (its winding rule).
  const CVector n{-RTCHitN_Ng_x(hit, args->N, 0), -RTCHitN_Ng_y(hit, args->N, 0), -RTCHitN_Ng_z(hit, args->N, 0)};
  const CVector d{RTCRayN_dir_x(ray, args->N, 0), RTCRayN_dir_y(ray, args->N, 0), RTCRayN_dir_z(ray, args->N, 0)};
  const float w = n.dot(d);
  switch (c->mode) {
    case kNearest:
      return;
    case kPick: {
      const int status = StatusOf(RTCHitN_instID(hit, args->N, 0, 0));
      if (status > 0 ? !(w > 0) : !(w < 0)) args->valid[0] = 0;
      return;
    }
    case kProbe:
      if (c->status != 0 ? !(w > 0) : !(w < 0)) args->valid[0] = 0;
      return;
    case kHighest:
    case kLowest: {
      args->valid[0] = 0;  // every hit seen, none ends the traversal
      if (c->mode == kHighest && (c->status != 0 ? !(w > 0) : !(w < 0))) return;
      const int face = (int)RTCHitN_primID(hit, args->N, 0);
      if (c->face < 0 || (c->mode == kHighest ? face > c->face : face < c->face))
        c->face = face, c->t = RTCRayN_tfar(ray, args->N, 0);
      return;
    }
  }
}

RTCScene ObjectScene(RTCDevice device, const CObject3D* o) {
  RTCScene s = rtcNewScene(device);
  RTCGeometry g = ObjectGeometry(device, o, false);
  rtcSetGeometryIntersectFilterFunction(g, Filter);
  rtcCommitGeometry(g);
  rtcAttachGeometry(s, g);
  rtcReleaseGeometry(g);
  rtcCommitScene(s);
  return s;
}

void SetPlace(RTCGeometry instance, const CVector& at) {
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, at.x, at.y, at.z};
  rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, m);
  rtcCommitGeometry(instance);
}

// The device, each object's scene and the top level of their instances.
void MakePeer(Peer* p, const char* config) {
  p->device = rtcNewDevice(config);
  p->top = rtcNewScene(p->device);
  // Re-committed every frame: the settings Embree documents for a moving top level.
  rtcSetSceneFlags(p->top, RTC_SCENE_FLAG_DYNAMIC);
  rtcSetSceneBuildQuality(p->top, RTC_BUILD_QUALITY_LOW);
  for (int n = 0; n < kWorlds + kAddeds; ++n) {
    const bool world = n < kWorlds;
    const CObject3D* o = world ? Scene.World[n] : Scene.Added[n - kWorlds];
    p->scenes.push_back(ObjectScene(p->device, o));
    RTCGeometry instance = rtcNewGeometry(p->device, RTC_GEOMETRY_TYPE_INSTANCE);
    rtcSetGeometryInstancedScene(instance, p->scenes.back());
    rtcSetGeometryMask(instance, world ? 1u : 2u);
    SetPlace(instance, world ? o->Coo : AddedPlace(n - kWorlds, 0));
    rtcAttachGeometryByID(p->top, instance, (unsigned)n);
    if (!world && n - kWorlds < kMoving) p->moving[n - kWorlds] = instance;
    else rtcReleaseGeometry(instance);
  }
  rtcCommitScene(p->top);
}

void FreePeer(Peer* p) {
  for (RTCGeometry g : p->moving) rtcReleaseGeometry(g);
  rtcReleaseScene(p->top);
  for (RTCScene s : p->scenes) rtcReleaseScene(s);
  rtcReleaseDevice(p->device);
  *p = Peer{};
}

// The ray through scene s from org along dir up to tfar, by mask; the context's
// mode decides the filter. False when nothing is hit.
bool Cast(RTCScene s, Context* c, const CVector& org, const CVector& dir, float tfar, unsigned mask,
          RTCRayHit* rh) {
  rtcInitIntersectContext(&c->base);
  rh->ray.org_x = org.x, rh->ray.org_y = org.y, rh->ray.org_z = org.z;
  rh->ray.dir_x = dir.x, rh->ray.dir_y = dir.y, rh->ray.dir_z = dir.z;
  rh->ray.tnear = 0, rh->ray.tfar = tfar, rh->ray.mask = mask, rh->ray.flags = 0, rh->ray.time = 0;
  rh->hit.geomID = rh->hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(s, &c->base, rh);
  return rh->hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

CVector At(const RTCRayHit& rh) {
  return CVector{rh.ray.org_x + rh.ray.tfar * rh.ray.dir_x, rh.ray.org_y + rh.ray.tfar * rh.ray.dir_y,
                 rh.ray.org_z + rh.ray.tfar * rh.ray.dir_z};
}

CVector Unit(CVector d) {
  d.Normalise();
  return d;
}

void PeerFrame(Peer* p, int frame, Answers* r) {
  for (int n = 0; n < kMoving; ++n) SetPlace(p->moving[n], AddedPlace(n, frame));
  rtcCommitScene(p->top);
  RTCRayHit rh;
  Context c;
  c.mode = kPick;
  const CVector d = Render.PickVecteur((float)kPickX, (float)kPickY, RENDERX, RENDERY) - Camera;
  *r = Answers{};
  r->pickKind = -1;
  if (Cast(p->top, &c, Camera, d, 1000, 3u, &rh)) {
    const int n = (int)rh.hit.instID[0];
    r->pickObject = n < kWorlds ? n : n - kWorlds, r->pickKind = n < kWorlds ? 1 : 2;
    r->pickFace = (int)rh.hit.primID, r->pickPoint = At(rh);
  }
  for (int k = 0; k < kHeights; ++k) {
    const Query& q = Heights[k];
    c.mode = kProbe;
    c.status = 1;
    r->height[k] = -1;
    if (Cast(p->top, &c, q.p - q.d, q.d, 101, 1u, &rh))
      r->height[k] = (int)rh.hit.instID[0], r->heightPoint[k] = At(rh);
  }
  for (int k = 0; k < kCollides; ++k) {
    const Query& q = Collides[k];
    c.mode = kHighest, c.face = -1, c.status = Scene.World[q.object]->Status;
    const CVector u = Unit(q.d);
    Cast(p->scenes[(size_t)q.object], &c, q.p - u, u, 101, 1u, &rh);
    r->collideFace[k] = c.face;
    if (c.face >= 0) r->collidePoint[k] = q.p - u + u * c.t;
  }
  for (int k = 0; k < kLines; ++k) {
    const Query& q = Lines[k];
    c.mode = kNearest;
    r->line[k] = -1;
    if (Cast(p->top, &c, q.p, q.d, 100000, 1u, &rh)) r->line[k] = (int)rh.hit.instID[0], r->linePoint[k] = At(rh);
  }
  for (int k = 0; k < kDistances; ++k) {
    const Query& q = Distances[k];
    c.mode = kLowest, c.face = -1;
    Cast(p->scenes[(size_t)q.object], &c, q.p, q.d, 1, 1u, &rh);
    r->distanceFace[k] = c.face;
    r->distance[k] = c.face >= 0 ? (q.d * c.t).Norme() : -1.0f;
  }
}

// ---- The pairs ----

// Within 1e-4, and 1e-6 of the coordinate: the sides round a hit's distance
// along the ray each its own way (about 1e-4 at 200 units from the origin).
bool Near(const CVector& a, const CVector& b) {
  auto near = [](float x, float y) { return fabsf(x - y) <= 1e-4f + 1e-6f * fabsf(x); };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

// The first difference between the sides' answers, or empty; *hits counts the
// queries that found something.
std::string Differ(const Answers& a, const Answers& b, int* hits) {
  char line[200];
  *hits = 0;
  if (a.pickObject != b.pickObject || a.pickKind != b.pickKind || a.pickFace != b.pickFace ||
      (a.pickObject >= 0 && !Near(a.pickPoint, b.pickPoint))) {
    snprintf(line, sizeof line, "pick: %d/%d face %d against %d/%d face %d", a.pickKind, a.pickObject, a.pickFace,
             b.pickKind, b.pickObject, b.pickFace);
    return line;
  }
  *hits += a.pickObject >= 0;
  for (int k = 0; k < kHeights; ++k) {
    if (a.height[k] != b.height[k] || (a.height[k] >= 0 && !Near(a.heightPoint[k], b.heightPoint[k]))) {
      snprintf(line, sizeof line, "heightWorlds %d: %d against %d", k, a.height[k], b.height[k]);
      return line;
    }
    *hits += a.height[k] >= 0;
  }
  for (int k = 0; k < kCollides; ++k) {
    const bool hit = a.collideFace[k] >= 0;
    if (a.collideFace[k] != b.collideFace[k] || (hit && !Near(a.collidePoint[k], b.collidePoint[k]))) {
      snprintf(line, sizeof line, "collideWorld %d: face %d against %d", k, a.collideFace[k], b.collideFace[k]);
      return line;
    }
    *hits += a.collideFace[k] >= 0;
  }
  for (int k = 0; k < kLines; ++k) {
    if (a.line[k] != b.line[k] || (a.line[k] >= 0 && !Near(a.linePoint[k], b.linePoint[k]))) {
      const CVector off = b.linePoint[k] - a.linePoint[k];
      snprintf(line, sizeof line, "intersection %d: %d at (%g, %g, %g) against %d off by (%g, %g, %g)", k, a.line[k],
               a.linePoint[k].x, a.linePoint[k].y, a.linePoint[k].z, b.line[k], off.x, off.y, off.z);
      return line;
    }
    *hits += a.line[k] >= 0;
  }
  for (int k = 0; k < kDistances; ++k) {
    if (a.distanceFace[k] != b.distanceFace[k] || fabsf(a.distance[k] - b.distance[k]) > 1e-4f) {
      snprintf(line, sizeof line, "distanceTo %d: face %d at %g against %d at %g", k, a.distanceFace[k],
               a.distance[k], b.distanceFace[k], b.distance[k]);
      return line;
    }
    *hits += a.distanceFace[k] >= 0;
  }
  return "";
}

Peer Peers[2];  // threads=1, Embree's default threads
const char* const kConfigs[2] = {"threads=1", ""};
int OurFrames = 0, PeerFrames[2] = {};

void BM_CollisionFrame_Ours(benchmark::State& state) {
  Answers r;
  for (auto _ : state) {
    OurFrame(++OurFrames, &r);
    benchmark::DoNotOptimize(r.pickObject);
  }
}

void BM_CollisionFrame_Embree(benchmark::State& state) {
  const int k = (int)state.range(0);
  Answers r;
  for (auto _ : state) {
    PeerFrame(&Peers[k], ++PeerFrames[k], &r);
    benchmark::DoNotOptimize(r.pickObject);
  }
}

// Median milliseconds of `frames` frames of f.
template <class F>
double WarmMs(int frames, const F& f) {
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f(i);
    ms.push_back(MillisSince(start));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Fail(const std::string& why) {
  fprintf(stderr, "collision_bench: %s\n", why.c_str());
  exit(1);
}

// ---- getCloserVertex beside rtcPointQuery ----

struct Nearest {
  const CObject3D* o;
  int vertex = -1;
};

bool NearestVertex(RTCPointQueryFunctionArguments* args) {
  Nearest* n = static_cast<Nearest*>(args->userPtr);
  const CVector& v = n->o->Vertices[args->primID].Stok;
  const CVector d = v - CVector{args->query->x, args->query->y, args->query->z};
  const float r = sqrtf(d.Norme2());
  if (!(r < args->query->radius)) return false;
  args->query->radius = r;
  n->vertex = (int)args->primID;
  return true;
}

void VertexBounds(const RTCBoundsFunctionArguments* args) {
  const CVector& p = static_cast<const CObject3D*>(args->geometryUserPtr)->Vertices[args->primID].Stok;
  RTCBounds* b = args->bounds_o;
  b->lower_x = b->upper_x = p.x, b->lower_y = b->upper_y = p.y, b->lower_z = b->upper_z = p.z;
}

void Vertices() {
  const int side = 317;  // 100,489 vertices on a wavy sheet
  CObject3D* o = Field(side - 1, side - 1, CVector{-39.5f, 0, -39.5f}, 0.5f);
  Prepare(o);
  o->Coo.Init(0, 0, 0);
  QEL* q = new QEL;
  QEL* saved = ActualScene;
  ActualScene = q;
  q->World[q->nbWorld++] = o;
  RTCDevice device = rtcNewDevice("threads=1");
  RTCScene s = rtcNewScene(device);
  // The vertices as user primitives: each its point's box.
  RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
  rtcSetGeometryUserPrimitiveCount(g, (unsigned)o->nVertices);
  rtcSetGeometryUserData(g, o);
  rtcSetGeometryBoundsFunction(g, VertexBounds, o);
  rtcCommitGeometry(g);
  rtcAttachGeometry(s, g);
  rtcReleaseGeometry(g);
  const auto built = std::chrono::steady_clock::now();
  rtcCommitScene(s);
  const double commit = MillisSince(built);
  const int kPoints = 64;
  std::vector<CVector> points;
  for (int k = 0; k < kPoints; ++k) points.push_back({-35.0f + 1.1f * k, 0.3f, 30.0f - 0.9f * k});
  Args a;
  a.a[0].ival = 0;
  int plain[kPoints], cells[kPoints], peer[kPoints];
  auto ours = [&](int* out) {
    for (int k = 0; k < kPoints; ++k) {
      a.Vector(1, 0, points[(size_t)k]);
      out[k] = script_get_closer_vertex(a.a);
    }
  };
  auto embree = [&](int* out) {
    for (int k = 0; k < kPoints; ++k) {
      RTCPointQuery query;
      query.x = points[(size_t)k].x, query.y = points[(size_t)k].y, query.z = points[(size_t)k].z;
      query.radius = INFINITY, query.time = 0;
      RTCPointQueryContext context;
      rtcInitPointQueryContext(&context);
      Nearest n{o};
      rtcPointQuery(s, &query, &context, NearestVertex, &n);
      out[k] = n.vertex;
    }
  };
  const double plainMs = WarmMs(5, [&](int) { ours(plain); });
  script_set_precalc_world(a.a);
  const double cellMs = WarmMs(5, [&](int) { ours(cells); });
  const double peerMs = WarmMs(5, [&](int) { embree(peer); });
  int same = 0, sameCells = 0;
  for (int k = 0; k < kPoints; ++k) same += plain[k] == peer[k], sameCells += cells[k] == peer[k];
  if (same != kPoints)
    Fail("getCloserVertex and rtcPointQuery name different vertices: " + std::to_string(plain[0]) + " and " +
         std::to_string(peer[0]) + " first");
  printf("collision_bench: getCloserVertex, %d vertices, per query: plain %.4f ms, with the precalc %.4f ms "
         "(%d of %d the nearest vertex: the precalc searches the point's octant cell), rtcPointQuery %.4f ms "
         "(its scene committed once in %.2f ms)\n",
         o->nVertices, plainMs / kPoints, cellMs / kPoints, sameCells, kPoints, peerMs / kPoints, commit);
  rtcReleaseScene(s);
  rtcReleaseDevice(device);
  ActualScene = saved;
  DeleteObject(o);
  q->World[0] = nullptr;
  q->nbWorld = 0;
  delete q;
}

void Setup() {
  BuildScene();
  // First frames in fresh processes: ours on the loaded scene; Embree's device,
  // scenes, commits and queries.
  const double firstOurs = FirstCallMs(nullptr, [] {
    Answers r;
    OurFrame(0, &r);
    return true;
  });
  const double firstPeer = FirstCallMs(nullptr, [] {
    Peer p;
    MakePeer(&p, "threads=1");
    Answers r;
    PeerFrame(&p, 0, &r);
    return true;
  });
  for (int k = 0; k < 2; ++k) MakePeer(&Peers[k], kConfigs[k]);
  for (int frame : {0, 7, 19}) {
    Answers ours, peer[2];
    OurFrame(frame, &ours);
    int hits = 0;
    for (int k = 0; k < 2; ++k) {
      PeerFrame(&Peers[k], frame, &peer[k]);
      const std::string d = Differ(ours, peer[k], &hits);
      if (!d.empty()) Fail(std::string("the answers differ (Embree ") + kConfigs[k] + "), " + d);
    }
    if (hits < 20) Fail("too few queries hit anything: " + std::to_string(hits));
    if (frame == 0) printf("collision_bench: both sides give the same answers, %d of 23 queries hit\n", hits);
  }
  const double warmOurs = WarmMs(15, [](int i) {
    Answers r;
    OurFrame(100 + i, &r);
  });
  const double warmPeer = WarmMs(15, [](int i) {
    Answers r;
    PeerFrame(&Peers[0], 100 + i, &r);
  });
  printf("collision_bench: first frame (fresh process): our built-ins %.2f ms, Embree threads=1 (device, scenes, "
         "commits, queries) %.2f ms, ratio %.2f, goal 1.00x: %s\n",
         firstOurs, firstPeer, firstOurs / firstPeer, firstOurs <= firstPeer ? "met" : "OVER");
  if (warmOurs > warmPeer)
    printf("collision_bench: warm frames (medians) ours %.3f ms, Embree %.3f ms: Embree's first frame has paid "
           "for itself after %.1f frames\n",
           warmOurs, warmPeer, std::max(0.0, (firstPeer - firstOurs) / (warmOurs - warmPeer)));
  Vertices();
  benchmark::RegisterBenchmark("BM_CollisionFrame_Ours", BM_CollisionFrame_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CollisionFrame_Embree", BM_CollisionFrame_Embree)
      ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  AddPair("collision frame (1 pick, 8 heights, 8 probes, 2 lines, 4 distances) vs Embree, threads=1",
          "BM_CollisionFrame_Ours", "BM_CollisionFrame_Embree/0", 1000.0);
  AddPair("collision frame vs Embree, its default threads (ours one)", "BM_CollisionFrame_Ours",
          "BM_CollisionFrame_Embree/1", 1000.0);
}

BenchSetup setup(Setup);

}  // namespace collision_bench
