// The shadowed and spot forms: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects_fixture.h"
#include "render/vertexbuffer.h"
#include "scene/effectsources.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kViewer = 0x43801, kEditor = 0x1043800;

// ---------------------------------------------------------------------------
// Interface: the declared names of every text.

using Names = std::vector<std::string>;

const Names kPointBase = {"CONST med=0.5,0.5,0.5,0.0", "TEXTURE Tex", "TEXTURE Bump", "MATRIX WORLD",
                          "MATRIX REFLEC", "MATRIX VIEWPROJ", "VECTOR Light", "PSVECTOR Color",
                          "VECTOR Attenuation", "PSVECTOR Range", "VECTOR VSParams", "PSVECTOR PSParams",
                          "PSCONST value_zero=0.0,0.0,0.0,0.0", "PSCONST value_one=1.0,1.0,1.0,0.0"};
const Names kDirectionalBase = {"TEXTURE Tex", "TEXTURE Bump", "MATRIX WORLD", "MATRIX REFLEC", "MATRIX VIEWPROJ",
                                "VECTOR LightDir", "PSVECTOR Color", "VECTOR VSParams", "PSVECTOR PSParams",
                                "PSCONST value_zero=0.0,0.0,0.0,0.0", "PSCONST value_one=1.0,1.0,1.0,0.0"};
const Names kAmbientBase = {"TEXTURE Tex",     "TEXTURE Bump",      "MATRIX WORLD",  "MATRIX VIEWPROJ",
                            "MATRIX REFLEC",   "PSVECTOR Ambient",  "VECTOR VSParams", "PSVECTOR PSParams"};
const Names kVertexLightBase = {"CONST zero",       "CONST one=1.0,1.0,1.0,1.0", "CONST med=0.5,0.5,0.5,0.0",
                                "TEXTURE Tex",      "TEXTURE Bump",              "MATRIX WORLD",
                                "MATRIX REFLEC",    "MATRIX VIEWPROJ",           "VECTOR Light",
                                "VECTOR Color",     "VECTOR Attenuation",        "VECTOR Range",
                                "VECTOR Interpolant", "VECTOR VSParams",         "PSVECTOR PSParams"};

const Names kOneMap = {"TEXTURE Shd", "MATRIX REF", "VECTOR LIGHTPOS", "VECTOR MULTI"};
const Names kFourMaps = {"TEXTURE Shd1", "TEXTURE Shd2", "TEXTURE Shd3", "TEXTURE Shd4", "MATRIX REF1",
                         "MATRIX REF2",  "MATRIX REF3",  "MATRIX REF4",  "VECTOR LIGHTPOS", "VECTOR MULTI"};
const Names kSoftConstants = {"PSCONST pszero=0.0,0.0,0.0,0.0", "PSCONST psone=1.0,1.0,1.0,1.0"};

Names Join(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The names each form adds to its base.
Names FormNames(const std::string& suffix) {
  const Names falloff = {"PSVECTOR FALLOFF"};
  const Names projected = {"TEXTURE Spot", "PSVECTOR Radius"};
  if (suffix == "_sm1" || suffix == "_spot") return kOneMap;
  if (suffix == "_sm4") return kFourMaps;
  if (suffix == "_sm1_soft") return Join({kOneMap, kSoftConstants});
  if (suffix == "_sm4_soft") return Join({kFourMaps, falloff, kSoftConstants});
  if (suffix == "_spot_soft") return Join({kOneMap, falloff, kSoftConstants});
  if (suffix == "_spotm") return Join({kOneMap, projected});
  if (suffix == "_spotm_soft") return Join({kOneMap, projected, falloff, kSoftConstants});
  return {"TEXTURE Spot", "MATRIX REF", "PSVECTOR Radius"};  // _spm
}

struct Family {
  const char* stem;
  Names base;
  bool morph;
  std::vector<const char*> suffixes;
};

const std::vector<const char*> kNine = {"_sm1", "_sm4", "_sm1_soft", "_sm4_soft", "_spot",
                                        "_spot_soft", "_spotm", "_spotm_soft", "_spm"};
const std::vector<const char*> kFour = {"_sm1", "_sm4", "_sm1_soft", "_sm4_soft"};

Names Morph(const Names& base) { return Join({base, {"VECTOR Interpolant"}}); }
Names Mixed(bool vertexColour) {
  Names n = kDirectionalBase;
  std::replace(n.begin(), n.end(), std::string("PSVECTOR Color"),
               std::string(vertexColour ? "VECTOR Color" : "PSVECTOR Color"));
  n.push_back("PSVECTOR Ambient");
  return n;
}

const std::vector<Family>& Families() {
  static const std::vector<Family> f = {
      {"script_morph", kVertexLightBase, true, kNine},
      {"script_morph_plain", kVertexLightBase, true, kNine},
      {"script_bump_wo", kPointBase, false, kNine},
      {"script_bump_wo_morph", Morph(kPointBase), true, kNine},
      {"script_bump_wo_added", kPointBase, false, kFour},
      {"script_bump_wo_added_morph", Morph(kPointBase), true, kFour},
      {"script_bump_wo_d", kDirectionalBase, false, {"_sm1", "_sm1_soft"}},
      {"script_bump_wo_d_morph", Morph(kDirectionalBase), true, {"_sm1", "_sm1_soft"}},
      {"script_bump_wo_d_mix", Mixed(true), false, {"_sm1"}},
      {"script_bump_wo_d_mix", Mixed(false), false, {"_sm1_soft"}},
      {"script_bump_wo_d_mix_morph", Morph(Mixed(true)), true, {"_sm1"}},
      {"script_bump_wo_d_mix_morph", Morph(Mixed(false)), true, {"_sm1_soft"}},
      {"script_ambient", kAmbientBase, false, {"_sm1", "_sm4"}},
      {"script_ambient_morph", Morph(kAmbientBase), true, {"_sm1", "_sm4"}},
  };
  return f;
}

// The lines of one section of a text, ";" dropped.
Names Section(const std::string& text, const std::string& heading) {
  Names lines;
  size_t at = text.find("[" + heading + "]\n");
  if (at == std::string::npos) return lines;
  at += heading.size() + 3;
  while (at < text.size() && text[at] != '[') {
    size_t end = text.find('\n', at);
    std::string l = text.substr(at, end - at);
    if (!l.empty() && l.back() == ';') l.pop_back();
    lines.push_back(l);
    at = end + 1;
  }
  return lines;
}

std::string CompileMessage(const char* text, unsigned int word) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  if (vp->read_shader(text, word)) return "";
  char message[128];
  ErrorManagement(vp.get(), text, message);
  return message;
}

