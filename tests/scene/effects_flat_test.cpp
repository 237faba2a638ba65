// The flat, light-map, reflection and blur effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects_fixture.h"
#include "scene/effectsources.h"
#include "shader/renderstate.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kEditor = 0x1043800, kViewer = 0x43801;

// A strict compile of the text with the word; `message` is empty when it compiled to
// one pass.
std::unique_ptr<CVertexProgram> StrictCompile(const char* text, unsigned int word, std::string* message) {
  Reading r = ReadStrict(text, word);
  *message = r.message;
  if (r.ok && r.vp->get_pass_count() != 1) *message = std::to_string(r.vp->get_pass_count()) + " passes";
  return std::move(r.vp);
}

// "KIND name" of every declaration of a compiled effect (the built-in constants left out).
std::vector<std::string> Declarations(const CVertexProgram* vp) {
  std::vector<std::string> out;
  for (int i = 0; i < vp->constant_count; ++i) {
    const char* n = vp->constant_names[i];
    if (!n || !strncmp(n, "trigo_", 6)) continue;
    const int kind = vp->constant_kinds[i] & 0xffff;
    out.push_back(std::string(kind == 1 ? "MATRIX " : vp->constant_texts[i] ? "CONST " : "VECTOR ") + n);
  }
  for (int i = 0; i < vp->ps_constant_count; ++i)
    if (vp->ps_constant_names[i]) out.push_back(std::string("PSCONST ") + vp->ps_constant_names[i]);
  for (int i = 0; i < vp->ps_vector_count; ++i)
    if (vp->ps_vector_names[i]) out.push_back(std::string("PSVECTOR ") + vp->ps_vector_names[i]);
  for (const char* t : vp->texture_names)
    if (t) out.push_back(std::string("TEXTURE ") + t);
  std::sort(out.begin(), out.end());
  return out;
}

