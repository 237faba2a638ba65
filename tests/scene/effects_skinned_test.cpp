// The skinned and environment-map effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../render/interface_fixture.h"
#include "effects_fixture.h"
#include "render/vertexbuffer.h"
#include "scene/effectsources.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kViewer = 0x43801, kEditor = 0x1043800;

// "KIND name" for vectors, matrices (with [n] for arrays) and textures; "KIND
// name=a,b,c,d" for constants, the values as %g.
std::string Normal(const std::string& kind, const std::string& name, const float* v) {
  std::string s = kind + " " + name;
  if (!v) return s;
  char text[128];
  snprintf(text, sizeof text, "=%g,%g,%g,%g", v[0], v[1], v[2], v[3]);
  return s + text;
}

// An expected declaration as written in a text ("CONST med=0.5,0.3", "CONST zero").
std::string Expected(const std::string& line) {
  const size_t space = line.find(' ');
  const std::string kind = line.substr(0, space);
  std::string rest = line.substr(space + 1);
  if (kind != "CONST" && kind != "PSCONST") return line;
  float v[4] = {0, 0, 0, 0};
  const size_t eq = rest.find('=');
  if (eq != std::string::npos) {
    std::stringstream values(rest.substr(eq + 1));
    std::string item;
    for (int i = 0; i < 4 && std::getline(values, item, ','); ++i) v[i] = strtof(item.c_str(), nullptr);
    rest = rest.substr(0, eq);
  }
  return Normal(kind, rest, v);
}

std::vector<float> Values(const char* text) {
  std::vector<float> v(4, 0.0f);
  std::stringstream values(text);
  std::string item;
  for (int i = 0; i < 4 && std::getline(values, item, ','); ++i) v[(size_t)i] = strtof(item.c_str(), nullptr);
  return v;
}

// Every declaration of a compiled record, the compiler's own trigonometric constants left out.
std::set<std::string> Declared(const CVertexProgram& vp) {
  std::set<std::string> out;
  for (int i = 0; i < vp.constant_count; ++i) {
    const char* name = vp.constant_names[i];
    if (!name || !strncmp(name, "trigo_", 6)) continue;
    const int kind = vp.constant_kinds[i];
    if (vp.constant_texts[i]) {
      out.insert(Normal("CONST", name, Values(vp.constant_texts[i]).data()));
    } else if ((kind & 0xffff) == 1) {
      out.insert(kind >> 16 ? "MATRIX " + std::string(name) + "[" + std::to_string(kind >> 16) + "]"
                            : "MATRIX " + std::string(name));
    } else {
      out.insert("VECTOR " + std::string(name));
    }
  }
  for (int i = 0; i < vp.ps_vector_count; ++i)
    if (vp.ps_vector_names[i]) out.insert("PSVECTOR " + std::string(vp.ps_vector_names[i]));
  for (int i = 0; i < vp.ps_constant_count; ++i)
    if (vp.ps_constant_names[i] && vp.ps_constant_texts[i])
      out.insert(Normal("PSCONST", vp.ps_constant_names[i], Values(vp.ps_constant_texts[i]).data()));
  for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
    if (vp.texture_names[i]) out.insert("TEXTURE " + std::string(vp.texture_names[i]));
  return out;
}

const char* Source(const char* name) {
  const EffectSource* list = nullptr;
  const int n = SkinnedEffectSources(&list);
  for (int i = 0; i < n; ++i)
    if (!strcmp(list[i].name, name)) return list[i].text;
  return nullptr;
}

// ---- Declarations ----

const char* const kBump2[] = {"CONST zero",
                              "CONST one=1.0,1.0,1.0,1.0",
                              "CONST med=0.5,0.5,0.5,0.0",
                              "TEXTURE Tex",
                              "TEXTURE Bump",
                              "TEXTURE Env",
                              "MATRIX WORLD",
                              "MATRIX REFLEC",
                              "MATRIX VIEWPROJ",
                              "MATRIX PALETTE[192]",
                              "VECTOR Light",
                              "VECTOR Color",
                              "VECTOR Attenuation",
                              "VECTOR Range",
                              "VECTOR Factor",
                              "VECTOR Camera",
                              "VECTOR VSParams",
                              "PSVECTOR PSParams",
                              "PSCONST psenv=0.2,0.2,0.8,1.0"};
const char* const kOneMap[] = {"TEXTURE Shd", "MATRIX REF", "VECTOR LIGHTPOS", "VECTOR MULTI"};
const char* const kFourMaps[] = {"TEXTURE Shd1", "TEXTURE Shd2", "TEXTURE Shd3", "TEXTURE Shd4",    "MATRIX REF1",
                                 "MATRIX REF2",  "MATRIX REF3",  "MATRIX REF4",  "VECTOR LIGHTPOS", "VECTOR MULTI"};
const char* const kSoft[] = {"PSCONST pszero=0.0,0.0,0.0,0.0", "PSCONST psone=1.0,1.0,1.0,1.0"};
const char* const kFalloff[] = {"PSVECTOR FALLOFF"};
const char* const kSpot[] = {"TEXTURE Spot", "PSVECTOR Radius"};
const char* const kSpm[] = {"TEXTURE Spot", "MATRIX REF", "PSVECTOR Radius"};
const char* const kBump2Amb[] = {"TEXTURE Tex",      "TEXTURE Bump",    "MATRIX WORLD",
                                 "MATRIX REFLEC",    "MATRIX VIEWPROJ", "MATRIX PALETTE[192]",
                                 "PSVECTOR Ambient", "VECTOR VSParams", "PSVECTOR PSParams"};
