// The ground grid, drawn through the rendering interface: the square as one
// flat quad, the lines as 3D lines, the arrow marks as triangles of a buffer
// of the grid's own with the built-in colour effect.
#include "editor/tabs/grid.h"

#include "editor/state/extra_tabs.h"  // Required for: TOGGLE_GRID, TAG_ANIM_SHOWGRID
#include "editor/tabs/loadqel.h"      // Required for: processing_world_illumination
#include "foundation/globals.h"       // Required for: ANIM, MVIEW
#include "render/api.h"
#include "render/builtin_effects.h"  // Required for: effect_hll_diffuse_nomap
#include "scene/qel.h"

int inittriflat = 0;
CVertexBuffer* triflatvb = nullptr;

namespace {

const int kGridVertices = 3072;
const int kMarks = 15;

void MakeBuffer() {
  triflatvb = new CVertexBuffer;
  triflatvb->format = 0x4000003;  // positions and colours
  triflatvb->Init(kGridVertices, kGridVertices);
  triflatvb->LockIndices();
  for (int t = 0; t < kGridVertices / 3; ++t) triflatvb->SetIndices(t, 3 * t, 3 * t + 1, 3 * t + 2);
  triflatvb->UnlockIndices();
  inittriflat = 1;
}

float GridHeight() {
  if (processing_world_illumination) return 0.0f;
  float h = 0.0f;
  const int n = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  for (int i = 0; i < n; ++i)
    if (Scene.World[i] && Scene.World[i]->Bounds[3] > h) h = Scene.World[i]->Bounds[3];
  return h;
}

// Four triangles of one mark; along z unless `alongX` (then x and z swap).
int Mark(int v, float h, float at, bool alongX, float r, float g, float b) {
  auto place = [alongX](float x, float y, float z) { return alongX ? CVector{z, y, x} : CVector{x, y, z}; };
  const CVector A = place(-0.02020726f, h + 0.035f, at - 0.14f);
  const CVector B = place(0.02020726f, h + 0.035f, at - 0.14f);
  const CVector C = place(0.0f, h - 0.04041452f, at - 0.14f);
  const CVector T = place(0.0f, h, at);
  const CVector corners[12] = {A, B, T, B, C, T, C, A, T, A, B, C};
  for (const CVector& p : corners) {
    triflatvb->SetVertex(v, p);
    triflatvb->SetColor(v, r, g, b, 1.0f);
    ++v;
  }
  return v;
}

void DrawMarks(float h) {
  triflatvb->LockVertices();
  int v = 0;
  for (int n = 1; n <= kMarks; ++n) v = Mark(v, h, 4.0f * n, false, 0, 0, 1);
  for (int n = 1; n <= kMarks; ++n) v = Mark(v, h, 4.0f * n, true, 1, 0, 0);
  triflatvb->UnlockVertices();
  triflatvb->index_count = v;

  CVertexBuffer* keptBuffer = Render.vertexBuffer;
  CVertexBuffer* keptEffect = Render.effect;
  CVertexBuffer* fx = &effect_hll_diffuse_nomap;
  fx->setTexture("Tex", Render.textures[0]);
  fx->setMatrixWorldViewProj("MODEL");
  Render.SetEffect(fx);
  Render.SetVertexBuffer(triflatvb);
  Render.DrawVertexBuffer();
  Render.vertexBuffer = keptBuffer;
  Render.effect = keptEffect;
}

}  // namespace

void DrawGrid() {
  if (ANIM && !TAG_ANIM_SHOWGRID) return;
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrixId();
  Render.SetTexture(1023);
  Render.SetParams(6, 0);
  Render.SetParams(4, 0);
  Render.SetParams(1, 1);
  if (!inittriflat) MakeBuffer();
  if (TOGGLE_GRID) {
    const float h = GridHeight();
    Render.SetParams(6, 18);
    Render.SetTexture(1023);
    Render.SetParams(1, 0);
    Render.SetParams(1, 1);
    Render.SetParams(1, 17);
    Render.Quad_Flat(CVector{-128, h, -128}, CVector{128, h, -128}, CVector{128, h, 128}, CVector{-128, h, 128}, 0.2f,
                     0.2f, 0.2f);
    Render.SetParams(6, 0);
    for (int j = -8; j <= 7; ++j)
      for (int offset = 4; offset <= 12; offset += 4) {
        const float c = 16.0f * j + offset;
        Render.Line(CVector{c, h, -128}, CVector{c, h, 128}, 0.8f, 0.8f, 0.8f);
        Render.Line(CVector{-128, h, c}, CVector{128, h, c}, 0.8f, 0.8f, 0.8f);
      }
    for (int k = -8; k <= 8; ++k) {
      const float c = 16.0f * k;
      if (k == 0) {
        Render.Line(CVector{0, h, -128}, CVector{0, h, 128}, 0, 0, 1);
        Render.Line(CVector{-128, h, 0}, CVector{128, h, 0}, 1, 0, 0);
      } else {
        Render.Line(CVector{c, h, -128}, CVector{c, h, 128}, 0, 0, 0);
        Render.Line(CVector{-128, h, c}, CVector{128, h, c}, 0, 0, 0);
      }
    }
    DrawMarks(h);
  }
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
}

void ReleaseGrid() {
  if (!triflatvb) return;
  triflatvb->Release();
  delete triflatvb;
  triflatvb = nullptr;
  inittriflat = 0;
}
