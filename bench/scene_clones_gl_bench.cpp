// Clone drawing on the editor's Duzod renderer over the OpenGL device (Mesa's 3.3 core
// profile on a surfaceless EGL context), each side timed to glFinish: 16,384 visible
// clones of one added cube drawn by QEL::ClonesDrawing (visibility tests, pre-shader
// bookkeeping, the added-object drawing and the device's draw per clone) beside a plain
// GL loop over the same vertex and index bytes and the same program (the GLSL the
// translator gives for the clones' effect), its constants set once and, per clone,
// the world matrix set and one glDrawElements. The matrix goes by glUniformMatrix4fv
// when the vertex constants are the program's plain uniforms (as the translator
// declares small ones), else by glBufferSubData into their std140 block. Both
// frames are compared before timing.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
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
const int kGrid = 128;  // clones per row and column
const int kClones = kGrid * kGrid;
const unsigned int kEditorWord = 0x1043800;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;
DUZODRenderer*& Ours = Device.renderer;
QEL* Q = nullptr;
CVertexBuffer* Effect = nullptr;  // the clones' effect (the ambient pass)

const Env* Parameter(const CVertexBuffer* vb, const char* name) {
  for (const CElement<Env>* e = vb->effect->parameters.First; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}

// ---- Ours: the scene's clones ----

// A grid of small cubes facing the camera, 0.3 apart, at depth 90 to 110: every one
// inside the view, far 1000.
bool PrepareOurs() {
  OurRenderer scope(Device);
  Q = new QEL;
  Q->Renderer = Api;
  Q->shadowsMethod = 0;
  Q->shaders_init();
  Effect = Q->SceneEffects[FX_AMBIENT];
  if (!Effect || !Effect->effect || Effect->effect_slot < 0) return false;
  static char texels[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    texels[4 * i] = (char)200;
    texels[4 * i + 1] = (char)150;
    texels[4 * i + 2] = (char)100;
    texels[4 * i + 3] = (char)255;
  }
  Api->CreateTexture(0, 4, 4, texels, 4, 4, 0);
  CObject3D* o = new CObject3D;
  o->Cube(0.2f, 0.2f, 0.2f);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Radius = 0.18f;
  o->Status2 = 0;
  for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;  // no lights
  Q->Added[0] = o;
  Q->nbAdded = 1;
  Q->CreateVertexBufferAdded(0, 0);
  if (!Q->AddedVB[0]) return false;
  Q->Ambient.Init(0.9f, 0.8f, 0.7f);
  Q->AmbientSecond.Init(0.9f, 0.8f, 0.7f);
  Q->ZFar = 1000;
  Q->Camera = CVector{0, 0, 0};
  Q->Target = CVector{0, 0, 1};
  Api->lightCount = 0;
  Api->SetViewport(0, 0, kSide, kSide);
  Api->SetProjectionFov(60);
  CMatrix view;
  view.View(CVector{0, 0, 0}, CVector{0, 0, 1}, 0);
  Api->LoadViewMatrix(view);
  for (int j = 0; j < kClones; ++j) {
    Q->resetClone(j);
    Clone& c = Q->Clones[j];
    c.Source = 0;
    c.CloneKind = 2;
    c.Position = CVector{(j % kGrid - kGrid / 2 + 0.5f) * 0.3f, (j / kGrid - kGrid / 2 + 0.5f) * 0.3f,
                         90.0f + 20.0f * (float)((j * 7919) % kClones) / kClones};
  }
  Q->nbClones = kClones;
  return true;
}

// As a pass begins a frame: the primary surface cleared, the frame's camera matrices
// on the effect the clones draw with.
void BeginOurs() {
  Api->BEGIN();
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->ClearVideoAndZBuffer(0, 0, 0, 1);
  CMatrix identity;
  identity.Id();
  Effect->setMatrixViewProj("VIEWPROJ");
  Effect->setMatrix("REFLEC", identity);
  Api->SetParams(1, 259);
}

void DrawOurs() {
  BeginOurs();
  Q->ClonesDrawing(Q);
  Api->END();
}

void BM_ClonesDrawing_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    DrawOurs();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kClones);
}

// ---- Peer: the same program and bytes through plain GL ----

GLuint PeerProgram = 0, PeerVertexArray = 0, PeerBuffers[2] = {}, PeerBlocks[2] = {}, PeerFbo = 0;
GLuint PeerColour = 0, PeerDepth = 0;
std::vector<GLuint> PeerTextures;
std::vector<GLint> PeerUnits;
GLsizei IndexCount = 0;
unsigned WorldOffset = 0;           // bytes into the vertex block
GLint WorldUniform = -1;            // the world matrix's plain uniform, -1 in a block
std::vector<float> Worlds;          // 16 floats per clone, as the effect stores them
std::vector<float> VertexBlock, FragmentBlock;