const char* const kEnvCommon[] = {
    "MATRIX WORLD",      "MATRIX VIEWPROJ",           "VECTOR VECLIGHT",   "VECTOR CAMERA", "VECTOR VSParams",
    "PSVECTOR PSParams", "CONST one=1.0,1.0,1.0,1.0", "CONST med=0.5,0.3", "TEXTURE Tex",   "TEXTURE Env",
    "TEXTURE Bump"};
const char* const kEnvBase[] = {"MATRIX REFLEC", "VECTOR Ambient", "PSCONST psone=0.2,0.2,0.8,1.0"};
const char* const kColor[] = {"VECTOR Color"};
const char* const kMorph[] = {"VECTOR Interpolant"};
const char* const kEnvOne[] = {"PSVECTOR Ambient", "VECTOR Color", "CONST zero", "PSCONST pss=0.2,0.2,0.8,1.0"};
const char* const kEnvFourty[] = {"MATRIX REFLEC", "VECTOR Color", "PSCONST psone=0.2,0.2,0.8,1.0"};
const char* const kEnvFourtySoft[] = {"MATRIX REFLEC", "VECTOR Color", "PSCONST pss=0.2,0.2,0.8,1.0"};

struct Group {
  const char* const* names;
  size_t count;
};
#define G(a) \
  Group { a, sizeof a / sizeof a[0] }

struct Interface {
  const char* source;
  int format;  // vertex format word
  std::vector<Group> groups;
  std::vector<const char*> absent;  // names the text must not declare
};

const int kSkinnedFormat = 0x804c, kStaticFormat = 0x4c, kMorphFormat = 0x20000;

const Interface kInterfaces[] = {
    {"script_bump2", kSkinnedFormat, {G(kBump2)}, {"Ambient", "REF", "LIGHTPOS"}},
    {"script_bump2_ambient", kSkinnedFormat, {G(kBump2Amb)}, {"Light", "Color", "Factor"}},
    {"script_bump2_sm1", kSkinnedFormat, {G(kBump2), G(kOneMap)}, {"FALLOFF", "psone", "Radius"}},
    {"script_bump2_sm4", kSkinnedFormat, {G(kBump2), G(kFourMaps)}, {"REF", "FALLOFF"}},
    {"script_bump2_sm1_soft", kSkinnedFormat, {G(kBump2), G(kOneMap), G(kSoft)}, {"FALLOFF"}},
    {"script_bump2_sm4_soft", kSkinnedFormat, {G(kBump2), G(kFourMaps), G(kSoft), G(kFalloff)}, {"REF"}},
    {"script_bump2_spot", kSkinnedFormat, {G(kBump2), G(kOneMap)}, {"Radius", "FALLOFF"}},
    {"script_bump2_spot_soft", kSkinnedFormat, {G(kBump2), G(kOneMap), G(kSoft), G(kFalloff)}, {"Radius"}},
    {"script_bump2_spotm", kSkinnedFormat, {G(kBump2), G(kOneMap), G(kSpot)}, {"FALLOFF"}},
    {"script_bump2_spotm_soft", kSkinnedFormat, {G(kBump2), G(kOneMap), G(kSpot), G(kSoft), G(kFalloff)}, {"REF1"}},
    {"script_bump2_spm", kSkinnedFormat, {G(kBump2), G(kSpm)}, {"Shd", "LIGHTPOS", "MULTI"}},
    {"script_envmap_bump", kStaticFormat, {G(kEnvCommon), G(kEnvBase), G(kColor)}, {"Interpolant", "zero"}},
    {"script_envmap_bump_morph", kMorphFormat, {G(kEnvCommon), G(kEnvBase), G(kColor), G(kMorph)}, {"zero"}},
    {"script_envmap_bump_amb", kStaticFormat, {G(kEnvCommon), G(kEnvBase)}, {"Color", "Interpolant"}},
    {"script_envmap_bump_morph_amb", kMorphFormat, {G(kEnvCommon), G(kEnvBase), G(kMorph)}, {"Color"}},
    {"script_envmap_bump_sm1", kStaticFormat, {G(kEnvCommon), G(kEnvOne), G(kOneMap)}, {"REFLEC"}},
    {"script_envmap_bump_morph_sm1", kMorphFormat, {G(kEnvCommon), G(kEnvOne), G(kOneMap), G(kMorph)}, {"REFLEC"}},
    {"script_envmap_bump_sm1_soft", kStaticFormat, {G(kEnvCommon), G(kEnvOne), G(kOneMap), G(kSoft)}, {"REFLEC"}},
    {"script_envmap_bump_morph_sm1_soft",
     kMorphFormat,
     {G(kEnvCommon), G(kEnvOne), G(kOneMap), G(kSoft), G(kMorph)},
     {"REFLEC", "FALLOFF"}},
    {"script_envmap_bump_sm4", kStaticFormat, {G(kEnvCommon), G(kEnvFourty), G(kFourMaps)}, {"Ambient"}},
    {"script_envmap_bump_morph_sm4",
     kMorphFormat,
     {G(kEnvCommon), G(kEnvFourty), G(kFourMaps), G(kMorph)},
     {"Ambient", "REF"}},
    {"script_envmap_bump_sm4_soft",
     kStaticFormat,
     {G(kEnvCommon), G(kEnvFourtySoft), G(kFourMaps), G(kSoft), G(kFalloff)},
     {"Ambient"}},
    {"script_envmap_bump_morph_sm4_soft",
     kMorphFormat,
     {G(kEnvCommon), G(kEnvFourtySoft), G(kFourMaps), G(kSoft), G(kFalloff), G(kMorph)},
     {"Ambient", "zero"}},
};

class SkinnedEffectsInterface : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }
};

