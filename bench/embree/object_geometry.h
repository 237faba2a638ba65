// An Embree 3 triangle geometry of an object's faces, for the pairs that put
// our objects in Embree scenes.
#pragma once

#include <embree3/rtcore.h>

#include "mesh/object/object3d.h"

// The faces of o at its vertices' calculated places (Calc) or stored ones
// (Stok), filled but not committed.
inline RTCGeometry ObjectGeometry(RTCDevice device, const CObject3D* o, bool calculated) {
  RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  float* v = (float*)rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                             (size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = calculated ? o->Vertices[i].Calc : o->Vertices[i].Stok;
    v[3 * i] = p.x, v[3 * i + 1] = p.y, v[3 * i + 2] = p.z;
  }
  unsigned* f = (unsigned*)rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                   (size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i)
    f[3 * i] = (unsigned)o->Faces[i].v0, f[3 * i + 1] = (unsigned)o->Faces[i].v1, f[3 * i + 2] = (unsigned)o->Faces[i].v2;
  return g;
}
