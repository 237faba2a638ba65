// The water effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "glsl_validator.h"
#include "scene/effectsources.h"
#include "shader/renderstate.h"

namespace {

// ---------------------------------------------------------------------------
// Declared names.

enum Form { BASIC, AMB, ONE, SOFT };

struct WaterText {
  const char* name;
  Form form;
  bool bump;
  const char* text() const { return EffectSourceText(name); }
};

const WaterText kTexts[] = {
    {"script_water", BASIC, false},         {"script_water_bump", BASIC, true},
    {"script_water_amb", AMB, false},       {"script_water_amb_bump", AMB, true},
    {"script_water_sm1", ONE, false},       {"script_water_sm1_bump", ONE, true},
    {"script_water_sm1_soft", SOFT, false}, {"script_water_sm1_soft_bump", SOFT, true},
};
const char* Text(const char* name) { return EffectSourceText(name); }

std::set<std::string> Expected(Form form) {
  std::set<std::string> names = {"MATRIX WORLD",     "MATRIX VIEWPROJ", "PSVECTOR SCALE", "PSVECTOR PARAMS",
                                 "PSVECTOR PARAMS2", "PSVECTOR PARAMS3", "PSVECTOR Color", "TEXTURE Tex",
                                 "TEXTURE Env",      "TEXTURE Bump",     "VECTOR VSParams", "PSVECTOR PSParams"};
  if (form == ONE || form == SOFT)
    names.insert({"PSVECTOR Ambient", "TEXTURE Shd", "MATRIX REF", "VECTOR LIGHTPOS", "VECTOR MULTI",
                  "PSCONST psmed=0.5,0.5,1.0,1.0"});
  if (form == SOFT) names.insert({"PSCONST pszero=0.0,0.0,0.0,0.0", "PSCONST psone=1.0,1.0,1.0,1.0"});
  return names;
}

// Every name the compiled effect declares, with its kind, in declaration order
// (vertex constants, pixel vectors, textures, pixel constants).
std::vector<std::string> Declared(const CVertexProgram* vp) {
  std::vector<std::string> out;
  static const char* const kinds[] = {"?", "MATRIX", "VECTOR", "DWORD"};
  for (int i = 0; i < vp->constant_count; ++i) {
    int kind = vp->constant_kinds[i] & 0xffff;
    if (vp->constant_names[i] && !vp->constant_texts[i] && kind >= 1 && kind <= 3)
      out.push_back(std::string(kinds[kind]) + " " + vp->constant_names[i]);
  }
  for (int i = 0; i < vp->ps_vector_count; ++i) out.push_back(std::string("PSVECTOR ") + vp->ps_vector_names[i]);
  for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
    if (vp->texture_names[i]) out.push_back(std::string("TEXTURE ") + vp->texture_names[i]);
  for (int i = 0; i < vp->ps_constant_count; ++i) {
    if (!vp->ps_constant_names[i]) continue;
    char values[96];
    const float* v = vp->ps_constant_values[i];
    snprintf(values, sizeof values, "=%.1f,%.1f,%.1f,%.1f", v[0], v[1], v[2], v[3]);
    out.push_back(std::string(vp->ps_constant_kinds[i] == 1 ? "PSCONST " : "PSMATRIX ") + vp->ps_constant_names[i] +
                  values);
  }
  return out;
}

std::string Message(const char* text, unsigned int word) {
  const Reading r = ReadStrict(text, word);
  if (!r.ok) return r.message;
  if (r.vp->get_pass_count() == 1) return "";
  return "passes: " + std::to_string(r.vp->get_pass_count());
}

// The viewer's vertex and fragment texts of the one pass.
std::vector<GlslStage> ViewerStages(const char* name) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  std::vector<GlslStage> out;
  if (!vp->read_shader(EffectSourceText(name), 0x43801)) return out;
  auto take = [](char* text) {
    std::string s = text ? text : "";
    free(text);
    return s;
  };
  out.push_back({std::string(name) + " vertex", take(vp->get_string_vsh(0)), "vert"});
  out.push_back({std::string(name) + " fragment", take(vp->get_string_psh(0)), "frag"});
  return out;
}

