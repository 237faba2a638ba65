// The lit object effects: declared names, formats and states of each text, and their
// pixels on the OpenGL device against the light formulas computed here.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "render/shaderhooks.h"
#include "scene/effectsources.h"

namespace {

const unsigned int kEditor = 0x1043800, kViewer = 0x43801;

// ---- Declarations ----

struct Interface {
  const char* source;
  bool morph;
  const char* defines;  // "KIND name" separated by ";", constants with their values
  const char* absent;   // names the text must not declare
  int blend;            // 508 additive (One, One), 500 no blend state
  int zbuffer, zwrite;  // 500 not stated
};

#define POINT_DEFINES                                                                                            \
  "CONST med=0.5,0.5,0.5,0;TEXTURE Tex;TEXTURE Bump;MATRIX WORLD;MATRIX REFLEC;MATRIX VIEWPROJ;VECTOR Light;"   \
  "PSVECTOR Color;VECTOR Attenuation;PSVECTOR Range;VECTOR VSParams;PSVECTOR PSParams;"                          \
  "PSCONST value_zero=0,0,0,0;PSCONST value_one=1,1,1,0"
#define DIRECTIONAL_DEFINES                                                                                      \
  "TEXTURE Tex;TEXTURE Bump;MATRIX WORLD;MATRIX REFLEC;MATRIX VIEWPROJ;VECTOR LightDir;PSVECTOR Color;"         \
  "VECTOR VSParams;PSVECTOR PSParams;PSCONST value_zero=0,0,0,0;PSCONST value_one=1,1,1,0"
#define DIRECTIONAL_AMBIENT_DEFINES DIRECTIONAL_DEFINES ";CONST zero=0,0,0,0;CONST up=0,-1,0,0;PSVECTOR Ambient"
#define AMBIENT_DEFINES \
  "TEXTURE Tex;TEXTURE Bump;MATRIX WORLD;MATRIX VIEWPROJ;MATRIX REFLEC;PSVECTOR Ambient;VECTOR VSParams;PSVECTOR PSParams"
#define MORPH_DEFINES                                                                                            \
  "CONST zero=0,0,0,0;CONST one=1,1,1,1;CONST med=0.5,0.5,0.5,0;TEXTURE Tex;TEXTURE Bump;MATRIX WORLD;"         \
  "MATRIX REFLEC;MATRIX VIEWPROJ;VECTOR Light;VECTOR Color;VECTOR Attenuation;VECTOR Range;VECTOR Interpolant;" \
  "VECTOR VSParams;PSVECTOR PSParams"

const Interface kInterfaces[] = {
    {"script_bump_wo", false, POINT_DEFINES, "psmed;Interpolant;LightDir;Ambient;Specular", 508, 500, 500},
    {"script_bump_wo_morph", true, POINT_DEFINES ";VECTOR Interpolant", "psmed;LightDir;Ambient", 508, 500, 500},
    {"script_bump_wo_added", false, POINT_DEFINES, "psmed;Interpolant;LightDir;Ambient", 508, 500, 500},
    {"script_bump_wo_added_morph", true, POINT_DEFINES ";VECTOR Interpolant", "psmed;LightDir", 508, 500, 500},
    {"script_bump_wo_d", false, DIRECTIONAL_DEFINES, "Light;Attenuation;Range;med;Ambient", 508, 500, 500},
    {"script_bump_wo_d_morph", true, DIRECTIONAL_DEFINES ";VECTOR Interpolant", "Light;Range;Ambient", 508, 500,
     500},
    {"script_bump_wo_d_amb", false, DIRECTIONAL_AMBIENT_DEFINES, "Light;Attenuation;med;Interpolant", 500, 508, 508},
    {"script_bump_wo_d_amb_morph", true, DIRECTIONAL_AMBIENT_DEFINES ";VECTOR Interpolant", "Light;med", 500, 508,
     508},
    {"script_ambient", false, AMBIENT_DEFINES, "Color;Light;value_one;Interpolant", 500, 500, 500},
    {"script_ambient_morph", true, AMBIENT_DEFINES ";VECTOR Interpolant", "Color;Light;value_zero", 500, 500, 500},
    {"script_morph_ambient", true, AMBIENT_DEFINES ";VECTOR Interpolant", "Color;Light;med", 500, 508, 508},
    {"script_morph", true, MORPH_DEFINES, "LightDir;Ambient;value_zero;value_one", 508, 508, 509},
    {"script_morph_plain", true, MORPH_DEFINES, "LightDir;Ambient;value_one", 508, 508, 509},
    {"script_bump", false,
     "CONST zero=0,0,0,0;CONST one=1,1,1,1;CONST med=0.5,0.5,0.5,0;CONST up=0,-1,0,0;TEXTURE Tex;TEXTURE Bump;"
     "MATRIX WORLD;MATRIX REFLEC;MATRIX VIEWPROJ;VECTOR Ambient;VECTOR Camera;VECTOR Specular;VECTOR Light;"
     "VECTOR Color;VECTOR Attenuation;VECTOR Light2;VECTOR Color2;VECTOR Attenuation2;PSCONST value_zero=0,0,0,0;"
     "VECTOR VSParams;PSVECTOR PSParams",
     "Range;LightDir;Interpolant;value_one", 500, 508, 500},
};

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ';');)
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string Number(float v) {
  char text[32];
  snprintf(text, sizeof text, "%g", (double)v);
  return text;
}

