// Mouse picking in the editor's 3D view. One object of 1M faces: GetFaceObjectMouse
// beside a plain Moller-Trumbore loop over the same placed faces with the same
// facing rule, both placing the object's vertices first (the object may have
// moved since the last frame). A scene of 4,096 objects holding 1M faces:
// GetObjectMouseCloser beside Embree 3 on one thread as its users keep moving
// objects (each object's scene committed once, the top level of their
// instances committed again every frame), and beside Embree's query alone on a
// static scene committed once. The first call of
// each side is timed once before the runs and printed.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "elapsed.h"
#include "editor/selection/picking.h"
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "foundation/globals.h"           // Required for: Camera, MVIEW, FILTER_VOID, FILTER_FULL
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "view_placement.h"
#include "wavy_field.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace picking_bench {

const int kSide = 708;                  // 707 x 707 quads: 999,698 faces
const int kPatches = 64;                // 64 x 64 objects
const int kPatchW = 16, kPatchH = 8;    // 256 faces each: 1,048,576 in all
const float kReach = 50000.0f;          // squared distance the face pick keeps to

// A wavy height field of (n - 1) x (m - 1) quads of unit size, faces turned up.
CObject3D* Field(int n, int m, float phase) {
  CObject3D* o = WavyField(n - 1, m - 1, 1.0f, 0.5f, CVector{0, 0, 0}, phase);
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Status = 0;
  o->Layer = 0;
  return o;
}

// The editor's scene holds these objects while a benchmark runs, and its own
// again afterwards; the view looks down at `target` through the mouse pixel.
class SceneSwap {
 public:
  SceneSwap(const std::vector<CObject3D*>& objects, CVector target) {
    StartEditorSceneOnce();
    saved_.assign(Scene.World, Scene.World + SCENE_OBJECTS);
    savedTrees_.assign(Scene.WorldTrees, Scene.WorldTrees + SCENE_OBJECTS);
    savedCount_ = Scene.nbWorld;
    savedAdded_ = Scene.nbAdded;
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      Scene.World[i] = i < (int)objects.size() ? objects[(size_t)i] : nullptr;
      Scene.WorldTrees[i] = nullptr;
    }
    Scene.nbWorld = (int)objects.size();
    Scene.nbAdded = 0;
    Scene.Focus = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    FILTER_VOID = FILTER_FULL = 1;
    Scene.SetRadiusCalc();
    const CVector dir = {0.0f, -60.0f, 6.0f};
    PlaceBenchView(target, dir);
    xMouse = 323;
    yMouse = 238;
  }
  ~SceneSwap() {
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      Scene.World[i] = saved_[(size_t)i];
      Scene.WorldTrees[i] = savedTrees_[(size_t)i];
    }
    Scene.nbWorld = savedCount_;
    Scene.nbAdded = savedAdded_;
  }

 private:
  std::vector<CObject3D*> saved_;
  std::vector<CTree*> savedTrees_;
  int savedCount_ = 0, savedAdded_ = 0;
};

struct Ray {
  CVector a, d;  // segment from a to a + d
};

// The mouse ray as the pickers cast it: from the camera through the pixel, 1000 times its length.
Ray MouseRay() {
  const CVector p = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY);
  return Ray{Camera, (p - Camera) * 1000.0f};
}

// Moller-Trumbore on the segment, t strictly within (0, 1).
inline bool Crosses(const Ray& r, const CVector& v0, const CVector& v1, const CVector& v2, float* t) {
  const CVector e1 = v1 - v0, e2 = v2 - v0;
  CVector p;
  p.cross(r.d, e2);
  const float det = e1.dot(p);
  if (fabsf(det) < 1e-20f) return false;
  const float inv = 1.0f / det;
  const CVector s = r.a - v0;
  const float u = s.dot(p) * inv;
  if (u < 0 || u > 1) return false;
  CVector q;
  q.cross(s, e1);
  const float v = r.d.dot(q) * inv;
  if (v < 0 || u + v > 1) return false;
  *t = e2.dot(q) * inv;
  return *t > 0 && *t < 1;
}

struct Pick {
  int face = -1;
  CVector point = {0, 0, 0};
};

// The reference face pick: the object placed, then every face turned toward the
// ray tried, the nearest hit by squared distance within the same reach.
Pick PlainFacePick(CObject3D* o) {
  o->Calculate();
  const Ray r = MouseRay();
  Pick best;
  float bestD2 = kReach;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!(face.NormCalc.dot(r.d) < 0)) continue;
    float t;
    if (!Crosses(r, o->Vertices[face.v0].Calc, o->Vertices[face.v1].Calc, o->Vertices[face.v2].Calc, &t)) continue;
    const CVector p = r.a + r.d * t;
    const CVector u = p - Camera;
    const float d2 = u.dot(u);
    if (d2 < bestD2) {
      bestD2 = d2;
      best.face = f;
      best.point = p;
    }
  }
  return best;
}

