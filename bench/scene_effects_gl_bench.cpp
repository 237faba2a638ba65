// The scene's built-in effects on the editor's Duzod renderer over the OpenGL device
// (Mesa's 3.3 core profile on a surfaceless EGL context), each side timed to glFinish:
// - shaders_init at shadow method 3 on a fresh scene (the 124 named effects read,
//   compiled, translated to GLSL and linked) beside Mesa compiling and linking the
//   GLSL that the translator gives for the same effects, through plain GL calls;
// - a 1024 x 1024 quad drawn with the scene's EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT slot
//   beside the same formula written by hand in GLSL, over the same texture data.
// Mesa's shader cache is off on both sides (duzod_glsl_bench.cpp turns it off for
// the program). The draws run on llvmpipe under LIBGL_ALWAYS_SOFTWARE=1.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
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

const int kSide = 1024;     // the view
const int kMapSide = 512;   // each shadow map
const int kTexSide = 256;   // colour and bump textures
const unsigned int kEditorWord = 0x1043800;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;

// ---- shaders_init beside the translator's GLSL compiled and linked ----

struct Pass {
  std::string vertex, fragment;
};
std::vector<std::vector<Pass>> EffectPasses;  // the translator's GLSL, by named effect
int PassCount = 0;

QEL* NewScene() {
  QEL* q = new QEL;
  q->Renderer = Api;
  q->shadowsMethod = 3;
  // The polar-mapping tetrahedron is not one of the 124 effects: made beforehand.
  q->CreatePolarMappingTetra();
  return q;
}

void ReleaseScene(QEL* q) {
  q->FreeTetra();
  q->shaders_kill();
  delete q;
}

// Named positions holding an effect that the device took.
int BuiltPrograms(QEL* q) {
  int n = 0;
  for (int k = 0; k < FX_POSITIONS; ++k) {
    if (!NamedEffectAt(k)) continue;
    CVertexBuffer* vb = q->SceneEffects[k];
    n += vb && vb->effect && vb->effect_slot >= 0;
  }
  return n;
}

// Ours: a fresh scene's shaders_init; the scene is made and released outside the timing.
void BM_SceneShadersInit_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    state.PauseTiming();
    QEL* q = NewScene();
    state.ResumeTiming();
    q->shaders_init();
    glFinish();
    state.PauseTiming();
    const int built = BuiltPrograms(q);
    ReleaseScene(q);
    glFinish();
    state.ResumeTiming();
    if (built != NAMED_EFFECTS) {
      state.SkipWithError("shaders_init did not build the 124 effects");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)NAMED_EFFECTS);
}