std::string Values(const float* v) {
  return "=" + Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + "," + Number(v[3]);
}

// Every name the record declares, as "KIND name" (constants with their values).
std::set<std::string> Declared(CVertexProgram* vp) {
  std::set<std::string> out;
  for (int i = 0; i < vp->constant_count && i < CVertexProgram::MAX_CONSTANTS; ++i) {
    const char* name = vp->constant_names[i];
    if (!name || !name[0]) continue;
    const int kind = vp->constant_kinds[i] & 0xffff;
    if (vp->constant_texts[i]) out.insert(std::string("CONST ") + name + Values(vp->constant_values[i]));
    else out.insert(std::string(kind == 1 ? "MATRIX " : kind == 2 ? "VECTOR " : "OTHER ") + name);
  }
  for (int i = 0; i < vp->ps_vector_count; ++i)
    if (vp->ps_vector_names[i]) out.insert(std::string("PSVECTOR ") + vp->ps_vector_names[i]);
  for (int i = 0; i < vp->ps_constant_count && i < CVertexProgram::MAX_CONSTANTS; ++i)
    if (vp->ps_constant_names[i]) out.insert(std::string("PSCONST ") + vp->ps_constant_names[i] + Values(vp->ps_constant_values[i]));
  for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
    if (vp->texture_names[i]) out.insert(std::string("TEXTURE ") + vp->texture_names[i]);
  return out;
}

// What the compiler declares by itself, whatever the text.
std::set<std::string> BuiltinDeclarations(unsigned int word) {
  Reading r = ReadStrict(
      "[VERTEXFORMAT]\nXYZ\n[DEFINES]\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\noPos = iPos;\n"
      "[SHADER]\nOut = Diffuse;\n[END]\n",
      word);
  return Declared(r.vp.get());
}

class LitEffects : public DuzodGL {};

TEST(LitEffectsTexts, EveryTextIsListedOnceUnderItsName) {
  const EffectSource* list = nullptr;
  const int n = LitEffectSources(&list);
  std::set<std::string> names;
  for (int i = 0; i < n; ++i) {
    names.insert(list[i].name);
    EXPECT_EQ(EffectSourceText(list[i].name), list[i].text) << list[i].name;
  }
  std::set<std::string> wanted;
  for (const Interface& f : kInterfaces) wanted.insert(f.source);
  EXPECT_EQ(names, wanted);
  EXPECT_EQ(n, (int)wanted.size());
}

// Each text compiles without a message for the editor and the viewer, declares exactly
// its names (kinds and constant values), has its vertex format, one Model3 pass and
// its render states.
TEST(LitEffectsTexts, DeclarationsFormatsAndStates) {
  for (unsigned int word : {kEditor, kViewer}) {
    const std::set<std::string> builtin = BuiltinDeclarations(word);
    for (const Interface& f : kInterfaces) {
      SCOPED_TRACE(std::string(f.source) + (word == kEditor ? " editor" : " viewer"));
      const char* text = EffectSourceText(f.source);
      ASSERT_NE(text, nullptr);
      Reading r = ReadStrict(text, word);
      ASSERT_EQ(r.ok, 1) << r.message;
      CVertexProgram* vp = r.vp.get();
      std::set<std::string> declared;
      for (const std::string& d : Declared(vp))
        if (!builtin.count(d)) declared.insert(d);
      std::vector<std::string> want = Split(f.defines);
      EXPECT_EQ(declared, std::set<std::string>(want.begin(), want.end()));
      EXPECT_EQ(vp->vertex_format, f.morph ? 0x20000 : 0x4c);
      EXPECT_NE(strstr(text, "[TECHNIQUE]\nModel3\n[PASS0]\n"), nullptr);
      EXPECT_EQ(vp->get_pass_count(), 1);
      EXPECT_EQ(vp->model3, 1);
      const vpRenderState& s = vp->render_states[vp->technique * 4];
      EXPECT_EQ(s.alpha_blend, f.blend);
      EXPECT_EQ(s.src_blend, f.blend == 508 ? 518 : 500);
      EXPECT_EQ(s.dst_blend, f.blend == 508 ? 518 : 500);
      EXPECT_EQ(s.zbuffer, f.zbuffer);
      EXPECT_EQ(s.zbuffer_write, f.zwrite);
      EXPECT_EQ(s.alpha_test, 508);
      EXPECT_EQ(s.alpha_ref, 0x0F);
      EXPECT_EQ(s.alpha_func, 561);  // Greater
      ASSERT_TRUE(s.textures[0] && s.textures[1]);
      EXPECT_STREQ(s.textures[0], "Tex");
      EXPECT_STREQ(s.textures[1], "Bump");
      for (int stage = 0; stage < 2; ++stage) {
        EXPECT_EQ(s.mip_filter[stage], 566);
        EXPECT_EQ(s.mag_filter[stage], 566);
        EXPECT_EQ(s.min_filter[stage], 566);
      }
      EXPECT_EQ(s.texcoord_index[0], 527);  // TexCoo0
    }
  }
}