// The kind word under which the compiled effect knows a name, "" when unknown.
std::string Kind(CVertexBuffer* vb, const std::string& n) {
  CVertexProgram* p = vb->effect;
  for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
    if (p->texture_names[i] && n == p->texture_names[i]) return "TEXTURE";
  if (!VertexProgramDefinedVar(vb, n.c_str())) return "";
  for (int i = 0; i < Shader()->PixelVectorCount(p); ++i) {
    const char* v = Shader()->PixelVectorName(p, i);
    if (v && n == v) return "PSVECTOR";
  }
  for (int i = 0; i < Shader()->ConstantCount(p); ++i) {
    const char* c = Shader()->ConstantName(p, i);
    if (!c || n != c) continue;
    if (Shader()->ConstantText(p, i)) return "CONST";
    return (Shader()->ConstantKind(p, i) & 0xffff) == 1 ? "MATRIX" : "VECTOR";
  }
  return "";
}

class ShadowedEffectsGL : public EffectsGL {};

// Every text: the declared names with their kinds, nothing of the other forms, the
// vertex format and technique, and a clean compile with both words.
TEST_F(ShadowedEffectsGL, DeclaredNamesFormatAndTechnique) {
  const EffectSource* list = nullptr;
  const int count = ShadowedEffectSources(&list);
  std::set<std::string> listed;
  for (int i = 0; i < count; ++i) listed.insert(list[i].name);
  EXPECT_EQ(count, 56);
  EXPECT_EQ(listed.size(), 56u);
  const char* const others[] = {"Shd", "Shd1", "Shd4", "REF", "REF1", "REF4", "LIGHTPOS", "MULTI",
                                "FALLOFF", "Spot", "Radius", "Interpolant", "pszero", "psone"};
  int checked = 0;
  for (const Family& f : Families()) {
    for (const char* suffix : f.suffixes) {
      const std::string name = std::string(f.stem) + suffix;
      SCOPED_TRACE(name);
      ASSERT_TRUE(listed.count(name));
      const char* source = EffectSourceText(name.c_str());
      ASSERT_TRUE(source);
      const std::string text = source;
      ++checked;
      Names want = Join({f.base, FormNames(suffix)});
      std::sort(want.begin(), want.end());
      Names got = Section(text, "DEFINES");
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want);
      EXPECT_EQ(Section(text, "VERTEXFORMAT"), Names{f.morph ? "MORPH" : "XYZ NORMAL TEX0"});
      EXPECT_EQ(Section(text, "TECHNIQUE"), Names{"Model3"});
      for (unsigned int word : {kEditor, kViewer}) EXPECT_EQ(CompileMessage(source, word), "") << std::hex << word;

      CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 3, 3);
      EXPECT_EQ(Attach(vb, text), "");
      if (!vb->effect) continue;
      std::set<std::string> declared;
      for (const std::string& d : want) {
        const std::string kind = d.substr(0, d.find(' '));
        std::string n = d.substr(d.find(' ') + 1);
        n = n.substr(0, n.find('='));
        declared.insert(n);
        // Pixel constants are compiled into the text; their lines are compared above.
        if (kind != "PSCONST") {
          EXPECT_EQ(Kind(vb, n), kind) << n;
        }
      }
      for (const char* o : others) {
        if (declared.count(o)) continue;
        EXPECT_EQ(VertexProgramDefinedVar(vb, o), 0) << o;
        EXPECT_EQ(Kind(vb, o), "") << o;
      }
    }
  }
  EXPECT_EQ(checked, 56);
}

}  // namespace
namespace {

// ---------------------------------------------------------------------------
// Pixels. A full-view quad at depth 0.5 facing a far point light on the axis, so
// that every pixel gets the same light apart from the shadow factor; the maps are
// 64 x 48 like the view, so that with REF the identity pixel (i, j) reads texel (i, j).

constexpr int W = kGLWidth, H = kGLHeight;
const double kColor[3] = {0.8, 0.6, 0.4};
const double kLightZ = -1000.0, kAttenuation = 250.0;

// A depth as the language's ValueToRGB packs it (four base-256 digits, the finest in
// red), in the bytes of an 8-bit texture, and the depth RGBToValue reads back.
struct Packed {
  unsigned char rgba[4];
  double value;
};
Packed Pack(double v) {
  auto fract = [](double a) { return a - std::floor(a); };
  double x = fract(v * 256.0 * 256.0 * 256.0), y = fract(v * 256.0 * 256.0), z = fract(v * 256.0), w = fract(v);
  if (v >= 1.0) w = v;
  const double c[4] = {x, y - x / 256.0, z - y / 256.0, w - z / 256.0};
  Packed p;
  const double weights[4] = {1.0 / (256.0 * 256.0 * 256.0), 1.0 / (256.0 * 256.0), 1.0 / 256.0, 1.0};
  p.value = 0;
  for (int k = 0; k < 4; ++k) {
    p.rgba[k] = (unsigned char)std::lround(std::min(1.0, std::max(0.0, c[k])) * 255.0);
    p.value += p.rgba[k] / 255.0 * weights[k];
  }
  return p;
}

// A map of depths by texel, kept as the values the effect reads.
struct Map {
  std::vector<double> t;  // W x H, row 0 at the top
  std::vector<unsigned char> bytes;  // the texture's
  double at(int i, int j) const { return t[(size_t)j * W + i]; }
};
Map MakeMap(const std::function<double(int, int)>& depth) {
  Map m;
  m.t.resize((size_t)W * H);
  m.bytes.resize((size_t)W * H * 4);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const Packed p = Pack(depth(i, j));
      m.t[(size_t)j * W + i] = p.value;
      memcpy(&m.bytes[((size_t)j * W + i) * 4], p.rgba, 4);
    }
  return m;
}

