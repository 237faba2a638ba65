// Fuzzes the textures cast from a light onto a collision mesh. The input holds a
// 48-byte head (flags of both casts, grid size, buffer room, light position,
// quad centre and half-sizes, the projector block's length), then the
// projector's object block and the receiver's. A block that does not read (or
// holds more than 300 faces, or coordinates that are not finite or beyond 1e4)
// is replaced by a square made from the head. The mesh and the quad are cast
// into a buffer of the head's room; every count must stay within the room and
// every index name a written vertex.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

struct ProjectionFuzzHead {
  uint8_t meshFlags, quadFlags;
  int8_t grid;
  uint8_t shape;  // bit 0: the projector square faces up; bit 1: the receiver's does
  uint16_t vertexRoom, indexRoom;
  float light[3];
  float centre[3];
  float a, b;
  float height;  // of the replacement projector square
  uint32_t projectorLength;
};
static_assert(sizeof(ProjectionFuzzHead) == 48, "head layout");

constexpr int kFuzzFaces = 300;
constexpr int kFuzzVertices = 4096;
constexpr float kFuzzRange = 1e4f;

C3DAPI* Interface() {
  static C3DAPI* api = [] {
    DuzodInstallRecording();
    C3DAPI* a = new C3DAPI;
    a->drawOn = 1;
    a->SetParams(17, 66);  // fill the buffers without drawing them
    return a;
  }();
  return api;
}

bool Bounded(float v) { return isfinite(v) && fabsf(v) <= kFuzzRange; }
bool Bounded(const CVector& v) { return Bounded(v.x) && Bounded(v.y) && Bounded(v.z); }

bool Usable(const CObject3D& o) {
  if (o.nFaces > kFuzzFaces || o.nVertices > kFuzzVertices || !AllFaceCornersValid(o)) return false;
  if (!Bounded(o.Coo) || !Bounded(o.Rot)) return false;
  for (int i = 0; i < o.nVertices; ++i)
    if (!Bounded(o.Vertices[i].Stok) || !Bounded(o.Vertices[i].Norm)) return false;
  for (int i = 0; i < o.nFaces; ++i)
    if (!Bounded(o.Faces[i].Norm)) return false;
  return true;
}

// A square of half-side s at height y, facing up or down, mapping (x, z).
void Square(CObject3D* o, float s, float y, bool up) {
  o->Init(4, 2);
  const CVector p[4] = {{-s, y, -s}, {s, y, -s}, {s, y, s}, {-s, y, s}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
    o->Vertices[i].Map = CVector2{{p[i].x}, {p[i].z}};
  }
  o->Faces[0].Init(0, up ? 1 : 2, up ? 2 : 1);
  o->Faces[1].Init(0, up ? 2 : 3, up ? 3 : 2);
  for (int f = 0; f < 2; ++f) o->Faces[f].Norm = o->Faces[f].NormCalc = CVector{0, up ? 1.0f : -1.0f, 0};
  o->SetFaces();
}

// One block from the reader, or the square when it does not serve.
void Read(CObject3D* o, const uint8_t* data, size_t size, float s, float y, bool up) {
  CDataReader r;
  r.get(data, (int)size);
  if (size > 0 && o->read(&r) == 1 && Usable(*o)) return;
  o->Free();
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Flags = 0;
  Square(o, s, y, up);
}

void Check(const CVertexBuffer& vb) {
  if (vb.vertex_count < 0 || vb.vertex_count > vb.vertex_capacity) __builtin_trap();
  if (vb.index_count < 0 || vb.index_count > vb.index_capacity || vb.index_count % 3) __builtin_trap();
  for (int i = 0; i < vb.index_count; ++i)
    if (vb.indices[i] < 0 || vb.indices[i] >= vb.vertex_count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  C3DAPI* api = Interface();
  ProjectionFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  const CVector L{h.light[0], h.light[1], h.light[2]}, C{h.centre[0], h.centre[1], h.centre[2]};
  if (!Bounded(L) || !Bounded(C) || !Bounded(h.a) || !Bounded(h.b) || !Bounded(h.height)) return 0;
  const size_t first = h.projectorLength < size ? h.projectorLength : size;

  CObject3D projector, receiver;
  Read(&projector, data, first, 0.5f, h.height, h.shape & 1);
  Read(&receiver, data + first, size - first, 5, 0, (h.shape & 2) == 0);

  CVertexBuffer vb;
  vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_MAPPING | VB_TEX1;
  vb.Init(h.vertexRoom % 4096, h.indexRoom % 8192);
  vb.vertex_count = vb.index_count = 0;  // an empty buffer of that room
  api->shadowMappedBuffer = &vb;
  api->SetLightPoint(0, L, 1, 1, 1, 0, 50);
  {
    CCollisionMesh mesh;
    mesh.Init2(&receiver, 0, 0, 6);
    CMatrix id;
    id.Id();
    mesh.OwnerMatrix(id);
    api->LightProjectMesh(0, &projector, &mesh, h.meshFlags);
    Check(vb);
    api->LightProjectTextureMesh(0, C, h.a, h.b, &mesh, h.grid, h.quadFlags);
    Check(vb);
    mesh.Tree.Free();
  }
  api->shadowMappedBuffer = &api->shadowMapped;
  vb.Release();
  projector.Free();
  receiver.Free();
  DuzodClearLog();
  return 0;
}