// The names the drawing code sets are found on a buffer compiled from the text, the
// samplers on their stages, and the names of other families are not.
TEST_F(LitEffects, BuffersDeclareTheNamesTheDrawingCodeSets) {
  for (const Interface& f : kInterfaces) {
    SCOPED_TRACE(f.source);
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 3, 3);
    ASSERT_EQ(Attach(vb, EffectSourceText(f.source)), "");
    for (const std::string& d : Split(f.defines)) {
      const std::string kind = d.substr(0, d.find(' '));
      std::string name = d.substr(d.find(' ') + 1);
      name = name.substr(0, name.find('='));
      if (kind == "TEXTURE") {
        EXPECT_EQ(Shader()->TextureStage(vb->effect, name.c_str(), 0), name == "Tex" ? 0 : 1) << name;
      } else if (kind != "PSCONST") {
        EXPECT_EQ(VertexProgramDefinedVar(vb, name.c_str()), 1) << name;
      }
    }
    for (const std::string& name : Split(f.absent)) EXPECT_EQ(VertexProgramDefinedVar(vb, name.c_str()), 0) << name;
  }
}

// ---- Pixels ----

// v in the tangent frame of "up" = (0, -1, 0): t the longer of -up x n and (0, up.z, up.y) x n.
V3 UpFrame(V3 v, V3 n) {
  const V3 up = {0, -1, 0};
  V3 t = Cross((-1.0) * up, n);
  const V3 other = Cross({0, up.z, up.y}, n);
  if (Length(t) < Length(other)) t = other;
  t = Unit(t);
  return {Dot(v, t), Dot(v, Cross(n, t)), Dot(v, n)};
}

// The object: one triangle covering the whole view, its object coordinates those of
// clip space. WORLD turns it by 30 degrees about z and moves it; REFLEC undoes WORLD,
// so that the view sees it where it was drawn only through REFLEC.
const V3 kCorners[3] = {{-1, -1, 0.5}, {3, -1, 0.5}, {-1, 3, 0.5}};
const double kTurn = M_PI / 6;
const V3 kMove = {0.5, -0.25, 2.0};

V3 Turn(V3 a) { return {a.x * cos(kTurn) - a.y * sin(kTurn), a.x * sin(kTurn) + a.y * cos(kTurn), a.z}; }
V3 World(V3 a) { return Turn(a) + kMove; }

CMatrix WorldMatrix() {
  CMatrix m;
  m.Id();
  m.m[0] = (float)cos(kTurn), m.m[1] = (float)sin(kTurn);
  m.m[4] = (float)-sin(kTurn), m.m[5] = (float)cos(kTurn);
  m.m[12] = (float)kMove.x, m.m[13] = (float)kMove.y, m.m[14] = (float)kMove.z;
  return m;
}
CMatrix ReflecMatrix() {  // the inverse of WorldMatrix
  CMatrix m;
  m.Id();
  m.m[0] = (float)cos(kTurn), m.m[1] = (float)-sin(kTurn);
  m.m[4] = (float)sin(kTurn), m.m[5] = (float)cos(kTurn);
  const V3 back = (-1.0) * V3{kMove.x * cos(kTurn) + kMove.y * sin(kTurn), -kMove.x * sin(kTurn) + kMove.y * cos(kTurn),
                              kMove.z};
  m.m[12] = (float)back.x, m.m[13] = (float)back.y, m.m[14] = (float)back.z;
  return m;
}

