// The brush's visibility filter: SingleOccurent on four stacked wavy sheets of
// 1M faces in all, 2,000 touched faces on the lowest one, beside Embree 3 on
// one thread counting the same crossings with an intersection filter. Each
// call starts from the same tags; both sides commit their structure over the
// untouched faces every call (the tags change between brush frames), count
// the crossings of each touched face's segment, test the faces hidden on the
// way one by one, and tag the vertices. The top sheet covers part of the
// touched block, so part of it is hidden (three crossings) and part stays (two).
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "editor/tools/brushfilters.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace visiblefaces_bench {

const int kSide = 354;          // quads along each side of a sheet
const int kSheets = 4;          // 4 x 2 x 354 x 354: 1,002,528 faces
const float kCell = 100.0f / kSide;
const int kRow0 = 160, kRows = 40, kCol0 = 165, kCols = 25;  // the touched block: 2,000 faces

CObject3D* Sheets() {
  const int n = kSide + 1;
  CObject3D* o = new CObject3D;
  o->Init(kSheets * n * n, kSheets * 2 * kSide * kSide);
  int f = 0;
  for (int s = 0; s < kSheets; s++) {
    const int base = s * n * n;
    const float shift = s == kSheets - 1 ? 50.0f : 0.0f;  // the top sheet covers x > 50 only
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        const float x = j * kCell + shift, z = i * kCell;
        const float y = (float)s + 0.2f * sinf(0.7f * x + s) + 0.15f * cosf(0.9f * z - s);
        o->Vertices[base + i * n + j].Stok = o->Vertices[base + i * n + j].Calc = CVector{x, y, z};
      }
    for (int i = 0; i < kSide; i++)
      for (int j = 0; j < kSide; j++) {
        const int a = base + i * n + j, b = a + 1, c = a + n, d = c + 1;
        o->Faces[f].Init(a, c, b);
        o->Faces[f++].tag = 1;
        o->Faces[f].Init(b, c, d);
        o->Faces[f++].tag = 1;
      }
  }
  for (int i = kRow0; i < kRow0 + kRows; i++)
    for (int j = kCol0; j < kCol0 + kCols; j++)
      o->Faces[2 * (i * kSide + j)].tag = o->Faces[2 * (i * kSide + j) + 1].tag = 0;
  o->SetFaces();
  return o;
}

CVector Axis() {
  CVector a{0.0123f, 1.0f, 0.0071f};
  a.Normalise();
  return a;
}

bool Valid(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

CVector Centre(const CObject3D* o, const CFace& f) {
  return (o->Vertices[f.v0].Calc + o->Vertices[f.v1].Calc + o->Vertices[f.v2].Calc) / 3.0f;
}

// Embree over the untouched faces; each hit the filter sees is counted and
// refused, so that the ray goes on to the end of the segment.
struct EmbreeSide {
  RTCDevice device = rtcNewDevice("threads=1");
  struct Context {
    RTCIntersectContext base;
    int count;
  };

  static void Count(const RTCFilterFunctionNArguments* args) {
    reinterpret_cast<Context*>(args->context)->count++;
    args->valid[0] = 0;
  }

  // The crossings of every touched face, in face order; the same tags as
  // SingleOccurent.
  void Run(CObject3D* o, const CVector& axis, std::vector<int>* counts) {
    std::vector<unsigned> index;
    index.reserve((size_t)o->nFaces * 3);
    for (int j = 0; j < o->nFaces; j++) {
      const CFace& f = o->Faces[j];
      if (f.tag == 0 || !Valid(o, f)) continue;
      index.push_back((unsigned)f.v0), index.push_back((unsigned)f.v1), index.push_back((unsigned)f.v2);
    }
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_DYNAMIC);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_LOW);
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, o->Vertices, offsetof(CVertex, Calc),
                               sizeof(CVertex), (size_t)o->nVertices);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, index.data(), 0, 3 * sizeof(unsigned),
                               index.size() / 3);
    rtcSetGeometryBuildQuality(g, RTC_BUILD_QUALITY_LOW);
    rtcSetGeometryIntersectFilterFunction(g, Count);
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene);

    const CVector along = axis * 100.0f;
    std::vector<int> later;
    if (counts) counts->clear();
    for (int i = 0; i < o->nFaces; i++) {
      CFace& face = o->Faces[i];
      if (face.tag != 0 || !Valid(o, face)) continue;
      CVector c = Centre(o, face), start = c + along;
      Context context;
      rtcInitIntersectContext(&context.base);
      context.count = 0;
      RTCRayHit rh;
      rh.ray.org_x = start.x, rh.ray.org_y = start.y, rh.ray.org_z = start.z;
      rh.ray.dir_x = -along.x, rh.ray.dir_y = -along.y, rh.ray.dir_z = -along.z;
      rh.ray.tnear = 0;
      rh.ray.tfar = 1;
      rh.ray.mask = 0xffffffffu;
      rh.ray.flags = 0;
      rh.ray.time = 0;
      rh.hit.geomID = rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
      rtcIntersect1(scene, &context.base, &rh);
      int count = context.count;
      // The faces hidden so far, as SingleOccurent tests them.
      for (int j : later) {
        CFace f = o->Faces[j];
        f.v[0] = &o->Vertices[f.v0], f.v[1] = &o->Vertices[f.v1], f.v[2] = &o->Vertices[f.v2];
        if (o->IntersectFace(start, c, &f)) count++;
      }
      if (counts) counts->push_back(count);
      if (count > 2) {
        face.tag = 1;
        later.push_back(i);
      }
    }
    rtcReleaseScene(scene);
    for (int v = 0; v < o->nVertices; v++) o->Vertices[v].tag = 0;
    for (int j = 0; j < o->nFaces; j++) {
      const CFace& f = o->Faces[j];
      if (f.tag == 0 || !Valid(o, f)) continue;
      o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
    }
  }
};