// The device's sampler repeats at the border and filters linearly with weights of a
// few bits: a tap that blends unequal texels to within 0.03 of the pixel's depth may
// fall either way, and the pixel is then not probed.
struct Read {
  bool unsure = false;
};

double Bilinear(const Map& m, double u, double v, Read& r, double z) {
  const double x = u * W - 0.5, y = v * H - 0.5;
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  auto texel = [&](int i, int j) { return m.at(((i % W) + W) % W, ((j % H) + H) % H); };
  const double a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  const double t = (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * c + fx * d);
  const bool mixed = std::max(std::max(a, b), std::max(c, d)) - std::min(std::min(a, b), std::min(c, d)) > 1e-6;
  if (mixed && std::fabs(t - z) < 0.03) r.unsure = true;
  return t;
}

bool Inside(double u, double v) { return u >= 0.001 && u <= 0.999 && v >= 0.001 && v <= 0.999; }

// In shadow at (u, v): the stored depth at or in front of z; 0 outside the map.
double InShadow(const Map& m, double u, double v, double z, Read& r) {
  if (!Inside(u, v)) return 0;
  return z - Bilinear(m, u, v, r, z) >= 0 ? 1 : 0;
}

// P(r) and A(r): the diagonal and the axis neighbours in shadow.
double Diagonal(const Map& m, double u, double v, double d, double z, Read& r) {
  return InShadow(m, u + d, v + d, z, r) + InShadow(m, u - d, v + d, z, r) + InShadow(m, u + d, v - d, z, r) +
         InShadow(m, u - d, v - d, z, r);
}
double Axis(const Map& m, double u, double v, double d, double z, Read& r) {
  return InShadow(m, u, v + d, z, r) + InShadow(m, u, v - d, z, r) + InShadow(m, u + d, v, z, r) +
         InShadow(m, u - d, v, z, r);
}

