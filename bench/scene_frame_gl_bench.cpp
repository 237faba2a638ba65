// One scene frame on the editor's Duzod renderer over the OpenGL device (Mesa's 3.3
// core profile on a surfaceless EGL context), each side timed to glFinish: QEL::Draw
// of a scene with 200 world objects (each with its drawing buffer, lit by effects),
// 500 added objects (drawn by DrawAddedNormal in light pass 0) and 300 clones of
// them, beside a plain GL loop drawing the same vertex and index bytes with the same
// linked programs (the GLSL the translator gives for the effects the frame draws
// with), per draw the render states, textures and constant blocks that the scene's
// draw gave the device (taken from one frame of ours by wrapping the back end's draw
// entries), one VAO per buffer and one glDrawElements per draw. The programs keep
// their constants in uniform blocks: the plain loop writes a block by
// glBufferSubData when its bytes differ from the previous draw's. Both frames are
// read back and compared before timing.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesa_context.h"
#include "pairs.h"
#include "scene_gl_pairs.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "platform/kit/view.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effectsources.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "shader/vertexprogram.h"

namespace {

const int kSide = 512;  // the view
const int kWorld = 200, kAdded = 500, kClones = 300;
const unsigned int kEditorWord = 0x1043800;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;
DUZODRenderer*& Ours = Device.renderer;
QEL* Q = nullptr;
const CVector kCamera{0, 0, 0}, kTarget{0, 0, 1};

// ---- Ours: the scene ----

CObject3D* Cube(float side) {
  CObject3D* o = new CObject3D;
  o->Cube(side, side, side);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Radius = side * 0.9f;
  o->Status2 = 0;
  for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;  // no own lights
  return o;
}

CMatrix Placed(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

// World cubes of side 1 in a 20 x 10 grid at depth 40, added cubes of side 0.5 in a
// 25 x 20 grid at depth 30, clones of the added ones in a 20 x 15 grid at depth 20;
// everything inside the view. Half the world objects are exterior (the scene's
// ambient), half interior (its second ambient).
bool PrepareOurs() {
  OurRenderer scope(Device);
  Q = new QEL;
  Q->Renderer = Api;
  Q->shadowsMethod = 0;
  Q->drawMethodStatic = -1;
  Q->shaders_init();
  if (!Q->SceneEffects[FX_AMBIENT] || Q->SceneEffects[FX_AMBIENT]->effect_slot < 0) return false;
  static char texels[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    texels[4 * i] = (char)200;
    texels[4 * i + 1] = (char)150;
    texels[4 * i + 2] = (char)100;
    texels[4 * i + 3] = (char)255;
  }
  Api->CreateTexture(0, 4, 4, texels, 4, 4, 0);
  for (int i = 0; i < kWorld; ++i) {
    CObject3D* o = Cube(1);
    o->M = Placed((float)(i % 20) * 2 - 19, (float)(i / 20) * 2 - 9, 40);
    o->Status = i % 2 ? 2 : 0;
    o->InView = 1;
    Q->World[i] = o;
    Q->WorldVB[i] = Api->CreateMultiGroupFrom(o, 0x900D);
    if (!Q->WorldVB[i]) return false;
    Q->WorldVisible[i] = 1;
    Q->WorldLightingMode[i] = 1;
  }
  Q->nbWorld = kWorld;
  for (int i = 0; i < kAdded; ++i) {
    CObject3D* o = Cube(0.5f);
    o->M = Placed((float)(i % 25) * 1.5f - 18, (float)(i / 25) * 1.5f - 14.25f, 30);
    o->InView = 1;
    Q->Added[i] = o;
    Q->AddedGround[i] = -1;
    Q->AddedVisible[i] = 1;
    Q->CreateVertexBufferAdded(i, 0);
    if (!Q->AddedVB[i]) return false;
  }
  Q->nbAdded = kAdded;
  for (int j = 0; j < kClones; ++j) {
    Q->resetClone(j);
    Clone& c = Q->Clones[j];
    c.Source = (j * 7) % kAdded;
    c.CloneKind = 2;
    c.Position = CVector{(float)(j % 20) * 1.2f - 11.4f, (float)(j / 20) * 1.2f - 8.4f, 20};
  }
  Q->nbClones = kClones;
  Q->clonesEnabled = 1;
  Q->DrawClones[0] = 1;
  Q->Ambient.Init(0.9f, 0.8f, 0.7f);
  Q->AmbientSecond.Init(0.5f, 0.6f, 0.8f);
  Q->ZFar = 1000;
  Q->ZFarShadows = 100;
  Q->Camera = kCamera;
  Q->Target = kTarget;
  Q->nbLights = 0;
  Api->lightCount = 0;
  Api->SetViewport(0, 0, kSide, kSide);
  Api->SetProjectionFov(60);
  CMatrix view;
  view.View(kCamera, kTarget, 0);
  Api->LoadViewMatrix(view);
  return true;
}

// One frame as the program runs it: the primary surface cleared, then the scene.
void BeginOurs() {
  Api->BEGIN();
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->ClearVideoAndZBuffer(0, 0, 0, 1);
  Q->Draw(kCamera, kTarget, (float)kSide, (float)kSide, 0, false, false, false, false, 0, false);
}

void DrawOurs() {
  BeginOurs();
  Api->END();
}

void BM_SceneFrame_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    DrawOurs();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)(kWorld + kAdded + kClones));
}