// ---------------------------------------------------------------------------
// Pixels.

struct Image {
  int w, h;
  std::vector<unsigned char> rgba;
  std::array<double, 4> Texel(int x, int y) const {
    x = ((x % w) + w) % w, y = ((y % h) + h) % h;
    const unsigned char* p = &rgba[((size_t)y * w + x) * 4];
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
  }
  // Linear filtering, repeating at the edges (the renderer's samplers).
  std::array<double, 4> At(double u, double v) const {
    double x = u * w - 0.5, y = v * h - 0.5;
    int x0 = (int)floor(x), y0 = (int)floor(y);
    double fx = x - x0, fy = y - y0;
    std::array<double, 4> a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1), d = Texel(x0 + 1, y0 + 1);
    std::array<double, 4> out;
    for (int k = 0; k < 4; ++k)
      out[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
    return out;
  }
};

Image MakeImage(int w, int h, const std::function<std::array<int, 4>(double, double, int, int)>& f) {
  Image im{w, h, std::vector<unsigned char>((size_t)w * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::array<int, 4> c = f((x + 0.5) / w, (y + 0.5) / h, x, y);
      for (int k = 0; k < 4; ++k) im.rgba[((size_t)y * w + x) * 4 + k] = (unsigned char)c[k];
    }
  return im;
}

const double kPi = 3.14159265358979;

// The surface texture, the same size as the view: texel centres at pixel centres.
Image SurfaceImage() {
  return MakeImage(kGLWidth, kGLHeight, [](double u, double v, int, int) {
    return std::array<int, 4>{(int)lround(50 + 45 * sin(2 * kPi * 2 * u)), (int)lround(50 + 45 * cos(2 * kPi * 2 * v)),
                              (int)lround(40 + 30 * sin(2 * kPi * (u + v))), 200};
  });
}
// The reflection image: waves of colour inside a one-texel border of one colour.
const std::array<int, 4> kBorder = {150, 140, 20, 255};
Image ReflectionImage() {
  return MakeImage(kGLWidth, kGLHeight, [](double u, double v, int x, int y) {
    if (x == 0 || y == 0 || x == kGLWidth - 1 || y == kGLHeight - 1) return kBorder;
    return std::array<int, 4>{(int)lround(75 + 70 * sin(2 * kPi * 3 * u)), (int)lround(75 + 70 * cos(2 * kPi * 2 * v)),
                              (int)lround(75 + 50 * sin(2 * kPi * (u - 2 * v))), 255};
  });
}
Image BumpImage() {
  return MakeImage(16, 16, [](double u, double v, int, int) {
    return std::array<int, 4>{(int)lround(128 + 60 * sin(2 * kPi * u)), (int)lround(128 + 60 * cos(2 * kPi * v)),
                              255, 255};
  });
}

// A light depth as the shadow-map effects store it (ValueToRGB into 8-bit channels),
// and what the effects read back from those bytes (RGBToValue).
std::array<int, 4> DepthBytes(double v) {
  auto fract = [](double x) { return x - floor(x); };
  double x = fract(v * 256 * 256 * 256), y = fract(v * 256 * 256), z = fract(v * 256), w = fract(v);
  double c[4] = {x, y - x / 256, z - y / 256, w - z / 256};
  std::array<int, 4> out;
  for (int k = 0; k < 4; ++k) out[k] = (int)lround(c[k] * 255);
  return out;
}
double DepthRead(const std::array<int, 4>& b) {
  return b[0] / 255.0 / (256.0 * 256 * 256) + b[1] / 255.0 / (256.0 * 256) + b[2] / 255.0 / 256 + b[3] / 255.0;
}
// The stored bytes read back a little above the depth written (k/256 kept as
// k/255): the depth to write for a read-back value.
double DepthWritten(double read) {
  double d = read;
  for (int i = 0; i < 8; ++i) d += read - DepthRead(DepthBytes(d));
  return d;
}

struct Waves {
  double scale[4], params[4], params2[4], params3[4];
  double w;  // of every projected position: VIEWPROJ is w times the identity
};

// Clip position and surface coordinates of pixel (i, j) of the full-view quad.
struct PixelPlace {
  double x, y, u, v;
};
PixelPlace Place(int i, int j) {
  return {-1 + 2 * (i + 0.5) / kGLWidth, 1 - 2 * (j + 0.5) / kGLHeight, (i + 0.5) / kGLWidth,
          (j + 0.5) / kGLHeight};
}

// The surface coordinates s and the reflection coordinates r before the clamp.
struct Lookup {
  double s[2], r[2];
};
Lookup WaterLookup(const Waves& w, int i, int j, bool bump, const Image& bumpmap) {
  const PixelPlace p = Place(i, j);
  const double qx = w.w * p.x, qy = w.w * p.y, qz = w.w * 0.5, qw = w.w, t = w.scale[2];
  const double* P = w.params;
  const double* P2 = w.params2;
  const double* P3 = w.params3;
  double a = sin(qx + P2[0] * t) + sin(P2[3] * qy + P2[1] * t) + sin(qz + P2[2] * t);
  double b = sin(qx + P3[0] * t) + sin(0.1 + P3[3] * qy + P3[1] * t) + qz * sin(qz + P3[2] * t);
  double o[2] = {P[2] * a, P[3] * b};
  Lookup l;
  l.s[0] = p.u + P[0] * o[0];
  l.s[1] = p.v + P[0] * o[1] + P[1] * t;
  for (double& c : l.s) c -= floor(c);
  if (!bump) {
    l.r[0] = qx + o[0], l.r[1] = qy + o[1];
  } else {
    std::array<double, 4> m1 = bumpmap.At(o[0] + l.s[1], o[1] + l.s[0]);
    std::array<double, 4> m2 = bumpmap.At(l.s[0], l.s[1]);
    l.r[0] = qx + (m1[0] - 0.5) + (m2[0] - 0.5);
    l.r[1] = qy + (m1[1] - 0.5) + (m2[1] - 0.5);
  }
  for (int k = 0; k < 2; ++k) l.r[k] = 0.5 + w.scale[k] * (l.r[k] / qw);
  return l;
}

class WaterEffectsGL : public EffectsGL {
 protected:
  // The full-view quad at depth 0.5 through an effect, identity matrices.
  CVertexBuffer* Quad(const char* text) {
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 4, 6);
    EXPECT_EQ(Attach(vb, text), "");
    const float v[4][5] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 3; ++k) vb->positions[i * 3 + k] = v[i][k];
      vb->normals[i * 3] = 0, vb->normals[i * 3 + 1] = 0, vb->normals[i * 3 + 2] = 1;
      vb->texcoords0[i * 2] = v[i][3], vb->texcoords0[i * 2 + 1] = v[i][4];
    }
    CloseQuad(vb);
    vb->setMatrix("WORLD", Identity());
    vb->setMatrix("VIEWPROJ", Identity());
    return vb;
  }
  static void Set(CVertexBuffer* vb, const char* name, const double* v) {
    CVector4 c;
    c.Init((float)v[0], (float)v[1], (float)v[2], (float)v[3]);
    vb->setVector4(name, c);
  }
  void SetWaves(CVertexBuffer* vb, const Waves& w) {
    CMatrix m;
    m.Id();
    for (float& e : m.m) e *= (float)w.w;
    vb->setMatrix("VIEWPROJ", m);
    Set(vb, "SCALE", w.scale);
    Set(vb, "PARAMS", w.params);
    Set(vb, "PARAMS2", w.params2);
    Set(vb, "PARAMS3", w.params3);
  }
  void BindImages(CVertexBuffer* vb) {
    Bind(vb, "Tex", MTLAddTexture(surface.rgba.data(), surface.w, surface.h));
    Bind(vb, "Env", MTLAddTexture(reflection.rgba.data(), reflection.w, reflection.h));
    Bind(vb, "Bump", MTLAddTexture(bump.rgba.data(), bump.w, bump.h));
  }
  // A shadow map, the light's projection the identity (map x = 0.5 + 0.5 clip x,
  // map y = 0.5 - 0.5 clip y), the light depth of every pixel z (through a far
  // light: MULTI.x |p - LIGHTPOS| - MULTI.z).
  void ShadowMap(CVertexBuffer* vb, const Image& map, double z, double penumbra) {
    Bind(vb, "Shd", MTLAddTexture(const_cast<unsigned char*>(map.rgba.data()), map.w, map.h));
    vb->setMatrix("REF", Identity());
    CVector light, multi;
    light.Init(0, 0, -1000);
    multi.Init(0.001f, (float)penumbra, (float)(0.001 * 1000.5 - z));
    vb->setVector("LIGHTPOS", light);
    vb->setVector("MULTI", multi);
  }
  // Draws the quad on the window cleared to black and keeps the frame as a PNG.
  std::vector<unsigned char> Draw(CVertexBuffer* vb, const std::string& name) {
    EXPECT_EQ(MTLBegin(), 1);
    MTLClearVideoAndZbuffer(0, 0, 0, 1);
    MTLSetZBufferStencil(1, 0);
    return DrawPicture(vb, name);
  }
  // Pixel (i, j) against rgb (0..1 each) and alpha, within 2/255.
  static void ExpectPixel(const std::vector<unsigned char>& frame, int i, int j, const std::array<double, 3>& rgb,
                          double alpha) {
    ASSERT_EQ(frame.size(), (size_t)kGLWidth * kGLHeight * 4);
    const std::vector<int> p = PixelAt(frame, kGLWidth, i, j);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p[k], 255 * std::min(rgb[k], 1.0), 2.0) << "pixel " << i << "," << j << " channel " << k;
    EXPECT_NEAR(p[3], 255 * alpha, 2.0) << "pixel " << i << "," << j << " alpha";
  }

  Image surface = SurfaceImage(), reflection = ReflectionImage(), bump = BumpImage();
};

}  // namespace