// The one-map soft factor: centre weight 3, rings at 0.0005 s to 0.002 s, the rings
// dropped within 0.05 of the map's edge.
double OneSoft(const Map& m, double u, double v, double z, double b, Read& r) {
  const double c = InShadow(m, u, v, z, r);
  double e = Inside(u, v) ? 2000.0 * (z - Bilinear(m, u, v, r, z)) : 0.0;
  if (e < 0) e = 1;
  const double s = z * z * b * e;
  const bool rings = u >= 0.05 && u <= 0.95 && v >= 0.05 && v <= 0.95;
  double T = 3 * c;
  if (rings)
    T += 1.5 * Diagonal(m, u, v, 0.0005 * s, z, r) + Axis(m, u, v, 0.0009 * s, z, r) +
         Diagonal(m, u, v, 0.0013 * s, z, r) + 2.5 * Axis(m, u, v, 0.0017 * s, z, r) +
         2 * Diagonal(m, u, v, 0.002 * s, z, r);
  return 1 - 0.02857 * T;
}

// The spot and four-map soft factor: r = 21 FALLOFF.x + 80 z^2, rings at 0.001 s
// and R s.
double SpotSoft(const Map& m, double u, double v, double z, double falloff, double R, Read& rd) {
  const double rr = 21 * falloff + z * z * 80;
  const double c = InShadow(m, u, v, z, rd);
  double e = 100 * (z - Bilinear(m, u, v, rd, z));
  if (e < 0) e = 1;
  const double s = rr * e;
  const double T = c + Diagonal(m, u, v, 0.001 * s, z, rd) + 2 * Diagonal(m, u, v, R * s, z, rd);
  return 1 - 0.0769231 * T;
}

enum Kernel { HARD_ONE, HARD_ANY, ONE_SOFT_K, SOFT_4500, SOFT_4000, NO_SHADOW };
enum Term { DOUBLED, SINGLE, SPOT_TERM, DIRECTIONAL, MIXED, AMBIENT_ONLY };
const double kAmbient[3] = {0.1, 0.2, 0.3};

struct Case {
  Case(const char* s, Kernel k, Term t, std::vector<Map> m) : source(s), kernel(k), term(t), maps(std::move(m)) {}
  const char* source;
  Kernel kernel;
  Term term;
  std::vector<Map> maps;  // Shd, or Shd1 to Shd4
  double refScale = 1, refW = 1, refZ = 1;
  double multi[3] = {0, 2, -0.5};  // depth scale, penumbra, bias: z = 0.5
  double falloff = 0.042;
  double radius[2] = {0.5, -0.5};
  int spot = -1;  // the projected texture, -1 white
  bool morph = false;  // two equal keys blended half way
  float normalZ = -1;  // the quad's normal, towards the light
};

// The pixel's clip position and its map coordinates through REF (the divide and
// the mapping of -1..1 to 0..1 with y flipped).
double ClipX(int i) { return (i + 0.5) / (W / 2.0) - 1; }
double ClipY(int j) { return 1 - (j + 0.5) / (H / 2.0); }

// The factor of the light at pixel (i, j) by the kernel, under one way of reading.
double Factor(const Case& s, int i, int j, Read& r) {
  const double u = 0.5 + 0.5 * s.refScale * ClipX(i) / s.refW, v = 0.5 - 0.5 * s.refScale * ClipY(j) / s.refW;
  const double z = s.multi[2] * -1;  // MULTI.x is 0 in these cases
  switch (s.kernel) {
    case HARD_ONE:
      return !Inside(u, v) || z < Bilinear(s.maps[0], u, v, r, z) ? 1 : 0;
    case HARD_ANY:
      for (const Map& m : s.maps)
        if (InShadow(m, u, v, z, r) > 0.5) return 0;
      return 1;
    case ONE_SOFT_K:
      return OneSoft(s.maps[0], u, v, z, s.multi[1], r);
    case SOFT_4500:
    case SOFT_4000: {
      double f = 1;
      for (const Map& m : s.maps) f *= SpotSoft(m, u, v, z, s.falloff, s.kernel == SOFT_4500 ? 0.0045 : 0.004, r);
      return f;
    }
    default:
      return 1;
  }
}

// Light without shadow at pixel (i, j), by channel, before the clamp to 1.
double Lit(const Case& s, int i, int j, int k) {
  const double x = ClipX(i), y = ClipY(j);
  const double d = std::sqrt(x * x + y * y + (0.5 - kLightZ) * (0.5 - kLightZ));
  const double a = kAttenuation / d;
  if (s.term == DOUBLED) return kColor[k] * 2 * a;
  if (s.term == SINGLE) return kColor[k] * a;
  return kColor[k];  // the spot and directional lights: no attenuation, n . l = 1
}

// The expected channel in 0..1 for the light factor f.
double Expected(const Case& s, int i, int j, int k, double f) {
  f = std::max(0.0, f);
  switch (s.term) {
    case DIRECTIONAL:  // Color x f x clamp(2 n . w) with n . w = 1
      return kColor[k] * f;
    case MIXED:  // the light clamped, the ambient added, in one opaque pass
      return std::min(1.0, std::min(1.0, kColor[k] * f * 2) + kAmbient[k]);
    case AMBIENT_ONLY:  // only where the surface is in shadow
      return f < 0.5 ? kAmbient[k] : 0.0;
    default:
      return std::min(1.0, Lit(s, i, j, k) * f);
  }
}