// Each text compiles in strict mode for the viewer and the editor, declares exactly
// the names of its form with their kinds and values, and none of the names of
// other forms; the buffer compiled from it answers for every set name.
TEST_F(SkinnedEffectsInterface, DeclarationsFormatsAndCompiles) {
  const EffectSource* list = nullptr;
  EXPECT_EQ(SkinnedEffectSources(&list), (int)(sizeof kInterfaces / sizeof kInterfaces[0]));
  for (const Interface& in : kInterfaces) {
    SCOPED_TRACE(in.source);
    const char* text = Source(in.source);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(EffectSourceText(in.source), text);
    EXPECT_NE(strstr(text, "[TECHNIQUE]\nModel3\n[PASS0]\n"), nullptr);
    std::set<std::string> expected;
    for (const Group& g : in.groups)
      for (size_t i = 0; i < g.count; ++i) expected.insert(Expected(g.names[i]));
    for (unsigned int word : {kViewer, kEditor}) {
      const Reading r = ReadStrict(text, word);
      EXPECT_EQ(r.ok, 1) << std::hex << word << ": " << r.message;
      if (!r.ok) continue;
      EXPECT_EQ(r.vp->get_pass_count(), 1);
      EXPECT_EQ(r.vp->vertex_format, in.format);
      EXPECT_EQ(Declared(*r.vp), expected) << std::hex << word;
    }
    CVertexBuffer vb;
    vb.SetAPI(api);
    vb.BasicEffect();
    std::string copy = text;
    const char* message = vb.SetVertexProgram(&copy[0]);
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    for (const std::string& e : expected) {
      const std::string kind = e.substr(0, e.find(' '));
      if (kind == "TEXTURE" || kind == "PSCONST") continue;
      std::string name = e.substr(e.find(' ') + 1);
      name = name.substr(0, name.find_first_of("=["));
      EXPECT_EQ(VertexProgramDefinedVar(&vb, name.c_str()), 1) << name;
    }
    for (const char* name : in.absent) EXPECT_EQ(VertexProgramDefinedVar(&vb, name), 0) << name;
    vb.Release();
  }
}

// ---- Pixels on the OpenGL device ----

V3 Mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Row vector (x, y, z, w) times a row-vector matrix (translation in m[12..14]).
void Transform(const CMatrix& m, const double in[4], double out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = in[0] * m.m[j] + in[1] * m.m[4 + j] + in[2] * m.m[8 + j] + in[3] * m.m[12 + j];
}