void Restore(CObject3D* o, const std::vector<int>& tags) {
  for (int j = 0; j < o->nFaces; j++) o->Faces[j].tag = tags[(size_t)j];
}

std::vector<int> Tags(const CObject3D* o, bool faces) {
  std::vector<int> t;
  if (faces) {
    for (int j = 0; j < o->nFaces; j++) t.push_back(o->Faces[j].tag);
  } else {
    for (int v = 0; v < o->nVertices; v++) t.push_back(o->Vertices[v].tag);
  }
  return t;
}

void Register() {
  CObject3D* o = Sheets();
  const std::vector<int> start = Tags(o, true);
  CVector axis = Axis(), ignored{0, 0, 0};
  EmbreeSide* embree = new EmbreeSide;

  // Same verdicts and vertex tags, and the Embree counts equal to a plain count
  // over every untouched face for a sample of touched faces.
  SingleOccurent(o, ignored, axis, 0);
  const std::vector<int> oursFaces = Tags(o, true), oursVertices = Tags(o, false);
  Restore(o, start);
  std::vector<int> counts;
  embree->Run(o, axis, &counts);
  if (Tags(o, true) != oursFaces || Tags(o, false) != oursVertices) {
    fprintf(stderr, "visible faces: SingleOccurent and the Embree side disagree\n");
    abort();
  }
  Restore(o, start);
  std::vector<int> touched;
  for (int j = 0; j < o->nFaces; j++)
    if (start[(size_t)j] == 0) touched.push_back(j);
  int hidden = 0;
  for (size_t k = 0; k < touched.size(); k++) hidden += oursFaces[(size_t)touched[k]];
  for (size_t k = 0; k < touched.size(); k += touched.size() / 16) {
    CVector c = Centre(o, o->Faces[touched[k]]), s = c + axis * 100.0f;
    int plain = 0;  // the untouched faces and those hidden before this one
    for (int j = 0; j < o->nFaces; j++)
      if ((start[(size_t)j] != 0 || (j < touched[k] && oursFaces[(size_t)j] != 0)) &&
          o->IntersectFace(s, c, &o->Faces[j]))
        plain++;
    if (plain != counts[k]) {
      fprintf(stderr, "visible faces: face %d crosses %d faces, Embree counts %d\n", touched[k], plain, counts[k]);
      abort();
    }
  }
  if (touched.size() != 2000 || hidden == 0 || hidden == 2000) {
    fprintf(stderr, "visible faces: %zu touched faces, %d hidden\n", touched.size(), hidden);
    abort();
  }
  printf("visible faces: %d faces, %zu touched, %d hidden\n", o->nFaces, touched.size(), hidden);

  benchmark::RegisterBenchmark("singleoccurent_1m_faces", [o, start](benchmark::State& s) {
    CVector a = Axis(), none{0, 0, 0};
    for (auto _ : s) {
      Restore(o, start);
      SingleOccurent(o, none, a, 0);
      benchmark::DoNotOptimize(o->Faces[0].tag);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("embree_filter_count_1m_faces", [o, start, embree](benchmark::State& s) {
    const CVector a = Axis();
    for (auto _ : s) {
      Restore(o, start);
      embree->Run(o, a, nullptr);
      benchmark::DoNotOptimize(o->Faces[0].tag);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("SingleOccurent, 1M faces with 2,000 touched vs Embree commit + counting filter", "singleoccurent_1m_faces",
          "embree_filter_count_1m_faces", 1.5);
}

BenchSetup setup(Register);

}  // namespace visiblefaces_bench