class ShadowedPixels : public ShadowedEffectsGL {
 protected:
  void SetUp() override {
    ShadowedEffectsGL::SetUp();
    if (HasFatalFailure()) return;
    unsigned char white[2 * 2 * 4], flat[2 * 2 * 4];
    for (int p = 0; p < 4; ++p) {
      memset(white + 4 * p, 255, 4);
      flat[4 * p] = 128, flat[4 * p + 1] = 128, flat[4 * p + 2] = 255, flat[4 * p + 3] = 255;
    }
    whiteId = MTLAddTexture(white, 2, 2);
    flatId = MTLAddTexture(flat, 2, 2);
  }

  static int Upload(const Map& m) { return MTLAddTexture(const_cast<unsigned char*>(m.bytes.data()), W, H); }
  static CMatrix Diagonal4(double xy, double z, double w) {
    CMatrix m;
    m.Id();
    m.m[0] = (float)xy, m.m[5] = (float)xy, m.m[10] = (float)z, m.m[15] = (float)w;
    return m;
  }

  // Draws the full-view quad with the setup's text and parameters over black; the
  // frame, also written as <name>.png.
  std::vector<unsigned char> Draw(const Case& s, const std::string& name) {
    CVertexBuffer* vb = new CVertexBuffer;
    buffers.push_back(vb);
    vb->format = VB_POSITIONS | VB_NORMALS | VB_TEX0 | (s.morph ? VB_MORPH : 0);
    vb->Init(4, 6, s.morph ? 1 : 0);
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (int v = 0; v < 4; ++v) {
      vb->positions[v * 3] = corners[v][0], vb->positions[v * 3 + 1] = corners[v][1], vb->positions[v * 3 + 2] = 0.5f;
      vb->normals[v * 3] = 0, vb->normals[v * 3 + 1] = 0, vb->normals[v * 3 + 2] = s.normalZ;
      vb->texcoords0[v * 2] = corners[v][2], vb->texcoords0[v * 2 + 1] = corners[v][3];
      if (!s.morph) continue;
      memcpy(&vb->stream_positions[0][v * 3], &vb->positions[v * 3], 3 * sizeof(float));
      memcpy(&vb->stream_normals[0][v * 3], &vb->normals[v * 3], 3 * sizeof(float));
    }
    CloseQuad(vb);
    if (s.morph) {
      vb->LockStream(0);
      vb->UnlockStream();
    }
    EXPECT_EQ(Attach(vb, EffectSourceText(s.source)), "") << s.source;
    if (!vb->effect) return {};
    // Only the names the text declares: a name it lacks may land on a declared one
    // of the same first letter (the buffer's quick lookup).
    auto declared = [&](const char* n) { return VertexProgramDefinedVar(vb, n) == 1; };
    auto matrix = [&](const char* n, const CMatrix& m) {
      if (declared(n)) vb->setMatrix(n, m);
    };
    auto vector = [&](const char* n, double x, double y, double z) {
      if (declared(n)) vb->setVector(n, CVector{(float)x, (float)y, (float)z});
    };
    for (const char* m : {"WORLD", "REFLEC", "VIEWPROJ"}) matrix(m, Identity());
    const CMatrix ref = Diagonal4(s.refScale, s.refZ, s.refW);
    for (const char* m : {"REF", "REF1", "REF2", "REF3", "REF4"}) matrix(m, ref);
    vector("Light", 0, 0, kLightZ);
    vector("LIGHTPOS", 0, 0, -1.5);
    vector("Color", kColor[0], kColor[1], kColor[2]);
    vector("Attenuation", kAttenuation, 0, 0);
    vector("Range", 1e6, 1e6, 1);
    vector("MULTI", s.multi[0], s.multi[1], s.multi[2]);
    vector("FALLOFF", s.falloff, s.falloff, s.falloff);
    vector("Radius", s.radius[0], s.radius[1], 0);
    vector("LightDir", 0, 0, -1);
    vector("Interpolant", 0.5, 0.5, 0.5);
    vector("Ambient", kAmbient[0], kAmbient[1], kAmbient[2]);
    Bind(vb, "Tex", whiteId);
    Bind(vb, "Bump", flatId);
    Bind(vb, "Spot", s.spot >= 0 ? s.spot : whiteId);
    if (s.maps.size() == 1) Bind(vb, "Shd", Upload(s.maps[0]));
    for (size_t k = 0; k < s.maps.size() && s.maps.size() == 4; ++k)
      Bind(vb, ("Shd" + std::to_string(k + 1)).c_str(), Upload(s.maps[k]));
    EXPECT_EQ(MTLBegin(), 1);
    MTLClearVideoAndZbuffer(0, 0, 0, 1);
    MTLSetZBufferStencil(1, 0);
    return DrawPicture(vb, name);
  }