CMatrix Matrix(double angle, V3 axis, V3 move, double scale = 1) {  // rotation about a unit axis, then scale, then move
  CMatrix m;
  m.Id();
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const V3 a = Unit(axis);
  const double r[3][3] = {{t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y},
                          {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x},
                          {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = (float)(scale * r[i][j]);
  m.m[12] = (float)move.x, m.m[13] = (float)move.y, m.m[14] = (float)move.z;
  return m;
}

// A texel byte as the sampler returns it.
double Unorm(int byte) { return byte / 255.0; }

// The four bytes a texel of the shadow map holds for depth t: the digits of the
// language's ValueToRGB (base 256, finest in x), each stored as a unit float.
std::vector<unsigned char> DepthTexel(double t) {
  const double scale[4] = {256.0 * 256.0 * 256.0, 256.0 * 256.0, 256.0, 1.0};
  double d[4];
  for (int i = 0; i < 4; ++i) d[i] = t * scale[i] - std::floor(t * scale[i]);
  for (int i = 3; i >= 1; --i) d[i] -= d[i - 1] / 256.0;
  std::vector<unsigned char> b(4);
  for (int i = 0; i < 4; ++i) b[(size_t)i] = (unsigned char)std::lround(std::min(1.0, std::max(0.0, d[i])) * 255.0);
  return b;
}
// What the shader reads back from those bytes (RGBToValue).
double DepthRead(const std::vector<unsigned char>& b) {
  return Unorm(b[0]) / (256.0 * 256.0 * 256.0) + Unorm(b[1]) / (256.0 * 256.0) + Unorm(b[2]) / 256.0 + Unorm(b[3]);
}

// Pixel (px, py) in clip space (row 0 at the top).
void PixelCentre(int px, int py, double* x, double* y) {
  *x = (px + 0.5) / kGLWidth * 2 - 1;
  *y = 1 - (py + 0.5) / kGLHeight * 2;
}

// Barycentric weights of (x, y) in the screen triangle a, b, c; false outside.
bool Barycentric(const double a[2], const double b[2], const double c[2], double x, double y, double l[3]) {
  const double det = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
  l[0] = ((b[1] - c[1]) * (x - c[0]) + (c[0] - b[0]) * (y - c[1])) / det;
  l[1] = ((c[1] - a[1]) * (x - c[0]) + (a[0] - c[0]) * (y - c[1])) / det;
  l[2] = 1 - l[0] - l[1];
  return l[0] >= -1e-9 && l[1] >= -1e-9 && l[2] >= -1e-9;
}

// Per-vertex outputs of a model of the vertex stage.
struct Varyings {
  double clip[4];
  double diffuse[4], specular[4], set1[4];
  double depth;  // the light depth in the z of set 0
};

// The outputs of the quad's four vertices interpolated at pixel (px, py) (equal
// clip w at every vertex, so linear on screen); false when the pixel is off the quad.
bool Interpolate(const Varyings v[4], int px, int py, Varyings* out) {
  double x, y;
  PixelCentre(px, py, &x, &y);
  const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& t : tris) {
    double s[3][2];
    for (int k = 0; k < 3; ++k)
      s[k][0] = v[t[k]].clip[0] / v[t[k]].clip[3], s[k][1] = v[t[k]].clip[1] / v[t[k]].clip[3];
    double l[3];
    if (!Barycentric(s[0], s[1], s[2], x, y, l)) continue;
    for (int c = 0; c < 4; ++c) {
      out->clip[c] = l[0] * v[t[0]].clip[c] + l[1] * v[t[1]].clip[c] + l[2] * v[t[2]].clip[c];
      out->diffuse[c] = l[0] * v[t[0]].diffuse[c] + l[1] * v[t[1]].diffuse[c] + l[2] * v[t[2]].diffuse[c];
      out->specular[c] = l[0] * v[t[0]].specular[c] + l[1] * v[t[1]].specular[c] + l[2] * v[t[2]].specular[c];
      out->set1[c] = l[0] * v[t[0]].set1[c] + l[1] * v[t[1]].set1[c] + l[2] * v[t[2]].set1[c];
    }
    out->depth = l[0] * v[t[0]].depth + l[1] * v[t[1]].depth + l[2] * v[t[2]].depth;
    return true;
  }
  return false;
}

// Env: red rising and green falling across u (texel i holds i and 255 - i), blue 128.
const int kEnvWidth = 256;
V3 EnvAt(double u) {
  const double i = u * kEnvWidth - 0.5;
  return {i / 255.0, (255.0 - i) / 255.0, 128 / 255.0};
}

// The bump texel read signed.
V3 Signed(const int t[3]) { return {2 * Unorm(t[0]) - 1, 2 * Unorm(t[1]) - 1, 2 * Unorm(t[2]) - 1}; }

const int kGrey = 20;  // the frame's grey, under the additive passes

class SkinnedEffectsGL : public EffectsGL {
 public:
  // A quad of four vertices (top left, top right, bottom right, bottom left) through
  // the text; skinned buffers get the given bones and weights at every vertex.
  CVertexBuffer* Quad(const char* source, const V3 corners[4], const V3 normal, bool skinned, const int bones[4],
                      const float weights[4]) {
    const int format = VB_POSITIONS | VB_NORMALS | VB_TEX0 | (skinned ? VB_SKINNING : 0);
    CVertexBuffer* vb = Buffer(format, 4, 6);
    const std::string message = Attach(vb, EffectSourceText(source));
    EXPECT_EQ(message, "") << source;
    for (int i = 0; i < 4; ++i) {
      const double at[3] = {corners[i].x, corners[i].y, corners[i].z}, nv[3] = {normal.x, normal.y, normal.z};
      for (int c = 0; c < 3; ++c) {
        vb->positions[3 * i + c] = (float)at[c];
        vb->normals[3 * i + c] = (float)nv[c];
      }
      vb->texcoords0[2 * i] = (float)(i == 1 || i == 2);
      vb->texcoords0[2 * i + 1] = (float)(i >= 2);
      if (skinned)
        for (int k = 0; k < 4; ++k) {
          vb->SetMatrixIndex(i, k, bones[k]);
          vb->SetWeights(i, k, weights[k]);
        }
    }
    CloseQuad(vb);
    return vb;
  }
  static int Uniform(int r, int g, int b, int a = 255) {
    const unsigned char texel[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a};
    std::vector<unsigned char> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = texel[i % 4];
    return MTLAddTexture(px.data(), 4, 4);
  }
  static int EnvGradient() {
    std::vector<unsigned char> px(kEnvWidth * 4 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < kEnvWidth; ++x) {
        unsigned char* q = &px[((size_t)y * kEnvWidth + x) * 4];
        q[0] = (unsigned char)x;
        q[1] = (unsigned char)(255 - x);
        q[2] = 128;
        q[3] = 255;
      }
    return MTLAddTexture(px.data(), kEnvWidth, 4);
  }
  // Draws the buffer over the grey frame, blending off unless the text turns it on,
  // and returns the frame, written as a PNG.
  std::vector<unsigned char> Draw(CVertexBuffer* vb, const std::string& png) {
    EXPECT_EQ(MTLBegin(), 1);
    const float g = kGrey / 255.0f;
    MTLClearVideoAndZbuffer(g, g, g, 1);
    MTLSetCull(0);
    MTLSetAlphaBlending(false, 0, 0);  // the opaque texts declare no blend state: the passes set it
    return DrawPicture(vb, png);
  }
  static void ExpectPixel(const std::vector<unsigned char>& frame, int px, int py, V3 rgb, const std::string& why) {
    ASSERT_EQ(frame.size(), (size_t)kGLWidth * kGLHeight * 4);
    const std::vector<int> p = PixelAt(frame, kGLWidth, px, py);
    const double want[3] = {rgb.x, rgb.y, rgb.z};
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[(size_t)c], 255.0 * std::min(1.0, std::max(0.0, want[c])), 2.0)
          << why << " pixel " << px << "," << py << " channel " << c;
  }
};

// Every text builds into a pipeline of the OpenGL device.
TEST_F(SkinnedEffectsGL, EveryTextBuildsOnTheDevice) {
  const EffectSource* list = nullptr;
  const int n = SkinnedEffectSources(&list);
  for (int i = 0; i < n; ++i) {
    const bool skinned = strncmp(list[i].name, "script_bump2", 12) == 0;
    const bool morph = strstr(list[i].name, "_morph") != nullptr;
    CVertexBuffer* vb =
        Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0 | (skinned ? VB_SKINNING : 0) | (morph ? VB_MORPH : 0), 3, 3);
    EXPECT_EQ(Attach(vb, list[i].text), "") << list[i].name;
  }
}

// ---- BUMP2 ----

struct Bump2Case {
  const char* name;
  int bones[4];
  float weights[4];
  double factor;  // Factor.x
};

// The scene of every BUMP2 case: a quad facing the light, four bones, textures.
const V3 kCorners[4] = {{-0.6, 0.5, 0.5}, {0.6, 0.5, 0.5}, {0.6, -0.5, 0.5}, {-0.6, -0.5, 0.5}};
const V3 kNormal = {0, 0, 1};  // negated by the text: facing the light
const int kTex[4] = {170, 150, 90, 255}, kBump[3] = {150, 110, 230};
const V3 kLight = {0.3, 0.4, -1.5}, kColour = {0.9, 0.8, 0.7}, kCamera = {-0.2, 0.1, -3.0};
const double kAttenuation = 2.0;
const double kRange[3] = {5.0, 1.0, 0.25};  // between y and x: (x - d) z