// After one frame of ours: the effect's blocks as the device last took them, each
// clone's world matrix as the effect stores it, the geometry's bytes.
bool PreparePeer() {
  const NamedEffect* named = NamedEffects();
  const char* text = nullptr;
  for (int i = 0; i < NAMED_EFFECTS; ++i)
    if (named[i].position == FX_AMBIENT) text = EffectSourceText(named[i].source);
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
  const duzod::GlslFunction* v = glsl.find("RenderPassVS0");
  const duzod::GlslFunction* f = glsl.find("RenderPassPS0");
  if (!v || !f || v->sources.empty()) return false;

  SavedGLState saved;
  const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, v->text.c_str(), "scene_clones_gl_bench"), fs = CompileGLShader(GL_FRAGMENT_SHADER, f->text.c_str(), "scene_clones_gl_bench");
  PeerProgram = glCreateProgram();
  glAttachShader(PeerProgram, vs);
  glAttachShader(PeerProgram, fs);
  glLinkProgram(PeerProgram);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(PeerProgram, GL_LINK_STATUS, &linked);
  if (!linked) return false;

  // Constants: the device's last blocks of the effect, then each clone's WORLD.
  MTLEffect* fx = Ours->fx;
  if (!fx) return false;
  VertexBlock = fx->_vertexOffset;
  FragmentBlock = fx->_fragmentOffset;
  const Env* world = Parameter(Effect, "WORLD");
  if (!world || world->vertex_offset < 0) return false;
  WorldOffset = (unsigned)world->vertex_offset * 4;
  Worlds.resize((size_t)kClones * 16);
  for (int j = 0; j < kClones; ++j) {
    Effect->setMatrix("WORLD", Q->Clones[j].WorldMatrix);
    memcpy(&Worlds[(size_t)j * 16], Parameter(Effect, "WORLD")->value_matrix, 64);
  }
  if (WorldOffset + 64 > VertexBlock.size() * 4) return false;

  glUseProgram(PeerProgram);
  const std::vector<float>* blocks[2] = {&VertexBlock, &FragmentBlock};
  const duzod::GlslFunction* stages[2] = {v, f};
  glGenBuffers(2, PeerBlocks);
  WorldUniform = -1;
  for (int s = 0; s < 2; ++s) {
    for (const duzod::GlslUniformBlock& b : stages[s]->blocks) {
      if (b.defaultBlock) {
        std::vector<float> bytes(*blocks[s]);
        bytes.resize(std::max<size_t>(bytes.size(), (b.size + 3) / 4));
        for (const duzod::GlslBlockMember& m : b.members) {
          const GLint location = glGetUniformLocation(PeerProgram, m.uniform.c_str());
          if (location < 0) continue;
          const GLsizei n = (GLsizei)(m.count ? m.count : 1);
          if (m.matrix) glUniformMatrix4fv(location, n, GL_FALSE, &bytes[m.offset / 4]);
          else glUniform4fv(location, n, &bytes[m.offset / 4]);
          if (m.offset == WorldOffset && m.matrix && !m.count) WorldUniform = location;
        }
        continue;
      }
      const GLuint index = glGetUniformBlockIndex(PeerProgram, b.name.c_str());
      if (index == GL_INVALID_INDEX) continue;
      glUniformBlockBinding(PeerProgram, index, (GLuint)s);
      std::vector<float> bytes(*blocks[s]);
      bytes.resize(std::max<size_t>(bytes.size(), (b.size + 3) / 4));
      glBindBuffer(GL_UNIFORM_BUFFER, PeerBlocks[s]);
      glBufferData(GL_UNIFORM_BUFFER, (GLsizeiptr)(bytes.size() * 4), bytes.data(), GL_DYNAMIC_DRAW);
    }
  }
  // Textures: the device's bound images, read back, on the units the GLSL names.
  for (const duzod::GlslTexture& t : f->textures) {
    const duzod::Texture image = Ours->textureOf(Ours->textures_id[t.index]);
    if (!image) return false;
    const int w = (int)image.width(), h = (int)image.height();
    std::vector<unsigned char> texels((size_t)w * h * 4);
    image.getBytes(texels.data(), (duzod::UInteger)w * 4, duzod::RegionMake2D(0, 0, (duzod::UInteger)w, (duzod::UInteger)h), 0);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUniform1i(glGetUniformLocation(PeerProgram, t.name.c_str()), (GLint)t.unit);
    PeerTextures.push_back(id);
    PeerUnits.push_back((GLint)t.unit);
  }

  // Geometry: the device's vertex and index bytes of the cube's buffer.
  const CVertexBuffer* vb = Q->AddedVB[0];
  const duzod::Buffer& vertices = Ours->MTL_Buffers[(size_t)vb->vertex_slot];
  const duzod::Buffer& indices = Ours->MTL_Buffers[(size_t)vb->index_slot];
  if (!vertices || !indices) return false;
  IndexCount = (GLsizei)vb->index_count;
  glGenVertexArrays(1, &PeerVertexArray);
  glBindVertexArray(PeerVertexArray);
  glGenBuffers(2, PeerBuffers);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffers[0]);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertices.length(), vertices.contents(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, PeerBuffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)IndexCount * 4, indices.contents(), GL_STATIC_DRAW);
  const unsigned stride = v->sources[0].stride;
  for (const duzod::GlslAttribute& a : v->attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, (GLint)a.components, GL_FLOAT, GL_FALSE, (GLsizei)stride,
                          (const void*)(size_t)a.offset);
  }
  glBindVertexArray(0);

  if (!MakePeerTarget(kSide, &PeerColour, &PeerDepth, &PeerFbo)) return false;
  return glGetError() == GL_NO_ERROR;
}

