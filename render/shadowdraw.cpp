// Stencil shadow volumes found on the CPU: the silhouette of a mesh as seen
// from a light, extruded and drawn twice into the stencil buffer, and the
// variant that draws immediate quads for the faces hiding a point from the
// light.
#include <math.h>    // Required for: fabsf(), sqrtf()
#include <stdint.h>  // Required for: int32_t, uint32_t
#include <stdlib.h>  // Required for: realloc(), free()
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/placement.h"
#include "render/shadowvolume.h"

namespace {

// Edges the shadow-volume buffer takes at once: six indices an edge in 20,000.
const int kBatchEdges = 3333;
// The far side of the volume: five times the light-to-edge vector beyond the
// edge.
const float kExtrusion = 5.0f;
const float kThird = 0.33333334f;

bool Inside(int v, int n) { return v >= 0 && v < n; }
bool FaceInside(const CFace& f, int n) { return Inside(f.v0, n) && Inside(f.v1, n) && Inside(f.v2, n); }

CVector LightPosition(const C3DAPIBASE* api, int n) {
  const float* p = api->lights[n].pos;
  return CVector{p[0], p[1], p[2]};
}

CVector Centre(const CObject3D* obj, const CFace& f) {
  const CVertex* v = obj->Vertices;
  return (v[f.v0].Calc * kThird) + (v[f.v1].Calc * kThird) + (v[f.v2].Calc * kThird);
}

// 1 / sqrt(x): the bit estimate refined by one Newton step.
float ReciprocalRoot(float x) {
  int32_t i;
  memcpy(&i, &x, 4);
  const uint32_t b = 0x5F3759DFu - static_cast<uint32_t>(i >> 1);
  float y;
  memcpy(&y, &b, 4);
  return y * (1.5f - 0.5f * x * y * y);
}

CVector Unit(const CVector& v) { return v * ReciprocalRoot(v.dot(v)); }

// Undirected edges in the order first added, each kept once.
struct Silhouette {
  int* ends = nullptr;  // a, b pairs
  int count = 0;
  int room = 0;
  DirectedEdgeTable seen;

  ~Silhouette() { free(ends); }
  // False when memory runs out.
  bool Add(int a, int b) {
    bool added = false;
    if (seen.Add(a < b ? a : b, a < b ? b : a, 0, &added) < 0) return false;
    if (!added) return true;
    if (count == room) {
      const int grown = room ? 2 * room : 256;
      int* more = static_cast<int*>(realloc(ends, sizeof(int) * 2 * static_cast<size_t>(grown)));
      if (!more) return false;
      ends = more;
      room = grown;
    }
    ends[2 * count] = a;
    ends[2 * count + 1] = b;
    ++count;
    return true;
  }
};

}  // namespace