// Bones: a rotation about z with a small move, a move, a tilt, and a bone no vertex uses.
CMatrix Bone(int i) {
  switch (i) {
    case 0:
      return Matrix(0.2, {0, 0, 1}, {0.05, -0.02, 0.0});
    case 1:
      return Matrix(0.0, {0, 0, 1}, {-0.08, 0.04, 0.02});
    case 2:
      return Matrix(0.15, {1, 0, 0}, {0.0, 0.03, 0.01});
    case 3:
      return Matrix(-0.1, {0, 1, 0}, {0.02, 0.0, -0.03});
    default:
      return Matrix(1.0, {1, 1, 0}, {5, 5, 5});
  }
}

// The vertex stage of BUMP2 for one vertex, computed from the formulas.
Varyings Bump2Vertex(V3 position, const Bump2Case& c) {
  double p4[4] = {0, 0, 0, 0};
  V3 n = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const CMatrix m = Bone(c.bones[k]);
    const double in[4] = {position.x, position.y, position.z, 1}, nin[4] = {kNormal.x, kNormal.y, kNormal.z, 0};
    double out[4], nout[4];
    Transform(m, in, out);
    Transform(m, nin, nout);
    for (int j = 0; j < 4; ++j) p4[j] += c.weights[k] * out[j];
    n = n + c.weights[k] * V3{nout[0], nout[1], nout[2]};
  }
  n = -1.0 * Unit(n);
  const V3 p = {p4[0], p4[1], p4[2]};
  V3 u = kLight - p;
  const double d = Length(u);
  double a = kAttenuation / d;
  if (d > kRange[1]) a = d > kRange[0] ? 0 : a * (kRange[0] - d) * kRange[2];
  u = (1 / d) * u;
  const V3 w = RelativeToNormal(u, n);
  const double k = std::min(1.0, std::max(0.0, Dot(u, n) * a));
  const V3 g = Unit(2.0 * n + Unit(p - kCamera));
  Varyings v = {{p4[0], p4[1], p4[2], p4[3]},
                {kColour.x * k, kColour.y * k, kColour.z * k, 1},
                {0.5 + 0.5 * w.x, 0.5 + 0.5 * w.y, 0.5 + 0.5 * w.z, 0},
                {0.5 - 0.5 * g.x, 0.5 + 0.5 * g.y, c.factor, 0},
                0};
  return v;
}

// The pixel stage of BUMP2 over the grey frame.
V3 Bump2Pixel(const Varyings& v, V3 tint = {1, 1, 1}) {
  const V3 dif = Mul(tint, V3{v.diffuse[0], v.diffuse[1], v.diffuse[2]});
  const V3 b = Signed(kBump);
  const V3 env = Mul(EnvAt(v.set1[0] + 0.2 * b.x), dif);
  const V3 c = Mul(V3{Unorm(kTex[0]), Unorm(kTex[1]), Unorm(kTex[2])}, dif);
  const V3 h = Unit(V3{v.specular[0] - 0.5, v.specular[1] - 0.5, v.specular[2] - 0.5});
  const V3 out = c + Dot(b, h) * c + v.set1[2] * env;
  auto add = [](double s) { return std::min(1.0, std::max(0.0, s) + kGrey / 255.0); };
  return {add(out.x), add(out.y), add(out.z)};
}

void SetBump2(CVertexBuffer* vb, double factor) {
  vb->setMatrix("WORLD", Matrix(0.7, {0, 1, 0}, {3, 1, 0}, 2));  // would move the quad away
  vb->setMatrix("REFLEC", Identity());
  vb->setMatrix("VIEWPROJ", Identity());
  for (int i = 0; i < 5; ++i) vb->setMatrixArrayElement("PALETTE", i, Bone(i));
  vb->setVector4("Light", CVector4{(float)kLight.x, (float)kLight.y, (float)kLight.z, 1});
  vb->setVector4("Color", CVector4{(float)kColour.x, (float)kColour.y, (float)kColour.z, 1});
  vb->setVector4("Attenuation", CVector4{(float)kAttenuation, 0, 0, 0});
  vb->setVector4("Range", CVector4{(float)kRange[0], (float)kRange[1], (float)kRange[2], 0});
  vb->setVector4("Factor", CVector4{(float)factor, 0, 0, 0});
  vb->setVector4("Camera", CVector4{(float)kCamera.x, (float)kCamera.y, (float)kCamera.z, 1});
}

const int kQuadPixels[3][2] = {{20, 16}, {44, 31}, {31, 24}};

// ---- BUMP_ENVMAP ----

const V3 kEnvNormal = {0, 0, -1};
const int kEnvTex[4] = {90, 70, 50, 255}, kEnvBump[3] = {100, 160, 220};
const V3 kVecLight = Unit(V3{0.3, 0.5, -0.8}), kAmbient = {0.15, 0.1, 0.2}, kEnvColour = {0.5, 0.45, 0.4};
const V3 kEye = {0.1, -0.2, -2.5}, kLightPos = {0, 0, -1};
const double kMulti[3] = {0.2, 10, 0.01};  // depth scale, penumbra, bias
CMatrix EnvWorld() { return Matrix(0.3, {0, 1, 0}, {0.05, 0.02, 0.1}); }