// Weights of the three corners at the centre of pixel (x, y), row 0 at the top.
void Weights(int x, int y, double w[3]) {
  const double X = (x + 0.5) / kGLWidth * 2 - 1, Y = 1 - (y + 0.5) / kGLHeight * 2;
  w[1] = (X + 1) / 4;
  w[2] = (Y + 1) / 4;
  w[0] = 1 - w[1] - w[2];
}

// Object normals of the corners (their unit vectors are used), and a second set for
// the other morph key.
const V3 kNormals[3] = {{0.2, -0.1, -1}, {-0.3, 0.2, -1}, {0.1, 0.4, -1}};
const V3 kNormals2[3] = {{-0.4, 0.1, -1}, {0.3, 0.3, -1}, {0.0, -0.5, -1}};
const V3 kMorphShift[3] = {{0.4, -0.2, 0.1}, {-0.3, 0.5, -0.2}, {0.2, 0.1, 0.3}};
const double kInterpolant = 0.25;

struct Texel {
  int r, g, b, a;
};

// What a draw is given.
struct Lighting {
  V3 light = {0.1, 0.2, -0.6};  // object coordinates, set in world coordinates
  V3 lightDir = {0.3, -0.4, -1};
  double colour[3] = {0.9, 0.75, 0.6};
  double ambient[3] = {0.2, 0.3, 0.25};
  double attenuation = 0.6;
  V3 light2 = {-0.5, -0.3, -0.8};  // the second light of the two-light bump
  double colour2[3] = {0.3, 0.5, 0.7};
  double attenuation2 = 0.5;
  double range = 1.7;  // Range = (range, 0.7 range, 3.3333333 / range), as the scene sets it
  Texel tex = {200, 180, 160, 255};
  Texel bump = {150, 140, 230, 255};
  bool away = false;  // normals turned to +z, away from the light
};

V3 CornerNormal(const Lighting& l, int i, bool morph) {
  V3 n = Unit(kNormals[i]);
  if (morph) {
    const V3 b = Unit(kNormals2[i]);
    n = n + kInterpolant * (b - n);
  }
  if (l.away) n = (-1.0) * n;
  return Unit(Turn(n));
}

V3 BumpNormal(const Lighting& l) { return {2 * l.bump.r / 255.0 - 1, 2 * l.bump.g / 255.0 - 1, 2 * l.bump.b / 255.0 - 1}; }

struct Expect {
  bool drawn;
  double rgba[4];
  double distance;  // point lights: the pixel's distance to the light
};

// BUMPWO and BUMPWO_A: discarded beyond the range; the light term a = numerator / d,
// scaled by (range - d) x slope between 0.7 range and the range (the language's
// CompleteFallOffRangeValue), doubled for world objects.
Expect PointLight(const Lighting& l, bool doubled, bool morph, int x, int y) {
  double w[3];
  Weights(x, y, w);
  const V3 light = World(l.light);
  V3 spec = {0, 0, 0}, v = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const V3 p = World(kCorners[i]);
    const V3 packed = V3{0.5, 0.5, 0.5} + 0.5 * RelativeToNormal(Unit(light - p), CornerNormal(l, i, morph));
    spec = spec + w[i] * packed;
    v = v + w[i] * (p - light);
  }
  Expect e{false, {0, 0, 0, 0}, Length(v)};
  const double d = e.distance, rx = l.range, ry = 0.7 * l.range, rz = 3.3333333 / l.range;
  if (d > rx) return e;
  double k = Dot(BumpNormal(l), Unit(spec - V3{0.5, 0.5, 0.5}));
  double a = l.attenuation / d;
  if (d > ry) a *= (rx - d) * rz;
  k = std::max((doubled ? 2 : 1) * k * a, 0.0);
  const int* tex = &l.tex.r;
  for (int c = 0; c < 3; ++c) e.rgba[c] = std::min(tex[c] / 255.0 * l.colour[c] * k, 1.0);
  e.rgba[3] = l.tex.a / 255.0;
  e.drawn = true;
  return e;
}