// Compiles and links every pass of every effect; the programs linked, and the number
// of effects whose passes all linked.
int CompileAndLinkAll(std::vector<GLuint>* programs) {
  int effects = 0;
  for (const std::vector<Pass>& passes : EffectPasses) {
    bool all = !passes.empty();
    for (const Pass& pass : passes) {
      const char* texts[2] = {pass.vertex.c_str(), pass.fragment.c_str()};
      const GLuint program = glCreateProgram();
      GLint ok = 1;
      for (int i = 0; i < 2; ++i) {
        const GLuint shader = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        glShaderSource(shader, 1, &texts[i], nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        ok &= compiled;
        glAttachShader(program, shader);
        glDeleteShader(shader);
      }
      glLinkProgram(program);
      GLint linked = 0;
      glGetProgramiv(program, GL_LINK_STATUS, &linked);
      all = all && ok && linked;
      programs->push_back(program);
    }
    effects += all;
  }
  return effects;
}

// Peer: the translator's GLSL of the same effects through glCreateShader, glShaderSource,
// glCompileShader and glLinkProgram; the programs are deleted outside the timing.
void BM_SceneShadersInit_Peer(benchmark::State& state) {
  std::vector<GLuint> programs;
  programs.reserve((size_t)PassCount);
  for (auto _ : state) {
    const int linked = CompileAndLinkAll(&programs);
    glFinish();
    state.PauseTiming();
    for (GLuint p : programs) glDeleteProgram(p);
    programs.clear();
    glFinish();
    state.ResumeTiming();
    if (linked != NAMED_EFFECTS) {
      state.SkipWithError("a program does not link");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)NAMED_EFFECTS);
}

// The translator's GLSL of every named effect, as the device gets it: the editor's
// Duzod text of the effect, translated, each pass's vertex and fragment function.
bool WriteOutGlsl() {
  const NamedEffect* named = NamedEffects();
  for (int i = 0; i < NAMED_EFFECTS; ++i) {
    const char* text = EffectSourceText(named[i].source);
    std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
    vp->reset(-1);
    if (!text || !vp->read_shader(text, kEditorWord)) {
      fprintf(stderr, "scene_effects_gl_bench: %s does not compile\n", named[i].logName);
      return false;
    }
    char* library = vp->get_string_vsh(0);
    std::string source = library ? library : "";
    free(library);
    source += "\n";
    duzod::GlslLibrary glsl;
    duzod::Error error;
    if (!duzod::TranslateLibrary(source, &glsl, &error)) {
      fprintf(stderr, "scene_effects_gl_bench: %s does not translate\n", named[i].logName);
      return false;
    }
    std::vector<Pass> passes;
    for (int p = 0; p < vp->get_pass_count(); ++p) {
      const duzod::GlslFunction* v = glsl.find("RenderPassVS" + std::to_string(p));
      const duzod::GlslFunction* f = glsl.find("RenderPassPS" + std::to_string(p));
      if (v && f) passes.push_back({v->text, f->text});
    }
    PassCount += (int)passes.size();
    EffectPasses.push_back(passes);
  }
  return true;
}

// Before timing: both sides build the 124 effects, and every plain GL program links.
bool CheckShadersInit() {
  QEL* q = NewScene();
  q->shaders_init();
  const int ours = BuiltPrograms(q);
  ReleaseScene(q);
  std::vector<GLuint> programs;
  const int peer = CompileAndLinkAll(&programs);
  const bool linked = (int)programs.size() == PassCount;
  for (GLuint p : programs) glDeleteProgram(p);
  if (ours != NAMED_EFFECTS || peer != NAMED_EFFECTS || !linked) {
    fprintf(stderr, "scene_effects_gl_bench: shaders_init built %d effects, plain GL linked %d of %d\n", ours,
            peer, NAMED_EFFECTS);
    return false;
  }
  return true;
}

// ---- The four-map soft-shadow quad beside a hand-written GLSL program ----

QEL* DrawScene = nullptr;
CVertexBuffer* Quad = nullptr;
CVertexBuffer* Effect = nullptr;  // the scene's slot

// Texture data: colour, bump and the four shadow maps (RGBA rows).
std::vector<unsigned char> ColourTexels, BumpTexels, MapTexels[4];

// The pixel stage's shadow maps hold ValueToRGB's packing: four base-256 digits of
// the depth, the finest in red.
void PackDepth(double v, unsigned char* rgba) {
  auto fract = [](double a) { return a - std::floor(a); };
  const double x = fract(v * 16777216.0), y = fract(v * 65536.0), z = fract(v * 256.0);
  const double w = v >= 1.0 ? v : fract(v);
  const double c[4] = {x, y - x / 256.0, z - y / 256.0, w - z / 256.0};
  for (int k = 0; k < 4; ++k) rgba[k] = (unsigned char)std::lround(std::min(1.0, std::max(0.0, c[k])) * 255.0);
}

void MakeTexels() {
  ColourTexels.resize((size_t)kTexSide * kTexSide * 4);
  BumpTexels.resize(ColourTexels.size());
  for (int j = 0; j < kTexSide; ++j)
    for (int i = 0; i < kTexSide; ++i) {
      unsigned char* c = &ColourTexels[((size_t)j * kTexSide + i) * 4];
      const bool on = ((i / 32) + (j / 32)) % 2 == 0;
      c[0] = (unsigned char)(on ? 250 : 90 + i / 4), c[1] = (unsigned char)(on ? 220 : 160);
      c[2] = (unsigned char)(60 + j / 2), c[3] = 255;
      // Bumps: the normal tilted by a ripple in x and y.
      const double a = 0.5 * std::sin(i * 0.19), b = 0.5 * std::cos(j * 0.13);
      const double len = std::sqrt(a * a + b * b + 1);
      unsigned char* n = &BumpTexels[((size_t)j * kTexSide + i) * 4];
      n[0] = (unsigned char)std::lround(127.5 + 127.5 * a / len);
      n[1] = (unsigned char)std::lround(127.5 + 127.5 * b / len);
      n[2] = (unsigned char)std::lround(127.5 + 127.5 / len);
      n[3] = 255;
    }
  // Occluders at 0.05 over a far depth of 0.9: a disc, a band, nothing, a square.
  for (int m = 0; m < 4; ++m) {
    MapTexels[m].resize((size_t)kMapSide * kMapSide * 4);
    for (int j = 0; j < kMapSide; ++j)
      for (int i = 0; i < kMapSide; ++i) {
        const double x = (i + 0.5) / kMapSide - 0.5, y = (j + 0.5) / kMapSide - 0.5;
        bool near = false;
        if (m == 0) near = x * x + y * y < 0.04;
        if (m == 1) near = y > 0.2 && y < 0.3;
        if (m == 3) near = std::fabs(x + 0.25) < 0.1 && std::fabs(y + 0.25) < 0.1;
        PackDepth(near ? 0.05 : 0.9, &MapTexels[m][((size_t)j * kMapSide + i) * 4]);
      }
  }
}

// Parameters of the draw: the quad fills the view at depth 0.5, the point light far on
// the axis, the light depth 0.1 (MULTI), each map seen through its own REF scale.
const float kColor[3] = {0.8f, 0.6f, 0.4f};
const float kLight[3] = {0, 0, -1000}, kAttenuation = 250, kRange[3] = {1e6f, 1e6f, 1};
const float kLightPos[3] = {0, 0, -1.5f}, kMulti[3] = {0, 2, -0.1f}, kFalloff = 0.042f;
const float kRefScale[4] = {1.0f, 1.1f, 0.9f, 1.25f};

CMatrix Scale(float s) {
  CMatrix m;
  m.Id();
  m.m[0] = s, m.m[5] = s;
  return m;
}

// The slot's texture record of the name, given a back-end texture id.
void BindTexture(CVertexBuffer* vb, const char* name, int id) {
  vb->setTexture(name, -1);
  for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
    if (strcmp(n->data.name, name) == 0) n->data.texture = id;
  vb->parameters_changed = 1;
}

bool PrepareOurQuad() {
  DrawScene = NewScene();
  DrawScene->shaders_init();
  Effect = DrawScene->SceneEffects[FX_BUMPWO_FOURTY_SOFT];
  if (!Effect || !Effect->effect || Effect->effect_slot < 0) return false;
  Quad = new CVertexBuffer;
  Quad->format = VB_POSITIONS | VB_NORMALS | VB_TEX0;
  Quad->Init(4, 6);
  const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
  for (int v = 0; v < 4; ++v) {
    Quad->positions[v * 3] = corners[v][0], Quad->positions[v * 3 + 1] = corners[v][1];
    Quad->positions[v * 3 + 2] = 0.5f;
    Quad->normals[v * 3] = 0, Quad->normals[v * 3 + 1] = 0, Quad->normals[v * 3 + 2] = -1;
    Quad->texcoords0[v * 2] = corners[v][2], Quad->texcoords0[v * 2 + 1] = corners[v][3];
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k) Quad->indices[k] = idx[k];
  Quad->UnlockVertices();
  Quad->UnlockIndices();

  CMatrix id;
  id.Id();
  for (const char* m : {"WORLD", "REFLEC", "VIEWPROJ"}) Effect->setMatrix(m, id);
  for (int i = 0; i < 4; ++i) Effect->setMatrix(("REF" + std::to_string(i + 1)).c_str(), Scale(kRefScale[i]));
  Effect->setVector("Light", CVector{kLight[0], kLight[1], kLight[2]});
  Effect->setVector("Color", CVector{kColor[0], kColor[1], kColor[2]});
  Effect->setVector("Attenuation", CVector{kAttenuation, 0, 0});
  Effect->setVector("Range", CVector{kRange[0], kRange[1], kRange[2]});
  Effect->setVector("LIGHTPOS", CVector{kLightPos[0], kLightPos[1], kLightPos[2]});
  Effect->setVector("MULTI", CVector{kMulti[0], kMulti[1], kMulti[2]});
  Effect->setVector("FALLOFF", CVector{kFalloff, kFalloff, kFalloff});
  BindTexture(Effect, "Tex", MTLAddTexture(ColourTexels.data(), kTexSide, kTexSide));
  BindTexture(Effect, "Bump", MTLAddTexture(BumpTexels.data(), kTexSide, kTexSide));
  for (int i = 0; i < 4; ++i) {
    const int id = MTLAddTexture(MapTexels[i].data(), kMapSide, kMapSide);
    BindTexture(Effect, ("Shd" + std::to_string(i + 1)).c_str(), id);
  }
  return true;
}

void DrawOurQuad() {
  MTLBegin();
  MTLClearVideoAndZbuffer(0, 0, 0, 1);
  MTLSetZBufferStencil(1, 0);
  MTLDrawPrimitives(Quad, Effect);
  MTLEnd();
}

// Ours: the scene's slot over the quad, its parameters and textures set once.
void BM_FourMapSoftQuad_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    DrawOurQuad();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kSide * kSide);
}

