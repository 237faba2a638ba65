// The rendering interface object as a whole: construction and defaults, video set-up
// and release, the buffers and built-in effects made at set-up, frame timing, the log
// and the small free functions; the global instance Render.
#include "render/api.h"

#include <stdio.h>   // Required for: fopen(), fclose(), fputs(), snprintf()
#include <string.h>  // Required for: memset()
#include <time.h>    // Required for: clock_gettime()
#include <unistd.h>  // Required for: sysconf()

#include "foundation/text.h"  // Required for: fexist()
#include "render/backend.h"
#include "render/builtin_effects.h"
#include "render/texture.h"

C3DAPI Render;
C3DAPI* TheClass3DAPI = nullptr;

int G_Multitexture = 0, G_Dot3 = 0, G_PS = 0;
unsigned char G_VertexProgram_ShadowVolume = 0;
double lib3d_prevdt = 0.0;
unsigned char LOGING = 0;
char sstempcnvss[4096];

namespace {

// Quads of a quad batch, and the formats of the buffers Misc builds.
const int kQuads = 512;
const int kQuadFormat = 0x4000087;        // position, colour, one texture coordinate
const int kQuad2BatchFormat = 0x40004c7;  // the second quad batch
const int kColourQuadFormat = 0x4000003;  // position and colour
const int kQuad2Format = 0x40000c7;       // two texture coordinates
const int kEffectQuadFormat = 0x6000000;
const int kLineFormat = 0x4000003;
const int kLineVertices = 512;
const int kImmediateFormats[4] = {131, 135, 3, 1671};
const int kImmediateSize = 20000;

// State numbers the set-up writes.
const unsigned char kStateMaxTexture = 68;
const unsigned char kStateTarget = 74;
const unsigned char kStateCull = 80;
const unsigned char kState32Bits = 87;
const unsigned char kStateVideo = 106;

void Identity(CMatrix* m) { m->Id(); }

void SetViewportArray(float* v, float x, float y, float w, float h) {
  v[0] = x, v[1] = y, v[2] = w, v[3] = h, v[4] = 0.0f, v[5] = 1.0f;
}

// Two triangles a quad: quad q uses vertices 4q to 4q + 3.
void QuadIndices(CVertexBuffer* vb, int quads) {
  vb->LockIndices();
  for (int q = 0; q < quads; q++) {
    vb->SetIndices(2 * q, 4 * q, 4 * q + 1, 4 * q + 2);
    vb->SetIndices(2 * q + 1, 4 * q, 4 * q + 2, 4 * q + 3);
  }
  vb->UnlockIndices();
}

void OneQuad(CVertexBuffer* vb, int format) {
  vb->format = format;
  vb->Init(4, 6);
  QuadIndices(vb, 1);
}

void LineBatch(CVertexBuffer* vb) {
  vb->format = kLineFormat;
  vb->Init(kLineVertices, 3);
  vb->LockIndices();
  vb->SetIndices(0, 0, 1, 2);
  vb->UnlockIndices();
  vb->LockVertices();
}

}  // namespace

// ---- Construction and destruction ----------------------------------------