// ---- What the frame's draws gave the device ----

struct GLStates {
  GLboolean depthTest, depthMask, cull, blend, colourMask[4];
  GLint depthFunc, cullFace, frontFace, blendFunc[4], blendEquation[2];
  bool operator==(const GLStates& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

GLStates CurrentStates() {
  GLStates s;
  memset(&s, 0, sizeof s);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
  s.cull = glIsEnabled(GL_CULL_FACE);
  s.blend = glIsEnabled(GL_BLEND);
  glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
  glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
  glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendFunc[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blendFunc[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendFunc[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendFunc[3]);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation[0]);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquation[1]);
  return s;
}

struct SeenDraw {
  CVertexBuffer* geometry;
  CVertexBuffer* effect;
  int pass, start, end;          // index range
  std::vector<float> vertexBlock, fragmentBlock;
  int textures[DUZOD_STAGES];
  GLStates states;
};
std::vector<SeenDraw> Seen;
MTLFunctions Family;
bool Capturing = false;

// After a draw the device ran, what it ran with; a draw it left out is not kept (the
// wrappers clear the device's last geometry and effect first, so a draw it ran sets
// them again; that also has it apply every state anew while the frame is taken down).
void Keep(CVertexBuffer* g, CVertexBuffer* fx, int pass, int start, int end) {
  if (!Capturing || !Ours->fx || Ours->vbeffprev != fx || Ours->vbprev != g) return;
  SeenDraw d;
  d.geometry = g, d.effect = fx, d.pass = pass, d.start = start, d.end = end;
  d.vertexBlock = Ours->fx->_vertexOffset;
  d.fragmentBlock = Ours->fx->_fragmentOffset;
  memcpy(d.textures, Ours->textures_id, sizeof d.textures);
  d.states = CurrentStates();
  Seen.push_back(d);
}

void SeenDrawPrimitives(CVertexBuffer* g, CVertexBuffer* fx) {
  Ours->vbeffprev = nullptr, Ours->vbprev = nullptr;
  Family.DrawPrimitives(g, fx);
  Keep(g, fx, 0, 0, g ? g->index_count : 0);
}
void SeenRangePass(int pass, CVertexBuffer* g, int vmin, int vmax, int start, int end, CVertexBuffer* fx) {
  Ours->vbeffprev = nullptr, Ours->vbprev = nullptr;
  Family.DrawPrimitivesRangePass(pass, g, vmin, vmax, start, end, fx);
  Keep(g, fx, pass, start, end);
}

// ---- Peer: the same programs, bytes, states and blocks through plain GL ----

struct PeerProgram {
  GLuint name = 0;
  GLuint blocks[2] = {};  // uniform buffers of the vertex and fragment blocks
  GLint blockSize[2] = {};
  std::vector<GLint> units;  // fragment texture units, with the device's stage of each
  std::vector<unsigned> stages;
  unsigned stride = 0;
  std::vector<duzod::GlslAttribute> attributes;
};
struct PeerGeometry {
  GLuint vertexArray = 0, buffers[2] = {};
};
struct PeerDraw {
  int program, geometry;
  GLsizei count;
  size_t offset;
  const float* vertexBlock;    // null: as the previous draw's
  const float* fragmentBlock;  // null: as the previous draw's
  GLuint textures[DUZOD_STAGES];
  int states;                  // index into PeerStates
};
std::vector<PeerProgram> PeerPrograms;
std::vector<PeerGeometry> PeerGeometries;
std::vector<PeerDraw> PeerDraws;
std::vector<GLStates> PeerStates;
std::map<int, GLuint> PeerTextureOf;  // device texture id -> GL name
GLuint PeerFbo = 0, PeerColour = 0, PeerDepth = 0;

// The program of the scene's effect fx at pass `pass`, from the effect's text.
bool MakeProgram(CVertexBuffer* fx, int pass, PeerProgram* out) {
  int position = -1;
  for (int k = 0; k < FX_POSITIONS; ++k)
    if (Q->SceneEffects[k] == fx && NamedEffectAt(k)) position = k;
  if (position < 0) return false;
  const char* text = EffectSourceText(NamedEffectAt(position)->source);
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  if (!text || !vp->read_shader(text, kEditorWord)) return false;
  char* library = vp->get_string_vsh(0);
  std::string source = library ? library : "";
  free(library);
  source += "\n";
  duzod::GlslLibrary glsl;
  duzod::Error error;
  if (!duzod::TranslateLibrary(source, &glsl, &error)) return false;
  const duzod::GlslFunction* v = glsl.find("RenderPassVS" + std::to_string(pass));
  const duzod::GlslFunction* f = glsl.find("RenderPassPS" + std::to_string(pass));
  if (!v || !f || v->sources.empty()) return false;
  const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, v->text.c_str(), "scene_frame_gl_bench"), fs = CompileGLShader(GL_FRAGMENT_SHADER, f->text.c_str(), "scene_frame_gl_bench");
  out->name = glCreateProgram();
  glAttachShader(out->name, vs);
  glAttachShader(out->name, fs);
  glLinkProgram(out->name);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(out->name, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(out->name);
  const duzod::GlslFunction* stages[2] = {v, f};
  glGenBuffers(2, out->blocks);
  for (int s = 0; s < 2; ++s)
    for (const duzod::GlslUniformBlock& b : stages[s]->blocks) {
      const GLuint index = glGetUniformBlockIndex(out->name, b.name.c_str());
      if (index == GL_INVALID_INDEX) continue;
      glUniformBlockBinding(out->name, index, (GLuint)s);
      out->blockSize[s] = std::max(out->blockSize[s], (GLint)b.size);
    }
  for (const duzod::GlslTexture& t : f->textures) {
    glUniform1i(glGetUniformLocation(out->name, t.name.c_str()), (GLint)t.unit);
    out->units.push_back((GLint)t.unit);
    out->stages.push_back(t.index);
  }
  out->stride = v->sources[0].stride;
  out->attributes = v->attributes;
  return true;
}

GLuint PeerTexture(int id) {
  auto found = PeerTextureOf.find(id);
  if (found != PeerTextureOf.end()) return found->second;
  const duzod::Texture image = Ours->textureOf(id);
  GLuint name = 0;
  if (image) {
    const int w = (int)image.width(), h = (int)image.height();
    std::vector<unsigned char> texels((size_t)w * h * 4);
    image.getBytes(texels.data(), (duzod::UInteger)w * 4,
                   duzod::RegionMake2D(0, 0, (duzod::UInteger)w, (duzod::UInteger)h), 0);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  PeerTextureOf[id] = name;
  return name;
}

// The peer's draws from what the captured frame ran.
bool PreparePeer() {
  SavedGLState saved;
  std::map<std::pair<CVertexBuffer*, int>, int> programOf;
  std::map<const CVertexBuffer*, int> geometryOf;
  const SeenDraw* previous = nullptr;
  for (const SeenDraw& d : Seen) {
    PeerDraw p;
    const auto key = std::make_pair(d.effect, d.pass);
    if (!programOf.count(key)) {
      PeerProgram program;
      if (!MakeProgram(d.effect, d.pass, &program)) return false;
      programOf[key] = (int)PeerPrograms.size();
      PeerPrograms.push_back(program);
    }
    p.program = programOf[key];
    const PeerProgram& program = PeerPrograms[(size_t)p.program];
    if (!geometryOf.count(d.geometry)) {
      const CVertexBuffer* vb = d.geometry;
      if (vb->stream_count > 0 && vb->vertex_layout == 5) return false;  // no morphing here
      const duzod::Buffer& vertices = Ours->MTL_Buffers[(size_t)vb->vertex_slot];
      const duzod::Buffer& indices = Ours->MTL_Buffers[(size_t)vb->index_slot];
      if (!vertices || !indices) return false;
      PeerGeometry g;
      glGenVertexArrays(1, &g.vertexArray);
      glBindVertexArray(g.vertexArray);
      glGenBuffers(2, g.buffers);
      glBindBuffer(GL_ARRAY_BUFFER, g.buffers[0]);
      glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertices.length(), vertices.contents(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[1]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)indices.length(), indices.contents(), GL_STATIC_DRAW);
      for (const duzod::GlslAttribute& a : program.attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, (GLint)a.components, GL_FLOAT, GL_FALSE, (GLsizei)program.stride,
                              (const void*)(size_t)a.offset);
      }
      glBindVertexArray(0);
      geometryOf[d.geometry] = (int)PeerGeometries.size();
      PeerGeometries.push_back(g);
    }
    p.geometry = geometryOf[d.geometry];
    p.count = (GLsizei)(d.end - d.start);
    p.offset = (size_t)d.start * 4;
    const bool sameProgram = previous && programOf[std::make_pair(previous->effect, previous->pass)] == p.program;
    p.vertexBlock = sameProgram && previous->vertexBlock == d.vertexBlock ? nullptr : d.vertexBlock.data();
    p.fragmentBlock = sameProgram && previous->fragmentBlock == d.fragmentBlock ? nullptr : d.fragmentBlock.data();
    if (d.vertexBlock.size() * 4 < (size_t)program.blockSize[0] ||
        d.fragmentBlock.size() * 4 < (size_t)program.blockSize[1])
      return false;
    for (size_t t = 0; t < program.units.size(); ++t) {
      if (program.stages[t] >= (unsigned)DUZOD_STAGES) return false;
      p.textures[t] = PeerTexture(d.textures[program.stages[t]]);
    }
    auto s = std::find(PeerStates.begin(), PeerStates.end(), d.states);
    p.states = (int)(s - PeerStates.begin());
    if (s == PeerStates.end()) PeerStates.push_back(d.states);
    PeerDraws.push_back(p);
    previous = &d;
  }
  for (PeerProgram& program : PeerPrograms)
    for (int s = 0; s < 2; ++s) {
      glBindBuffer(GL_UNIFORM_BUFFER, program.blocks[s]);
      glBufferData(GL_UNIFORM_BUFFER, std::max(program.blockSize[s], 16), nullptr, GL_DYNAMIC_DRAW);
    }

  if (!MakePeerTarget(kSide, &PeerColour, &PeerDepth, &PeerFbo)) return false;
  return glGetError() == GL_NO_ERROR;
}

void ApplyStates(const GLStates& s) {
  auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  set(GL_DEPTH_TEST, s.depthTest);
  glDepthFunc((GLenum)s.depthFunc);
  glDepthMask(s.depthMask);
  set(GL_CULL_FACE, s.cull);
  glCullFace((GLenum)s.cullFace);
  glFrontFace((GLenum)s.frontFace);
  set(GL_BLEND, s.blend);
  glBlendEquationSeparate((GLenum)s.blendEquation[0], (GLenum)s.blendEquation[1]);
  glBlendFuncSeparate((GLenum)s.blendFunc[0], (GLenum)s.blendFunc[1], (GLenum)s.blendFunc[2], (GLenum)s.blendFunc[3]);
  glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
}

// One frame: cleared, then each draw with what changed since the previous one.
void DrawPeer() {
  glBindFramebuffer(GL_FRAMEBUFFER, PeerFbo);
  glViewport(0, 0, kSide, kSide);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  int program = -1, geometry = -1, states = -1;
  GLuint bound[DUZOD_STAGES] = {};
  for (const PeerDraw& d : PeerDraws) {
    const PeerProgram& p = PeerPrograms[(size_t)d.program];
    if (d.program != program) {
      program = d.program;
      glUseProgram(p.name);
      glBindBufferBase(GL_UNIFORM_BUFFER, 0, p.blocks[0]);
      glBindBufferBase(GL_UNIFORM_BUFFER, 1, p.blocks[1]);
      memset(bound, 0, sizeof bound);
    }
    if (d.states != states) ApplyStates(PeerStates[(size_t)(states = d.states)]);
    for (size_t t = 0; t < p.units.size(); ++t)
      if (bound[t] != d.textures[t]) {
        glActiveTexture(GL_TEXTURE0 + (GLenum)p.units[t]);
        glBindTexture(GL_TEXTURE_2D, bound[t] = d.textures[t]);
        glBindSampler((GLuint)p.units[t], 0);
      }
    if (d.vertexBlock && p.blockSize[0]) {
      glBindBuffer(GL_UNIFORM_BUFFER, p.blocks[0]);
      glBufferSubData(GL_UNIFORM_BUFFER, 0, p.blockSize[0], d.vertexBlock);
    }
    if (d.fragmentBlock && p.blockSize[1]) {
      glBindBuffer(GL_UNIFORM_BUFFER, p.blocks[1]);
      glBufferSubData(GL_UNIFORM_BUFFER, 0, p.blockSize[1], d.fragmentBlock);
    }
    if (d.geometry != geometry) glBindVertexArray(PeerGeometries[(size_t)(geometry = d.geometry)].vertexArray);
    glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, (const void*)d.offset);
  }
}