// BUMPWO_D: additive c x clamp(2 n.w, 0, 1); BUMPWO_D_AMB: opaque min(l + a, 1) with w in
// the frame of "up". w is the interpolated direction, not normalised again.
Expect Directional(const Lighting& l, bool ambient, bool morph, int x, int y) {
  double w[3];
  Weights(x, y, w);
  const V3 dir = Unit(l.lightDir);
  V3 f = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const V3 n = CornerNormal(l, i, morph);
    f = f + w[i] * (ambient ? UpFrame(dir, n) : RelativeToNormal(dir, n));
  }
  const double k = std::min(std::max(2 * Dot(BumpNormal(l), f), 0.0), 1.0);
  Expect e{true, {0, 0, 0, l.tex.a / 255.0}, 0};
  const int* tex = &l.tex.r;
  for (int c = 0; c < 3; ++c) {
    const double t = tex[c] / 255.0;
    e.rgba[c] = ambient ? std::min(t * l.colour[c] * k + t * l.ambient[c], 1.0) : t * l.colour[c] * k;
  }
  return e;
}

// The two-light bump: per vertex the ambient plus each light's colour times
// clamp(u . -N x numerator / distance, 0, 1), u the light-to-point direction (the
// colour output clamped); per pixel c + k c with k the sum of the biased dot products of
// the unsigned bump texel with both directions in the frame of "up".
Expect TwoLights(const Lighting& l, int x, int y) {
  double w[3];
  Weights(x, y, w);
  double diffuse[3] = {0, 0, 0};
  V3 spec = {0, 0, 0}, second = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const V3 p = World(kCorners[i]), n = CornerNormal(l, i, false);
    const V3 u = p - World(l.light), h = p - World(l.light2);
    const double k1 = std::min(std::max(Dot(Unit(u), (-1.0) * n) * l.attenuation / Length(u), 0.0), 1.0);
    const double k2 = std::min(std::max(Dot(Unit(h), (-1.0) * n) * l.attenuation2 / Length(h), 0.0), 1.0);
    for (int c = 0; c < 3; ++c)
      diffuse[c] += w[i] * std::min(std::max(l.ambient[c] + l.colour[c] * k1 + l.colour2[c] * k2, 0.0), 1.0);
    spec = spec + w[i] * (V3{0.5, 0.5, 0.5} + 0.5 * UpFrame(Unit(u), n));
    second = second + w[i] * (V3{0.5, 0.5, 0.5} + 0.5 * UpFrame(Unit(h), n));
  }
  const V3 half = {0.5, 0.5, 0.5};
  const V3 b = V3{l.bump.r / 255.0, l.bump.g / 255.0, l.bump.b / 255.0} - half;
  const double k = 4 * Dot(b, second - half) + 4 * Dot(b, spec - half);
  Expect e{true, {0, 0, 0, l.tex.a / 255.0}, 0};
  const int* tex = &l.tex.r;
  for (int c = 0; c < 3; ++c) {
    const double lit = tex[c] / 255.0 * diffuse[c];
    e.rgba[c] = std::min(std::max(lit + k * lit, 0.0), 1.0);
  }
  return e;
}

class LitEffectsPixels : public EffectsGL {
 protected:
  int Texture(Texel t) {
    unsigned char px[2 * 2 * 4];
    for (int i = 0; i < 4; ++i) px[4 * i] = (unsigned char)t.r, px[4 * i + 1] = (unsigned char)t.g,
                                px[4 * i + 2] = (unsigned char)t.b, px[4 * i + 3] = (unsigned char)t.a;
    return MTLAddTexture(px, 2, 2);
  }
  static CVector Float3(V3 v) { return CVector{(float)v.x, (float)v.y, (float)v.z}; }

