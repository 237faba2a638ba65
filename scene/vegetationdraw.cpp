// Beside the frame: the vegetation shadows laid on the world objects drawn over
// the view, the precalculated copy of a world object through the scene's mesh
// generator, and the setters the editor, the loader and the scripts call.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/matrix.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

QEL::MeshGenerator::~MeshGenerator() { DeleteGenerator(generator); }

namespace {

// Render-state values of the vegetation pass.
const int kDepthWriteOff = 17, kCullFront = 5, kAlphaEnable = 264, kAlphaDisable = 265, kGreater = 257;
const int kAlphaReference = 128, kDepthBias = 8;

}  // namespace

// Draws the vegetation shadow buffer of every world object in view, in the given
// order, moved towards the sun off the surfaces they lie on.
static void DrawVegetalShadows(QEL* q, bool backwards) {
  C3DAPIBASE* api = q->Renderer;
  if (q->nbVegetals <= 0 || !api) return;
  CMatrix world;
  world.Id();
  world.Translation(-0.05f * q->DayLightVector.x, -0.05f * q->DayLightVector.y, -0.05f * q->DayLightVector.z);
  api->LoadWorldMatrix(world);
  api->SetParams(1, 1);
  api->SetParams(1, kDepthWriteOff);
  api->SetParams(4, kCullFront);
  api->SetParams(6, 0);
  api->SetParams(21, kAlphaEnable);
  api->SetParams(21, kAlphaReference);
  api->SetParams(21, kGreater);
  api->SetTextureTranslate(RENDER_LIT_OFFSET);
  api->SetParams(11, kDepthBias);

  const int count = q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS;
  for (int k = 0; k < count; ++k) {
    const int i = backwards ? count - 1 - k : k;
    CVertexBuffer* vb = q->VegetalShadowVB[i];
    if (!vb || !q->World[i] || !q->World[i]->InView) continue;
    if (q->vegetalDynamicShadows) {
      CVertexBuffer* fx = q->SceneEffects[FX_SHADOWVEGETALS];
      api->SetEffectContext(q->vegetalShadowContext);
      api->SetEffect(fx);
      if (fx) {
        fx->setMatrixViewProj("VIEWPROJ");
        fx->setMatrixWorld("WORLD");
      }
      api->SetVertexBuffer(vb);
      api->DrawVertexBuffer();
      api->SetEffect(nullptr);
      api->SetEffectContext(nullptr);
    } else if (vb->effect) {
      api->SetEffect(nullptr);  // no effect selected over the buffer's own
      api->SetVertexBuffer(vb);
      api->DrawVertexBuffer();
    }
  }

  api->SetParams(11, 0);
  api->SetParams(21, kAlphaDisable);
  api->SetTextureTranslate(0);
}

void QEL::DrawShadowMaps() { DrawVegetalShadows(this, false); }

void QEL::DrawShadowMapsDec() { DrawVegetalShadows(this, true); }

// The object values a precalculated copy takes from its world object.
static void TakeObjectValues(CObject3D* copy, const CObject3D* o) {
  copy->Coo = o->Coo;
  copy->Rot = o->Rot;
  memcpy(copy->Params, o->Params, sizeof copy->Params);
  copy->nPlanes = o->nPlanes;
  memcpy(copy->Properties, o->Properties, 16 * sizeof copy->Properties[0]);
  copy->Status = o->Status;
  copy->ReflectBuild = o->ReflectBuild;
  copy->Status4 = o->Status4;
  for (int v = 0; v < copy->nVertices; ++v) copy->Vertices[v].Diffuse.Init(1, 1, 1, 1);
  copy->SetFaces();
  copy->CalculateNormals(-1);
}

void QEL::CreateVertexBufferc(int n, int mode, CObject3D* o) {
  if (mode != 1 || !o || n < 0 || n >= SCENE_OBJECTS) return;
  // Light-map pages: V the next page, L moved by the face's tag (tags fit in 3 bits).
  static const int shift[8] = {0, 0, 2, 3, 4, 5, 6, 7};
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    face.nLV = face.nL + 1;
    const int t = face.tag & 7;
    face.nL = t ? face.nL + shift[t] : 0;
  }
  o->SetFaces();
  o->CalculateNormals(-1);

  CGenerator*& g = meshGenerator.generator;
  if (!g) g = NewGenerator(150000, 50000);
  if (!g) return;
  g->nVertices = 0;
  g->nFaces = 0;
  g->AddPlanar(o);
  CObject3D* copy = g->pResObjet();
  CObject3D* spare = Displacement ? copy->Duplicate2() : nullptr;
  TakeObjectValues(copy, o);
  if (spare) TakeObjectValues(spare, o);
  // The copies the slot held go first (o may be one of them: it is read by now).
  if (WorldPartsB[n] != WorldParts[n]) DeleteObject(WorldPartsB[n]);
  DeleteObject(WorldParts[n]);
  WorldParts[n] = copy;
  WorldPartsB[n] = spare;
}

void QEL::SetEnviroPrecalc(int value) { environmentTexture = value; }

void QEL::SetThumb(char* data, int size) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(data);
  if (Thumbnail.Data != bytes) free(Thumbnail.Data);
  Thumbnail.Data = bytes;
  Thumbnail.Size = bytes && size > 0 ? size : 0;
}

void QEL::SetDumpName(char* path) {
  if (!path) return;
  const size_t n = strlen(path);
  if (n >= sizeof RawDataFileName) return;
  memcpy(RawDataFileName, path, n + 1);
}

void QEL::ReloadBumpMaps() {
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& b = BumpMaps[s];
    if (b.Present) CreateBumpMap(s, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
  }
}

void QEL::BSPHighPrecision() {}

void QEL::BSPLowPrecision() {}

void QEL::SetFog(int mode, float a, float b, float c) {
  fogValues[0] = a;
  fogValues[1] = b;
  fogValues[2] = c;
  fogMode = mode;
}