// The same formula by hand: the vertex stage gives the light in the normal's frame,
// the light depth, the pixel to light vector and the four map positions; the pixel
// stage multiplies each map's soft factor (centre, a ring of four at 0.001 s and one
// of weight 2 at 0.0045 s, out of 13), then lights the bumped colour.
const char kPeerVertex[] = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 World, Reflec, ViewProj, Ref1, Ref2, Ref3, Ref4;
uniform vec4 Light, Attenuation, LightPos, Multi;
out vec3 lightInFrame;  // packed to 0..1
out vec3 surface;       // uv and the light depth
out vec4 toPixel;       // pixel - light, attenuation
out vec4 map1, map2, map3, map4;
void main() {
  vec4 p = World * vec4(position, 1.0);
  vec3 n = (World * vec4(normal, 0.0)).xyz;
  gl_Position = ViewProj * (Reflec * p);
  vec3 l = normalize(Light.xyz - p.xyz);
  vec3 t = vec3(n.z, 0.0, -n.x), other = vec3(n.y, -n.x, 0.0);
  if (length(t) < length(other)) t = other;
  t = normalize(t);
  vec3 b = cross(n, t);
  lightInFrame = clamp(0.5 + 0.5 * vec3(dot(l, t), dot(l, b), dot(l, n)), 0.0, 1.0);
  surface = vec3(uv, Multi.x * length(p.xyz - LightPos.xyz) - Multi.z);
  toPixel = vec4(p.xyz - Light.xyz, Attenuation.x);
  map1 = Ref1 * p;
  map2 = Ref2 * p;
  map3 = Ref3 * p;
  map4 = Ref4 * p;
}
)";