C3DAPIBASE::C3DAPIBASE() {
  for (CState& s : states) s = CState{0, 0, 0};

  fps = 0.0f;
  surface = RENDER_TARGET_WINDOW;
  bumpBase = 1;
  stencilOn = 0;
  lighting = 0;
  secondaryCount = 0;
  projSize[0] = projSize[1] = -1;
  memset(lightUsed, 0, sizeof lightUsed);
  lightmaps = nullptr;  // the light-map atlas makes its list
  currentLightmap = RENDER_UNSET;
  for (unsigned char*& g : lightmapGrid) g = nullptr;
  specularOn = 1;
  displaceBase = horizonBase = 0;
  statVertices = statTriangles = statIndexTriangles = statDraws = 0;
  Identity(&matrix2D);
  textureTranslate = envTranslate = 0;
  for (int i = 0; i < RENDER_SURFACES; i++) {
    secondaryRequested[i] = i == 0 ? 128 : 256;
    secondaryWidth[i] = secondaryHeight[i] = 0;
    secondaryViewports[i][0] = secondaryViewports[i][1] = 0.0f;
    secondaryViewports[i][2] = secondaryViewports[i][3] = 0.0f;
    secondaryViewports[i][4] = 0.0f;
    secondaryViewports[i][5] = 1.0f;
  }
  secondarySizesSet = 0;
  secondaryTemporary = 0;
  for (RenderContextFunction& f : contextFunctions) f = nullptr;
  effectContext = nullptr;
  lod = 0;
  sceneFrame = 0;
  textureContainer = ownTextures = lightmapContainer = ownLightmaps = nullptr;
  for (int i = 0; i < 3; i++) drawTextures[i] = drawLightmaps[i] = nullptr;
  quadCount = 0;
  quadsDepth = 0;
  whiteTexture = 0;
  lines2DCount = lines3DCount = 0;
  drawingLines = 0;
  alphaTest = 0;
  alphaRef = 0.0625f;
  quadLightmap = quadLightmap2 = RENDER_UNSET;
  multiMode = multiMode2 = 0;
  Identity(&apiProj);
  Identity(&apiView);
  Identity(&apiWorld);
  SetViewportArray(viewport, 0, 0, 1024, 768);
  videoReady = 0;
  drawingBatch = 0;
  width = 1024;
  height = 768;
  for (int& c : clipRect) c = 0;
  screenRatio = 1.0f;
  focal = 768.0f;
  zNear = 0.1f;
  zFar = 3000.0f;
  secondaryOn = 0;
  secondarySize = 256;
  memset(lights, 0, sizeof lights);
  for (CLight3D& l : lights) {
    l.enabled = 0;
    l.shadow = 1;
  }
  lightCount = 0;
  vertexBuffer = nullptr;
  immediate = nullptr;
  for (int i = 0; i < 8; i++) textures[i] = savedTextures[i] = RENDER_NO_TEXTURE;
  Identity(&view);
  Identity(&viewCopy);
  Identity(&world);
  Identity(&worldCopy);
  Identity(&proj);
  Identity(&projCopy);
  Identity(&reflection);
  ambient[0] = ambient[1] = ambient[2] = 0.0f;
  effect = nullptr;
  keepStates = 0;
  lightmapLane = 0;
  for (int& p : lanePage) p = 0;
  quadDecal[0] = quadDecal[1] = 0.0f;
  lineDecal[0] = lineDecal[1] = 0.0f;
  cleared = 0;
  quadEffect = nullptr;
  zBias = RENDER_UNSET;
  drawOn = 1;
  flag = -1;
  primaryMargin = 0.0f;
  quadCount2 = 0;
  BuildScreen(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  BuildProj2D((float)width, (float)height);

  EffectSharing = 0;
  Stating();

  // No back-end call here: the global instance is built before the program runs.
  ownLightmaps = new CTextureAPIContainer;
  ownLightmaps->init(this);
  ownTextures = new CTextureAPIContainer;
  ownTextures->init(this);
  lightmapContainer = ownLightmaps;
  textureContainer = ownTextures;
  for (int i = 0; i < 3; i++) {
    drawLightmaps[i] = ownLightmaps;
    drawTextures[i] = ownTextures;
  }
}

// Deletes the two own containers once (their textures with them) and forgets
// every pointer to them; the global pointer stops naming a dying object.
// Both destructors run it (a plain C3DAPIBASE owns its containers too).
static void FreeContainers(C3DAPIBASE* api) {
  // Light maps still held (FreeVideo never ran) go with the interface.
  bool held = api->lightmaps != nullptr;
  for (unsigned char* grid : api->lightmapGrid) held = held || grid != nullptr;
  if (held) api->ReleaseLightmaps();
  for (int i = 0; i < 3; i++) {
    if (api->drawTextures[i] == api->ownTextures) api->drawTextures[i] = nullptr;
    if (api->drawLightmaps[i] == api->ownLightmaps) api->drawLightmaps[i] = nullptr;
  }
  if (api->textureContainer == api->ownTextures) api->textureContainer = nullptr;
  if (api->lightmapContainer == api->ownLightmaps) api->lightmapContainer = nullptr;
  delete api->ownTextures;
  delete api->ownLightmaps;
  api->ownTextures = api->ownLightmaps = nullptr;
  for (CState& s : api->states) s = CState{0, 0, 0};
  if (TheClass3DAPI == api) TheClass3DAPI = nullptr;
}

C3DAPIBASE::~C3DAPIBASE() { FreeContainers(this); }

C3DAPI::~C3DAPI() { FreeContainers(this); }

// ---- Video set-up ----------------------------------------------------------

int C3DAPIBASE::InitVideoWindowed(int w, int h, int) {
  if (TheClass3DAPI == nullptr) TheClass3DAPI = static_cast<C3DAPI*>(this);
  SetViewportArray(viewport, 0, 0, (float)w, (float)h);

  if (videoReady == 1) {
    if (w == width && h == height) return 1;
    width = w;
    height = h;
    MTLSetViewport(0, 0, (float)w, (float)h);
    BuildScreen(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
    BuildProj2D((float)w, (float)h);
    return 1;
  }

  add(kStateMaxTexture, 8192);
  width = w;
  height = h;
  if (secondaryOn) {
    const int count = secondaryCount < RENDER_SURFACES ? secondaryCount : RENDER_SURFACES;
    for (int i = 0; i < count; i++) {
      const int size = secondaryRequested[i];
      secondaryWidth[i] = secondaryHeight[i] = size;
      MTLSetupRenderToTexture(i, size, size);
      // A surface that cannot be drawn into stops the set-up here.
      if (MTLSurfaceIncomplete(i)) return -1;
      SetViewportArray(secondaryViewports[i], 0, 0, (float)size, (float)size);
    }
  }
  MTLSetViewport(0, 0, (float)w, (float)h);
  BuildScreen(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  BuildProj2D((float)w, (float)h);
  add(kState32Bits, 1);
  stencilOn = 1;
  videoReady = 1;
  if (textureContainer) textureContainer->clean();
  G_Multitexture = 1;
  add(kStateVideo, 1);
  surface = RENDER_TARGET_WINDOW;
  Misc();
  return 1;
}

// The editor has no full-screen set-up. OpenGL: the window's size, then either
// the cached states again or, the first time, the built-in resources; no surfaces.
int C3DAPIBASE::InitVideo(int w, int h, int) {
  if (!RenderOpenGL()) return -1;
  if (TheClass3DAPI == nullptr) TheClass3DAPI = static_cast<C3DAPI*>(this);
  width = w;
  height = h;
  SetViewportArray(viewport, 0, 0, (float)w, (float)h);
  BuildScreen(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  BuildProj2D((float)w, (float)h);
  if (videoReady == 1) {
    VertexBufferContainer.Restore();
  } else {
    if (textureContainer) textureContainer->clean();
    Misc();
  }
  videoReady = 1;
  surface = -1;
  MTLSetZBufferStencil(1, 259);
  return 1;
}

// The off-screen surface that is the current target, -1 for the window. Video
// set-up leaves `surface` at 13 while the target (state 74) is the window: that
// reads as the window, not as surface 13. Values outside 0..23 are the window.
static int TargetSurface(const C3DAPIBASE* api) {
  const int s = api->surface;
  if (s < 0 || s >= RENDER_SURFACES || api->getState(kStateTarget) == RENDER_TARGET_WINDOW) return -1;
  return s;
}

void C3DAPIBASE::InitViewport() {
  const int s = TargetSurface(this);
  const int w = s >= 0 ? secondaryWidth[s] : width;
  const int h = s >= 0 ? secondaryHeight[s] : height;
  SetViewportArray(viewport, 0, 0, (float)w, (float)h);
  MTLSetViewport(0, 0, (float)w, (float)h);
  BuildScreen(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  BuildProj2D((float)w, (float)h);
  SetViewport(0, 0, width, height);
}

int C3DAPIBASE::GetWidth() {
  const int s = TargetSurface(this);
  return s >= 0 ? secondaryWidth[s] : width;
}

int C3DAPIBASE::GetHeight() {
  const int s = TargetSurface(this);
  return s >= 0 ? secondaryHeight[s] : height;
}

void C3DAPIBASE::Misc() {
  lib3d_prevdt = getLIB3DTime();

  // No culling, then the second facing mode.
  MTLSetCull(1);
  add(kStateCull, -1);
  add(kStateCull, 1);
  MTLSetCull(4);

  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) {
    b->effect->SetAPI(this);
    // Drawable geometry next to the effect: a unit cube.
    b->effect->BasicEffect();
    if (b->setup) {
      if (LOGING) LIB3DLog(b->name);
      // The compiler only reads the text; a failure was logged when LOGING is set.
      FreeShaderMessage(b->effect->SetVertexProgram(const_cast<char*>(b->source)));
    }
  }

  quads.format = kQuadFormat;
  quads.Init(4 * kQuads, 6 * kQuads);
  QuadIndices(&quads, kQuads);
  quads2.format = kQuad2BatchFormat;
  quads2.Init(4 * kQuads, 6 * kQuads);
  QuadIndices(&quads2, kQuads);

  OneQuad(&immediateQuad, kQuadFormat);
  OneQuad(&immediateQuadColour, kColourQuadFormat);
  OneQuad(&quad2, kQuad2Format);
  OneQuad(&effectQuad, kEffectQuadFormat);

  LineBatch(&lines2D);
  LineBatch(&lines3D);
  lines2DCount = 0;

  unsigned char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  whiteTexture = MTLAddTextureMipMap(white, 16, 16, 0);

  quads2.LockVertices();
  quadCount2 = 0;
  BuildProj2D((float)width, (float)height);
  quads.LockVertices();
  quadCount = 0;

  if (!secondarySizesSet) {
    secondaryRequested[0] = secondarySize / 2;
    for (int i = 1; i < RENDER_SURFACES; i++) secondaryRequested[i] = secondarySize;
    secondarySizesSet = 1;
  }
  // No size above the largest texture size. Without one (state not active) every
  // size becomes the unset mark -666, which the back end refuses to create.
  const int largest = getState(kStateMaxTexture);
  for (int& size : secondaryRequested)
    if (size > largest) size = largest;

  for (int i = 0; i < 4; i++) {
    immediateBuffers[i].format = kImmediateFormats[i];
    immediateBuffers[i].Init(kImmediateSize, kImmediateSize);
  }
  immediate = &immediateBuffers[1];

  shadowFlat.format = 131;
  shadowFlat.Init(20000, 20000);
  shadowMapped.format = 135;
  shadowMapped.Init(20000, 20000);
  shadowMappedBuffer = &shadowMapped;
}

void C3DAPIBASE::MiscFree() {
  for (CVertexBuffer& b : immediateBuffers) b.Release();
  shadowFlat.Release();
  shadowMapped.Release();
  quads.UnlockVertices();
  quads2.UnlockVertices();
  quadCount = quadCount2 = 0;
  quads.Release();
  quads2.Release();
  immediateQuad.Release();
  immediateQuadColour.Release();
  if (triangleBatch.initialised) triangleBatch.Release();
  quad2.Release();
  effectQuad.Release();
  lines2D.Release();
  lines3D.Release();
}

// The buffers of the global list are released by their own owners; what is
// returned is the number of textures deleted.
int C3DAPIBASE::FreeVideo() {
  MiscFree();
  ReleaseLightmaps();
  if (!textureContainer) return 0;
  const int before = textureContainer->textures.Count();
  textureContainer->delAll();
  return before - textureContainer->textures.Count();
}

void C3DAPIBASE::DeInitVideo() {}

void C3DAPIBASE::SetFlag(int id) { flag = id; }

// ---- Timing ----------------------------------------------------------------

double getLIB3DTime() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void C3DAPIBASE::TimeInitFPS() { lib3d_prevdt = getLIB3DTime(); }

// The milliseconds since the last call (or TimeInitFPS), not a rate.
float C3DAPIBASE::TimeGetFPS() {
  const double now = getLIB3DTime();
  const double ms = (now - lib3d_prevdt) * 1000.0;
  lib3d_prevdt = now;
  return (float)ms;
}

// ---- Log and small functions -----------------------------------------------

void LIB3DLog(const char* text) {
  if (!text) return;
  fputs(text, stdout);
  fputc('\n', stdout);
}

void LIB3DLog(const char* text, const CVector& v) {
  char buffer[1024];
  snprintf(buffer, sizeof buffer, "%s:%f,%f,%f", text ? text : "", v.x, v.y, v.z);
  LIB3DLog(buffer);
}

void LIB3DLog(const char* text, int value) {
  char buffer[1024];
  snprintf(buffer, sizeof buffer, "%s:%d", text ? text : "", value);
  LIB3DLog(buffer);
}

int FichierExistant(const char* path) { return fexist(path); }

// Past 2^30 no larger power fits an int: 2^30 is the answer.
int Exposantde2(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

int getNumCores() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

// " ( text ) " with carriage returns dropped and line ends shown as " | ". A text
// too long for the buffer is cut so that the closing " ) " always fits.
char* convertss(const char* text) {
  sstempcnvss[0] = 0;
  if (!text) return sstempcnvss;
  const size_t closing = 4;  // " ) " and the terminating zero
  const size_t limit = sizeof sstempcnvss - closing;
  size_t n = 0;
  auto put = [&](const char* s) {
    size_t k = 0;
    while (s[k]) k++;
    if (n + k > limit) return false;
    memcpy(sstempcnvss + n, s, k);
    n += k;
    return true;
  };
  put(" ( ");
  for (const char* p = text; *p; p++) {
    if (*p == '\r') continue;
    const char one[2] = {*p, 0};
    if (!put(*p == '\n' ? " | " : one)) break;
  }
  memcpy(sstempcnvss + n, " ) ", 4);
  return sstempcnvss;
}