// Every text declares exactly the names of its form with their kinds, reads
// XYZ NORMAL TEX0 in one Model3 pass, ties the samplers as its form lays them out,
// and compiles without a message for the editor and the viewer (whose GLSL the
// reference compiler accepts).
TEST(WaterEffectsTexts, DeclareTheirNamesAndCompile) {
  std::vector<GlslStage> stages;
  const EffectSource* list = nullptr;
  ASSERT_EQ(WaterEffectSources(&list), 8);
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(list[i].name, kTexts[i].name);
  for (const WaterText& w : kTexts) {
    SCOPED_TRACE(w.name);
    ASSERT_NE(w.text(), nullptr);
    const std::string text = w.text();
    EXPECT_EQ(text.rfind("[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n", 0), 0u);
    EXPECT_NE(text.find("\n[TECHNIQUE]\nModel3\n[PASS0]\n"), std::string::npos);
    EXPECT_EQ(Message(w.text(), 0x1043800), "");
    EXPECT_EQ(Message(w.text(), 0x43801), "");
    for (const GlslStage& s : ViewerStages(w.name)) stages.push_back(s);

    std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
    vp->reset(-1);
    ASSERT_EQ(vp->read_shader(w.text(), 0x1043800), 1);
    const std::vector<std::string> declared = Declared(vp.get());
    const std::set<std::string> names(declared.begin(), declared.end());
    EXPECT_EQ(names.size(), declared.size()) << "a name declared twice";
    EXPECT_EQ(names, Expected(w.form));
    EXPECT_EQ(vp->vertex_format, 0x4c);
    const vpRenderState& rs = vp->render_states[0];
    const bool shadowed = w.form == ONE || w.form == SOFT;
    const char* stages[4] = {"Tex", "Env", shadowed ? "Shd" : "Bump", shadowed ? "Bump" : nullptr};
    for (int k = 0; k < 4; ++k) {
      if (stages[k]) {
        ASSERT_NE(rs.textures[k], nullptr) << k;
        EXPECT_STREQ(rs.textures[k], stages[k]);
        EXPECT_EQ(rs.mip_filter[k], 566) << k;
        EXPECT_EQ(rs.mag_filter[k], 566) << k;
        EXPECT_EQ(rs.min_filter[k], 566) << k;
      } else {
        EXPECT_EQ(rs.textures[k], nullptr);
      }
    }
    EXPECT_EQ(rs.shade_mode, 547);
    EXPECT_EQ(rs.zbuffer, 508);
    EXPECT_EQ(rs.zbuffer_write, 508);
    EXPECT_EQ(rs.texcoord_index[0], 527);
    EXPECT_EQ(rs.alpha_blend, RS_UNDEFINED);
    EXPECT_EQ(rs.alpha_test, RS_UNDEFINED);
    // The bump map is read only by the BUMP texts.
    EXPECT_EQ(text.find(shadowed ? "sample(3," : "sample(2,") != std::string::npos, w.bump);
  }
  // The ambient texts declare the same names in another order.
  std::unique_ptr<CVertexProgram> a(new CVertexProgram()), b(new CVertexProgram());
  a->reset(-1);
  b->reset(-1);
  ASSERT_EQ(a->read_shader(Text("script_water"), 0x1043800), 1);
  ASSERT_EQ(b->read_shader(Text("script_water_amb"), 0x1043800), 1);
  EXPECT_NE(Declared(a.get()), Declared(b.get()));

  ASSERT_EQ(stages.size(), 16u);
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  for (const std::string& fault : ValidateGlslBatch(stages)) ADD_FAILURE() << fault;
}