  // The triangle with the text's effect and the lighting's parameters.
  CVertexBuffer* Draw(const char* source, const Lighting& l, bool morph) {
    CVertexBuffer* vb = nullptr;
    if (!morph) {
      vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 3, 3);
      for (int i = 0; i < 3; ++i) {
        V3 n = Unit(kNormals[i]);
        if (l.away) n = (-1.0) * n;
        vb->SetVertex(i, Float3(kCorners[i]));
        vb->SetNormal(i, Float3(n));
        vb->SetTexCoo(i, (float)kCorners[i].x, (float)kCorners[i].y);
      }
      vb->UnlockVertices();
    } else {
      vb = new CVertexBuffer;
      buffers.push_back(vb);
      vb->format = VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MORPH;
      vb->Init(3, 3, 2);
      for (int i = 0; i < 3; ++i) {
        vb->indices[i] = i;
        // The keys lie on either side of the drawn corner, which the interpolant finds.
        const V3 keys[2] = {kCorners[i] - kInterpolant * kMorphShift[i], kCorners[i] + (1 - kInterpolant) * kMorphShift[i]};
        const V3 normals[2] = {Unit(kNormals[i]), Unit(kNormals2[i])};
        for (int s = 0; s < 2; ++s) {
          const V3 n = l.away ? (-1.0) * normals[s] : normals[s];
          const double p[3] = {keys[s].x, keys[s].y, keys[s].z}, q[3] = {n.x, n.y, n.z};
          for (int c = 0; c < 3; ++c) {
            vb->stream_positions[s][3 * i + c] = (float)p[c];
            vb->stream_normals[s][3 * i + c] = (float)q[c];
          }
        }
        vb->texcoords0[2 * i] = (float)kCorners[i].x, vb->texcoords0[2 * i + 1] = (float)kCorners[i].y;
      }
      for (int s = 0; s < 2; ++s) {
        vb->LockStream(s);
        vb->UnlockStream();
      }
      vb->stream_a = 0;
      vb->stream_b = 1;
    }
    vb->UnlockIndices();
    EXPECT_EQ(Attach(vb, source), "");
    vb->setMatrix("WORLD", WorldMatrix());
    vb->setMatrix("REFLEC", ReflecMatrix());
    vb->setMatrix("VIEWPROJ", Identity());
    // Only the names the effect declares: a setter finds its record by the first
    // letter alone when no other name shares it.
    auto set = [vb](const char* name, CVector4 v) {
      if (VertexProgramDefinedVar(vb, name)) vb->setVector4(name, v);
    };
    const V3 light = World(l.light);
    set("Light", CVector4{(float)light.x, (float)light.y, (float)light.z, 0});
    set("LightDir", CVector4{(float)l.lightDir.x, (float)l.lightDir.y, (float)l.lightDir.z, 0});
    set("Color", CVector4{(float)l.colour[0], (float)l.colour[1], (float)l.colour[2], 1});
    set("Ambient", CVector4{(float)l.ambient[0], (float)l.ambient[1], (float)l.ambient[2], 1});
    set("Attenuation", CVector4{(float)l.attenuation, 0, 0, 0});
    const V3 light2 = World(l.light2);
    set("Light2", CVector4{(float)light2.x, (float)light2.y, (float)light2.z, 0});
    set("Color2", CVector4{(float)l.colour2[0], (float)l.colour2[1], (float)l.colour2[2], 1});
    set("Attenuation2", CVector4{(float)l.attenuation2, 0, 0, 0});
    set("Range", CVector4{(float)l.range, (float)(0.7 * l.range), (float)(3.3333333 / l.range), 0});
    const float f = (float)kInterpolant;
    set("Interpolant", CVector4{f, f, f, 0});
    Bind(vb, "Tex", Texture(l.tex));
    Bind(vb, "Bump", Texture(l.bump));
    return vb;
  }

  // One frame cleared to `clear` (alpha 0) with the triangle drawn; its pixels, also
  // written as a PNG.
  std::vector<unsigned char> Frame(const std::string& name, const char* source, const Lighting& l, bool morph,
                                   const double clear[3]) {
    CVertexBuffer* vb = Draw(source, l, morph);
    EXPECT_EQ(MTLBegin(), 1);
    MTLClearVideoAndZbuffer((float)clear[0], (float)clear[1], (float)clear[2]);
    MTLSetZBufferStencil(1, 0);
    MTLSetAlphaBlending(false, 0, 0);  // the opaque texts state no blend
    MTLSetCull(0);
    std::vector<unsigned char> p = DrawPicture(vb, name);
    EXPECT_EQ(p.size(), (size_t)kGLWidth * kGLHeight * 4);
    return p;
  }
};

const double kBlack[3] = {0, 0, 0};

// Largest difference of a pixel from what is expected, in 1/255 steps, with the
// frame's clear colour under an additive pass or a replaced pixel under an opaque one.
int Worst(const std::vector<unsigned char>& p, int x, int y, const Expect& e, const double clear[3], bool additive) {
  const std::vector<int> got = PixelAt(p, kGLWidth, x, y);
  int worst = 0;
  for (int c = 0; c < 4; ++c) {
    const double under = c < 3 ? clear[c] : 0;
    double want = e.drawn ? (additive ? std::min(under + e.rgba[c], 1.0) : e.rgba[c]) : under;
    worst = std::max(worst, (int)ceil(fabs(got[(size_t)c] - 255 * want) - 1e-6));
  }
  return worst;
}

struct PointRow {
  const char* source;
  bool doubled, morph;
};

