// Immediate triangles and quads of the interface: single primitives drawn at once
// through the two one-quad buffers, 2D quads appended to the quad batches, and the
// grey relighting of the current buffer from a mesh's normals.
#include <math.h>  // Required for: sinf(), cosf()

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/backend.h"  // Required for: RenderOpenGL()
#include "render/builtin_effects.h"

namespace {

// The viewer's OpenGL build keeps off-screen surfaces bottom row first: a
// stage-0 texture that is a surface (a negative number) is read with v turned
// over, and depth quads drawn into a surface are mirrored top to bottom.
bool ReadsSurface(const C3DAPI* api) { return RenderOpenGL() && api->textures[0] < 0; }
float SurfaceV(const C3DAPI* api, float v) { return ReadsSurface(api) ? 1 - v : v; }
bool DrawsIntoSurface(C3DAPI* api) { return RenderOpenGL() && api->GetSurfaceActive() != RENDER_TARGET_WINDOW; }

// Depth of the depth quads: z in the editor, 0.5 - 0.5 z on OpenGL's -1 to 1 range.
float QuadDepthOf(float z) { return RenderOpenGL() ? 0.5f - 0.5f * z : z; }

// y of a quad corner made relative to the viewport centre: mirrored about the
// viewport's horizontal centre line (half height hh, rounded toward zero) when
// `mirror` is set.
float ShiftY(const C3DAPI* api, float y, bool mirror) {
  const float oy = api->quadDecal[1], cy = api->screen.m[13];
  if (!mirror) return y + oy - cy;
  const float hh = (float)(int)api->screen.m[5];
  return 2 * hh + oy - cy - y;
}

// One corner of an immediate primitive.
struct Corner {
  CVector p;
  float r, g, b, a;
  float u, v;
};

// How the effect's parameters are set.
enum Setting {
  kWorld,      // "MODEL" := world x view x projection
  kWorldTex,   // the same, and "Tex" := the stage-0 texture
  kProj2D,     // "MODEL" := the 2D projection
  kAlphaTest,  // the 2D alpha-tested quad effect: "Tex", "ALPHA", "PROJ"
};

// Fills the colour buffer (textured false) or the textured buffer with n corners
// (3 or 4) and draws `indices` indices of it with the built-in effect of the
// setting; indices 0 draws the count the buffer already holds. The textured
// buffer's count goes back to 6 afterwards.
void Draw(C3DAPI* api, bool textured, const Corner* c, int n, int indices, Setting setting) {
  if (!api->drawOn) return;
  CVertexBuffer& buffer = textured ? api->immediateQuad : api->immediateQuadColour;
  // The one-quad buffers exist once video set-up made them.
  if (buffer.vertex_capacity < 4 || buffer.index_capacity < 6 || !buffer.positions) return;

  buffer.LockVertices();
  for (int i = 0; i < n; ++i) {
    buffer.SetVertex(i, c[i].p);
    buffer.SetColor(i, c[i].r, c[i].g, c[i].b, c[i].a);
    if (textured) buffer.SetTexCoo(i, c[i].u, c[i].v);
  }
  buffer.UnlockVertices();
  if (indices > 0) buffer.index_count = indices;

  const unsigned char keptBatch = api->drawingBatch;
  api->drawingBatch = 1;
  CVertexBuffer* keptBuffer = api->vertexBuffer;
  CVertexBuffer* keptEffect = api->effect;

  CVertexBuffer* fx;
  if (setting == kAlphaTest) {
    fx = &effect_hll_quads_alphatest;
    fx->setTexture("Tex", api->textures[0]);
    fx->setFloat("ALPHA", api->alphaRef);
    fx->setMatrix("PROJ", api->proj2D);
  } else {
    fx = textured ? &effect_hll_diffuse_model : &effect_hll_diffuse_nomap;
    if (textured || setting == kWorldTex) fx->setTexture("Tex", api->textures[0]);
    if (setting == kProj2D)
      fx->setMatrix("MODEL", api->proj2D);
    else
      fx->setMatrixWorldViewProj("MODEL");
  }
  api->SetEffect(fx);
  api->SetVertexBuffer(&buffer);
  api->DrawVertexBuffer();

  api->vertexBuffer = keptBuffer;
  api->effect = keptEffect;
  api->drawingBatch = keptBatch;
  api->immediateQuad.index_count = 6;
}

// The face record holds no colour of its own: its forms draw in opaque white.
void FaceColour(Corner* c) { c->r = c->g = c->b = c->a = 1.0f; }

void VertexColour(Corner* c, const CVertex& v, bool alpha) {
  c->r = v.Diffuse.r, c->g = v.Diffuse.g, c->b = v.Diffuse.b;
  c->a = alpha ? v.Diffuse.a : 1.0f;
}

// Where a face's corners come from.
enum Position { kStok, kCalc, kCalcYNegated };
enum Colour { kFace, kFaceOpaque, kVertex, kVertexOpaque };
enum Mapping { kNone, kFaceCorners, kVertexMaps };

// One triangle of a face; nothing for a null face or a face without its vertex
// pointers.
void FaceTriangle(C3DAPI* api, const CFace* f, bool textured, Position position, Colour colour, Mapping mapping) {
  if (!f || !f->v[0] || !f->v[1] || !f->v[2]) return;
  const CVector2* corners[3] = {&f->mp0, &f->mp1, &f->mp2};
  Corner c[3];
  for (int k = 0; k < 3; ++k) {
    const CVertex& v = *f->v[k];
    c[k].p = position == kStok ? v.Stok : v.Calc;
    if (position == kCalcYNegated) c[k].p.y = -c[k].p.y;
    if (colour == kVertex || colour == kVertexOpaque)
      VertexColour(&c[k], v, colour == kVertex);
    else
      FaceColour(&c[k]);
    const CVector2 uv = mapping == kFaceCorners ? *corners[k] : mapping == kVertexMaps ? v.Map : CVector2{{0}, {0}};
    c[k].u = uv.x, c[k].v = textured ? SurfaceV(api, uv.y) : uv.y;
  }
  Draw(api, textured, c, 3, 3, kWorld);
}

Corner Plain(const CVector& p, float r, float g, float b, float a) { return Corner{p, r, g, b, a, 0, 0}; }

// A 2D corner made relative to the viewport centre, at depth 0.5.
Corner Flat2D(const C3DAPI* api, float x, float y, float r, float g, float b, float a, float u, float v) {
  return Corner{CVector{x - api->screen.m[12], y - api->screen.m[13], 0.5f}, r, g, b, a, u, v};
}

// ---------------------------------------------------------------------------
// Batched quads.

// A quad wholly outside the viewport (sides compared before the shift).
bool Outside(const C3DAPI* api, float x, float y, float w, float h) {
  return x + w < api->clipRect[0] || y + h < api->clipRect[1] || x > api->clipRect[2] || y > api->clipRect[3];
}

// Makes room in the batch for one more quad: the batch is drawn when full (or when
// `flush` asks for it). Returns its first vertex, or -1 when there is no batch or
// it could not be drawn now (a batch is being drawn).
int Room(C3DAPI* api, CVertexBuffer& batch, int& count, bool flush) {
  const int room = QuadRoom(batch);
  if (room <= 0) return -1;
  if (flush || count >= room) api->Flush();
  if (count < 0 || count >= room) return -1;
  return 4 * count;
}

// Writes one quad's four corners (x0, y0)-(x1, y1) at vertex v.
void PutCorners(CVertexBuffer& batch, int v, const float (&x)[4], const float (&y)[4], float z, float r, float g,
                float b, float a, float s0, float t0, float s1, float t1) {
  const float u[4] = {s0, s1, s1, s0}, t[4] = {t0, t0, t1, t1};
  for (int k = 0; k < 4; ++k) {
    batch.SetVertex(v + k, x[k], y[k], z);
    batch.SetColor(v + k, r, g, b, a);
    batch.SetTexCoo(v + k, u[k], t[k]);
  }
}

// Appends a w x h rectangle at (x, y) to the quad batch. The batch is drawn
// first when full, and when `apart` and plain quads wait in it. mirror: the
// corners are mirrored as a quad drawn into a surface is.
void AppendQuad(C3DAPI* api, float x, float y, float w, float h, float z, float s0, float t0, float s1, float t1,
                float r, float g, float b, float a, bool apart = false, bool mirror = false) {
  if (api->quadCount2 > 0) api->Flush();
  const int v = Room(api, api->quads, api->quadCount, apart && api->quadCount > 0 && api->quadsDepth == 0);
  if (v < 0) return;
  const float x0 = x + api->quadDecal[0] - api->screen.m[12];
  const float top = ShiftY(api, y, mirror), bottom = ShiftY(api, y + h, mirror);
  const float cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {top, top, bottom, bottom};
  PutCorners(api->quads, v, cx, cy, z, r, g, b, a, s0, t0, s1, t1);
  api->quadCount++;
  api->quadsDepth = 1;
}

// A depth quad as QuadZ queues it: in OpenGL kept apart from plain quads, at
// depth 0.5 - 0.5 z, mirrored into a surface and reading a surface with v
// turned over.
void AppendDepthQuad(C3DAPI* api, float z, float x, float y, float w, float h, float s0, float t0, float s1,
                     float t1, float r, float g, float b, float a) {
  const bool gl = RenderOpenGL();
  AppendQuad(api, x, y, w, h, QuadDepthOf(z), s0, SurfaceV(api, t0), s1, SurfaceV(api, t1), r, g, b, a, gl,
             DrawsIntoSurface(api));
}

}  // namespace