// The vertex stage of BUMP_ENVMAP: ambient (when `ambient`) plus the light, the
// reflected direction's coordinates in set 1; the world position kept in clip.
Varyings EnvVertex(V3 position, bool ambient, const double* multi = kMulti) {
  const CMatrix m = EnvWorld();
  const double in[4] = {position.x, position.y, position.z, 1}, nin[4] = {kEnvNormal.x, kEnvNormal.y, kEnvNormal.z, 0};
  double p[4], nout[4];
  Transform(m, in, p);
  Transform(m, nin, nout);
  const V3 n = Unit(V3{nout[0], nout[1], nout[2]});
  const double k = std::max(Dot(n, kVecLight), 0.0);
  const V3 base = ambient ? kAmbient : V3{0, 0, 0};
  const V3 d = base + k * kEnvColour;
  const V3 g = Unit(2.0 * n + Unit(V3{p[0], p[1], p[2]} - kEye));
  const V3 toLight = V3{p[0], p[1], p[2]} - kLightPos;
  Varyings v = {{p[0], p[1], p[2], p[3]},
                {d.x, d.y, d.z, 1},
                {0, 0, 0, 0},
                {0.5 - 0.5 * g.x, 0.5 + 0.5 * g.y, 0, 0},
                multi[0] * Length(toLight) - multi[2]};
  return v;
}

// (Tex + Env at the displaced coordinates) x light.
V3 EnvPixel(const Varyings& v, V3 light) {
  const V3 b = Signed(kEnvBump);
  const V3 sum = V3{Unorm(kEnvTex[0]), Unorm(kEnvTex[1]), Unorm(kEnvTex[2])} + EnvAt(v.set1[0] + 0.2 * b.x);
  return Mul(sum, light);
}

void SetEnvmap(CVertexBuffer* vb) {
  vb->setMatrix("WORLD", EnvWorld());
  vb->setMatrix("REFLEC", Identity());
  vb->setMatrix("VIEWPROJ", Identity());
  vb->setVector4("VECLIGHT", CVector4{(float)kVecLight.x, (float)kVecLight.y, (float)kVecLight.z, 0});
  vb->setVector4("CAMERA", CVector4{(float)kEye.x, (float)kEye.y, (float)kEye.z, 1});
  vb->setVector4("Ambient", CVector4{(float)kAmbient.x, (float)kAmbient.y, (float)kAmbient.z, 1});
  vb->setVector4("Color", CVector4{(float)kEnvColour.x, (float)kEnvColour.y, (float)kEnvColour.z, 1});
}

// An opaque environment-mapped pixel: (Tex + Env) x (Ambient + Color max(n . VECLIGHT, 0))
// with the quad placed and turned by WORLD.
TEST_F(SkinnedEffectsGL, BumpEnvmapPixel) {
  CVertexBuffer* vb = Quad("script_envmap_bump", kCorners, kEnvNormal, false, nullptr, nullptr);
  SetEnvmap(vb);
  Bind(vb, "Tex", Uniform(kEnvTex[0], kEnvTex[1], kEnvTex[2], kEnvTex[3]));
  Bind(vb, "Bump", Uniform(kEnvBump[0], kEnvBump[1], kEnvBump[2]));
  Bind(vb, "Env", EnvGradient());
  const std::vector<unsigned char> frame = Draw(vb, "envmap_bump");
  Varyings v[4];
  for (int i = 0; i < 4; ++i) v[i] = EnvVertex(kCorners[i], true);
  for (const auto& at : {std::pair<int, int>{22, 17}, {40, 29}}) {
    Varyings pixel;
    ASSERT_TRUE(Interpolate(v, at.first, at.second, &pixel));
    ExpectPixel(frame, at.first, at.second, EnvPixel(pixel, {pixel.diffuse[0], pixel.diffuse[1], pixel.diffuse[2]}),
                "base");
  }
}

// Draws the skinned pass of the case and compares the probed pixels with the model.
void ExpectBump2(SkinnedEffectsGL* t, const Bump2Case& c, std::vector<unsigned char>* frame) {
  CVertexBuffer* vb = t->Quad("script_bump2", kCorners, kNormal, true, c.bones, c.weights);
  SetBump2(vb, c.factor);
  t->Bind(vb, "Tex", t->Uniform(kTex[0], kTex[1], kTex[2], kTex[3]));
  t->Bind(vb, "Bump", t->Uniform(kBump[0], kBump[1], kBump[2]));
  t->Bind(vb, "Env", t->EnvGradient());
  *frame = t->Draw(vb, std::string("bump2_") + c.name);
  Varyings v[4];
  for (int i = 0; i < 4; ++i) v[i] = Bump2Vertex(kCorners[i], c);
  for (const auto& at : kQuadPixels) {
    Varyings pixel;
    ASSERT_TRUE(Interpolate(v, at[0], at[1], &pixel));
    t->ExpectPixel(*frame, at[0], at[1], Bump2Pixel(pixel), c.name);
  }
}

// A lit pixel of the skinned pass under one bone against the formulas; off the quad
// the frame keeps its grey.
TEST_F(SkinnedEffectsGL, Bump2LitPixel) {
  const Bump2Case one = {"one_bone", {0, 1, 2, 3}, {1, 0, 0, 0}, 0.8};
  std::vector<unsigned char> frame;
  ExpectBump2(this, one, &frame);
  ExpectPixel(frame, 3, 3, {kGrey / 255.0, kGrey / 255.0, kGrey / 255.0}, "off the quad");
}