// Every pixel of a light pass: 2 x dot x Attenuation.x / d for world objects (not
// doubled for added ones), times (Range.x - d) x Range.z in the fall-off band, and
// nothing beyond Range.x; pixels within 0.01 of either edge are skipped.
TEST_F(LitEffectsPixels, PointLightPasses) {
  const PointRow rows[] = {
      {"script_bump_wo", true, false},
      {"script_bump_wo_added", false, false},
      {"script_bump_wo_morph", true, true},
      {"script_bump_wo_added_morph", false, true},
  };
  for (const PointRow& r : rows) {
    SCOPED_TRACE(r.source);
    Lighting l;
    const std::vector<unsigned char> p = Frame(r.source, EffectSourceText(r.source), l, r.morph, kBlack);
    ASSERT_FALSE(p.empty());
    int inner = 0, band = 0, beyond = 0, worst = 0;
    for (int y = 0; y < kGLHeight; ++y)
      for (int x = 0; x < kGLWidth; ++x) {
        const Expect e = PointLight(l, r.doubled, r.morph, x, y);
        if (fabs(e.distance - l.range) < 0.01 || fabs(e.distance - 0.7 * l.range) < 0.01) continue;
        (e.distance > l.range ? beyond : e.distance > 0.7 * l.range ? band : inner) += 1;
        const int off = Worst(p, x, y, e, kBlack, true);
        if (off > worst) worst = off;
        if (off > 2) {
          ADD_FAILURE() << "pixel " << x << ", " << y << " off by " << off;
          return;
        }
      }
    EXPECT_LE(worst, 2);
    EXPECT_GT(inner, 50);
    EXPECT_GT(band, 50);
    EXPECT_GT(beyond, 50);
  }
}

struct DirectionalRow {
  const char* source;
  bool ambient, morph;
  double colour[3], ambientColour[3];
};

// Directional light per pixel: BUMPWO_D adds c x clamp(2 n.w, 0, 1); BUMPWO_D_AMB
// replaces the pixel by min(l + a, 1), here once below and once above 1; the ambient
// texts replace it by Tex x Ambient.
TEST_F(LitEffectsPixels, DirectionalPasses) {
  const double clear[3] = {0, 0, 1};
  const DirectionalRow rows[] = {
      {"script_bump_wo_d", false, false, {0.9, 0.75, 0.6}, {0, 0, 0}},
      {"script_bump_wo_d_morph", false, true, {0.9, 0.75, 0.6}, {0, 0, 0}},
      {"script_bump_wo_d_amb", true, false, {0.6, 0.5, 0.4}, {0.2, 0.3, 0.25}},
      {"script_bump_wo_d_amb", true, false, {1.0, 0.9, 0.8}, {0.9, 0.6, 0.2}},
      {"script_bump_wo_d_amb_morph", true, true, {0.6, 0.5, 0.4}, {0.2, 0.3, 0.25}},
      // The ambient texts: the same without a light, Tex x Ambient.
      {"script_ambient", true, false, {0, 0, 0}, {0.7, 0.5, 0.9}},
      {"script_ambient_morph", true, true, {0, 0, 0}, {0.7, 0.5, 0.9}},
      {"script_morph_ambient", true, true, {0, 0, 0}, {0.7, 0.5, 0.9}},
  };
  int saturated = 0;
  for (const DirectionalRow& r : rows) {
    SCOPED_TRACE(std::string(r.source) + " colour " + Number((float)r.colour[0]));
    Lighting l;
    for (int c = 0; c < 3; ++c) l.colour[c] = r.colour[c], l.ambient[c] = r.ambientColour[c];
    const std::vector<unsigned char> p =
        Frame(std::string(r.source) + "_" + Number((float)r.colour[0]), EffectSourceText(r.source), l, r.morph, clear);
    ASSERT_FALSE(p.empty());
    int worst = 0;
    for (int y = 0; y < kGLHeight; y += 3)
      for (int x = 0; x < kGLWidth; x += 3) {
        const Expect e = Directional(l, r.ambient, r.morph, x, y);
        saturated += e.rgba[0] >= 1.0;
        worst = std::max(worst, Worst(p, x, y, e, clear, !r.ambient));
      }
    EXPECT_LE(worst, 2);
  }
  EXPECT_GT(saturated, 50);  // the second ambient row reaches 1 in red
}

// The two-light bump replaces every pixel by its lit colour.
TEST_F(LitEffectsPixels, TwoLightBump) {
  const double clear[3] = {0, 0, 1};
  Lighting l;
  l.colour[0] = 0.5, l.colour[1] = 0.4, l.colour[2] = 0.3;
  const std::vector<unsigned char> p = Frame("script_bump", EffectSourceText("script_bump"), l, false, clear);
  ASSERT_FALSE(p.empty());
  int worst = 0;
  for (int y = 0; y < kGLHeight; y += 3)
    for (int x = 0; x < kGLWidth; x += 3) worst = std::max(worst, Worst(p, x, y, TwoLights(l, x, y), clear, false));
  EXPECT_LE(worst, 2);
}

