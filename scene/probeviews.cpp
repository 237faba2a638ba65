// The view that probes save and restore, one off-screen view drawn from a point,
// reflections into texture slots and shots of one mesh.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy()

#include <string>

#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/imagefiles.h"
#include "render/textureslot.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "scene/savestate.h"
#include "scene/scenehooks.h"

namespace {

C3DAPIBASE* ProbeApi() { return ActualScene ? ActualScene->Renderer : nullptr; }

// Reflections and shots render into this surface at its full size.
constexpr int kShotSurface = SHOT_SURFACE;
constexpr int kShotIndex = kShotSurface - RENDER_TARGET_SURFACE;

}  // namespace

ProbeSavedView ProbeSaveView() {
  ProbeSavedView s;
  s.roll = ROLL;
  s.camera = Camera;
  s.target = Target;
  s.mview = MVIEW;
  C3DAPIBASE* api = ProbeApi();
  if (!api) return s;
  s.view = api->view;
  s.surface = api->getState(74);
  if (s.surface == RENDER_UNSET) s.surface = RENDER_TARGET_WINDOW;
  s.focal = api->focal;
  s.projSize[0] = api->projSize[0];
  s.projSize[1] = api->projSize[1];
  s.displayScale = api->displayScale;
  api->displayScale = 1.0f;
  return s;
}

void ProbeRestoreView(const ProbeSavedView& s) {
  ROLL = s.roll;
  Camera = s.camera;
  Target = s.target;
  MVIEW = s.mview;
  C3DAPIBASE* api = ProbeApi();
  if (!api) return;
  api->displayScale = s.displayScale;
  api->focal = s.focal;
  // The way back to the surface sizes its projection from these.
  api->projSize[0] = s.projSize[0];
  api->projSize[1] = s.projSize[1];
  ActualScene->BackToDrawingSurface(s.surface);
  api->LoadViewMatrix(s.view);
}

void ProbeRenderView(int surface, int w, int h, float focal, const CVector& eye, const CVector& dir,
                     void* function) {
  C3DAPIBASE* api = ProbeApi();
  if (!api) return;
  api->SetParams(9, surface);
  api->SetParams(8, 37);
  api->SetViewport(0, 0, w, h);
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  api->ClearVideoAndZBuffer();
  api->SetViewport(0, 0, w, h);
  api->focal = focal;
  api->projSize[0] = w;
  api->projSize[1] = h;
  api->SetProjection(w, h);
  Camera = eye;
  Target = eye + dir;
  ActualScene->SetCamera(Camera, Target);
  ROLL = 0;
  MVIEW.Id();
  MVIEW.View(Camera, Target - Camera, 0);
  api->LoadViewMatrix(MVIEW);
  if (function)
    SceneRunFunction(function);
  else
    RenderScene(true);
}

ProbeTextureFunction CreateNewTextureProbeHook = nullptr;
ProbeKeyHeldFunction ProbeKeyHeldHook = nullptr;
ProbeViewHeightFunction ProbeViewHeightHook = nullptr;
CVertexBuffer* vbshot1 = nullptr;
CVertexBuffer* vbshot = nullptr;

int CreateNewTextureProbe(int nt, const CVector& p, void* function) {
  return CreateNewTextureProbeHook ? CreateNewTextureProbeHook(nt, p, function, 0) : -1;
}

// ---------------------------------------------------------------------------
// Faces of a point's cube.

int ProbeOrientationFace(const char* orientation) {
  if (!orientation || (orientation[0] != '+' && orientation[0] != '-')) return 0;
  const int negative = orientation[0] == '-';
  switch (orientation[1]) {
    case 'z': case 'Z': return negative;
    case 'x': case 'X': return 2 + negative;
    case 'y': case 'Y': return 4 + negative;
    default: return 0;
  }
}