// ---------------------------------------------------------------------------
// Immediate forms.

void C3DAPI::Quad_Flat(const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3, float r, float g,
                       float b) {
  if (!drawOn) return;
  if (quadCount > 0) Flush();
  if (quadCount2 > 0) Flush();
  const Corner c[4] = {Plain(p0, r, g, b, 1), Plain(p1, r, g, b, 1), Plain(p2, r, g, b, 1), Plain(p3, r, g, b, 1)};
  Draw(this, false, c, 4, 6, kWorld);
}

void C3DAPI::Quad_MappingStok(const CVertex* p0, const CVertex* p1, const CVertex* p2, const CVertex* p3, float r,
                              float g, float b, float a) {
  if (!p0 || !p1 || !p2 || !p3) return;
  const CVertex* v[4] = {p0, p1, p2, p3};
  Corner c[4];
  for (int k = 0; k < 4; ++k) c[k] = Corner{v[k]->Stok, r, g, b, a, v[k]->Map.x, SurfaceV(this, v[k]->Map.y)};
  // Draws the index count the buffer holds: 6, as every other form leaves it.
  Draw(this, true, c, 4, 0, kWorld);
}

void C3DAPI::Tri_GouraudMapping(const CFace* f) { FaceTriangle(this, f, true, kCalcYNegated, kVertexOpaque, kFaceCorners); }
void C3DAPI::Tri_Mapping(const CFace* f) { FaceTriangle(this, f, true, kCalc, kFaceOpaque, kFaceCorners); }
void C3DAPI::Tri_MappingStokF(const CFace* f) { FaceTriangle(this, f, true, kStok, kVertexOpaque, kFaceCorners); }
void C3DAPI::Tri_MappingStok(const CFace* f) { FaceTriangle(this, f, true, kStok, kFace, kVertexMaps); }
void C3DAPI::Triv_Mapping(const CFace* f) { FaceTriangle(this, f, true, kCalc, kFace, kVertexMaps); }
void C3DAPI::Triv_GouraudMapping(const CFace* f) { FaceTriangle(this, f, true, kCalc, kVertex, kVertexMaps); }
void C3DAPI::Triv_GouraudMappingStok(const CFace* f) { FaceTriangle(this, f, true, kStok, kVertex, kVertexMaps); }
void C3DAPI::Tri_Gouraud(const CFace* f) { FaceTriangle(this, f, false, kCalc, kVertex, kNone); }
void C3DAPI::Tri_GouraudStok(const CFace* f) { FaceTriangle(this, f, false, kStok, kVertex, kNone); }
void C3DAPI::Tri_Flat(const CFace* f) { FaceTriangle(this, f, false, kCalc, kFace, kNone); }