const char kPeerFragment[] = R"(#version 330 core
in vec3 lightInFrame;
in vec3 surface;
in vec4 toPixel;
in vec4 map1, map2, map3, map4;
uniform sampler2D Tex, Bump, Shd1, Shd2, Shd3, Shd4;
uniform vec4 Color, Range, Falloff;
layout(location = 0) out vec4 colour;

float StoredDepth(sampler2D map, vec2 at) {
  return dot(texture(map, at), vec4(1.0 / 16777216.0, 1.0 / 65536.0, 1.0 / 256.0, 1.0));
}
bool Inside(vec3 at) {
  return at.x >= 0.001 && at.y >= 0.001 && at.x <= 0.999 && at.y <= 0.999 && at.z >= 0.001;
}
// 1 where the map holds a depth at or in front of z; 0 outside the map.
float Tap(sampler2D map, vec3 at, float z) {
  return Inside(at) && z >= StoredDepth(map, at.xy) ? 1.0 : 0.0;
}
float Diagonals(sampler2D map, vec3 at, float z, float d) {
  return Tap(map, at + vec3(d, d, 0.0), z) + Tap(map, at + vec3(-d, d, 0.0), z) +
         Tap(map, at + vec3(d, -d, 0.0), z) + Tap(map, at + vec3(-d, -d, 0.0), z);
}
float LitShare(sampler2D map, vec4 position, float z) {
  vec3 at = vec3(0.5 + vec2(0.5, -0.5) * (position.xy / position.w), position.z);
  float radius = 80.0 * z * z + 21.0 * Falloff.x;
  float stored = StoredDepth(map, at.xy);
  float centre = Inside(at) && z >= stored ? 1.0 : 0.0;
  float e = 100.0 * (z - stored);
  if (e < 0.0) e = 1.0;
  float s = radius * e;
  float taps = centre + Diagonals(map, at, z, 0.001 * s) + 2.0 * Diagonals(map, at, z, 0.0045 * s);
  return 1.0 - 0.0769231 * taps;
}
void main() {
  float d = length(toPixel.xyz);
  if (d > Range.x) discard;
  float z = surface.z;
  float f = LitShare(Shd1, map1, z) * LitShare(Shd2, map2, z) * LitShare(Shd3, map3, z) * LitShare(Shd4, map4, z);
  if (f < 0.01) discard;
  vec2 uv = fract(surface.xy);
  vec4 c = texture(Tex, uv);
  vec3 n = 2.0 * texture(Bump, uv).xyz - 1.0;
  vec3 l = normalize(lightInFrame - 0.5);
  float a = toPixel.w / d;
  if (d > Range.y) a = d > Range.x ? 0.0 : a * (Range.x - d) * Range.z;
  float k = max(2.0 * dot(n, l) * a, 0.0);
  colour = vec4(min(c.rgb * (Color.rgb * f) * k, 1.0), c.a);
  if (colour.a <= 0.059) discard;  // the alpha test, reference 0x0F
}
)";