// The ONE pass of the environment map with a shadow map of one depth everywhere,
// its coordinates moved by `move` in x: (Tex + Env) x (Ambient + light x lit factor).
void ExpectEnvmapOne(SkinnedEffectsGL* t, const char* name, double depth, double move) {
  CVertexBuffer* vb = t->Quad("script_envmap_bump_sm1", kCorners, kEnvNormal, false, nullptr, nullptr);
  SetEnvmap(vb);
  vb->setMatrix("REF", Matrix(0, {0, 0, 1}, {move, 0, 0}));
  vb->setVector4("LIGHTPOS", CVector4{(float)kLightPos.x, (float)kLightPos.y, (float)kLightPos.z, 1});
  vb->setVector4("MULTI", CVector4{(float)kMulti[0], (float)kMulti[1], (float)kMulti[2], 0});
  t->Bind(vb, "Tex", t->Uniform(kEnvTex[0], kEnvTex[1], kEnvTex[2], kEnvTex[3]));
  t->Bind(vb, "Bump", t->Uniform(kEnvBump[0], kEnvBump[1], kEnvBump[2]));
  t->Bind(vb, "Env", t->EnvGradient());
  const std::vector<unsigned char> texel = DepthTexel(depth);
  t->Bind(vb, "Shd", t->Uniform(texel[0], texel[1], texel[2], texel[3]));
  const std::vector<unsigned char> frame = t->Draw(vb, name);
  Varyings v[4];
  for (int i = 0; i < 4; ++i) v[i] = EnvVertex(kCorners[i], false);
  for (const auto& at : kQuadPixels) {
    Varyings pixel;
    ASSERT_TRUE(Interpolate(v, at[0], at[1], &pixel));
    // Map coordinates: 0.5 + 0.5 x, 0.5 - 0.5 y of the moved position (y down on this target).
    const double u = 0.5 + 0.5 * (pixel.clip[0] + move), w = 0.5 - 0.5 * pixel.clip[1];
    const bool inside = u >= 0.001 && u <= 0.999 && w >= 0.001 && w <= 0.999;
    const double lit = !inside || pixel.depth < DepthRead(texel) ? 1 : 0;
    const V3 light = kAmbient + lit * V3{pixel.diffuse[0], pixel.diffuse[1], pixel.diffuse[2]};
    t->ExpectPixel(frame, at[0], at[1], EnvPixel(pixel, light), name);
  }
}