void BM_SceneFrame_Peer(benchmark::State& state) {
  SavedGLState saved;
  for (auto _ : state) {
    DrawPeer();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)(kWorld + kAdded + kClones));
}

// Before timing: one frame of ours with the draws taken down, the expected number of
// draws (one per object and clone), then the two frames compared pixel by pixel.
bool CheckFrames() {
  std::vector<unsigned char> ours;
  {
    OurRenderer scope(Device);
    Family = DuzodFamily();
    MTLFunctions seen = Family;
    seen.DrawPrimitives = SeenDrawPrimitives;
    seen.DrawPrimitivesRangePass = SeenRangePass;
    MTLInstall(&seen);
    Capturing = true;
    BeginOurs();
    Capturing = false;
    MTLInstall(&Family);
    unsigned char* p = MTLGetRawScreen();
    if (p && MTL_primary_x == kSide && MTL_primary_y == kSide) ours.assign(p, p + (size_t)kSide * kSide * 4);
    free(p);
    Api->END();
  }
  int visible = 0;
  for (int j = 0; j < kClones; ++j) visible += Q->Clones[j].Visible;
  if ((int)Seen.size() != kWorld + kAdded + kClones || visible != kClones) {
    fprintf(stderr, "scene_frame_gl_bench: %zu draws for %d objects and %d visible clones\n", Seen.size(),
            kWorld + kAdded, visible);
    return false;
  }
  if (!PreparePeer()) {
    fprintf(stderr, "scene_frame_gl_bench: the plain GL side cannot be set up\n");
    return false;
  }
  const std::vector<unsigned char> peer = ReadPeerFrame(PeerFbo, kSide, DrawPeer);
  if (ours.size() != peer.size()) {
    fprintf(stderr, "scene_frame_gl_bench: no frame from the scene\n");
    return false;
  }
  const FrameDifference f = CompareFrames(ours, peer, kSide, 3, 1, false);
  fprintf(stderr,
          "scene_frame_gl_bench: %zu draws, %zu programs, %zu buffers; frames compared in colour: %ld pixels "
          "differ (worst %ld), %ld lit of %d\n",
          Seen.size(), PeerPrograms.size(), PeerGeometries.size(), f.inexact, f.worst, f.lit, kSide * kSide);
  if (f.over || f.lit < kSide * kSide / 8) {
    fprintf(stderr, "scene_frame_gl_bench: the frames differ by more than 1 at %ld pixels\n", f.over);
    return false;
  }
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "scene_frame_gl_bench")) return;
  OurRenderer scope(Device);
  if (!PrepareOurs() || !CheckFrames()) {
    fprintf(stderr, "scene_frame_gl_bench: the scene frames cannot be compared\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_SceneFrame_Ours", BM_SceneFrame_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SceneFrame_Peer", BM_SceneFrame_Peer)->Unit(benchmark::kMillisecond);
  // Ours: QEL::Draw of 200 world objects, 500 added ones and 300 clones; peer: the
  // plain GL loop over the same draws. Target 1.3x.
  AddPair("QEL::Draw, 200 world + 500 added objects + 300 clones, vs a plain GL loop over the same draws",
          "BM_SceneFrame_Ours", "BM_SceneFrame_Peer", 1.3);
}

BenchSetup setup(Setup);

}  // namespace