GLuint PeerProgram = 0, PeerVertexArray = 0, PeerBuffers[2] = {}, PeerFbo = 0, PeerColour = 0, PeerDepth = 0;
GLuint PeerTextures[6] = {};

GLuint PeerTexture(const std::vector<unsigned char>& texels, int side) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

bool PreparePeerQuad() {
  SavedGLState saved;
  const GLuint v = CompileGLShader(GL_VERTEX_SHADER, kPeerVertex, "scene_effects_gl_bench"), f = CompileGLShader(GL_FRAGMENT_SHADER, kPeerFragment, "scene_effects_gl_bench");
  PeerProgram = glCreateProgram();
  glAttachShader(PeerProgram, v);
  glAttachShader(PeerProgram, f);
  glLinkProgram(PeerProgram);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint linked = 0;
  glGetProgramiv(PeerProgram, GL_LINK_STATUS, &linked);
  if (!linked) return false;

  // The quad: position, normal and uv interleaved, as the scene's buffer holds them.
  const float vertices[4][8] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                {1, 1, 0.5f, 0, 0, -1, 1, 0},
                                {1, -1, 0.5f, 0, 0, -1, 1, 1},
                                {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
  const GLuint indices[6] = {0, 1, 2, 0, 2, 3};
  glGenVertexArrays(1, &PeerVertexArray);
  glBindVertexArray(PeerVertexArray);
  glGenBuffers(2, PeerBuffers);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, PeerBuffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) {
    glEnableVertexAttribArray((GLuint)a);
    glVertexAttribPointer((GLuint)a, a == 2 ? 2 : 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          (const void*)(sizeof(float) * (size_t)(a * 3)));
  }
  glBindVertexArray(0);

  const std::vector<unsigned char>* texels[6] = {&ColourTexels, &BumpTexels, &MapTexels[0],
                                                 &MapTexels[1], &MapTexels[2], &MapTexels[3]};
  for (int i = 0; i < 6; ++i) PeerTextures[i] = PeerTexture(*texels[i], i < 2 ? kTexSide : kMapSide);

  if (!MakePeerTarget(kSide, &PeerColour, &PeerDepth, &PeerFbo)) return false;

  glUseProgram(PeerProgram);
  auto uniform = [](const char* n) { return glGetUniformLocation(PeerProgram, n); };
  const char* samplers[6] = {"Tex", "Bump", "Shd1", "Shd2", "Shd3", "Shd4"};
  for (int i = 0; i < 6; ++i) glUniform1i(uniform(samplers[i]), i);
  CMatrix id;
  id.Id();
  for (const char* m : {"World", "Reflec", "ViewProj"}) glUniformMatrix4fv(uniform(m), 1, GL_FALSE, id.m);
  for (int i = 0; i < 4; ++i)
    glUniformMatrix4fv(uniform(("Ref" + std::to_string(i + 1)).c_str()), 1, GL_FALSE, Scale(kRefScale[i]).m);
  glUniform4f(uniform("Light"), kLight[0], kLight[1], kLight[2], 0);
  glUniform4f(uniform("Attenuation"), kAttenuation, 0, 0, 0);
  glUniform4f(uniform("LightPos"), kLightPos[0], kLightPos[1], kLightPos[2], 0);
  glUniform4f(uniform("Multi"), kMulti[0], kMulti[1], kMulti[2], 0);
  glUniform4f(uniform("Color"), kColor[0], kColor[1], kColor[2], 0);
  glUniform4f(uniform("Range"), kRange[0], kRange[1], kRange[2], 0);
  glUniform4f(uniform("Falloff"), kFalloff, kFalloff, kFalloff, 0);
  return glGetError() == GL_NO_ERROR;
}

