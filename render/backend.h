// The back-end function family (names beginning with MTL) through which the
// rendering interface reaches the GPU. The back end installs its functions at
// start-up (MTLInstall); until then every call does nothing and returns 0.
#pragma once

class CVertexBuffer;

// One entry for each function of the family; a null entry does nothing.
struct MTLFunctions {
  // Frame and targets.
  int (*Begin)();
  void (*End)();
  void (*FlipDoubleBuffer)();
  void (*Finish)();
  void (*Flush)();
  void (*SetRenderTarget)(int code);
  void (*SetupRenderToTexture)(int surface, int width, int height);
  void (*CleanRenderToTexture)(int surface);
  void (*SetViewport)(float x1, float y1, float x2, float y2);
  void (*SetScissor)(float x1, float y1, float x2, float y2);
  void (*ActiveRetina)(float factor);
  int (*GetScreenX)();
  int (*GetScreenY)();
  // Clears; the three-argument clear passes alpha 0.
  void (*ClearVideoAndZbuffer)(float r, float g, float b, float a);
  void (*ClearZBuffer)();
  void (*ClearStencil)();
  // States.
  void (*SetZBufferStencil)(int kind, int value);
  void (*SetAlphaBlending)(bool on, int source, int destination);
  void (*ColorMask)(bool red, bool green, bool blue, bool alpha);
  void (*SetCull)(int mode);
  void (*ZBias)(int level);
  void (*FillMode)(int mode);
  void (*SetAlgo)(int algorithm);
  // Geometry and effects.
  void (*CreateBuffer)(CVertexBuffer* vb);
  void (*UpdateVertexBuffer)(CVertexBuffer* vb);
  void (*UpdateStreamVertexBuffer)(CVertexBuffer* vb, int stream);
  void (*UpdateIndexBuffer)(CVertexBuffer* vb);
  void (*FreeBuffer)(CVertexBuffer* vb);
  int (*SetProgramVertexBuffer)(CVertexBuffer* vb);
  void (*FreeProgramVertexBuffer)(CVertexBuffer* vb);
  void (*DrawPrimitives)(CVertexBuffer* geometry, CVertexBuffer* effect);
  void (*DrawPrimitivesLines)(CVertexBuffer* geometry, CVertexBuffer* effect);
  void (*DrawPrimitivesRangePass)(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start,
                                  int end, CVertexBuffer* effect);
  void (*DrawPrimitivesRangePassStrip)(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax,
                                       int start, int end, CVertexBuffer* effect);
  // Textures and read-back.
  int (*AddTexture)(void* rgba, int width, int height);
  int (*AddTextureMipMap)(void* rgba, int width, int height, int levels);
  void (*UpdateTexture)(int id, int x, int y, int width, int height, char* rgba);
  void (*FreeTexture)(int id);
  void (*SetTexture)(int stage, int id);
  unsigned char* (*GetRawScreen)();
  unsigned char* (*GetRawSecondary)(int surface);
  // Calls of back ends with a fixed-function pipeline.
  // Kind 9 write modes (19, 20, 21, 34, 35, 70) with the stencil-available flag.
  void (*SetWriteMode)(int mode, int stencil);
  // Kinds 5 (unit 0) and 14 (unit 1): values 0, 1, 6, 7 and 96.
  void (*SetTextureUnitMode)(int unit, int value);
  // Non-zero when a surface that SetupRenderToTexture made cannot be drawn into.
  int (*SurfaceIncomplete)(int surface);
  // A texture with its channels (alpha 1: four, else three) and edge mode (clamp 1:
  // clamped, else repeated); levels 0 makes a single level. The id, or -1.
  int (*AddTextureFormat)(void* rgba, int width, int height, int levels, int alpha, int clamp);
  // The message of the last refused SetProgramVertexBuffer (heap text, freed by the
  // caller with free), or null.
  char* (*TakeProgramMessage)();
  // The pass (from 0) that the next DrawPrimitives or DrawPrimitivesLines runs.
  void (*SelectPass)(int pass);
  // The alpha test of every draw: on, a fragment whose alpha is under the reference
  // (0 to 1) is not drawn.
  void (*SetAlphaTest)(int on, float reference);
};

