// Emitters: world objects of status 55, textured surfaces whose image the scene
// casts onto the other world objects as if a light shone through them (a
// stained window throwing its colours on the floor). Each receiver gets one
// buffer of projected triangles, built after the Calculate pass and drawn over
// the scene every frame with the light-map effect, which multiplies each pixel
// by the colour beneath. Moving an emitter or a receiver does not update them.
#include <string.h>

#include <algorithm>

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/builder/builder.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

const int kEmitter = 55;
const char kNoEmittance[] = "NOEMITANCE";
// A receiver's buffer: positions, colour and one coordinate pair (the light-map
// effect's layout), and its room.
const int kFormat = VB_BUFFER_OBJECTS | VB_MAPPING | VB_TEX0 | VB_COLOURS | VB_POSITIONS;
const int kVertices = 12000, kIndices = 27000;
const int kGeneratorRoom = 30000;
// Render-state values.
const int kCullCounterClockwise = 5, kDepthWriteOff = 17, kProjectionBias = 12;
const float kLightRange = 50;

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS; }

bool IsEmitter(const CObject3D* o) { return o && o->Status == kEmitter; }

// The emitter's light: one unit from its origin, against its faces' mean normal,
// placed by its rotation and position. False for an emitter without faces or
// whose normals cancel out, which casts nothing.
bool EmitterLight(CObject3D* e, CVector* L) {
  if (!e->Faces || e->nFaces <= 0) return false;
  CVector v{0, 0, 0};
  for (int i = 0; i < e->nFaces; ++i) v += e->Faces[i].Norm;
  v = v / float(e->nFaces);
  v = v * -1.0f;
  const float length = v.Norme();
  if (!(length > 0) || !(length < 1e30f)) return false;
  v = v / length;
  CMatrix M;
  M.Id();
  M.RotationDegre(e->Rot);
  M.Translation(e->Coo);
  *L = v * M;
  return true;
}

// World object o as the emitters see it: a copy (inverted unless o is of status
// 0) in world space, welded and re-triangulated, normals computed, at the origin.
CObject3D* Receiver(CGenerator** room, CObject3D* o) {
  CObject3D* copy = o->Status == 0 ? o->Duplicate2() : o->Inverse2();
  if (!copy) return nullptr;
  // The generator grows to take the whole copy.
  CGenerator* gen =
      GeneratorRoom(room, std::max(kGeneratorRoom, copy->nVertices), std::max(kGeneratorRoom, copy->nFaces));
  if (!gen) {
    DeleteObject(copy);
    return nullptr;
  }
  copy->Calculate();
  gen->AddCalc(copy);
  DeleteObject(copy);
  CObject3D* raw = gen->pResObjet();
  if (!raw) return nullptr;
  CObject3D* recv = _Optimize(raw);
  DeleteObject(raw);
  if (!recv) return nullptr;
  recv->CalculateNormals(-1);
  recv->Coo = CVector{0, 0, 0};
  recv->Rot = CVector{0, 0, 0};
  recv->Flags = 0;
  return recv;
}

}  // namespace

void QEL::LightMapsInit() {
  const int saved = HighPrecision;
  SetLowPrecision();
  if (RawDataFileName[0] && RawDataInMemory == 0) RawData(1);
  const int count = WorldCount(this);
  bool any = false;
  for (int i = 0; i < count && !any; ++i) any = IsEmitter(World[i]);
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  CGenerator* gen = nullptr;
  if (any && api) {
    for (int j = 0; j < SCENE_SLOTS; ++j) {
      if (!Textures[j].Present) continue;
      api->FreeTexture(RENDER_LIT_OFFSET + j);
      GenerateFakeBumpTexture(j, reinterpret_cast<char*>(BumpMaps[j].Pixels), BumpMaps[j].Width, BumpMaps[j].Height);
    }
    if (RawDataFileName[0] && RawDataInMemory == 1) RawData(0);
    api->SetAmbient(Ambient.r, Ambient.g, Ambient.b);
    api->SetParams(17, 66);
    gen = NewGenerator(kGeneratorRoom, kGeneratorRoom);
  }
  for (int w = 0; gen && w < count; ++w) {
    CObject3D* o = World[w];
    if (!o || IsEmitter(o) || strncmp(o->Name, kNoEmittance, sizeof kNoEmittance) == 0) continue;
    CObject3D* recv = Receiver(&gen, o);
    if (!recv) continue;
    ReleaseVertexBuffer(WorldLightmapVB[w]);
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(api);
    vb->format = kFormat;
    vb->Init(kVertices, kIndices);
    vb->vertex_count = vb->index_count = 0;
    WorldLightmapVB[w] = vb;
    api->shadowMappedBuffer = vb;
    CCollisionMesh mesh;
    mesh.Init2(recv, 0, 0, 6);
    CMatrix id;
    id.Id();
    mesh.OwnerMatrix(id);
    bool first = true;
    for (int k = 0; k < count; ++k) {
      CObject3D* e = World[k];
      if (!IsEmitter(e)) continue;
      e->Flags = 0;
      CVector L;
      if (!EmitterLight(e, &L)) continue;
      api->SetParams(4, kCullCounterClockwise);
      api->SetParams(6, 1);
      api->SetTexture(e->Faces[0].nT);
      const int n = api->lightCount;
      api->SetLightPoint(n, L, 1, 1, 1, 0, kLightRange);
      api->LightProjectMesh(n, e, &mesh, first ? 1 : 0);
      api->lightCount = n;
      first = false;
    }
    if (vb->index_count <= 0) ReleaseVertexBuffer(WorldLightmapVB[w]);
    mesh.Tree.Free();
    DeleteObject(recv);
  }
  DeleteGenerator(gen);
  if (api) api->shadowMappedBuffer = &api->shadowMapped;
  if (saved) {
    SetHighPrecision();
    HighPrecision = saved;
  } else {
    SetLowPrecision();
  }
}

void QEL::LightMapsKill() {
  for (int i = 0; i < SCENE_OBJECTS; ++i) ReleaseVertexBuffer(WorldLightmapVB[i]);
}

void QEL::DrawLightMaps() {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  // Without a buffer in view the frame's states are left as they are.
  const int count = WorldCount(this);
  bool any = false;
  for (int i = 0; i < count && !any; ++i) any = WorldLightmapVB[i] && World[i] && World[i]->InView;
  if (!any) return;
  CMatrix id;
  id.Id();
  api->LoadWorldMatrix(id);
  api->SetParams(1, 1);
  api->SetParams(1, kDepthWriteOff);
  api->SetParams(4, kCullCounterClockwise);
  api->SetParams(6, 0);
  api->SetTextureTranslate(0);
  api->SetParams(11, kProjectionBias);
  CVertexBuffer* fx = SceneEffects[FX_LIGHTMAPS];
  api->SetEffect(fx);
  for (int i = 0; i < count; ++i) {
    CVertexBuffer* vb = WorldLightmapVB[i];
    if (!vb || !World[i] || !World[i]->InView) continue;
    if (fx) {
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrixWorld("WORLD");
    }
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
  }
  api->SetEffect(nullptr);
  api->SetParams(11, 0);
  api->SetTextureTranslate(0);
}