  struct Probed {
    int pixels = 0, skipped = 0, partial = 0;  // partial: factors strictly between 0.05 and 0.95
  };
  // Every pixel whose factor does not depend on how the device reads between texels,
  // against 255 x min(light x factor, 1), within 2.
  Probed Check(const Case& s, const std::vector<unsigned char>& frame) {
    Probed p;
    if (frame.size() != (size_t)W * H * 4) {
      ADD_FAILURE() << "no frame";
      return p;
    }
    int wrong = 0;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        Read r;
        const double low = Factor(s, i, j, r);
        if (r.unsure) {
          ++p.skipped;
          continue;
        }
        ++p.pixels;
        if (low > 0.05 && low < 0.95) ++p.partial;
        const std::vector<int> got = PixelAt(frame, W, i, j);
        for (int k = 0; k < 3; ++k) {
          const double want = 255 * Expected(s, i, j, k, low);
          if (std::fabs(got[(size_t)k] - want) > 2 && wrong++ < 8)
            ADD_FAILURE() << s.source << " pixel " << i << "," << j << " channel " << k << ": " << got[(size_t)k]
                          << " for " << want << " (factor " << low << ")";
        }
      }
    EXPECT_EQ(wrong, 0) << s.source;
    return p;
  }

  int whiteId = -1, flatId = -1;
};

// Depths: the occluder at `near` on the left half and in a block at the top right,
// the far depth elsewhere, so that the soft edges run both ways.
Map Occluded(double near, double far) {
  return MakeMap([=](int i, int j) { return i < 32 || (j < 16 && i < 44) ? near : far; });
}
Map Uniform(double t) {
  return MakeMap([=](int, int) { return t; });
}

// The one-map hard form: lit where the light depth is in front of the stored depth
// and wherever the map coordinates leave 0.001..0.999 (REF widens the map past the
// view's edges).
TEST_F(ShadowedPixels, OneMapLitFactor) {
  Case s{"script_bump_wo_sm1", HARD_ONE, DOUBLED, {Occluded(0.2, 0.9)}};
  s.refScale = 1.25;
  const Probed p = Check(s, Draw(s, "shadowed_one"));
  EXPECT_GT(p.pixels, W * H * 9 / 10);
}

// The one-map soft kernel: at z 0.5 and stored depth 0.45 the rings reach 1.6 to 6.4
// texels on the shadowed side, so the factor falls off across the edge.
TEST_F(ShadowedPixels, OneMapSoftKernel) {
  Case s{"script_bump_wo_sm1_soft", ONE_SOFT_K, DOUBLED, {Occluded(0.45, 0.9)}};
  const Probed p = Check(s, Draw(s, "shadowed_one_soft"));
  EXPECT_GT(p.pixels, W * H * 3 / 4);
  EXPECT_GT(p.partial, 40);
}

// The four-map, spot and projected-spot soft kernels: z 0.1, FALLOFF 0.3, stored
// depth 0.05 behind the edge; the four-map form multiplies a second map's factor.
TEST_F(ShadowedPixels, SpotAndFourMapSoftKernels) {
  const Map edge = Occluded(0.05, 0.9);
  const Map lower = MakeMap([](int, int j) { return j >= 36 ? 0.05 : 0.9; });
  const Map clear = Uniform(0.9);
  struct Row {
    const char* source;
    Kernel kernel;
    Term term;
    std::vector<Map> maps;
    double refW;
  };
  const Row rows[] = {
      {"script_bump_wo_sm4_soft", SOFT_4500, DOUBLED, {edge, lower, clear, clear}, 1},
      {"script_bump_wo_spot_soft", SOFT_4000, DOUBLED, {edge}, 1},
      {"script_bump_wo_spotm_soft", SOFT_4000, SPOT_TERM, {edge}, 2},
  };
  for (const Row& r : rows) {
    Case s{r.source, r.kernel, r.term, r.maps};
    s.multi[2] = -0.1;
    s.falloff = 0.3;
    s.refW = r.refW, s.refScale = r.refW, s.refZ = r.refW;
    const Probed p = Check(s, Draw(s, std::string("shadowed_") + (r.source + 7)));
    EXPECT_GT(p.pixels, W * H * 3 / 4) << r.source;
    EXPECT_GT(p.partial, 40) << r.source;
  }
}