// The edge cases: beyond Range.x nothing is drawn (alpha unchanged too), in the
// fall-off band the pixel is drawn with the faded light; a texel alpha of 0x0F or less
// is never drawn; MORPH_PLAIN lights the other side of each face from MORPH_EMPTY.
enum Outcome { kUntouched, kFaded, kDrawnAlpha16, kLit, kBlackDrawn };

struct EdgeRow {
  const char* what;
  const char* source;
  bool morph;
  int zone;  // point lights: 0 the whole frame, 1 beyond Range.x, 2 the fall-off band
  int alpha;
  bool away;
  Outcome outcome;
};

TEST_F(LitEffectsPixels, EdgeCases) {
  const EdgeRow rows[] = {
      {"world beyond the range", "script_bump_wo", false, 1, 255, false, kUntouched},
      {"added beyond the range", "script_bump_wo_added", false, 1, 255, false, kUntouched},
      {"world in the fall-off band", "script_bump_wo", false, 2, 255, false, kFaded},
      {"added in the fall-off band", "script_bump_wo_added", false, 2, 255, false, kFaded},
      {"world texel alpha 0x0F", "script_bump_wo", false, 0, 0x0F, false, kUntouched},
      {"world texel alpha 0x10", "script_bump_wo", false, 0, 0x10, false, kDrawnAlpha16},
      {"directional ambient texel alpha 0x0F", "script_bump_wo_d_amb", false, 0, 0x0F, false, kUntouched},
      {"morph texel alpha 0x0F", "script_morph", true, 0, 0x0F, false, kUntouched},
      {"empty morph facing the light", "script_morph", true, 0, 255, false, kLit},
      {"plain morph facing the light", "script_morph_plain", true, 0, 255, false, kBlackDrawn},
      {"empty morph facing away", "script_morph", true, 0, 255, true, kBlackDrawn},
      {"plain morph facing away", "script_morph_plain", true, 0, 255, true, kLit},
  };
  const double clear[3] = {51 / 255.0, 25 / 255.0, 77 / 255.0};
  for (const EdgeRow& r : rows) {
    SCOPED_TRACE(r.what);
    Lighting l;
    l.tex.a = r.alpha;
    l.away = r.away;
    if (r.outcome == kLit || r.outcome == kBlackDrawn) l.range = 100;  // no fall-off
    std::string name = std::string("edge_") + r.what;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::vector<unsigned char> p = Frame(name, EffectSourceText(r.source), l, r.morph, clear);
    ASSERT_FALSE(p.empty());
    int probed = 0, lit = 0;
    for (int y = 0; y < kGLHeight; y += 2)
      for (int x = 0; x < kGLWidth; x += 2) {
        const Expect e = PointLight(l, true, r.morph, x, y);
        if (r.zone == 1 && !(e.distance > l.range + 0.01)) continue;
        if (r.zone == 2 && !(e.distance > 0.7 * l.range + 0.01 && e.distance < l.range - 0.01)) continue;
        ++probed;
        const std::vector<int> got = PixelAt(p, kGLWidth, x, y);
        const std::vector<int> under = {51, 25, 77, 0};
        switch (r.outcome) {
          case kUntouched:
            ASSERT_EQ(got, under) << x << ", " << y;
            break;
          case kFaded: {
            const Expect f = PointLight(l, strcmp(r.source, "script_bump_wo") == 0, false, x, y);
            ASSERT_LE(Worst(p, x, y, f, clear, true), 2) << x << ", " << y;
            ASSERT_EQ(got[3], 255) << x << ", " << y;  // drawn, not discarded
            lit += got[0] > under[0] + 10;
            break;
          }
          case kDrawnAlpha16:
            if (e.drawn) {
              ASSERT_EQ(got[3], 16) << x << ", " << y;
            }
            break;
          case kLit:
            ASSERT_GT(got[0], under[0] + 10) << x << ", " << y;
            ASSERT_EQ(got[3], 255) << x << ", " << y;
            break;
          case kBlackDrawn:
            ASSERT_LE(abs(got[0] - under[0]) + abs(got[1] - under[1]) + abs(got[2] - under[2]), 2) << x << ", " << y;
            ASSERT_EQ(got[3], 255) << x << ", " << y;
            break;
        }
      }
    EXPECT_GT(probed, 20);
    if (r.outcome == kFaded) {
      EXPECT_GT(lit, 10);  // the band fades the light, it is not black
    }
  }
}

}  // namespace
