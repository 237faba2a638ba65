// The occluder faces a light's shadow construction gathered, kept for an
// Embree 3 scene of the same triangles.
#pragma once

#include <embree3/rtcore.h>

#include <algorithm>
#include <vector>

#include "mesh/builder/builder.h"
#include "scene/qel.h"

struct Occluders {
  std::vector<float> vertices;
  std::vector<unsigned> triangles;
};

// The generator's faces the last construction kept as occluders (not tag 1),
// with every held vertex.
inline void KeepOccluders(const QEL* q, Occluders* s) {
  const CGenerator* g = q->Generator;
  s->vertices.clear();
  s->triangles.clear();
  if (!g) return;
  const int nv = HeldVertices(*g), nf = HeldFaces(*g);
  for (int v = 0; v < nv; ++v) {
    const CVector& p = g->Vertices[v].Stok;
    s->vertices.insert(s->vertices.end(), {p.x, p.y, p.z});
  }
  for (int i = 0; i < nf; ++i) {
    const CFace& f = g->Faces[i];
    if (f.tag == 1 || f.v0 < 0 || f.v0 >= nv || f.v1 < 0 || f.v1 >= nv || f.v2 < 0 || f.v2 >= nv) continue;
    s->triangles.insert(s->triangles.end(), {(unsigned)f.v0, (unsigned)f.v1, (unsigned)f.v2});
  }
}

// A committed scene of the triangles (empty without any).
inline RTCScene OccluderScene(RTCDevice device, const Occluders& s) {
  RTCScene scene = rtcNewScene(device);
  if (!s.triangles.empty()) {
    RTCGeometry t = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    float* v = (float*)rtcSetNewGeometryBuffer(t, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                               s.vertices.size() / 3);
    std::copy(s.vertices.begin(), s.vertices.end(), v);
    unsigned* f = (unsigned*)rtcSetNewGeometryBuffer(t, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                     3 * sizeof(unsigned), s.triangles.size() / 3);
    std::copy(s.triangles.begin(), s.triangles.end(), f);
    rtcCommitGeometry(t);
    rtcAttachGeometry(scene, t);
    rtcReleaseGeometry(t);
  }
  rtcCommitScene(scene);
  return scene;
}