void ProbeParams(const CVector& p, CMatrix* view, int face, int* cellX, int* cellY, int* mirrorX, int* mirrorY,
                 CVector* camera, CVector* target) {
  if (face < 0 || face > 5) face = 0;
  const ProbeCubeFace& f = ProbeCubeFaces[face];
  if (camera) *camera = p;
  if (target) *target = p + f.direction;
  if (view) {
    view->Id();
    view->View(p, f.direction, 0);
  }
  if (cellX) *cellX = f.cellX;
  if (cellY) *cellY = f.cellY;
  if (mirrorX) *mirrorX = f.mirrorX;
  if (mirrorY) *mirrorY = f.mirrorY;
}

// ---------------------------------------------------------------------------
// Reflections into texture slots.

namespace {

bool HasPixels(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The pixels, resampled to slot nt's size, over the slot's own; false when the
// slot lost its pixels meanwhile or the resampling is refused. image keeps
// whichever buffer is current, for the caller to free.
bool OverSlot(QEL* q, int nt, IMAGE_DATAS* image) {
  TextureSlot& t = q->Textures[nt];
  if (!HasPixels(t) || !RESAMPLEIMGWH(image, t.Width, t.Height) || !image->data) return false;
  if (image->width != t.Width || image->height != t.Height) return false;
  WaitTextureCompression(nt);
  memcpy(t.Pixels, image->data, ImageBytes(t.Width, t.Height, 4));
  q->TextureUpdates[nt].TextureChanged = 1;
  return true;
}

// The pixels into the first free slot (saved as a PNG first when asked); -1
// when no slot is free or the slot could not take them.
int IntoNewSlot(QEL* q, IMAGE_DATAS* image, int save) {
  const int slot = q->GetIndexTextureNotUsed();
  if (slot < 0) return -1;
  if (save) {
    char name[VELMORA_PATH_SIZE + 32];
    const int n = snprintf(name, sizeof name, "%s/probe_relfection.png", ExecutablePath);
    if (n > 0 && n < (int)sizeof name) QUICKSAVE_PNG(name, image, 2);
  }
  q->InitTexture(slot, reinterpret_cast<char*>(image->data), image->width, image->height);
  return HasPixels(q->Textures[slot]) ? slot : -1;
}

}  // namespace

int CreateNewTextureReflection(int nt, const CVector& p, const CVector& N, void* function, int save) {
  C3DAPIBASE* api = ProbeApi();
  if (!api) return -1;
  QEL* q = ActualScene;
  const int w = api->secondaryWidth[kShotIndex], h = api->secondaryHeight[kShotIndex];
  if (w <= 0 || h <= 0) return -1;
  if (nt >= SCENE_SLOTS || (nt >= 0 && !HasPixels(q->Textures[nt]))) return -1;
  if (nt < 0 && q->GetIndexTextureNotUsed() < 0) return -1;

  const ProbeSavedView saved = ProbeSaveView();
  tagprobe = 1;
  ProbeRenderView(kShotSurface, w, h, (float)(h / 2), p, N, function);
  IMAGE_DATAS image = {nullptr, 0, 0, 0, 1, 0};
  api->GetDataSecondary(kShotSurface, &image.data, &image.width, &image.height);
  const size_t bytes = ImageBytes(image.width, image.height, 4);
  for (size_t i = 3; image.data && i < bytes; i += 4) image.data[i] = 255;
  tagprobe = 0;

  int result = -1;
  if (image.data && bytes > 0) {
    // The script function drawn may have changed the slots: checked again.
    if (nt >= 0) result = OverSlot(q, nt, &image) ? nt : -1;
    else result = IntoNewSlot(q, &image, save);
  }
  free(image.data);
  ProbeRestoreView(saved);
  return result;
}

// ---------------------------------------------------------------------------
// Shots of one mesh.

namespace {

// The shot effects: the position through WORLD and VIEWPROJ, the colour and
// coordinate set 0 passed on; Tex is the group's texture.
#define SHOT_VERTEX                \
  "[TECHNIQUE]\n"                  \
  "Model3\n"                       \
  "[PASS0]\n"                      \
  "[POSITION]\n"                   \
  "p = iPos *4 WORLD;\n"           \
  "oPos = p *4 VIEWPROJ;\n"        \
  "[DIFFUSE]\n"                    \
  "oDiffuse = iDiffuse;\n"         \
  "[MAPPING0]\n"                   \
  "oTexture0.xy = iTexture0.xy;\n"

#define SHOT_DEFINES   \
  "[VERTEXFORMAT]\n"   \
  "XYZ DIFFUSE TEX0\n" \
  "[DEFINES]\n"        \
  "TEXTURE Tex;\n"     \
  "MATRIX WORLD;\n"    \
  "MATRIX VIEWPROJ;\n"

// Black where the texture is not clear, added over the shot.
const char kShotSilhouette[] = SHOT_DEFINES
    "PSCONST black=0.0,0.0,0.0,1.0;\n" SHOT_VERTEX
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "if (c.w < 0.3) discard;\n"
    "Out = black;\n"
    "[RENDER_STATE]\n"
    "Blend True\n"
    "SrcBlend One\n"
    "DstBlend One\n"
    "Texture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

// The texture times the vertex colour, its alpha kept and tested.
const char kShotColour[] = SHOT_DEFINES SHOT_VERTEX
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "if (c.w < 0.625) discard;\n"
    "c.xyz = c.xyz * Diffuse.xyz;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Blend True\n"
    "SrcBlend SrcAlpha\n"
    "DstBlend InvSrcAlpha\n"
    "Texture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "AlphaTest True\n"
    "AlphaRef 0x0F\n"
    "AlphaFunc Greater\n"
    "[END]\n";

#undef SHOT_VERTEX
#undef SHOT_DEFINES

// Vertex format of the shot's temporary buffer.
constexpr unsigned int kShotFormat = 0xA00087;

CVertexBuffer* ShotEffect(C3DAPIBASE* api, const char* text) {
  CVertexBuffer* fx = new CVertexBuffer;
  fx->SetAPI(api);
  fx->BasicEffect();
  std::string copy = text;
  FreeShaderMessage(fx->SetVertexProgram(&copy[0]));
  fx->resetAssignation();
  fx->setTextureAssociation("Tex", 1);
  return fx;
}

void ShotDraw(C3DAPIBASE* api, CVertexBuffer* fx, CVertexBuffer* vb) {
  if (!fx->effect) return;  // its text did not compile
  fx->setMatrixWorld("WORLD");
  fx->setMatrixViewProj("VIEWPROJ");
  api->SetEffect(fx);
  api->SetVertexBuffer(vb);
  api->DrawVertexBuffer();
}

bool KeyHeld(int key) { return ProbeKeyHeldHook && ProbeKeyHeldHook(key) != 0; }

}  // namespace

int ShotViewHeight(const C3DAPIBASE* api) {
  const int h = ProbeViewHeightHook ? ProbeViewHeightHook() : api->height;
  if (h > 0) return h;
  return api->height > 0 ? api->height : 768;
}

void ShotSurfaceBegin(C3DAPIBASE* api, int w, int h) {
  api->SetParams(9, SHOT_SURFACE);
  api->SetParams(8, 37);
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  api->ClearVideoAndZBuffer(0, 0, 0, 0);
  api->SetViewport(0, 0, w, h);
  api->focal = (float)h * 768.0f / (float)ShotViewHeight(api);
  api->projSize[0] = w;
  api->projSize[1] = h;
  api->SetProjection(w, h);
}

void BoxCalcC(CObject3D* obj, CVector& min, CVector& max) {
  if (!obj) return;
  obj->Calculate();
  auto grow = [&](const CVector& v) {
    if (v.x > max.x) max.x = v.x;
    if (v.y > max.y) max.y = v.y;
    if (v.z > max.z) max.z = v.z;
    if (v.x < min.x) min.x = v.x;
    if (v.y < min.y) min.y = v.y;
    if (v.z < min.z) min.z = v.z;
  };
  for (int i = 0; i < obj->nVertices && obj->Vertices; ++i) grow(obj->Vertices[i].Calc);
  grow(obj->Coo);
}

void DrawSingleObject(CObject3D* obj, int colourMode, float k) {
  C3DAPIBASE* api = ProbeApi();
  if (!obj || !api) return;
  if (!vbshot1) vbshot1 = ShotEffect(api, kShotSilhouette);
  if (!vbshot) vbshot = ShotEffect(api, kShotColour);
  obj->Calculate();

  const bool lit = colourMode > 0 || (colourMode < 0 && (obj->Status2 & 3) == 2);
  const CVector L = ActualScene->DayLightVector;
  for (int i = 0; i < obj->nVertices && obj->Vertices; ++i) {
    CVertex& v = obj->Vertices[i];
    float c = 1;
    if (lit) {
      c = -k * L.dot(v.NormCalc);
      if (!(c > 0.3f)) c = 0.3f;
    }
    v.Diffuse.Init(c, c, c, 1);
  }
  CVertexBuffer* vb = api->CreateMultiGroupFrom(obj, kShotFormat);
  if (!vb) return;

  api->SetParams(4, TOGGLE_ADDED || obj->Status == 0 ? 5 : 4);
  CMatrix world;
  world.Id();
  world.RotationDegre(obj->Rot);
  world.Translation(obj->Coo);
  api->LoadWorldMatrix(world);
  api->SetEffectContext(nullptr);
  if (KeyHeld('w') || KeyHeld('W')) ShotDraw(api, vbshot1, vb);
  ShotDraw(api, vbshot, vb);
  api->SetEffect(nullptr);
  vb->Release();
  delete vb;
}

void CreateNewTextureFromObjectSingle(CObject3D* obj, IMAGE_DATAS* image, const CVector& camera,
                                      const CVector& target, int colourMode, int bound) {
  if (!image) return;
  *image = IMAGE_DATAS{nullptr, 0, 0, 0, 0, 0};
  C3DAPIBASE* api = ProbeApi();
  if (!obj || !api) return;
  const int w = api->secondaryWidth[kShotIndex], h = api->secondaryHeight[kShotIndex];
  if (!ImageAllocate(image, w, h, 4)) return;
  image->alpha = 1;

  const ProbeSavedView saved = ProbeSaveView();
  tagprobe = 1;
  ShotSurfaceBegin(api, w, h);

  CVector eye = camera, dir = target - camera;
  if (bound) {
    CVector lo{1000000, 1000000, 1000000}, hi{-1000000, -1000000, -1000000};
    BoxCalcC(obj, lo, hi);
    const CVector c = (lo + hi) * 0.5f;
    const CVector size = hi - lo;
    float extent = size.x;
    if (size.y > extent) extent = size.y;
    if (size.z > extent) extent = size.z;
    const float window = api->height > 0 ? (float)api->height : (float)h;
    const float R = api->focal * 1.3f * extent / window;
    CVector away = camera - target;
    away.Normalise();
    eye = c + away * R;
    dir = c - eye;
  }
  MVIEW.Id();
  MVIEW.View(eye, dir, 0);
  api->LoadViewMatrix(MVIEW);
  DrawSingleObject(obj, colourMode, 1.0f);

  unsigned char* pixels = nullptr;
  int rw = 0, rh = 0;
  api->GetDataSecondary(kShotSurface, &pixels, &rw, &rh);
  if (pixels && rw == w && rh == h) memcpy(image->data, pixels, ImageBytes(w, h, 4));
  free(pixels);
  tagprobe = 0;
  ProbeRestoreView(saved);
}