// The directional, mixed and ambient forms: the light pass drops shadowed pixels,
// the mixed pass keeps them with the ambient only, the ambient passes draw only them.
TEST_F(ShadowedPixels, DirectionalMixedAndAmbientForms) {
  const Map hard = Occluded(0.2, 0.9), soft = Occluded(0.45, 0.9), clear = Uniform(0.9);
  struct Row {
    const char* source;
    Kernel kernel;
    Term term;
    std::vector<Map> maps;
  };
  const Row rows[] = {
      {"script_bump_wo_d_sm1", HARD_ONE, DIRECTIONAL, {hard}},
      {"script_bump_wo_d_sm1_soft", ONE_SOFT_K, DIRECTIONAL, {soft}},
      {"script_bump_wo_d_mix_sm1", HARD_ONE, MIXED, {hard}},
      {"script_bump_wo_d_mix_sm1_soft", ONE_SOFT_K, MIXED, {soft}},
      {"script_ambient_sm1", HARD_ONE, AMBIENT_ONLY, {hard}},
      {"script_ambient_sm4", HARD_ANY, AMBIENT_ONLY, {clear, clear, hard, clear}},
  };
  for (const Row& r : rows) {
    Case s{r.source, r.kernel, r.term, r.maps};
    const Probed p = Check(s, Draw(s, std::string("shadowed_") + (r.source + 7)));
    EXPECT_GT(p.pixels, W * H * 3 / 4) << r.source;
  }
}

// Morphing objects: the blended keys carry the per-pixel and per-vertex light; the
// per-vertex soft forms scale the vertex light and keep every pixel, and the plain
// text lights the face whose normal points away from the light.
TEST_F(ShadowedPixels, MorphForms) {
  const Map hard = Occluded(0.2, 0.9), soft = Occluded(0.45, 0.9), clear = Uniform(0.9);
  struct Row {
    const char* source;
    Kernel kernel;
    std::vector<Map> maps;
    float normalZ;
  };
  const Row rows[] = {
      {"script_bump_wo_morph_sm1", HARD_ONE, {hard}, -1},
      {"script_bump_wo_morph_sm4_soft", SOFT_4500, {soft, clear, clear, clear}, -1},
      {"script_morph_sm1", HARD_ONE, {hard}, -1},
      {"script_morph_sm1_soft", ONE_SOFT_K, {soft}, -1},
      {"script_morph_plain_sm1_soft", ONE_SOFT_K, {soft}, 1},
  };
  for (const Row& r : rows) {
    Case s{r.source, r.kernel, DOUBLED, r.maps};
    s.morph = true;
    s.normalZ = r.normalZ;
    const Probed p = Check(s, Draw(s, std::string("shadowed_") + (r.source + 7)));
    EXPECT_GT(p.pixels, W * H * 3 / 4) << r.source;
  }
}

// The projected texture without a shadow map: a 16 x 12 colour ramp (magnified, so
// read from its first level) at 0.5 + q x Radius from the divided coordinates, black
// where that leaves the texture.
TEST_F(ShadowedPixels, ProjectedSpotLookup) {
  const int w = 16, h = 12;
  std::vector<unsigned char> ramp((size_t)w * h * 4);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      unsigned char* p = &ramp[((size_t)j * w + i) * 4];
      p[0] = (unsigned char)(16 * i), p[1] = (unsigned char)(20 * j), p[2] = (unsigned char)(240 - 15 * i), p[3] = 255;
    }
  Case s{"script_bump_wo_spm", NO_SHADOW, SPOT_TERM, {}};
  s.spot = MTLAddTexture(ramp.data(), w, h);
  s.radius[0] = 0.8, s.radius[1] = -0.8;
  s.refScale = s.refW = s.refZ = 2;
  const std::vector<unsigned char> frame = Draw(s, "shadowed_spm");
  ASSERT_EQ(frame.size(), (size_t)W * H * 4);
  int probed = 0, dark = 0;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const double u = 0.5 + 0.8 * ClipX(i), v = 0.5 - 0.8 * ClipY(j);
      const double x = u * w - 0.5, y = v * h - 0.5;
      const std::vector<int> got = PixelAt(frame, W, i, j);
      if (!Inside(u, v)) {
        ++dark;
        EXPECT_EQ(got[0] + got[1] + got[2], 0) << i << "," << j;
        continue;
      }
      if (x < 0 || x > w - 1 || y < 0 || y > h - 1) continue;  // blended with the far border
      ++probed;
      const double want[3] = {16 * x * kColor[0], 20 * y * kColor[1], (240 - 15 * x) * kColor[2]};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[(size_t)k], want[k], 2) << i << "," << j << " channel " << k;
    }
  EXPECT_GT(probed, 1000);
  EXPECT_GT(dark, 500);
}