// The entries every back end implements, each by a function of the entry's own
// name: `MTLFunctions table = {}; MTL_SHARED_ENTRIES(MTL_SET_ENTRY)` fills them.
#define MTL_SHARED_ENTRIES(X) \
  X(Begin) X(FlipDoubleBuffer) X(Finish) X(SetRenderTarget) X(SetupRenderToTexture) X(CleanRenderToTexture) \
  X(SetViewport) X(SetScissor) X(GetScreenX) X(GetScreenY) X(ClearVideoAndZbuffer) X(ClearZBuffer) \
  X(ClearStencil) X(SetZBufferStencil) X(SetAlphaBlending) X(ColorMask) X(SetCull) X(ZBias) X(FillMode) \
  X(CreateBuffer) X(UpdateVertexBuffer) X(UpdateStreamVertexBuffer) X(UpdateIndexBuffer) X(FreeBuffer) \
  X(AddTexture) X(AddTextureMipMap) X(UpdateTexture) X(FreeTexture) X(SetTexture) X(GetRawScreen) \
  X(GetRawSecondary) X(SetProgramVertexBuffer) X(FreeProgramVertexBuffer) X(DrawPrimitives) \
  X(DrawPrimitivesLines) X(DrawPrimitivesRangePass)
#define MTL_SET_ENTRY(name) table.name = name;

// Installs a back end (copied); null goes back to the do-nothing family.
void MTLInstall(const MTLFunctions* functions);
// The installed family, so that a caller can wrap entries and install it back.
MTLFunctions MTLInstalled();

// Where the shared logic of the two programs differs, the interface follows the
// flavour of the program's back end: the editor's (0, at start) or OpenGL's (1),
// which the viewer sets at start-up before any set-up.
enum { RENDER_FLAVOUR_DUZOD = 0, RENDER_FLAVOUR_OPENGL = 1 };
extern int RenderFlavour;
inline bool RenderOpenGL() { return RenderFlavour == RENDER_FLAVOUR_OPENGL; }

// Globals shared across the boundary.
extern float MTLClear_Color_R, MTLClear_Color_G, MTLClear_Color_B, MTLClear_Color_A;
extern int MTL_primary_x, MTL_primary_y;
// Owned by the rendering interface; several stencil modes read it.
extern int C3DAPIBASE_ZBUFFER_TEST_STENCIL;

// The family. Texture ids: 0 and above are texture slots, -1 - k the colour
// texture of off-screen surface k. Render-target codes 50038 to 50061 name
// surfaces 0 to 23, any other code the window.
int MTLBegin();
void MTLEnd();
void MTLFlipDoubleBuffer();
void MTLFinish();
void MTLFlush();
void MTLSetRenderTarget(int code);
void MTLSetupRenderToTexture(int surface, int width, int height);
void MTLCleanRenderToTexture(int surface);
void MTLSetViewport(float x1, float y1, float x2, float y2);
void MTLSetScissor(float x1, float y1, float x2, float y2);
void MTLActiveRetina(float factor);
int MTLGetScreenX();
int MTLGetScreenY();
void MTLClearVideoAndZbuffer(float r, float g, float b);
void MTLClearVideoAndZbuffer(float r, float g, float b, float a);
void MTLClearZBuffer();
void MTLClearStencil();
void MTLSetZBufferStencil(int kind, int value);
void MTLSetAlphaBlending(bool on, int source, int destination);
void MTLColorMask(bool red, bool green, bool blue, bool alpha);
void MTLSetCull(int mode);
void MTLZBias(int level);
void MTLFillMode(int mode);
void MTLSetAlgo(int algorithm);
void MTLCreateBuffer(CVertexBuffer* vb);
void MTLUpdateVertexBuffer(CVertexBuffer* vb);
void MTLUpdateStreamVertexBuffer(CVertexBuffer* vb, int stream);
void MTLUpdateIndexBuffer(CVertexBuffer* vb);
void MTLFreeBuffer(CVertexBuffer* vb);
int MTLSetProgramVertexBuffer(CVertexBuffer* vb);
void MTLFreeProgramVertexBuffer(CVertexBuffer* vb);
void MTLDrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect);
void MTLDrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect);
void MTLDrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                                CVertexBuffer* effect);
void MTLDrawPrimitivesRangePassStrip(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start,
                                     int end, CVertexBuffer* effect);
int MTLAddTexture(void* rgba, int width, int height);
int MTLAddTextureMipMap(void* rgba, int width, int height, int levels);
void MTLUpdateTexture(int id, int x, int y, int width, int height, char* rgba);
void MTLFreeTexture(int id);
void MTLSetTexture(int stage, int id);
// A new RGBA array (rows top first) that the caller frees with free; null when none.
unsigned char* MTLGetRawScreen();
unsigned char* MTLGetRawSecondary(int surface);
void MTLSetWriteMode(int mode, int stencil);
void MTLSetTextureUnitMode(int unit, int value);
int MTLSurfaceIncomplete(int surface);
int MTLAddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp);
char* MTLTakeProgramMessage();
void MTLSelectPass(int pass);
void MTLSetAlphaTest(int on, float reference);