// The parameters the drawing code sets, through the buffer the scene builds; the
// shadowed forms' names only on them, and names of other families on none.
TEST_F(WaterEffectsGL, BuffersKnowTheParametersOfTheirForm) {
  const char* all[] = {"WORLD", "VIEWPROJ", "SCALE", "PARAMS", "PARAMS2", "PARAMS3", "Color", "VSParams", "PSParams"};
  const char* shadowed[] = {"Ambient", "REF", "LIGHTPOS", "MULTI"};
  const char* never[] = {"Light", "Range", "FALLOFF", "Radius", "REF1", "Attenuation"};
  for (const WaterText& w : kTexts) {
    SCOPED_TRACE(w.name);
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 3, 3);
    ASSERT_EQ(Attach(vb, w.text()), "");
    for (const char* n : all) EXPECT_NE(VertexProgramDefinedVar(vb, n), 0) << n;
    const bool one = w.form == ONE || w.form == SOFT;
    for (const char* n : shadowed) EXPECT_EQ(VertexProgramDefinedVar(vb, n) != 0, one) << n;
    for (const char* n : never) EXPECT_EQ(VertexProgramDefinedVar(vb, n), 0) << n;
  }
}

// The waves at a chosen clock: surface and reflection coordinates moved as the
// formulas say, BASIC and BUMP, against the same formulas in double precision.
// The shadowed forms draw lit: Ambient + Color is the unlit forms' Color.
TEST_F(WaterEffectsGL, WavesMoveTheSurfaceAndTheReflection) {
  const Waves waves = {{0.5, -0.5, 1.3, 0}, {0.25, 0.1, 0.12, 0.25}, {1.5, 2.0, 0.7, 3.0}, {0.9, 1.1, 2.2, 2.5}, 1.5};
  const double color[4] = {0.9, 0.8, 0.7, 1}, light[4] = {0.6, 0.5, 0.45, 1}, ambient[4] = {0.3, 0.3, 0.25, 0};
  const int probes[][2] = {{3, 4},   {17, 40}, {31, 23}, {46, 9},  {60, 35},
                           {10, 26}, {52, 44}, {25, 12}, {39, 31}, {7, 45}};
  const std::array<int, 4> far = DepthBytes(0.9);
  for (const WaterText& w : kTexts) {
    SCOPED_TRACE(w.name);
    CVertexBuffer* vb = Quad(w.text());
    SetWaves(vb, waves);
    BindImages(vb);
    if (w.form == ONE || w.form == SOFT) {
      Set(vb, "Color", light);
      Set(vb, "Ambient", ambient);
      ShadowMap(vb, MakeImage(kGLWidth, kGLHeight, [&](double, double, int, int) { return far; }), 0.5, 10);
    } else {
      Set(vb, "Color", color);
    }
    const std::vector<unsigned char> frame = Draw(vb, std::string("water_waves_") + w.name);
    for (const auto& pr : probes) {
      const Lookup l = WaterLookup(waves, pr[0], pr[1], w.bump, bump);
      const std::array<double, 4> c = surface.At(l.s[0], l.s[1]);
      const std::array<double, 4> e =
          reflection.At(std::min(std::max(l.r[0], 0.0), 1.0), std::min(std::max(l.r[1], 0.0), 1.0));
      ExpectPixel(frame, pr[0], pr[1], {(e[0] + c[0]) * color[0], (e[1] + c[1]) * color[1], (e[2] + c[2]) * color[2]},
                  c[3]);
    }
  }
}