// The edge cases: the skinned pass uses the four weights as stored (they sum to 1.8:
// positions and light distances follow the sum) and never WORLD (set to a move and a
// turn); with Factor.x 0 the same pass adds no environment (against the row above,
// which does); the environment ONE pass keeps the ambient-lit colour in shadow, and
// is lit where the map lets the light through or its coordinates leave the map.
TEST_F(SkinnedEffectsGL, EdgeCases) {
  enum Kind { BUMP2, ENVMAP_ONE };
  struct Row {
    Kind kind;
    const char* name;
    Bump2Case skinned;
    double depth, move;  // shadow map of ENVMAP_ONE
  } rows[] = {
      {BUMP2, "bump2_weights_as_stored", {"weights_as_stored", {0, 1, 2, 3}, {0.4f, 0.3f, 0.5f, 0.6f}, 0.8}, 0, 0},
      {BUMP2, "bump2_factor_zero", {"factor_zero", {0, 1, 2, 3}, {0.4f, 0.3f, 0.5f, 0.6f}, 0.0}, 0, 0},
      {ENVMAP_ONE, "envmap_one_shadowed", {}, 0.1, 0},
      {ENVMAP_ONE, "envmap_one_lit", {}, 0.7, 0},
      {ENVMAP_ONE, "envmap_one_outside_the_map", {}, 0.1, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<unsigned char> frame;
    if (r.kind == BUMP2)
      ExpectBump2(this, r.skinned, &frame);
    else
      ExpectEnvmapOne(this, r.name, r.depth, r.move);
  }
}

// The skinned pass in each shadowed and spot form, with shadow maps of one depth
// everywhere: lit, every form draws the base pass's pixel, the spot forms with the
// light and the environment tinted by the spot texture; shadowed (the light depth
// just beyond the stored one, so that every soft tap falls on the map), every form
// but SPM draws nothing.
TEST_F(SkinnedEffectsGL, Bump2FormsLitAndShadowed) {
  const struct {
    const char* source;
    bool spot, shadowed;  // spot texture; shadow map
  } forms[] = {
      {"script_bump2_sm1", false, true},      {"script_bump2_sm4", false, true},
      {"script_bump2_sm1_soft", false, true}, {"script_bump2_sm4_soft", false, true},
      {"script_bump2_spot", false, true},     {"script_bump2_spot_soft", false, true},
      {"script_bump2_spotm", true, true},     {"script_bump2_spotm_soft", true, true},
      {"script_bump2_spm", true, false},
  };
  const Bump2Case one = {"one_bone", {0, 1, 2, 3}, {1, 0, 0, 0}, 0.8};
  const V3 lightPos = {0, 0, -1}, tint = {200 / 255.0, 150 / 255.0, 1.0};
  const double multi[3] = {0.05, 0.001, 0.0};  // light depths 0.075 to 0.085
  const int tex = Uniform(kTex[0], kTex[1], kTex[2], kTex[3]), bump = Uniform(kBump[0], kBump[1], kBump[2]);
  const int env = EnvGradient(), spot = Uniform(200, 150, 255);
  for (const auto& f : forms) {
    for (double depth : {0.5, 0.07}) {
      const std::string name = std::string(f.source + 7) + (depth > 0.1 ? "_lit" : "_shadowed");
      SCOPED_TRACE(name);
      CVertexBuffer* vb = Quad(f.source, kCorners, kNormal, true, one.bones, one.weights);
      SetBump2(vb, one.factor);
      // Only the names the form declares.
      auto has = [&](const char* name) { return VertexProgramDefinedVar(vb, name) == 1; };
      for (const char* m : {"REF", "REF1", "REF2", "REF3", "REF4"})
        if (has(m)) vb->setMatrix(m, Identity());
      if (has("LIGHTPOS"))
        vb->setVector4("LIGHTPOS", CVector4{(float)lightPos.x, (float)lightPos.y, (float)lightPos.z, 1});
      if (has("MULTI")) vb->setVector4("MULTI", CVector4{(float)multi[0], (float)multi[1], (float)multi[2], 0});
      if (has("FALLOFF")) vb->setVector4("FALLOFF", CVector4{0, 0, 0, 0});
      if (has("Radius")) vb->setVector4("Radius", CVector4{0.5f, -0.5f, 0, 0});
      const std::vector<unsigned char> texel = DepthTexel(depth);
      const int map = Uniform(texel[0], texel[1], texel[2], texel[3]);
      Bind(vb, "Tex", tex);
      Bind(vb, "Bump", bump);
      Bind(vb, "Env", env);
      for (const char* m : {"Shd", "Shd1", "Shd2", "Shd3", "Shd4"})
        if (f.shadowed) Bind(vb, m, map);
      if (f.spot) Bind(vb, "Spot", spot);
      const std::vector<unsigned char> frame = Draw(vb, name);
      Varyings v[4];
      for (int i = 0; i < 4; ++i) v[i] = Bump2Vertex(kCorners[i], one);
      for (const auto& at : kQuadPixels) {
        Varyings pixel;
        ASSERT_TRUE(Interpolate(v, at[0], at[1], &pixel));
        const double z = multi[0] * Length(V3{pixel.clip[0], pixel.clip[1], pixel.clip[2]} - lightPos) - multi[2];
        const bool dark = f.shadowed && z >= DepthRead(texel);
        const V3 grey = {kGrey / 255.0, kGrey / 255.0, kGrey / 255.0};
        Varyings p0 = pixel;
        p0.set1[2] = 0;
        V3 e0 = Bump2Pixel(p0, f.spot ? tint : V3{1, 1, 1});
        printf("%s noenv %.1f %.1f %.1f\n", name.c_str(), 255 * e0.x, 255 * e0.y, 255 * e0.z);
        ExpectPixel(frame, at[0], at[1], dark ? grey : Bump2Pixel(pixel, f.spot ? tint : V3{1, 1, 1}), name);
      }
    }
  }
}

// The environment-mapped shadowed forms with maps of one depth everywhere, the light
// depth just beyond the stored one when shadowed, so that every soft tap falls on the
// map: the one-map forms keep the ambient colour in shadow (hard: factor 0; soft: all
// 35 weights shadowed, factor 1 - 35 x 0.02857), the four-map forms draw nothing
// there; lit, each draws (Tex + Env) x (its ambient + the light).
TEST_F(SkinnedEffectsGL, BumpEnvmapFormsLitAndShadowed) {
  const struct {
    const char* source;
    bool ambient, soft;  // the one-map forms draw the ambient
  } forms[] = {
      {"script_envmap_bump_sm1", true, false},
      {"script_envmap_bump_sm1_soft", true, true},
      {"script_envmap_bump_sm4", false, false},
      {"script_envmap_bump_sm4_soft", false, true},
  };
  const double multi[3] = {0.05, 0.001, 0.0};  // light depths 0.075 to 0.085
  const int tex = Uniform(kEnvTex[0], kEnvTex[1], kEnvTex[2], kEnvTex[3]);
  const int bump = Uniform(kEnvBump[0], kEnvBump[1], kEnvBump[2]), env = EnvGradient();
  for (const auto& f : forms) {
    for (double depth : {0.5, 0.07}) {
      const std::string name = std::string(f.source + 7) + (depth > 0.1 ? "_lit" : "_shadowed");
      SCOPED_TRACE(name);
      CVertexBuffer* vb = Quad(f.source, kCorners, kEnvNormal, false, nullptr, nullptr);
      SetEnvmap(vb);
      auto has = [&](const char* n) { return VertexProgramDefinedVar(vb, n) == 1; };
      for (const char* m : {"REF", "REF1", "REF2", "REF3", "REF4"})
        if (has(m)) vb->setMatrix(m, Identity());
      vb->setVector4("LIGHTPOS", CVector4{(float)kLightPos.x, (float)kLightPos.y, (float)kLightPos.z, 1});
      vb->setVector4("MULTI", CVector4{(float)multi[0], (float)multi[1], (float)multi[2], 0});
      if (has("FALLOFF")) vb->setVector4("FALLOFF", CVector4{0, 0, 0, 0});
      const std::vector<unsigned char> texel = DepthTexel(depth);
      const int map = Uniform(texel[0], texel[1], texel[2], texel[3]);
      Bind(vb, "Tex", tex);
      Bind(vb, "Bump", bump);
      Bind(vb, "Env", env);
      for (const char* m : {"Shd", "Shd1", "Shd2", "Shd3", "Shd4"}) Bind(vb, m, map);
      const std::vector<unsigned char> frame = Draw(vb, name);
      Varyings v[4];
      for (int i = 0; i < 4; ++i) v[i] = EnvVertex(kCorners[i], false, multi);
      for (const auto& at : kQuadPixels) {
        Varyings pixel;
        ASSERT_TRUE(Interpolate(v, at[0], at[1], &pixel));
        const bool shadowed = pixel.depth >= DepthRead(texel);
        const double lit = !shadowed ? 1 : f.soft && f.ambient ? 1 - 35 * 0.02857 : 0;
        const V3 light =
            (f.ambient ? kAmbient : V3{0, 0, 0}) + lit * V3{pixel.diffuse[0], pixel.diffuse[1], pixel.diffuse[2]};
        const V3 grey = {kGrey / 255.0, kGrey / 255.0, kGrey / 255.0};
        ExpectPixel(frame, at[0], at[1], shadowed && !f.ambient ? grey : EnvPixel(pixel, light), name);
      }
    }
  }
}

}  // namespace