// The edge cases, one probe each: the pixel (i, j) and the light factor it must get.
TEST_F(ShadowedPixels, EdgeCases) {
  const Map shadow = Uniform(0.2), lit = Uniform(0.9), deep = Uniform(0.45);
  const Map halves = MakeMap([](int i, int) { return i < 32 ? 0.0 : 0.5; });
  struct Row {
    const char* what;
    const char* source;
    Term term;
    std::vector<Map> maps;
    double refScale, refZ;
    double z, falloff, radius;
    int i, j;
    double factor;
  };
  const double centreOnly = 1 - 3 * 0.02857;
  const Row rows[] = {
      {"one map: outside the map lit", "script_bump_wo_sm1", DOUBLED, {shadow}, 1.25, 1, 0.5, 0.042, 0.5, 1, 24, 1},
      {"one map: inside in shadow", "script_bump_wo_sm1", DOUBLED, {shadow}, 1.25, 1, 0.5, 0.042, 0.5, 32, 24, 0},
      {"four maps: outside the maps lit", "script_bump_wo_sm4", DOUBLED, {shadow, shadow, shadow, shadow}, 1.25, 1,
       0.5, 0.042, 0.5, 62, 2, 1},
      {"four maps: shadow in the fourth only", "script_bump_wo_sm4", DOUBLED, {lit, lit, lit, shadow}, 1, 1, 0.5,
       0.042, 0.5, 32, 24, 0},
      {"four maps: lit in all four", "script_bump_wo_sm4", DOUBLED, {lit, lit, lit, lit}, 1, 1, 0.5, 0.042, 0.5, 32,
       24, 1},
      {"spot: outside the map lit", "script_bump_wo_spot", DOUBLED, {shadow}, 1.25, 1, 0.5, 0.042, 0.5, 40, 46, 1},
      {"spot: inside in shadow", "script_bump_wo_spot", DOUBLED, {shadow}, 1.25, 1, 0.5, 0.042, 0.5, 40, 24, 0},
      {"one soft: edge of the map, centre only", "script_bump_wo_sm1_soft", DOUBLED, {deep}, 1, 1, 0.5, 0.042, 0.5,
       1, 24, centreOnly},
      {"one soft: top edge, centre only", "script_bump_wo_sm1_soft", DOUBLED, {deep}, 1, 1, 0.5, 0.042, 0.5, 30, 0,
       centreOnly},
      {"one soft: inside, every ring in shadow", "script_bump_wo_sm1_soft", DOUBLED, {deep}, 1, 1, 0.5, 0.042, 0.5,
       32, 24, 0},
      {"spot soft: no falloff, depth 0, shadow", "script_bump_wo_spot_soft", DOUBLED, {halves}, 1, 1, 0, 0, 0.5, 16,
       24, 0},
      {"spot soft: no falloff, depth 0, lit", "script_bump_wo_spot_soft", DOUBLED, {halves}, 1, 1, 0, 0, 0.5, 48, 24,
       1},
      {"four soft: no falloff, depth 0, shadow", "script_bump_wo_sm4_soft", DOUBLED, {halves, lit, lit, lit}, 1, 1, 0,
       0, 0.5, 16, 24, 0},
      {"four soft: no falloff, depth 0, lit", "script_bump_wo_sm4_soft", DOUBLED, {halves, lit, lit, lit}, 1, 1, 0, 0,
       0.5, 48, 24, 1},
      {"projected: outside the spot texture", "script_bump_wo_spm", SPOT_TERM, {}, 1, 1, 0.5, 0.042, 1.25, 1, 24, 0},
      {"projected: inside the spot texture", "script_bump_wo_spm", SPOT_TERM, {}, 1, 1, 0.5, 0.042, 1.25, 32, 24, 1},
      {"projected with shadow: outside the spot texture", "script_bump_wo_spotm", SPOT_TERM, {lit}, 1, 1, 0.5, 0.042,
       1.25, 62, 24, 0},
      {"projected with shadow: inside", "script_bump_wo_spotm", SPOT_TERM, {lit}, 1, 1, 0.5, 0.042, 1.25, 32, 24, 1},
      {"added: behind the light", "script_bump_wo_added_sm1", SINGLE, {lit}, 1, -1, 0.5, 0.042, 0.5, 32, 24, 0},
      {"added: in front of the light", "script_bump_wo_added_sm1", SINGLE, {lit}, 1, 1, 0.5, 0.042, 0.5, 32, 24, 1},
      {"world: behind the light counts as outside", "script_bump_wo_sm1", DOUBLED, {shadow}, 1, -1, 0.5, 0.042, 0.5,
       32, 24, 1},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Case s{r.source, NO_SHADOW, r.term, r.maps};
    s.refScale = r.refScale, s.refZ = r.refZ;
    s.multi[2] = -r.z;
    s.falloff = r.falloff;
    s.radius[0] = r.radius, s.radius[1] = -r.radius;
    const std::vector<unsigned char> frame = Draw(s, "shadowed_edge_" + std::to_string(n++));
    if (frame.size() != (size_t)W * H * 4) continue;
    const std::vector<int> got = PixelAt(frame, W, r.i, r.j);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[(size_t)k], 255 * std::min(1.0, Lit(s, r.i, r.j, k) * r.factor), 2) << "channel " << k;
  }
}

}  // namespace


