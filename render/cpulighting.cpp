// CPU lighting and morphing of vertex buffers: normals used as coordinates into a
// light texture, a grey level from the normal's depth, and positions blended
// between two meshes, written into the buffer's base arrays and uploaded.
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"

namespace {

// The mesh can feed every vertex of the buffer: it exists and has at least as many
// vertices as the buffer holds.
bool Feeds(const CObject3D* obj, const CVertexBuffer* vb) {
  return obj && obj->Vertices && vb->vertex_capacity > 0 && obj->nVertices >= vb->vertex_capacity;
}

enum Look { kPhong, kScaled, kWhite };

// Relights the buffer for the orientation m: each mesh normal through m (as a
// point, translation included) is kept as the vertex's transformed normal, gives
// the coordinates and, from its depth, the grey level.
bool Relight(CVertexBuffer* vb, const CMatrix& m, CObject3D* obj, Look look, float k) {
  if (!Feeds(obj, vb)) return false;
  vb->LockVertices();
  for (int i = 0; i < vb->vertex_capacity; ++i) {
    CVertex& v = obj->Vertices[i];
    const CVector w = v.Norm * m;
    v.NormCalc = w;
    float u = w.x * 0.5f + 0.5f, t = w.y * 0.5f + 0.5f;
    // Never below 0.5: a normal turned away keeps half the light.
    float g = w.z > -0.5f ? 0.5f : -w.z;
    if (look == kScaled) {
      g *= k;
    } else if (look == kWhite) {
      u = u * (1 - k) + 0.5f * k;
      t = t * (1 - k) + 0.5f * k;
      g = g * (1 - k) + k;
    }
    vb->SetTexCoo(i, u, t);
    vb->SetColor(i, g, g, g, 1.0f);
  }
  vb->UnlockVertices();
  return true;
}

}  // namespace

bool CVertexBuffer::PhongVertexBuffer(CObject3D* obj) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0) return false;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Map2 = v.Map;
    v.Map.Init(v.Norm.x * 0.5f + 0.5f, v.Norm.y * 0.5f + 0.5f);
    const float g = v.Norm.z > 0 ? v.Norm.z : 0.0f;
    v.Diffuse.Init(g, g, g, 1.0f);
  }
  // Positions, colours, coordinate set 0 from the mappings and set 1 from the
  // second mappings.
  CreateFrom2(obj, VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1 | VB_MAPPING);
  return true;
}

bool CVertexBuffer::ApplyPhong(const CMatrix& m, CObject3D* obj) { return Relight(this, m, obj, kPhong, 1.0f); }

bool CVertexBuffer::ApplySimplePhong(const CMatrix& m, CObject3D* obj) { return Relight(this, m, obj, kPhong, 1.0f); }

bool CVertexBuffer::ApplyPhong(const CMatrix& m, CObject3D* obj, float k) { return Relight(this, m, obj, kScaled, k); }

bool CVertexBuffer::ApplyWhitePhong(const CMatrix& m, CObject3D* obj, float k) {
  return Relight(this, m, obj, kWhite, k);
}

bool CVertexBuffer::ApplyMorph(CObject3D* a, CObject3D* b, float t) {
  if (!Feeds(a, this) || !Feeds(b, this)) return false;
  LockVertices();
  for (int i = 0; i < vertex_capacity; ++i) {
    const CVector& p = a->Vertices[i].Stok;
    const CVector& q = b->Vertices[i].Stok;
    SetVertex(i, p + (q - p) * t);
  }
  UnlockVertices();
  return true;
}