void C3DAPI::Tri_Flat(const CVector& p0, const CVector& p1, const CVector& p2, float r, float g, float b) {
  const Corner c[3] = {Plain(p0, r, g, b, 1), Plain(p1, r, g, b, 1), Plain(p2, r, g, b, 1)};
  Draw(this, false, c, 3, 3, kWorldTex);
}

void C3DAPI::Tri_Flat(const CVector& p0, const CVector& p1, const CVector& p2, float r, float g, float b, float a) {
  const Corner c[3] = {Plain(p0, r, g, b, a), Plain(p1, r, g, b, a), Plain(p2, r, g, b, a)};
  Draw(this, false, c, 3, 3, kWorld);
}

void C3DAPI::Tri_Flat0(float, float, float, float, float, float) {}

void C3DAPI::Tri_Gouraud2D(float x0, float y0, float x1, float y1, float x2, float y2, const CRGBA& c0,
                           const CRGBA& c1, const CRGBA& c2) {
  const Corner c[3] = {Flat2D(this, x0, y0, c0.r, c0.g, c0.b, 1, 0, 0), Flat2D(this, x1, y1, c1.r, c1.g, c1.b, 1, 0, 0),
                       Flat2D(this, x2, y2, c2.r, c2.g, c2.b, 1, 0, 0)};
  Draw(this, false, c, 3, 3, kProj2D);
}

void C3DAPI::TriMC(float x0, float y0, float x1, float y1, float x2, float y2, float s0, float t0, float s1, float t1,
                   float s2, float t2, float r, float g, float b, float a) {
  const Corner c[3] = {Flat2D(this, x0, y0, r, g, b, a, s0, t0), Flat2D(this, x1, y1, r, g, b, a, s1, t1),
                       Flat2D(this, x2, y2, r, g, b, a, s2, t2)};
  Draw(this, true, c, 3, 3, kAlphaTest);
}