// Embree over the scene's objects as its users hold a scene whose objects
// move: each object's faces in a scene of their own, committed once, and a
// top level of their instances, placed at the objects' positions and committed
// again every frame. Faces turned away from the ray are filtered out.
struct EmbreeSide {
  RTCDevice device = rtcNewDevice("threads=1");
  std::vector<CObject3D*> objects;
  std::vector<RTCScene> meshes;
  std::vector<RTCGeometry> instances;
  RTCScene top = nullptr;

  static void Facing(const RTCFilterFunctionNArguments* args) {
    const CObject3D* o = static_cast<const CObject3D*>(args->geometryUserPtr);
    const RTCRay* ray = reinterpret_cast<const RTCRay*>(args->ray);
    const RTCHit* hit = reinterpret_cast<const RTCHit*>(args->hit);
    const CVector d = {ray->dir_x, ray->dir_y, ray->dir_z};  // in the object's frame
    if (!(o->Faces[hit->primID].Norm.dot(d) < 0)) args->valid[0] = 0;
  }

  // One object's faces on the given vertex field (Stok in its own frame, Calc placed).
  RTCGeometry Triangles(CObject3D* o, size_t field) {
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, o->Vertices, field, sizeof(CVertex),
                               (size_t)o->nVertices);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, o->Faces, offsetof(CFace, v0),
                               sizeof(CFace), (size_t)o->nFaces);
    rtcSetGeometryUserData(g, o);
    rtcSetGeometryIntersectFilterFunction(g, Facing);
    rtcCommitGeometry(g);
    return g;
  }

  // The objects' scenes and the top level of their instances (objects placed
  // by their position alone, as the scene's are).
  void Build() {
    top = rtcNewScene(device);
    rtcSetSceneFlags(top, RTC_SCENE_FLAG_DYNAMIC);
    rtcSetSceneBuildQuality(top, RTC_BUILD_QUALITY_LOW);
    for (size_t i = 0; i < objects.size(); ++i) {
      RTCScene mesh = rtcNewScene(device);
      RTCGeometry g = Triangles(objects[i], offsetof(CVertex, Stok));
      rtcAttachGeometry(mesh, g);
      rtcReleaseGeometry(g);
      rtcCommitScene(mesh);
      meshes.push_back(mesh);
      RTCGeometry instance = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
      rtcSetGeometryInstancedScene(instance, mesh);
      rtcAttachGeometryByID(top, instance, (unsigned)i);
      instances.push_back(instance);
    }
  }

  // A frame: every instance placed at its object's position, the top level committed again.
  void Place() {
    for (size_t i = 0; i < objects.size(); ++i) {
      const CVector at = objects[i]->Coo;
      const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, at.x, at.y, at.z};
      rtcSetGeometryTransform(instances[i], 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, m);
      rtcCommitGeometry(instances[i]);
    }
    rtcCommitScene(top);
  }

  // The placed faces of every object in one scene committed once (a scene that never changes).
  RTCScene Static() {
    RTCScene scene = rtcNewScene(device);
    for (size_t i = 0; i < objects.size(); ++i) {
      RTCGeometry g = Triangles(objects[i], offsetof(CVertex, Calc));
      rtcAttachGeometryByID(scene, g, (unsigned)i);
      rtcReleaseGeometry(g);
    }
    rtcCommitScene(scene);
    return scene;
  }

  // Object index and face of the nearest facing hit; -1 none.
  static int Query(RTCScene scene, int* face) {
    const Ray r = MouseRay();
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh;
    rh.ray.org_x = r.a.x, rh.ray.org_y = r.a.y, rh.ray.org_z = r.a.z;
    rh.ray.dir_x = r.d.x, rh.ray.dir_y = r.d.y, rh.ray.dir_z = r.d.z;
    rh.ray.tnear = 0;
    rh.ray.tfar = 1;
    rh.ray.mask = 0xffffffffu;
    rh.ray.flags = 0;
    rh.ray.time = 0;
    rh.hit.geomID = rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
      *face = -1;
      return -1;
    }
    *face = (int)rh.hit.primID;
    return (int)(rh.hit.instID[0] != RTC_INVALID_GEOMETRY_ID ? rh.hit.instID[0] : rh.hit.geomID);
  }

  int Frame(int* face) {
    Place();
    return Query(top, face);
  }
};