// One frame: the target cleared to black, the quad added (blend One, One) without
// depth test, the state set as a plain GL program sets it each frame.
void DrawPeerQuad() {
  glBindFramebuffer(GL_FRAMEBUFFER, PeerFbo);
  glViewport(0, 0, kSide, kSide);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(PeerProgram);
  for (int i = 0; i < 6; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, PeerTextures[i]);
    glBindSampler((GLuint)i, 0);
  }
  glBindVertexArray(PeerVertexArray);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

// Peer: the hand-written program over the same texture data.
void BM_FourMapSoftQuad_Peer(benchmark::State& state) {
  SavedGLState saved;
  for (auto _ : state) {
    DrawPeerQuad();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kSide * kSide);
}

// Before timing: the two frames agree within 2 in every channel. The device draws with
// y turned over, so its readback's row j is the plain program's row 1023 - j.
bool CheckQuads() {
  std::vector<unsigned char> ours;
  {
    OurRenderer scope(Device);
    MTLBegin();
    MTLClearVideoAndZbuffer(0, 0, 0, 1);
    MTLSetZBufferStencil(1, 0);
    MTLDrawPrimitives(Quad, Effect);
    unsigned char* p = MTLGetRawScreen();
    if (p && MTL_primary_x == kSide && MTL_primary_y == kSide) ours.assign(p, p + (size_t)kSide * kSide * 4);
    free(p);
    MTLEnd();
  }
  const std::vector<unsigned char> peer = ReadPeerFrame(PeerFbo, kSide, DrawPeerQuad);
  if (ours.size() != peer.size()) {
    fprintf(stderr, "scene_effects_gl_bench: no frame from the scene's effect\n");
    return false;
  }
  const FrameDifference f = CompareFrames(ours, peer, kSide, 4, 2, true);
  if (f.over || f.lit < kSide * kSide / 4) {
    fprintf(stderr, "scene_effects_gl_bench: the frames differ at %ld pixels (worst %ld), %ld lit\n", f.over, f.worst,
            f.lit);
    return false;
  }
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "scene_effects_gl_bench")) return;
  OurRenderer scope(Device);
  EffectSharing = 0;  // every slot compiles its own text, as the scene's build does

  if (WriteOutGlsl() && CheckShadersInit()) {
    benchmark::RegisterBenchmark("BM_SceneShadersInit_Ours", BM_SceneShadersInit_Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SceneShadersInit_Peer", BM_SceneShadersInit_Peer)->Unit(benchmark::kMillisecond);
    // Ours: shaders_init's 124 effects; peer: plain GL on the translator's GLSL. Target 1.5x.
    AddPair("shaders_init, shadow method 3, 124 effects, vs plain GL compiling and linking their GLSL",
            "BM_SceneShadersInit_Ours", "BM_SceneShadersInit_Peer", 1.5);
  }

  MakeTexels();
  if (!PrepareOurQuad() || !PreparePeerQuad()) {
    fprintf(stderr, "scene_effects_gl_bench: the four-map soft quad cannot be set up\n");
    return;
  }
  if (!CheckQuads()) return;
  benchmark::RegisterBenchmark("BM_FourMapSoftQuad_Ours", BM_FourMapSoftQuad_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FourMapSoftQuad_Peer", BM_FourMapSoftQuad_Peer)->Unit(benchmark::kMillisecond);
  // Ours: the scene's FOURTY_SOFT slot on the device; peer: the hand-written GLSL. Target 1.3x.
  AddPair("1024 x 1024 quad, EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT vs the formula by hand in GLSL",
          "BM_FourMapSoftQuad_Ours", "BM_FourMapSoftQuad_Peer", 1.3);
}

BenchSetup setup(Setup);

}  // namespace