// The edge cases as one table: still water gives (reflection + texture) x Color,
// reflection coordinates pushed out by the waves read the image's edge (its
// border colour, where wrapping would read inside), and shadowed water keeps
// (reflection + texture) x Ambient; lit and soft rows beside them.
TEST_F(WaterEffectsGL, EdgeCases) {
  const double color[4] = {0.5, 0.6, 0.4, 1}, ambient[4] = {0.3, 0.2, 0.1, 1};
  const Waves still = {{0.5, -0.5, 3.7, 0}, {0, 0, 0, 0}, {1.5, 2.0, 0.7, 3.0}, {0.9, 1.1, 2.2, 2.5}, 2};
  const Waves rough = {{0.5, -0.5, 0.6, 0}, {0, 0, 2.0, -2.0}, {1.5, 2.0, 0.7, 3.0}, {0.9, 1.1, 2.2, 2.5}, 1};
  const int centre[][2] = {{5, 6}, {31, 23}, {58, 41}, {20, 37}};
  // Pixels whose reflection coordinates leave the image after the waves.
  std::vector<std::array<int, 2>> outside;
  for (int j = 2; j < kGLHeight; j += 5)
    for (int i = 2; i < kGLWidth; i += 5) {
      const Lookup l = WaterLookup(rough, i, j, false, bump);
      if (l.r[0] < -0.05 || l.r[0] > 1.05 || l.r[1] < -0.05 || l.r[1] > 1.05) outside.push_back({i, j});
    }
  ASSERT_GE(outside.size(), 8u);
  std::vector<std::array<int, 2>> fixedProbes;
  for (const auto& c : centre) fixedProbes.push_back({c[0], c[1]});

  // The light factor of each row: none (Color), or Ambient + f Color.
  struct Row {
    const char* name;
    const char* text;
    const Waves* waves;
    double mapDepth;  // < 0: no shadow map
    double penumbra;
    bool clamped;     // the reflection is the image's border
    double factor;    // f (shadowed rows); -1 for the unlit texts
    std::vector<std::array<int, 2>> probes;
  };
  // Light depth 0.5 everywhere: in shadow of a map at 0.1, lit by one at 0.9.
  // The soft map lies just in front (z - t = 0.0003): every tap shadowed, T = 35.
  const double nearly = 0.5 - 0.0003;
  const Row rows[] = {
      {"still_basic", Text("script_water"), &still, -1, 0, false, -1, fixedProbes},
      {"still_amb", Text("script_water_amb"), &still, -1, 0, false, -1, fixedProbes},
      {"clamped_basic", Text("script_water"), &rough, -1, 0, true, -1, outside},
      {"clamped_amb", Text("script_water_amb"), &rough, -1, 0, true, -1, outside},
      {"one_shadowed", Text("script_water_sm1"), &still, 0.1, 10, false, 0, fixedProbes},
      {"one_lit", Text("script_water_sm1"), &still, 0.9, 10, false, 1, fixedProbes},
      {"soft_shadowed", Text("script_water_sm1_soft"), &still, nearly, 10, false, 1 - 0.02857 * 35, fixedProbes},
      {"soft_lit", Text("script_water_sm1_soft"), &still, 0.9, 10, false, 1, fixedProbes},
      // Far behind its occluder the rings leave the map, and taps outside it count
      // lit: T = 3.
      {"soft_far", Text("script_water_sm1_soft"), &still, 0.1, 10, false, 1 - 0.02857 * 3, fixedProbes},
      // Within 0.05 of the map's edge only the centre counts: T = 3.
      {"soft_edge", Text("script_water_sm1_soft"), &still, nearly, 10, false, 1 - 0.02857 * 3,
       {{{1, 20}}, {{62, 30}}, {{30, 1}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CVertexBuffer* vb = Quad(r.text);
    SetWaves(vb, *r.waves);
    Set(vb, "Color", color);
    BindImages(vb);
    if (r.mapDepth >= 0) {
      Set(vb, "Ambient", ambient);
      const std::array<int, 4> bytes = DepthBytes(DepthWritten(r.mapDepth));
      ShadowMap(vb, MakeImage(kGLWidth, kGLHeight, [&](double, double, int, int) { return bytes; }), 0.5, r.penumbra);
      // The map reads back the depth of the row.
      const double t = DepthRead(DepthBytes(DepthWritten(r.mapDepth)));
      ASSERT_NEAR(t, r.mapDepth, 2e-5);
    }
    const std::vector<unsigned char> frame = Draw(vb, std::string("water_edge_") + r.name);
    for (const auto& p : r.probes) {
      // Still or reflection-only waves: the surface texel under the pixel.
      const std::array<double, 4> c = surface.Texel(p[0], p[1]);
      const std::array<double, 4> e = r.clamped ? std::array<double, 4>{kBorder[0] / 255.0, kBorder[1] / 255.0,
                                                                         kBorder[2] / 255.0, 1}
                                                : reflection.Texel(p[0], p[1]);
      std::array<double, 3> light;
      for (int k = 0; k < 3; ++k) light[k] = r.factor < 0 ? color[k] : ambient[k] + r.factor * color[k];
      ExpectPixel(frame, p[0], p[1], {(e[0] + c[0]) * light[0], (e[1] + c[1]) * light[1], (e[2] + c[2]) * light[2]},
                  c[3]);
    }
  }
}

// The soft kernel tap by tap around the corner of a shadow: the map is shadow
// (just in front of the water, z - t = 0.0005) in its lower right quarter and lit
// (behind it, z - t = -0.0015) elsewhere; each pixel's factor counts the centre and
// the five rings of taps as the kernel says, the map read through linear filtering.
TEST_F(WaterEffectsGL, SoftPenumbraCountsEveryTap) {
  const double z = 0.5, b = 90, delta = 0.0005;
  const double color[4] = {0.6, 0.7, 0.5, 1}, ambient[4] = {0.2, 0.1, 0.3, 1};
  const Waves still = {{0.5, -0.5, 2.1, 0}, {0, 0, 0, 0}, {1.5, 2.0, 0.7, 3.0}, {0.9, 1.1, 2.2, 2.5}, 2};
  const int mw = 128, mh = 96;
  const std::array<int, 4> lit = DepthBytes(DepthWritten(z + 3 * delta)), shadow = DepthBytes(DepthWritten(z - delta));
  auto shadowed = [&](int x, int y) { return ((x % mw) + mw) % mw >= mw / 2 && ((y % mh) + mh) % mh >= mh / 2; };
  const Image map = MakeImage(mw, mh, [&](double, double, int x, int y) { return shadowed(x, y) ? shadow : lit; });
  // The depth the map gives at (x, y): the decoded texels, filtered.
  auto depth = [&](double x, double y) {
    const double px = x * mw - 0.5, py = y * mh - 0.5;
    const int x0 = (int)floor(px), y0 = (int)floor(py);
    double sum = 0;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        sum += (dx ? px - x0 : x0 + 1 - px) * (dy ? py - y0 : y0 + 1 - py) *
               DepthRead(shadowed(x0 + dx, y0 + dy) ? shadow : lit);
    return sum;
  };
  auto inside = [](double x, double y) { return x >= 0.001 && x <= 0.999 && y >= 0.001 && y <= 0.999; };
  // The lit factor of pixel (i, j); false when a tap lies too near the shadow's edge.
  auto factor = [&](int i, int j, double* f) {
    const double x = (i + 0.5) / kGLWidth, y = (j + 0.5) / kGLHeight;
    const double t = depth(x, y);
    if (fabs(z - t) < 0.1 * delta) return false;
    const double c = inside(x, y) && z - t >= 0 ? 1 : 0;
    double e = inside(x, y) ? 2000 * (z - t) : 0;
    if (e < 0) e = 1;
    const double s = z * z * b * e;
    const double diagonal[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}, axis[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    const struct {
      double radius, weight;
      const double (*taps)[2];
    } rings[] = {{0.0005, 1.5, diagonal}, {0.0009, 1, axis}, {0.0013, 1, diagonal},
                 {0.0017, 2.5, axis},     {0.002, 2, diagonal}};
    double total = 0;
    for (const auto& ring : rings)
      for (int k = 0; k < 4; ++k) {
        const double tx = x + ring.taps[k][0] * ring.radius * s, ty = y + ring.taps[k][1] * ring.radius * s;
        const double tt = depth(tx, ty);
        if (inside(tx, ty) && fabs(z - tt) < 0.1 * delta) return false;
        if (inside(tx, ty) && z - tt >= 0) total += ring.weight;
      }
    if (x < 0.05 || y < 0.05 || x > 0.95 || y > 0.95) total = 0;
    *f = 1 - 0.02857 * (3 * c + total);
    return true;
  };
  CVertexBuffer* vb = Quad(Text("script_water_sm1_soft"));
  SetWaves(vb, still);
  Set(vb, "Color", color);
  Set(vb, "Ambient", ambient);
  BindImages(vb);
  ShadowMap(vb, map, z, b);
  const std::vector<unsigned char> frame = Draw(vb, "water_soft_penumbra");
  std::set<long> levels;
  int probed = 0;
  for (int i = 24; i < 42; ++i)
    for (int j = 16; j < 33; j += 2) {
      double f = 0;
      if (!factor(i, j, &f)) continue;
      ++probed;
      levels.insert(lround(f * 1000));
      const std::array<double, 4> c = surface.Texel(i, j), e = reflection.Texel(i, j);
      std::array<double, 3> rgb;
      for (int k = 0; k < 3; ++k) rgb[k] = (e[k] + c[k]) * (ambient[k] + f * color[k]);
      ExpectPixel(frame, i, j, rgb, c[3]);
    }
  EXPECT_GE(probed, 120);
  EXPECT_GE(levels.size(), 12u) << "the probes should cross the penumbra";
}