// "KEYWORD VALUE" of every render state the pass sets, and "TEXTURE[n] name".
std::vector<std::string> States(const vpRenderState& r) {
  std::vector<std::string> out;
  for (const RSKeyword* k = vars; k->name; ++k) {
    const int value = *r.State((int)(k->state - RS.State(0)));
    if (value == RS_UNDEFINED) continue;
    std::string text;
    for (const RSValue* v = vals; v->name && text.empty(); ++v)
      if (v->code == value) text = v->name;
    if (value < 256) {
      char hex[8];
      snprintf(hex, sizeof hex, "0x%02X", value);
      text = hex;
    }
    out.push_back(std::string(k->name) + " " + text);
  }
  for (int i = 0; i < RS_TEXTURE_COUNT; ++i)
    if (r.textures[i]) out.push_back("TEXTURE[" + std::to_string(i) + "] " + r.textures[i]);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Texel (x, y) of RGBA bytes, wrapped (repeat addressing).
double Texel(const std::vector<unsigned char>& t, int w, int h, int x, int y, int c) {
  x = ((x % w) + w) % w, y = ((y % h) + h) % h;
  return t[((size_t)y * w + x) * 4 + c] / 255.0;
}

// Linear filtering with repeat addressing at (u, v), channel c, in 0..1.
double Bilinear(const std::vector<unsigned char>& t, int w, int h, double u, double v, int c) {
  const double x = u * w - 0.5, y = v * h - 0.5;
  const double x0 = floor(x), y0 = floor(y), fx = x - x0, fy = y - y0;
  const int i = (int)x0, j = (int)y0;
  return (1 - fy) * ((1 - fx) * Texel(t, w, h, i, j, c) + fx * Texel(t, w, h, i + 1, j, c)) +
         fy * ((1 - fx) * Texel(t, w, h, i, j + 1, c) + fx * Texel(t, w, h, i + 1, j + 1, c));
}

// A w x h picture whose channels vary from texel to texel; alpha as given, or varied.
std::vector<unsigned char> Pattern(int w, int h, int seed, int alpha = -1) {
  std::vector<unsigned char> p((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* q = &p[((size_t)y * w + x) * 4];
      q[0] = (unsigned char)(20 + (x * 37 + y * 11 + seed * 5) % 180);
      q[1] = (unsigned char)(20 + (x * 13 + y * 29 + seed * 17) % 180);
      q[2] = (unsigned char)(20 + (x * 7 + y * 43 + seed * 3) % 180);
      q[3] = (unsigned char)(alpha >= 0 ? alpha : 40 + (x * 23 + y * 19 + seed) % 200);
    }
  return p;
}

// A full-screen quad's vertex attributes.
struct QuadAttributes {
  float z = 0.5f;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // set 0 from the top left to the bottom right
  float s0 = 0, t0 = 0, s1 = 1, t1 = 1;  // set 1 the same way
  std::vector<float> normal = {0, 0, 1};
  std::vector<float> rgba = {1, 1, 1, 1};
};

class FlatEffectsGL : public EffectsGL {
 protected:
  // A full-screen quad of the format compiled with the named text.
  CVertexBuffer* Quad(const char* source, int format, const QuadAttributes& a = QuadAttributes()) {
    CVertexBuffer* vb = Buffer(format, 4, 6);
    const char* text = EffectSourceText(source);
    EXPECT_NE(text, nullptr) << source;
    EXPECT_EQ(Attach(vb, text ? text : ""), "") << source;
    const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float fu[4] = {0, 1, 1, 0}, fv[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      vb->positions[i * 3] = corner[i][0], vb->positions[i * 3 + 1] = corner[i][1], vb->positions[i * 3 + 2] = a.z;
      if (vb->normals)
        for (int c = 0; c < 3; ++c) vb->normals[i * 3 + c] = a.normal[(size_t)c];
      if (vb->colours)
        for (int c = 0; c < 4; ++c) vb->colours[i * 4 + c] = a.rgba[(size_t)c];
      vb->texcoords0[i * 2] = a.u0 + fu[i] * (a.u1 - a.u0), vb->texcoords0[i * 2 + 1] = a.v0 + fv[i] * (a.v1 - a.v0);
      if (vb->texcoords1)
        vb->texcoords1[i * 2] = a.s0 + fu[i] * (a.s1 - a.s0), vb->texcoords1[i * 2 + 1] = a.t0 + fv[i] * (a.t1 - a.t0);
    }
    CloseQuad(vb);
    return vb;
  }
  static int Texture(std::vector<unsigned char>& rgba, int w, int h) { return MTLAddTexture(rgba.data(), w, h); }
  static CMatrix Diagonal(float x, float y, float z) {
    CMatrix m;
    m.Id();
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    return m;
  }
  // A frame on the window cleared to the colour, no blending, no depth test.
  void Frame(float r, float g, float b) {
    ASSERT_EQ(MTLBegin(), 1);
    MTLClearVideoAndZbuffer(r, g, b, 1);
    MTLSetZBufferStencil(1, 0);
    MTLSetAlphaBlending(false, 0, 0);
  }
  // Every probe's red, green and blue against want (0..1, clamped) within 2/255.
  static void ExpectPixels(const std::vector<unsigned char>& p, const std::string& name,
                           const std::function<std::vector<double>(int, int)>& want) {
    ASSERT_EQ(p.size(), (size_t)kGLWidth * kGLHeight * 4) << name;
    for (int y = 1; y < kGLHeight; y += 6)
      for (int x = 2; x < kGLWidth; x += 5) {
        const std::vector<int> got = PixelAt(p, kGLWidth, x, y);
        const std::vector<double> w = want(x, y);
        for (size_t c = 0; c < w.size(); ++c)
          EXPECT_NEAR(got[c], 255 * std::min(1.0, std::max(0.0, w[c])), 2.0)
              << name << " pixel (" << x << ", " << y << ") channel " << c;
      }
  }
  // The texture coordinates of pixel (x, y)'s centre on a full-screen quad of the range.
  static double U(int x, double u0, double u1) { return u0 + (x + 0.5) / kGLWidth * (u1 - u0); }
  static double V(int y, double v0, double v1) { return v0 + (y + 0.5) / kGLHeight * (v1 - v0); }
};

std::string Short(float f) {
  char text[32];
  snprintf(text, sizeof text, "%g", (double)f);
  return text;
}

// ---- Interfaces ----

struct Interface {
  const char* source;
  const char* format;      // the [VERTEXFORMAT] line
  int format_bits;         // its element bits
  const char* technique;   // the [TECHNIQUE] line
  bool shaders;            // the viewer compiles it with pixel shaders
  std::vector<std::string> defines;
  std::vector<std::string> states;
  std::vector<const char*> absent;  // names the text must not declare
};

const std::vector<std::string> kFlatDefines = {"TEXTURE Tex",      "TEXTURE Bump",   "MATRIX WORLD",
                                               "MATRIX VIEWPROJ",  "MATRIX REFLEC",  "VECTOR VSParams",
                                               "PSVECTOR PSParams"};
const std::vector<std::string> kFlatStates = {
    "TEXTURE[0] Tex", "TEXTURE[1] Bump", "MIP[0] LINEAR",   "MAG[0] LINEAR",       "MIN[0] LINEAR",
    "MIP[1] LINEAR",  "MAG[1] LINEAR",   "MIN[1] LINEAR",   "TEXTURECOORDINATE[0] TEXCOO0",
    "ALPHATEST TRUE", "ALPHAREF 0x0F",   "ALPHAFUNC GREATER"};
const std::vector<std::string> kRefDefines = {
    "CONST zero",    "CONST one",       "CONST med",    "CONST cst",    "PSCONST psone",
    "TEXTURE Tex",   "TEXTURE Phong",   "MATRIX LIGHT", "MATRIX WORLD", "MATRIX VIEWPROJ",
    "VECTOR Camera", "VECTOR VSParams", "PSVECTOR PSParams"};
const std::vector<std::string> kRefStates = {"SHADEMODE SMOOTH", "TEXTURE[0] Tex",   "TEXTURE[1] Phong",
                                             "BLEND TRUE",       "SRCBLEND SRCALPHA", "DSTBLEND INVSRCALPHA",
                                             "TEXTURECOORDINATE[0] TEXCOO0"};

std::vector<std::string> Plus(std::vector<std::string> v, const char* more) {
  v.push_back(more);
  return v;
}

const Interface kInterfaces[] = {
    {"script_flat", "XYZ NORMAL TEX0", 0x4c, "Model3", true, kFlatDefines, kFlatStates, {"Interpolant", "Decal"}},
    {"script_flat_morph", "MORPH", 0x20000, "Model3", true, Plus(kFlatDefines, "VECTOR Interpolant"), kFlatStates,
     {"Decal", "Camera"}},
    {"script_light_maps",
     "XYZ DIFFUSE TEX0",
     0x54,
     "All Cards",
     false,
     {"TEXTURE LightTex", "VECTOR Decal", "MATRIX WORLD", "MATRIX VIEWPROJ", "VECTOR VSParams", "PSVECTOR PSParams"},
     {"COLOROP[0] MODULATE", "COLORARG1[0] TEXTURE", "COLORARG2[0] DIFFUSE", "ALPHAOP[0] MODULATE",
      "ALPHAARG1[0] TEXTURE", "ALPHAARG2[0] DIFFUSE", "COLOROP[1] DISABLE", "ALPHAOP[1] DISABLE", "BLEND TRUE",
      "SRCBLEND DSTCOLOR", "DSTBLEND SRCCOLOR", "ZBUFFER TRUE", "ZBUFFERWRITE FALSE", "SHADEMODE SMOOTH",
      "TEXTURE[0] LightTex"},
     {"REFLEC", "Tex"}},
    {"script_shadowvegetals",
     "XYZ DIFFUSE TEX0 TEX1",
     0xd4,
     "All Cards",
     false,
     {"TEXTURE Tex", "TEXTURE Shadow", "VECTOR Decal", "MATRIX WORLD", "MATRIX VIEWPROJ", "VECTOR VSParams",
      "PSVECTOR PSParams"},
     {"COLOROP[0] MODULATE", "COLORARG1[0] TEXTURE", "COLORARG2[0] DIFFUSE", "ALPHAOP[0] MODULATE",
      "ALPHAARG1[0] TEXTURE", "ALPHAARG2[0] DIFFUSE", "COLOROP[1] MODULATE", "COLORARG1[1] TEXTURE",
      "COLORARG2[1] CURRENT", "ALPHAOP[1] SELECTARG1", "ALPHAARG1[1] TEXTURE", "ALPHATEST TRUE", "ALPHAREF 0x96",
      "ALPHAFUNC GREATER", "ZBUFFER TRUE", "ZBUFFERWRITE FALSE", "SHADEMODE SMOOTH", "TEXTURE[0] Tex",
      "TEXTURE[1] Shadow", "TEXTURECOORDINATE[0] TEXCOO0", "TEXTURECOORDINATE[1] TEXCOO1"},
     {"REFLEC", "Interpolant"}},
    {"script_ref", "XYZ NORMAL TEX0", 0x4c, "Model3", true, kRefDefines, kRefStates, {"Interpolant", "REFLEC"}},
    {"script_ref_morph", "MORPH", 0x20000, "Model3", true, Plus(kRefDefines, "VECTOR Interpolant"), kRefStates,
     {"REFLEC", "Decal"}},
    {"script_dof",
     "XYZ DIFFUSE TEX0",
     0x54,
     "Model3",
     true,
     {"TEXTURE Tex", "MATRIX PROJ", "PSVECTOR PARAMS", "VECTOR ALPHA"},
     {"SHADEMODE SMOOTH", "TEXTURE[0] Tex", "TEXTURECOORDINATE[0] TEXCOO0"},
     {"WORLD", "VIEWPROJ", "VSParams"}},
};

TEST_F(FlatEffectsGL, EachTextDeclaresItsNamesFormatTechniqueAndStates) {
  const EffectSource* list = nullptr;
  const int n = FlatEffectSources(&list);
  ASSERT_EQ(n, (int)(sizeof kInterfaces / sizeof kInterfaces[0]));
  for (int i = 0; i < n; ++i) {
    const Interface& e = kInterfaces[i];
    SCOPED_TRACE(e.source);
    ASSERT_STREQ(list[i].name, e.source);
    const std::string text = list[i].text;
    EXPECT_EQ(text.rfind(std::string("[VERTEXFORMAT]\n") + e.format + "\n", 0), 0u);
    EXPECT_NE(text.find(std::string("[TECHNIQUE]\n") + e.technique + "\n[PASS0]\n"), std::string::npos);
    for (unsigned int word : {kEditor, kViewer}) {
      SCOPED_TRACE(word == kEditor ? "editor" : "viewer");
      std::string message;
      std::unique_ptr<CVertexProgram> vp = StrictCompile(list[i].text, word, &message);
      EXPECT_EQ(message, "");
      EXPECT_EQ(vp->vertex_format, e.format_bits);
      EXPECT_EQ(Declarations(vp.get()), Sorted(e.defines));
      EXPECT_EQ(States(vp->render_states[vp->technique * 4]), Sorted(e.states));
      if (word == kViewer) {
        EXPECT_EQ(vp->pixel_model != 0, e.shaders);
      }
    }
    // The names the drawing code sets, on a buffer of the editor's renderer.
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_TEX0, 3, 3);
    ASSERT_EQ(Attach(vb, text), "");
    for (const std::string& d : e.defines) {
      const std::string name = d.substr(d.find(' ') + 1);
      const bool set = d.rfind("TEXTURE ", 0) != 0 && d.rfind("PSCONST ", 0) != 0;
      EXPECT_EQ(VertexProgramDefinedVar(vb, name.c_str()) != 0, set) << name;
    }
    for (const char* name : e.absent) EXPECT_EQ(VertexProgramDefinedVar(vb, name), 0) << name;
  }
}

// ---- Depth-of-field rings ----

const int kW = kGLWidth, kH = kGLHeight;

// The blur by the formula: the centre plus the rings of eight reads, the ring radius
// growing by PARAMS.y from PARAMS.x while the budget z lasts (w spent a ring, at most
// 32 rings), times w / 8; alpha the centre's.
std::vector<double> Blur(const std::vector<unsigned char>& t, double u, double v, const double params[4]) {
  const double d[8][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {0.7, 0.7}, {0.7, -0.7}, {-0.7, 0.7}, {-0.7, -0.7}};
  std::vector<double> c(4);
  for (int k = 0; k < 4; ++k) c[(size_t)k] = Bilinear(t, kW, kH, u, v, k);
  const double alpha = c[3];
  double radius = params[0], budget = params[2];
  for (int ring = 0; budget > 0 && params[3] > 0 && ring < 32; ++ring) {
    radius += params[1];
    budget -= params[3];
    for (const auto& o : d)
      for (int k = 0; k < 3; ++k) c[(size_t)k] += Bilinear(t, kW, kH, u + radius * o[0], v + radius * o[1], k);
  }
  for (int k = 0; k < 3; ++k) c[(size_t)k] *= params[3] * 0.125;
  c[3] = alpha;
  return c;
}

TEST_F(FlatEffectsGL, DepthOfFieldRingsAverageTheCentreAndEightReadsARing) {
  std::vector<unsigned char> image = Pattern(kW, kH, 3);
  const int id = Texture(image, kW, kH);
  CVertexBuffer* quad = Quad("script_dof", VB_POSITIONS | VB_COLOURS | VB_TEX0);
  quad->setMatrix("PROJ", Identity());
  Bind(quad, "Tex", id);
  // x, y, z, w: n rings for w = 1 / n and z between (n - 1) w and n w.
  const struct {
    const char* name;
    double params[4];
  } kCases[] = {
      {"dof_one_ring", {0.0, 1.0 / 16, 0.5, 1.0}},
      {"dof_three_rings", {0.01, 0.02, 2.5 / 3, 1.0 / 3}},
      {"dof_shrinking_rings", {0.09, -0.02, 0.75, 0.5}},
      {"dof_capped_at_32_rings", {0.0, 0.002, 1000.0, 1.0 / 32}},
  };
  for (const auto& c : kCases) {
    Frame(0, 0, 1);
    const CVector4 params = {(float)c.params[0], (float)c.params[1], (float)c.params[2], (float)c.params[3]};
    quad->setVector4("PARAMS", params);
    MTLDrawPrimitives(quad, quad);
    const std::vector<unsigned char> p = Picture(c.name);
    ExpectPixels(p, c.name, [&](int x, int y) { return Blur(image, U(x, 0, 1), V(y, 0, 1), c.params); });
    const std::vector<int> centre = PixelAt(p, kW, 20, 30);
    EXPECT_NEAR(centre[3], image[((size_t)30 * kW + 20) * 4 + 3], 1) << c.name << ": alpha of the centre read";
  }
}

// ---- Reflection ----

// The highlight texture read along the reflected eye direction: per vertex v =
// normalise(p - Camera), h = normalise(2 (n . v) n - v) through LIGHT's 3 x 3 part,
// coordinates 0.5 - 0.5 h.xy, interpolated over each of the quad's two triangles; the
// pixel (t k + k) d at 63 % over the background.
TEST_F(FlatEffectsGL, ReflectionReadsTheHighlightAlongTheReflectedEye) {
  std::vector<unsigned char> image = Pattern(kW, kH, 4, 255);
  std::vector<unsigned char> phong(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      unsigned char* q = &phong[((size_t)y * 16 + x) * 4];
      q[0] = (unsigned char)(30 + 12 * x), q[1] = (unsigned char)(200 - 11 * y);
      q[2] = (unsigned char)(60 + 5 * (x + y)), q[3] = 255;
    }
  const double n[3] = {0, 0, 0.25}, camera[3] = {0.3, -0.2, -2}, back[3] = {0.1, 0.3, 0.8}, z = 0.1;
  const double angle = 0.5, cs = cos(angle), sn = sin(angle);
  CMatrix light;
  light.Id();
  light.m[0] = (float)cs, light.m[1] = (float)sn, light.m[4] = (float)-sn, light.m[5] = (float)cs;
  QuadAttributes a;
  a.z = (float)z;
  a.normal = {(float)n[0], (float)n[1], (float)n[2]};
  CVertexBuffer* quad = Quad("script_ref", VB_POSITIONS | VB_NORMALS | VB_TEX0, a);
  quad->setMatrix("WORLD", Identity());
  quad->setMatrix("VIEWPROJ", Diagonal(1, 1, 4));
  quad->setMatrix("LIGHT", light);
  quad->setVector("Camera", CVector{(float)camera[0], (float)camera[1], (float)camera[2]});
  Bind(quad, "Tex", Texture(image, kW, kH));
  Bind(quad, "Phong", Texture(phong, 16, 16));
  Frame((float)back[0], (float)back[1], (float)back[2]);
  MTLDrawPrimitives(quad, quad);
  const std::vector<unsigned char> p = Picture("ref_highlight");

  // Coordinates 1 at the corners (top left, top right, bottom right, bottom left).
  const double corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  double set1[4][2];
  for (int i = 0; i < 4; ++i) {
    double v[3] = {corner[i][0] - camera[0], corner[i][1] - camera[1], z - camera[2]};
    const double lv = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v) c /= lv;
    const double nv = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
    double h[3];
    for (int j = 0; j < 3; ++j) h[j] = 2 * nv * n[j] - v[j];
    const double lh = sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (double& c : h) c /= lh;
    set1[i][0] = 0.5 - 0.5 * (h[0] * cs - h[1] * sn);
    set1[i][1] = 0.5 - 0.5 * (h[0] * sn + h[1] * cs);
  }
  const double g = std::max(0.0, 0.5 * 4 * n[2]), d = std::max(1 - g - 0.075, 0.0);
  ExpectPixels(p, "ref_highlight", [&](int x, int y) {
    // The pixel's triangle (0 1 2 above the diagonal, 0 2 3 below) and its weights.
    const double X = -1 + 2 * (x + 0.5) / kW, Y = 1 - 2 * (y + 0.5) / kH;
    const bool upper = Y >= -X;
    const int k[3] = {0, upper ? 1 : 2, upper ? 2 : 3};
    const double* A = corner[k[0]];
    const double* B = corner[k[1]];
    const double* C = corner[k[2]];
    const double area = (B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1]);
    const double wb = ((X - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (Y - A[1])) / area;
    const double wc = ((B[0] - A[0]) * (Y - A[1]) - (X - A[0]) * (B[1] - A[1])) / area;
    const double wa = 1 - wb - wc;
    const double s = wa * set1[k[0]][0] + wb * set1[k[1]][0] + wc * set1[k[2]][0];
    const double t = wa * set1[k[0]][1] + wb * set1[k[1]][1] + wc * set1[k[2]][1];
    std::vector<double> c(3);
    for (int i = 0; i < 3; ++i) {
      const double tex = Texel(image, kW, kH, x, y, i), hi = Bilinear(phong, 16, 16, s, t, i);
      c[(size_t)i] = 0.63 * (tex * hi + hi) * d + 0.37 * back[i];
    }
    return c;
  });
}