void RegisterOneObject() {
  CObject3D* field = Field(kSide, kSide, 0);
  const std::vector<CObject3D*> objects = {field};
  const CVector target = {353.3f, 0, 353.6f};
  {
    SceneSwap swap(objects, target);
    auto start = std::chrono::steady_clock::now();
    const int ours = GetFaceObjectMouse();
    const double oursFirst = MillisSince(start);
    const int face = FACE;
    const CVector point = Pointer;
    start = std::chrono::steady_clock::now();
    const Pick peer = PlainFacePick(field);
    const double peerFirst = MillisSince(start);
    if (ours != 0 || face < 0 || face != peer.face || (point - peer.point).Norme() > 1e-3f) {
      fprintf(stderr, "face pick: object %d face %d, reference face %d\n", ours, face, peer.face);
      abort();
    }
    printf("face pick, first call: GetFaceObjectMouse %.2f ms, Moller-Trumbore loop %.2f ms (face %d)\n", oursFirst,
           peerFirst, face);
  }
  benchmark::RegisterBenchmark("getfaceobjectmouse_1m_faces", [objects, target](benchmark::State& s) {
    SceneSwap swap(objects, target);
    for (auto _ : s) {
      benchmark::DoNotOptimize(GetFaceObjectMouse());
      benchmark::DoNotOptimize(FACE);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_face_pick_1m_faces", [objects, target](benchmark::State& s) {
    SceneSwap swap(objects, target);
    for (auto _ : s) benchmark::DoNotOptimize(PlainFacePick(objects[0]).face);
  })->Unit(benchmark::kMillisecond);
  AddPair("GetFaceObjectMouse, one 1M-face object vs Moller-Trumbore loop", "getfaceobjectmouse_1m_faces",
          "plain_face_pick_1m_faces", 1.2);
}

void RegisterScene() {
  std::vector<CObject3D*> objects;
  for (int i = 0; i < kPatches; ++i)
    for (int j = 0; j < kPatches; ++j) {
      CObject3D* o = Field(kPatchW + 1, kPatchH + 1, (float)(i * kPatches + j));
      o->Coo = CVector{(float)(j * (kPatchW + 1)), 0, (float)(i * (kPatchH + 1))};
      o->Radius = o->CalculateRadius();
      o->Calculate();
      objects.push_back(o);
    }
  const CVector target = {32 * 17 + 5.3f, 0, 32 * 9 + 3.6f};
  for (const CObject3D* o : objects)
    if (o->Rot.x != 0 || o->Rot.y != 0 || o->Rot.z != 0) abort();  // the instances are placed without a turn
  EmbreeSide* embree = new EmbreeSide;
  embree->objects = objects;
  {
    SceneSwap swap(objects, target);
    auto start = std::chrono::steady_clock::now();
    const int ours = GetObjectMouseCloser();
    const double oursFirst = MillisSince(start);
    const int face = FACE;
    int peerFace = -1, staticFace = -1;
    start = std::chrono::steady_clock::now();
    embree->Build();
    const int peer = embree->Frame(&peerFace);
    const double peerFirst = MillisSince(start);
    start = std::chrono::steady_clock::now();
    RTCScene fixed = embree->Static();
    const int still = EmbreeSide::Query(fixed, &staticFace);
    const double staticFirst = MillisSince(start);
    rtcReleaseScene(fixed);
    if (ours < 0 || ours != peer || face != peerFace || still != peer || staticFace != peerFace) {
      fprintf(stderr, "scene pick: object %d face %d, Embree object %d face %d, static %d face %d\n", ours, face, peer,
              peerFace, still, staticFace);
      abort();
    }
    printf("scene pick, first call: GetObjectMouseCloser %.3f ms, Embree objects and instances built + query %.2f ms,"
           " static scene built + query %.2f ms (object %d face %d)\n",
           oursFirst, peerFirst, staticFirst, ours, face);
  }
  benchmark::RegisterBenchmark("getobjectmousecloser_4096_objects", [objects, target](benchmark::State& s) {
    SceneSwap swap(objects, target);
    for (auto _ : s) {
      benchmark::DoNotOptimize(GetObjectMouseCloser());
      benchmark::DoNotOptimize(FACE);
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("embree_instances_query_4096_objects", [objects, target, embree](benchmark::State& s) {
    SceneSwap swap(objects, target);
    int face;
    for (auto _ : s) benchmark::DoNotOptimize(embree->Frame(&face));
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("embree_static_query_4096_objects", [objects, target, embree](benchmark::State& s) {
    SceneSwap swap(objects, target);
    RTCScene scene = embree->Static();
    int face;
    for (auto _ : s) benchmark::DoNotOptimize(EmbreeSide::Query(scene, &face));
    rtcReleaseScene(scene);
  })->Unit(benchmark::kMicrosecond);
  AddPair("GetObjectMouseCloser, 4,096 objects of 1M faces vs Embree instances placed + top level committed + query",
          "getobjectmousecloser_4096_objects", "embree_instances_query_4096_objects", 1.0);
  // Reported: a scene committed once, which a user cannot keep while objects move.
  AddPair("GetObjectMouseCloser, 4,096 objects of 1M faces vs Embree query on a static committed scene",
          "getobjectmousecloser_4096_objects", "embree_static_query_4096_objects", 1000.0);
}

void Register() {
  RegisterOneObject();
  RegisterScene();
}

BenchSetup setup(Register);

}  // namespace picking_bench