bool C3DAPI::SetVertexBufferAlpha(float alpha, CObject3D* obj, const CMatrix& m) {
  if (!drawOn) return false;
  CVertexBuffer* vb = vertexBuffer;
  // Vertex i of the buffer is vertex i of the mesh: the mesh must have them all.
  if (!vb || !obj || !obj->Vertices || vb->vertex_capacity < 1 || obj->nVertices < vb->vertex_capacity) return false;
  vb->LockVertices();
  for (int i = 0; i < vb->vertex_capacity; ++i) {
    CVertex& v = obj->Vertices[i];
    v.NormCalc = v.Norm * m;
    float g = v.NormCalc.z;
    g = g < 0.4f ? 0.4f : g > 1.0f ? 1.0f : g;
    vb->SetColor(i, g, g, g, alpha);
  }
  vb->UnlockVertices();
  return true;
}

// ---------------------------------------------------------------------------
// Batched forms.

void C3DAPI::Quad0(int x, int y, float w, float h, float s0, float t0, float s1, float t1, float r, float g,
                   float b) {
  if (!drawOn) return;
  if (RenderOpenGL()) {
    if (quadCount2 > 0) Flush();
    // Drawn with the window as target and a slot as texture, or while off-screen
    // surfaces are on.
    const bool window = GetSurfaceActive() == RENDER_TARGET_WINDOW;
    if (!((window && textures[0] >= 0) || secondaryOn)) return;
    // Depth 0.9, no mirror, the batch's projection unchanged; drawn at once.
    AppendQuad(this, (float)x, (float)y, w, h, 0.9f, s0, SurfaceV(this, t0), s1, SurfaceV(this, t1), r, g, b, 1.0f);
    Flush();
    return;
  }
  AppendQuad(this, (float)x, (float)y, w, h, 1.0f, s0, t0, s1, t1, r, g, b, 1.0f);
  // Drawn at once, each vertex's clip w its depth.
  const CMatrix kept = proj2D;
  proj2D.m[11] = 1;
  proj2D.m[15] = 0;
  Flush();
  proj2D = kept;
}

void C3DAPI::QuadZ(float z, float, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                   float r, float g, float b) {
  if (!drawOn || Outside(this, x, y, w, h) || w == 0 || h == 0) return;
  AppendDepthQuad(this, z, x, y, w, h, s0, t0, s1, t1, r, g, b, 1.0f);
}

void C3DAPI::QuadZ(float z, float, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                   float r, float g, float b, float a) {
  // Sides under one texel (integer part 0) are not drawn by this form, nor NaN ones.
  if (!drawOn || Outside(this, x, y, w, h) || !(fabsf(w) >= 1) || !(fabsf(h) >= 1)) return;
  AppendDepthQuad(this, z, x, y, w, h, s0, t0, s1, t1, r, g, b, a);
}

void C3DAPI::QuadXYZ(const CVector& d, float e, float z, float, float x, float y, float w, float h, float s0,
                     float t0, float s1, float t1, float r, float g, float b, float a) {
  if (!drawOn || Outside(this, x, y, w, h) || w == 0 || h == 0) return;
  if (quadCount > 0) Flush();
  const int v = Room(this, quads2, quadCount2, false);
  if (v < 0) return;
  const float x0 = x + quadDecal[0] - screen.m[12];
  const float y0 = y + quadDecal[1] - screen.m[13];
  const float cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {y0, y0, y0 + h, y0 + h};
  PutCorners(quads2, v, cx, cy, QuadDepthOf(z), r, g, b, a, s0, t0, s1, t1);
  for (int k = 0; k < 4; ++k) {
    quads2.SetTexCoo2(v + k, d.x, d.y);
    quads2.SetTexCoo3(v + k, d.z, e);
  }
  quadCount2++;
}

void C3DAPI::QuadRotZ(float z, float, float cx, float cy, float hw, float hh, float angle, float s0, float t0,
                      float s1, float t1, float r, float g, float b, float a) {
  if (!drawOn) return;
  if (quadCount2 > 0) Flush();
  // Quads waiting without the depth test are drawn first.
  const int v = Room(this, quads, quadCount, quadsDepth == 0);
  if (v < 0) return;
  const float radians = angle * 0.017453294f;
  const float c = cosf(radians), s = sinf(radians);
  const float x0 = cx + quadDecal[0] - screen.m[12];
  const bool mirror = DrawsIntoSurface(this);
  const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
  float x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = x0 + c * dx[k] + s * dy[k];
    y[k] = ShiftY(this, cy - s * dx[k] + c * dy[k], mirror);  // the turned corner, then shifted
  }
  PutCorners(quads, v, x, y, QuadDepthOf(z), r, g, b, a, s0, t0, s1, t1);
  quadCount++;
  quadsDepth = 1;
}
