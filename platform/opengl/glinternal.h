// State that the parts of the OpenGL back end share: its caches and the GL names
// it keeps for the interface's surfaces and buffers.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <unordered_map>

class CVertexBuffer;
class C3DAPIBASE;
class CVertexProgram;
struct Env;

namespace gl_backend {

constexpr int kSurfaces = 24;
constexpr int kFirstSurfaceCode = 50038;
constexpr int kWindowCode = 13;
constexpr int kMaxSide = 8192;

struct Surface {
  GLuint framebuffer, colour, depthStencil;
  int width, height;
  bool complete;
};

// Buffer objects of one vertex buffer and where each attribute's block starts.
struct Buffers {
  GLuint array, element;
  int vertices, indices, streams;
  int row;  // layout row: the format (1 to 9), 50 skinned, 51 morphing, 0 none
  long long size;
  long long positions, colours, normals, bonePack, tex[4];  // -1 when absent
};

// What the last pass record applied, key by key (500: nothing known).
struct PassCache {
  int blend = 500, source = 500, destination = 500;
  int zbuffer = 500, zwrite = 500;
  int zbias = 500, cull = 500, stencil = 500;
  bool applying = false;  // set while a record is applied: its own calls forget nothing
};
enum : unsigned { PASS_BLEND = 1, PASS_DEPTH = 2, PASS_ZBIAS = 4, PASS_CULL = 8, PASS_STENCIL = 16 };

constexpr int kMaxPasses = 16;
constexpr int kAttributes = 10;  // position, second position, normal, second normal, colour, weights, tex 0-3

// The program objects of one compiled effect, pass by pass, with the locations
// each pass's program gave (attributes: -666 until looked up).
struct Program {
  // An effect parameter as each pass's program knows it: its location (-2 until
  // looked up) and the passes that still wait for its value (bit p: pass p).
  struct Uniform {
    GLint location[kMaxPasses];
    unsigned pending = 0;
  };
  GLhandleARB program[kMaxPasses] = {}, vertex[kMaxPasses] = {}, fragment[kMaxPasses] = {};
  char* vertexText[kMaxPasses] = {};
  char* fragmentText[kMaxPasses] = {};
  int passes = 0;
  GLint attributes[kMaxPasses][kAttributes];  // -666 until looked up, -1 absent
  std::unordered_map<const Env*, Uniform> uniforms;
  Program() {
    for (auto& pass : attributes)
      for (GLint& at : pass) at = -666;
  }
};

struct State {
  int depthTest = 1, depthWrite = 1;  // what OpenGL was last given
  int target = -1;                    // -1 the window, else a surface
  GLenum unitMode[2] = {GL_MODULATE, GL_MODULATE};
  int unitsInUse = 0;
  float blendColour[4] = {0, 0, 0, 0};
  Surface surfaces[kSurfaces] = {};
  std::unordered_map<const CVertexBuffer*, Buffers> buffers;
  void (*swap)() = nullptr;
  PassCache pass;
  std::unordered_map<const CVertexProgram*, Program> programs;
  int drawPass = 0;  // the pass the next whole-buffer draw runs
  GLhandleARB currentProgram = 0;      // what the draws last made current (0: unknown)
  unsigned enabledArrays = 0;          // attribute arrays the draws left enabled (bit: location)
  const CVertexBuffer* arraysOf = nullptr;  // the buffer they point into
};

State& S();

// The window's size as the interface knows it.
int WindowWidth();
int WindowHeight();
// Size of the current target (window or surface).
int TargetHeight();
// Selects texture unit u.
void SelectUnit(int unit);

// A state change outside pass records: the pass cache forgets those keys, so that
// the next pass applies them again.
void ForgetPassStates(unsigned what);
// The two-sided stencil operations (fail, depth fail, pass) of front and back faces.
void TwoSidedOps(C3DAPIBASE* api, GLenum* front, GLenum* back);
// The two-sided stencil of a shadow-volume draw: all bits written, always passing
// with reference 1, the two-sided operations of the interface's current states.
void ShadowVolumeStencil();

// Family entries of the parts.
void SetZBufferStencil(int kind, int value);
void SetAlphaBlending(bool on, int source, int destination);
void ColorMask(bool red, bool green, bool blue, bool alpha);
void SetCull(int mode);
void ZBias(int level);
void FillMode(int mode);
void SetWriteMode(int mode, int stencil);
void SetTextureUnitMode(int unit, int value);

void CreateBuffer(CVertexBuffer* vb);
void UpdateVertexBuffer(CVertexBuffer* vb);
void UpdateStreamVertexBuffer(CVertexBuffer* vb, int stream);
void UpdateIndexBuffer(CVertexBuffer* vb);
void FreeBuffer(CVertexBuffer* vb);

int AddTexture(void* rgba, int width, int height);
int AddTextureMipMap(void* rgba, int width, int height, int levels);
int AddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp);
void UpdateTexture(int id, int x, int y, int width, int height, char* rgba);
void FreeTexture(int id);
void SetTexture(int stage, int id);

// Effect programs and drawing.
// Disables the attribute arrays that draws left enabled.
void DisableArrays();
Program* ProgramOf(const CVertexProgram* effect);
int SetProgramVertexBuffer(CVertexBuffer* vb);
void FreeProgramVertexBuffer(CVertexBuffer* vb);
char* TakeProgramMessage();
void SelectPass(int pass);
void DrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect);
void DrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect);
void DrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                             CVertexBuffer* effect);

}  // namespace gl_backend