void C3DAPI::DrawShadowVolume(int light, CObject3D* obj) {
  if (!drawOn || !stencilOn || !obj || light < 0 || light >= RENDER_LIGHTS) return;
  CMatrix id;
  id.Id();
  LoadWorldMatrix(id);

  // Placement: the physics body (editor only), the object's own matrices, or its
  // rotation and position.
  CMatrix M, R;
  PlaceObject(obj, obj, &M, &R);
  obj->Calculate(&M, &R);

  const int nv = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0;
  const CVector L = LightPosition(this, light);

  // Facing: tag 1 towards the light. Faces with a corner outside the mesh take
  // no part.
  for (int f = 0; f < nf; ++f) {
    CFace& face = obj->Faces[f];
    face.tag = 1;
    if (!FaceInside(face, nv) || (L - Centre(obj, face)).dot(face.NormCalc) < 0) face.tag = 0;
  }

  // Neighbours across each edge: the first other face holding it reversed.
  DirectedEdgeTable directed;
  if (nf > (1 << 29) || !directed.Init(3 * nf)) return;
  bool added = false;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    if (directed.Add(face.v0, face.v1, f, &added) < 0 || directed.Add(face.v1, face.v2, f, &added) < 0 ||
        directed.Add(face.v2, face.v0, f, &added) < 0)
      return;
  }
  Silhouette edges;
  if (!edges.seen.Init(3 * nf)) return;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (face.tag != 1 || !FaceInside(face, nv)) continue;
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const int s = directed.Find(c[k + 1], c[k]);
      if (s < 0) continue;  // an open edge
      const int other = directed.slots[s].first != f ? directed.slots[s].first : directed.slots[s].second;
      if (other < 0 || obj->Faces[other].tag != 0) continue;
      if (!edges.Add(c[k], c[k + 1])) return;
    }
  }
  if (edges.count == 0) return;

  // The volume in batches that fit the buffer, each drawn twice.
  CVertexBuffer* vb = &immediateBuffers[2];
  int batch = kBatchEdges;
  if (vb->vertex_capacity / 4 < batch) batch = vb->vertex_capacity / 4;
  if (vb->index_capacity / 6 < batch) batch = vb->index_capacity / 6;
  if (batch <= 0 || !vb->positions || !vb->indices) return;
  for (int first = 0; first < edges.count; first += batch) {
    const int n = edges.count - first < batch ? edges.count - first : batch;
    vb->LockVertices();
    vb->LockIndices();
    for (int k = 0; k < n; ++k) {
      const CVector A = obj->Vertices[edges.ends[2 * (first + k)]].Calc;
      const CVector B = obj->Vertices[edges.ends[2 * (first + k) + 1]].Calc;
      vb->SetVertex(4 * k, A);
      vb->SetVertex(4 * k + 1, B);
      vb->SetVertex(4 * k + 2, B + kExtrusion * (B - L));
      vb->SetVertex(4 * k + 3, A + kExtrusion * (A - L));
      for (int j = 0; j < 4; ++j) vb->SetColor(4 * k + j, 1, 1, 1, 1);
      vb->SetIndices(2 * k, 4 * k, 4 * k + 1, 4 * k + 2);
      vb->SetIndices(2 * k + 1, 4 * k, 4 * k + 2, 4 * k + 3);
    }
    vb->vertex_count = 4 * n;
    vb->index_count = 6 * n;
    vb->UnlockVertices();
    vb->UnlockIndices();

    SetParams(9, 19);
    SetParams(12, 22);
    SetParams(4, 4);
    SetVertexBuffer(vb);
    DrawVertexBuffer();
    SetParams(12, 23);
    SetParams(4, 5);
    DrawVertexBuffer();
    SetParams(4, 4);
  }
}

namespace {

// One pass of the exotic volume: the states, then three quads a face of the
// tag.
void ExoticPass(C3DAPI* api, CObject3D* obj, int tag, int stencil, int cull, const CVector& L, float e) {
  api->SetParams(1, 1);
  api->SetParams(1, 17);
  api->SetParams(9, 19);
  api->SetParams(12, stencil);
  api->SetParams(4, cull);
  const int nv = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (face.tag != tag || !FaceInside(face, nv)) continue;
    const CVector c = Centre(obj, face) - L;
    const float length = sqrtf(c.dot(c));
    const float along = length > 0 ? c.dot(face.NormCalc) / length : 0.0f;
    const float fx = along > 0 ? e : 0.0f;
    const int corners[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const CVector P = obj->Vertices[corners[k]].Calc, Q = obj->Vertices[corners[k + 1]].Calc;
      api->Quad_Flat(P, Q, Q + fx * Unit(Q - L), P + fx * Unit(P - L), 1, 1, 1);
    }
  }
}

}  // namespace

void C3DAPI::DrawShadowVolumeExotic(int light, CObject3D* obj, CMatrix world, CMatrix orientation, CVector point,
                                    float extrusion) {
  if (!drawOn || !obj || light < 0 || light >= RENDER_LIGHTS) return;
  obj->Calculate(&world, &orientation);
  CMatrix id;
  id.Id();
  LoadWorldMatrix(id);
  const float e = fabsf(extrusion);
  CVector L = LightPosition(this, light);

  // Faces with the light behind their plane that the light-to-point segment
  // meets.
  const int nv = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0;
  for (int f = 0; f < nf; ++f) {
    CFace& face = obj->Faces[f];
    face.tag = 0;
    if (!FaceInside(face, nv)) continue;
    const int c[3] = {face.v0, face.v1, face.v2};
    bool behind = true;
    for (int k = 0; k < 3; ++k) {
      face.v[k] = &obj->Vertices[c[k]];
      if ((obj->Vertices[c[k]].Calc - L).dot(face.NormCalc) < 0) behind = false;
    }
    if (behind && obj->IntersectFaceApprox(L, point, &face)) face.tag = 1;
  }

  ExoticPass(this, obj, 1, 22, 4, L, e);
  ExoticPass(this, obj, 1, 23, 5, L, e);
  SetParams(1, 0);
  SetParams(9, 19);
  SetParams(12, 89);
  Quad(0, 0, (float)GetWidth(), (float)GetHeight(), 0, 0, 1, 1, 1, 1, 1);
  ExoticPass(this, obj, 0, 22, 4, L, e);
  ExoticPass(this, obj, 0, 23, 5, L, e);
}