// One frame: cleared, depth tested, each clone's matrix into the block and one draw.
void DrawPeer() {
  glBindFramebuffer(GL_FRAMEBUFFER, PeerFbo);
  glViewport(0, 0, kSide, kSide);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(PeerProgram);
  for (size_t i = 0; i < PeerTextures.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + (GLenum)PeerUnits[i]);
    glBindTexture(GL_TEXTURE_2D, PeerTextures[i]);
    glBindSampler((GLuint)PeerUnits[i], 0);
  }
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, PeerBlocks[0]);
  glBindBufferBase(GL_UNIFORM_BUFFER, 1, PeerBlocks[1]);
  glBindBuffer(GL_UNIFORM_BUFFER, PeerBlocks[0]);
  glBindVertexArray(PeerVertexArray);
  for (int j = 0; j < kClones; ++j) {
    if (WorldUniform >= 0) glUniformMatrix4fv(WorldUniform, 1, GL_FALSE, &Worlds[(size_t)j * 16]);
    else glBufferSubData(GL_UNIFORM_BUFFER, WorldOffset, 64, &Worlds[(size_t)j * 16]);
    glDrawElements(GL_TRIANGLES, IndexCount, GL_UNSIGNED_INT, nullptr);
  }
}

void BM_ClonesDrawing_Peer(benchmark::State& state) {
  SavedGLState saved;
  for (auto _ : state) {
    DrawPeer();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kClones);
}

// Before timing: every clone visible, and the two frames agree within 2 in every
// channel (the translated program turns y over as the device does, so rows match),
// with the cubes covering part of the view.
bool CheckFrames() {
  std::vector<unsigned char> ours;
  {
    OurRenderer scope(Device);
    BeginOurs();
    Q->ClonesDrawing(Q);
    unsigned char* p = MTLGetRawScreen();
    if (p && MTL_primary_x == kSide && MTL_primary_y == kSide) ours.assign(p, p + (size_t)kSide * kSide * 4);
    free(p);
    Api->END();
  }
  int visible = 0;
  for (int j = 0; j < kClones; ++j) visible += Q->Clones[j].Visible;
  if (visible != kClones) {
    fprintf(stderr, "scene_clones_gl_bench: %d of %d clones visible\n", visible, kClones);
    return false;
  }
  if (!PreparePeer()) {
    fprintf(stderr, "scene_clones_gl_bench: the plain GL side cannot be set up\n");
    return false;
  }
  const std::vector<unsigned char> peer = ReadPeerFrame(PeerFbo, kSide, DrawPeer);
  if (ours.size() != peer.size()) {
    fprintf(stderr, "scene_clones_gl_bench: no frame from the clones\n");
    return false;
  }
  const FrameDifference f = CompareFrames(ours, peer, kSide, 3, 2, false);
  if (f.over || f.lit < kSide * kSide / 32) {
    fprintf(stderr, "scene_clones_gl_bench: the frames differ at %ld pixels (worst %ld), %ld lit\n", f.over, f.worst,
            f.lit);
    return false;
  }
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "scene_clones_gl_bench")) return;
  OurRenderer scope(Device);
  if (!PrepareOurs() || !CheckFrames()) {
    fprintf(stderr, "scene_clones_gl_bench: the clone frames cannot be compared\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_ClonesDrawing_Ours", BM_ClonesDrawing_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ClonesDrawing_Peer", BM_ClonesDrawing_Peer)->Unit(benchmark::kMillisecond);
  // Ours: ClonesDrawing of 16,384 visible clones; peer: the plain GL loop. Target 1.5x.
  AddPair("ClonesDrawing, 16,384 visible clones of one added cube, vs a plain GL loop (one draw per clone)",
          "BM_ClonesDrawing_Ours", "BM_ClonesDrawing_Peer", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