// ---- Edge cases ----

TEST_F(FlatEffectsGL, EdgeCases) {
  std::vector<unsigned char> image = Pattern(kW, kH, 7);
  std::vector<unsigned char> tile = Pattern(8, 8, 2, 255);
  // The shadow: bands of eight columns with these alphas, its colours varied; 150
  // itself is not drawn.
  const int kBands[8] = {0, 100, 149, 150, 151, 200, 255, 160};
  std::vector<unsigned char> shadow = Pattern(kW, kH, 5);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) shadow[((size_t)y * kW + x) * 4 + 3] = (unsigned char)kBands[x / 8];
  std::vector<unsigned char> plain = {128, 64, 255, 255}, gloss = {102, 153, 51, 255};
  const double t[3] = {128 / 255.0, 64 / 255.0, 1.0}, k[3] = {102 / 255.0, 153 / 255.0, 51 / 255.0};
  const double back[3] = {0.2, 0.9, 0.4};

  struct Case {
    std::string name;
    std::function<void()> draw;
    std::function<std::vector<double>(int, int)> want;
  };
  std::vector<Case> cases;
  // The blur without rings: the unblurred colour times w / 8. With w 0 or below no ring
  // runs whatever z holds (the budget would never be spent), so the colour is black.
  for (const auto& params : std::vector<std::vector<float>>{{0.05f, 0.1f, 0.0f, 4.0f},
                                                             {0.05f, 0.1f, -1.0f, 8.0f},
                                                             {0.05f, 0.1f, 1.0f, 0.0f},
                                                             {0.05f, 0.1f, 1.0f, -0.5f}}) {
    cases.push_back({"dof_no_ring_z" + Short(params[2]) + "_w" + Short(params[3]),
                     [=, &image]() {
                       CVertexBuffer* quad = Quad("script_dof", VB_POSITIONS | VB_COLOURS | VB_TEX0);
                       quad->setMatrix("PROJ", Identity());
                       Bind(quad, "Tex", Texture(image, kW, kH));
                       quad->setVector4("PARAMS", CVector4{params[0], params[1], params[2], params[3]});
                       MTLDrawPrimitives(quad, quad);
                     },
                     [=, &image](int x, int y) {
                       std::vector<double> c(3);
                       for (int i = 0; i < 3; ++i) c[(size_t)i] = Texel(image, kW, kH, x, y, i) * params[3] * 0.125;
                       return c;
                     }});
  }
  // Vegetation under the shadow shifted by one band: drawn only where the shadow's alpha
  // passes 150, whatever the vegetation's alpha (varied) or the colour's (0.5).
  cases.push_back({"shadowvegetals_alpha_above_150",
                   [&]() {
                     QuadAttributes a;
                     a.rgba = {0.8f, 0.6f, 1.0f, 0.5f};
                     const int format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1;
                     CVertexBuffer* quad = Quad("script_shadowvegetals", format, a);
                     quad->setMatrix("WORLD", Identity());
                     quad->setMatrix("VIEWPROJ", Identity());
                     quad->setVector("Decal", CVector{8.0f / kW, 0, 0});
                     Bind(quad, "Tex", Texture(image, kW, kH));
                     Bind(quad, "Shadow", Texture(shadow, kW, kH));
                     MTLDrawPrimitives(quad, quad);
                   },
                   [&](int x, int y) {
                     const int sx = (x + 8) % kW;
                     if (kBands[sx / 8] <= 150) return std::vector<double>{0, 0, 1};
                     const double rgb[3] = {0.8, 0.6, 1.0};
                     std::vector<double> c(3);
                     for (int i = 0; i < 3; ++i)
                       c[(size_t)i] = Texel(image, kW, kH, x, y, i) * rgb[i] * Texel(shadow, kW, kH, sx, y, i);
                     return c;
                   }});
  // The glossy look at 63 % over the background: (t k + k) d with d = max(1 - g - 0.075, 0),
  // g = max(0, 0.5 m.z), m the normal through the 3 x 3 part of VIEWPROJ (z scaled by 4).
  for (const auto& n : std::vector<std::vector<float>>{{0, 0, 1}, {0, 0, 0.25f}, {0.8f, 0, 0.2f}, {0, 0.6f, -0.8f}}) {
    const double g = std::max(0.0, 0.5 * 4 * n[2]), d = std::max(1 - g - 0.075, 0.0);
    cases.push_back({"ref_63_percent_normal_z" + Short(n[2]),
                     [=, &plain, &gloss]() {
                       QuadAttributes a;
                       a.z = 0.1f;
                       a.normal = n;
                       CVertexBuffer* quad = Quad("script_ref", VB_POSITIONS | VB_NORMALS | VB_TEX0, a);
                       quad->setMatrix("WORLD", Identity());
                       quad->setMatrix("VIEWPROJ", Diagonal(1, 1, 4));
                       quad->setMatrix("LIGHT", Identity());
                       quad->setVector("Camera", CVector{0.3f, -0.2f, -5});
                       Bind(quad, "Tex", Texture(plain, 1, 1));
                       Bind(quad, "Phong", Texture(gloss, 1, 1));
                       MTLDrawPrimitives(quad, quad);
                     },
                     [=](int, int) {
                       std::vector<double> c(3);
                       for (int i = 0; i < 3; ++i) c[(size_t)i] = 0.63 * (t[i] * k[i] + k[i]) * d + 0.37 * back[i];
                       return c;
                     }});
  }
  // The flat texture repeats over coordinates from -1 to 2.
  cases.push_back({"flat_repeats",
                   [&]() {
                     QuadAttributes a;
                     a.u0 = -1, a.u1 = 2, a.v0 = -1, a.v1 = 2;
                     CVertexBuffer* quad = Quad("script_flat", VB_POSITIONS | VB_NORMALS | VB_TEX0, a);
                     quad->setMatrix("WORLD", Identity());
                     quad->setMatrix("REFLEC", Identity());
                     quad->setMatrix("VIEWPROJ", Identity());
                     Bind(quad, "Tex", Texture(tile, 8, 8));
                     MTLDrawPrimitives(quad, quad);
                   },
                   [&](int x, int y) {
                     std::vector<double> c(3);
                     for (int i = 0; i < 3; ++i) c[(size_t)i] = Bilinear(tile, 8, 8, U(x, -1, 2), V(y, -1, 2), i);
                     return c;
                   }});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ref = c.name.rfind("ref", 0) == 0;
    Frame(ref ? (float)back[0] : 0, ref ? (float)back[1] : 0, ref ? (float)back[2] : 1);
    c.draw();
    ExpectPixels(Picture(c.name), c.name, c.want);
  }
}

}  // namespace
