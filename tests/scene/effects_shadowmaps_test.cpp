// The shadow-map and shadow-volume effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "scene/effectsources.h"

namespace {

const unsigned int kViewer = 0x43801, kEditor = 0x1043800;

std::string Source(const char* name) {
  const char* text = EffectSourceText(name);
  return text ? text : "";
}

std::string Values(const float* v) {
  char s[96];
  snprintf(s, sizeof s, "=%g,%g,%g,%g", v[0], v[1], v[2], v[3]);
  return s;
}

// Every name the program declares, as "KIND name" (constants with their values).
std::set<std::string> Declared(const CVertexProgram& vp) {
  std::set<std::string> out;
  for (int i = 0; i < vp.constant_count; ++i) {
    const char* name = vp.constant_names[i];
    if (!name) continue;
    const int kind = vp.constant_kinds[i] & 0xffff, count = vp.constant_kinds[i] >> 16;
    std::string d = kind == 1 ? "MATRIX " : vp.constant_texts[i] ? "CONST " : "VECTOR ";
    d += name;
    if (count) d += "[" + std::to_string(count) + "]";
    if (kind == 2 && vp.constant_texts[i]) d += Values(vp.constant_values[i]);
    out.insert(d);
  }
  for (int i = 0; i < vp.ps_vector_count; ++i)
    if (vp.ps_vector_names[i]) out.insert(std::string("PSVECTOR ") + vp.ps_vector_names[i]);
  for (int i = 0; i < vp.ps_constant_count; ++i)
    if (vp.ps_constant_names[i])
      out.insert(std::string("PSCONST ") + vp.ps_constant_names[i] + Values(vp.ps_constant_values[i]));
  for (int i = 0; i < vp.texture_count; ++i)
    if (vp.texture_names[i]) out.insert(std::string("TEXTURE ") + vp.texture_names[i]);
  return out;
}

// What the compiler declares by itself: the names of a text without defines.
std::set<std::string> CompilerOwn(unsigned int word) {
  const std::string bare = "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\n"
                           "oPos = iPos;\n[RENDER_STATE]\n[END]\n";
  Reading c = ReadStrict(bare.c_str(), word);
  EXPECT_EQ(c.ok, 1) << c.message;
  return Declared(*c.vp);
}

std::set<std::string> Without(std::set<std::string> all, const std::set<std::string>& own) {
  for (const std::string& s : own) all.erase(s);
  return all;
}

const char* const kParams[] = {"VECTOR VSParams", "PSVECTOR PSParams"};
const char* const kOne = "CONST one=1,1,1,1";
const char* const kPsOne = "PSCONST psone=1,1,1,1";
const char* const kCst = "CONST cst=1e-05,0,0,0";
const char* const kZero = "CONST zero=0,0,0,0";
const char* const kPalette = "MATRIX PALETTE[192]";

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all(kParams, kParams + 2);
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<std::string> kZBuffer = {"TEXTURE Tex", "MATRIX WORLD", "MATRIX VIEWPROJ", "VECTOR LIGHTPOS",
                                           "VECTOR MULTI"};
const std::vector<std::string> kOneMap = {"TEXTURE Tex", "TEXTURE Shd", "MATRIX WORLD", "MATRIX VIEWPROJ", "MATRIX REF",
                                          "VECTOR LIGHTPOS", "VECTOR MULTI", kPsOne};
const std::vector<std::string> kFourMaps = {
    "TEXTURE Tex", "TEXTURE Shd1", "TEXTURE Shd2", "TEXTURE Shd3", "TEXTURE Shd4", "MATRIX WORLD", "MATRIX VIEWPROJ",
    "MATRIX REF1", "MATRIX REF2",  "MATRIX REF3",  "MATRIX REF4",  "VECTOR LIGHTPOS", "VECTOR MULTI", kPsOne};
const std::vector<std::string> kVolume = {"VECTOR Light", "VECTOR VAR", "MATRIX VIEWPROJ", "MATRIX VIEW",
                                          "MATRIX PROJNEARPLANE", kZero};

const int kPlainFormat = 0x4 | 0x8 | 0x40, kMorphFormat = 0x20000, kTreeFormat = 0x4 | 0x8 | 0x8000 | 0x40;

struct Interface {
  const char* source;
  std::vector<std::string> defines;
  int format;
  bool model3;                       // technique "Model3", else "All cards"
  std::vector<std::string> absent;  // names the text must not declare
};

std::vector<Interface> Interfaces() {
  const std::vector<std::string> morph = {"VECTOR Interpolant"}, tree = {kPalette}, cst = {kCst};
  return {
      {"script_shadowzbuffer", Join({kZBuffer}), kPlainFormat, true, {"REF", "Interpolant", "PALETTE", "Shd"}},
      {"script_shadowzbuffer_morph", Join({kZBuffer, morph}), kMorphFormat, true, {"PALETTE", "REF"}},
      {"script_shadowzbuffer_tree", Join({kZBuffer, tree}), kTreeFormat, true, {"Interpolant", "cst"}},
      {"script_shadowmapping", Join({kOneMap, {kOne}}), kPlainFormat, true, {"cst", "PALETTE", "REF1", "Shd1"}},
      {"script_shadowmapping_morph", Join({kOneMap, {kOne}, morph}), kMorphFormat, true, {"PALETTE", "cst"}},
      {"script_shadowmapping_tree", Join({kOneMap, tree}), kTreeFormat, true, {"one", "cst", "Interpolant"}},
      {"script_shadowmapping4", Join({kFourMaps}), kPlainFormat, true, {"REF", "Shd", "one", "cst"}},
      {"script_shadowmapping4_morph", Join({kFourMaps, morph}), kMorphFormat, true, {"REF", "one", "PALETTE"}},
      {"script_shadowmapping4_tree", Join({kFourMaps, tree, cst}), kTreeFormat, true, {"REF", "one", "Interpolant"}},
      {"script_shadowmappingspot", Join({kOneMap}), kPlainFormat, true, {"one", "cst", "REF1"}},
      {"script_shadowmappingspot_morph", Join({kOneMap, morph}), kMorphFormat, true, {"one", "cst", "PALETTE"}},
      {"script_shadowmappingspot_tree", Join({kOneMap, tree, cst}), kTreeFormat, true, {"one", "Interpolant"}},
      {"script_shadow_volum", Join({kVolume, {"MATRIX WORLD"}}), kPlainFormat, true, {"Len", "ZNear", "PALETTE"}},
      {"script_shadow_treeobj", Join({kVolume, tree}), kTreeFormat, true, {"WORLD", "Interpolant", "Len"}},
      {"script_morph_shadow", Join({kVolume, {"MATRIX WORLD"}, morph}), kMorphFormat, true, {"PALETTE", "Len"}},
      {"script_shadows_inside",
       Join({{kZero, "MATRIX WORLD", "MATRIX VIEWPROJ", "MATRIX VIEW", "MATRIX PROJNEARPLANE", "VECTOR Light",
              "VECTOR Len", "VECTOR ZNear"}}),
       kPlainFormat, false, {"VAR", "PALETTE", "Interpolant"}},
  };
}

// The name of a "KIND name[=...]" entry.
std::string NameOf(const std::string& d) {
  std::string n = d.substr(d.find(' ') + 1);
  return n.substr(0, n.find_first_of("=["));
}

}  // namespace

// The family lists its sixteen texts under their globals' names; each compiles
// strictly for the editor and the viewer, with the format, technique and names
// written for it and no others.
class ShadowMapEffectsInterface : public DuzodGL {};

TEST_F(ShadowMapEffectsInterface, TextsCompileWithTheirDeclaredNames) {
  const EffectSource* list = nullptr;
  const std::vector<Interface> rows = Interfaces();
  ASSERT_EQ(ShadowMapEffectSources(&list), (int)rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_STREQ(list[i].name, rows[i].source);
  const std::set<std::string> own[2] = {CompilerOwn(kEditor), CompilerOwn(kViewer)};
  for (const Interface& r : rows) {
    SCOPED_TRACE(r.source);
    const std::string text = Source(r.source);
    ASSERT_FALSE(text.empty());
    const std::set<std::string> want(r.defines.begin(), r.defines.end());
    for (int w = 0; w < 2; ++w) {
      Reading c = ReadStrict(text.c_str(), w ? kViewer : kEditor);
      ASSERT_EQ(c.ok, 1) << (w ? "viewer: " : "editor: ") << c.message;
      EXPECT_EQ(Without(Declared(*c.vp), own[w]), want) << (w ? "viewer" : "editor");
      EXPECT_EQ(c.vp->vertex_format, r.format);
      // The viewer's compiler takes high-level text from the Model3 technique only.
      if (w) {
        EXPECT_EQ(c.vp->model3 != 0, r.model3);
      }
    }
    EXPECT_NE(text.find(r.model3 ? "[TECHNIQUE]\nModel3\n" : "[TECHNIQUE]\nAll cards\n"), std::string::npos);
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_NORMALS | VB_TEX0, 3, 3);
    ASSERT_EQ(Attach(vb, text), "");
    for (const std::string& d : r.defines) {
      if (d.compare(0, 8, "TEXTURE ") == 0 || d.compare(0, 8, "PSCONST ") == 0) continue;
      EXPECT_TRUE(VertexProgramDefinedVar(vb, NameOf(d).c_str())) << d;
    }
    for (const std::string& n : r.absent) EXPECT_FALSE(VertexProgramDefinedVar(vb, n.c_str())) << n;
  }
}

namespace {

// ---------------------------------------------------------------------------
// Drawing on the device.

struct Vtx {
  double x, y, z;
  double nx, ny, nz;
  double u, v;
  int bones[4];
  double weights[4];
};

CMatrix Matrix(std::vector<float> m) {
  CMatrix r;
  for (int i = 0; i < 16; ++i) r.m[i] = m[(size_t)i];
  return r;
}
CMatrix Translation(float x, float y, float z) {
  CMatrix m = Identity();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

// A grey picture of stencil values: 0 black, anything else white.
std::vector<unsigned char> StencilPicture(const std::vector<int>& s) {
  std::vector<unsigned char> p(s.size() * 4, 255);
  for (size_t i = 0; i < s.size(); ++i) p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = s[i] ? 255 : 0;
  return p;
}

class ShadowMapEffectsGL : public EffectsGL {
 protected:
  // A mesh through one of the family's texts; formats plain, skinned or morphing
  // (the second key the first moved by key2_dx along x, Interpolant 0.25).
  CVertexBuffer* Mesh(const char* source, int format, const std::vector<Vtx>& v, const std::vector<int>& idx,
                      double key2_dx = 0) {
    const bool morph = (format & VB_MORPH) != 0;
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = format;
    if (morph) vb->Init((int)v.size(), (int)idx.size(), 2);
    else vb->Init((int)v.size(), (int)idx.size());
    buffers.push_back(vb);
    EXPECT_EQ(Attach(vb, Source(source)), "") << source;
    for (size_t i = 0; i < v.size(); ++i) {
      const float p[3] = {(float)v[i].x, (float)v[i].y, (float)v[i].z};
      const float n[3] = {(float)v[i].nx, (float)v[i].ny, (float)v[i].nz};
      if (vb->positions) memcpy(&vb->positions[i * 3], p, sizeof p);
      if (vb->normals) memcpy(&vb->normals[i * 3], n, sizeof n);
      for (int s = 0; morph && s < 2; ++s) {
        memcpy(&vb->stream_positions[s][i * 3], p, sizeof p);
        vb->stream_positions[s][i * 3] += (float)(s * key2_dx);
        memcpy(&vb->stream_normals[s][i * 3], n, sizeof n);
      }
      vb->texcoords0[i * 2] = (float)v[i].u, vb->texcoords0[i * 2 + 1] = (float)v[i].v;
      if (format & VB_SKINNING)
        for (int k = 0; k < 4; ++k) {
          vb->SetMatrixIndex((int)i, k, v[i].bones[k]);
          vb->SetWeights((int)i, k, (float)v[i].weights[k]);
        }
    }
    for (size_t i = 0; i < idx.size(); ++i) vb->indices[i] = idx[i];
    vb->vertex_count = (int)v.size();
    if (morph) {
      vb->stream_a = 0, vb->stream_b = 1;
      for (int s = 0; s < 2; ++s) MTLUpdateStreamVertexBuffer(vb, s);
      vb->setVector("Interpolant", CVector{0.25f, 0.25f, 0.25f});
    } else {
      vb->UnlockVertices();
    }
    vb->UnlockIndices();
    if (VertexProgramDefinedVar(vb, "WORLD")) vb->setMatrix("WORLD", Identity());
    return vb;
  }
  // A rectangle in the plane z, (x0, y0) to (x1, y1), normal +z, uv 0..1 with
  // u along x and v along y; every vertex on the given bones.
  CVertexBuffer* Rect(const char* source, int format, double x0, double y0, double x1, double y1, double z,
                      std::vector<int> bones = {0, 0, 0, 0}, std::vector<double> weights = {1, 0, 0, 0},
                      double key2_dx = 0) {
    std::vector<Vtx> v;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
      Vtx t = {c[0], c[1], z, 0, 0, 1, (c[0] - x0) / (x1 - x0), (c[1] - y0) / (y1 - y0), {}, {}};
      for (int k = 0; k < 4; ++k) t.bones[k] = bones[(size_t)k], t.weights[k] = weights[(size_t)k];
      v.push_back(t);
    }
    return Mesh(source, format, v, {0, 2, 1, 0, 3, 2}, key2_dx);  // clockwise on screen: front faces
  }
  // An 8 x 1 white texture with the given alphas.
  static int AlphaTexture(const std::vector<double>& alpha) {
    std::vector<unsigned char> rgba(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = (unsigned char)lround(alpha[i] * 255);
    return MTLAddTexture(rgba.data(), (int)alpha.size(), 1);
  }
  struct Marks {
    std::vector<int> stencil;
    std::vector<unsigned char> screen;
  };
  // Draws the buffer on black, stencil mode 22 (increment where drawn), and ends the
  // frame begun by the caller: the stencil and the colour.
  Marks DrawMarking(CVertexBuffer* vb) {
    MTLClearVideoAndZbuffer(0, 0, 0, 1);
    MTLSetZBufferStencil(12, 22);
    MTLDrawPrimitives(vb, vb);
    Marks m = {Stencil(), Screen()};
    MTLEnd();
    MTLFlipDoubleBuffer();
    return m;
  }
  // The window's stencil, rows top first.
  std::vector<int> Stencil() {
    std::vector<unsigned char> px((size_t)kGLWidth * kGLHeight * 8);
    app->_depthTex.getBytes(px.data(), kGLWidth * 8, duzod::RegionMake2D(0, 0, kGLWidth, kGLHeight), 0);
    std::vector<int> s((size_t)kGLWidth * kGLHeight);
    for (size_t i = 0; i < s.size(); ++i) s[i] = px[i * 8 + 4];
    return s;
  }
};

// ---------------------------------------------------------------------------
// The round trip: SHADOWZBUFFER writes a 64 x 64 map from the light, SHADOWMAPPING1
// draws the floor from the camera with stencil mode 22 (increment where drawn).
//
// Light: LIGHTPOS (3, 1, 100); its projection (VIEWPROJ of the writer, REF of the
// reader) clip = (X / 2, Y / 2, (100 - Z) / 200, 1). Camera: clip = (X / 1.6 - 0.1,
// Y / 1.25 + 0.05, 0.5, 1). Floor: X, Y in -2..2 at Z 0, u = (X + 2) / 4. Caster:
// X in -0.5..0.5, Y in -1..1 at Z 60, u = X + 0.5. MULTI = (0.004, 10, 0.01).

const double kScale = 0.004, kBias = 0.01;
const CVector kLight = {3, 1, 100};
const CMatrix kLightProj = Matrix({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.005f, 0, 0, 0, 0.5f, 1});
const CMatrix kCamera = Matrix({0.625f, 0, 0, 0, 0, 0.8f, 0, 0, 0, 0, 0, 0, -0.1f, 0.05f, 0.5f, 1});
const int kMap = 64, kMapSurface = 2;

double Distance(double x, double y, double z) {
  return sqrt((x - kLight.x) * (x - kLight.x) + (y - kLight.y) * (y - kLight.y) + (z - kLight.z) * (z - kLight.z));
}

// The distance to the light as the vertex stage hands it on: per corner of the
// rectangle (x0, y0)-(x1, y1) at height z, linear over each of its two triangles
// (corners 0 1 2 and 0 2 3, counted from (x0, y0) through (x1, y0)).
double Interpolated(double x0, double y0, double x1, double y1, double z, double X, double Y) {
  const double f0 = Distance(x0, y0, z), f1 = Distance(x1, y0, z), f2 = Distance(x1, y1, z), f3 = Distance(x0, y1, z);
  const double s = (X - x0) / (x1 - x0), t = (Y - y0) / (y1 - y0);
  return t <= s ? f0 + s * (f1 - f0) + t * (f2 - f1) : f0 + t * (f3 - f0) + s * (f2 - f3);
}
double FloorDistance(double X, double Y) { return Interpolated(-2, -2, 2, 2, 0, X, Y); }
double CasterDistance(double X, double Y) { return Interpolated(-0.5, -1, 0.5, 1, 60, X, Y); }

// The map texel of a depth z as the writer encodes it: four base-256 digits, the
// finest in red, each stored as a byte.
std::vector<double> Encoded(double z) {
  const double scales[4] = {256.0 * 256 * 256, 256.0 * 256, 256, 1};
  double d[4];
  for (int i = 0; i < 4; ++i) d[i] = z * scales[i] - floor(z * scales[i]);
  for (int i = 1; i < 4; ++i) d[i] -= d[i - 1] / 256;
  std::vector<double> bytes(4);
  for (int i = 0; i < 4; ++i) bytes[(size_t)i] = floor(d[i] * 255 + 0.5);
  return bytes;
}
// The reader's depth from the four bytes of a texel.
double Decoded(const std::vector<double>& b) {
  return (b[0] / (256.0 * 256 * 256) + b[1] / (256.0 * 256) + b[2] / 256 + b[3]) / 255;
}

// Linear filtering of an 8 x 1 alpha row, wrapped, at u.
double Filtered(const std::vector<double>& alpha, double u) {
  const int n = (int)alpha.size();
  const double s = u * n - 0.5;
  const int i = (int)floor(s);
  const double f = s - i;
  auto at = [&](int k) { return alpha[(size_t)(((k % n) + n) % n)]; };
  return (1 - f) * at(i) + f * at(i + 1);
}

struct MapCase {
  const char* name;
  std::vector<double> caster_alpha, floor_alpha;  // 8 texels each
};

const std::vector<double> kOpaque = {1, 1, 1, 1, 1, 1, 1, 1};

// What a texel centre of the map holds: the caster where it covers the centre with
// alpha at least 0.1, else the floor; -1 when the caster's alpha is too close to
// 0.1 to say.
double MapDepth(const MapCase& c, int tx, int ty) {
  const double X = ((tx + 0.5) / kMap - 0.5) * 4, Y = (0.5 - (ty + 0.5) / kMap) * 4;
  if (fabs(X) < 0.5 && fabs(Y) < 1) {
    const double a = Filtered(c.caster_alpha, X + 0.5);
    if (fabs(a - 0.1) < 0.02) return -1;
    if (a >= 0.1) return kScale * CasterDistance(X, Y);
  }
  return kScale * FloorDistance(X, Y);
}

TEST_F(ShadowMapEffectsGL, DepthRoundTripMarksExactlyTheShadowedFloor) {
  // Alphas: 0.2 passes the test, 0.05 fails it.
  const std::vector<MapCase> cases = {
      {"roundtrip", kOpaque, kOpaque},
      {"cutout_caster", {0.2, 0.2, 0.05, 0.05, 0.05, 0.05, 0.2, 0.2}, kOpaque},  // caster's middle half cut
      {"cutout_floor", kOpaque, {0.2, 0.2, 0.2, 0.05, 0.2, 0.2, 0.2, 0.2}},       // floor cut near X = -0.25
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    MTLSetupRenderToTexture(kMapSurface, kMap, kMap);
    CVertexBuffer* ground = Rect("script_shadowzbuffer", VB_POSITIONS | VB_NORMALS | VB_TEX0, -2, -2, 2, 2, 0);
    CVertexBuffer* caster = Rect("script_shadowzbuffer", VB_POSITIONS | VB_NORMALS | VB_TEX0, -0.5, -1, 0.5, 1, 60);
    const int opaque = AlphaTexture(kOpaque), cut = AlphaTexture(c.caster_alpha);
    const int cutFloor = AlphaTexture(c.floor_alpha);
    for (CVertexBuffer* vb : {ground, caster}) {
      vb->setMatrix("VIEWPROJ", kLightProj);
      vb->setVector("LIGHTPOS", kLight);
      vb->setVector("MULTI", CVector{(float)kScale, 10, (float)kBias});
    }
    Bind(ground, "Tex", opaque);
    Bind(caster, "Tex", cut);
    ASSERT_EQ(MTLBegin(), 1);
    MTLSetRenderTarget(50038 + kMapSurface);
    MTLClearVideoAndZbuffer(1, 1, 1, 1);
    MTLDrawPrimitives(caster, caster);  // first: the floor behind it must fail the depth test
    MTLDrawPrimitives(ground, ground);
    const std::vector<unsigned char> map = Surface(kMapSurface);
    ASSERT_EQ(map.size(), (size_t)kMap * kMap * 4);
    SaveArtifact(std::string("shadowmaps_") + c.name + "_map", map, kMap, kMap);

    // The two coarse digits (blue, alpha) of every texel whose content is certain.
    int worst = 0, checked = 0;
    for (int ty = 0; ty < kMap; ++ty)
      for (int tx = 0; tx < kMap; ++tx) {
        const double z = MapDepth(c, tx, ty);
        if (z < 0) continue;
        const std::vector<double> want = Encoded(z);
        const std::vector<int> got = PixelAt(map, kMap, tx, ty);
        for (int ch = 2; ch < 4; ++ch) worst = std::max(worst, (int)fabs(got[(size_t)ch] - want[(size_t)ch]));
        ++checked;
      }
    EXPECT_LE(worst, 2);
    EXPECT_GT(checked, kMap * kMap * 9 / 10);

    // The floor from the camera.
    CVertexBuffer* mark = Rect("script_shadowmapping", VB_POSITIONS | VB_NORMALS | VB_TEX0, -2, -2, 2, 2, 0);
    mark->setMatrix("VIEWPROJ", kCamera);
    mark->setMatrix("REF", kLightProj);
    mark->setVector("LIGHTPOS", kLight);
    mark->setVector("MULTI", CVector{(float)kScale, 10, (float)kBias});
    Bind(mark, "Tex", cutFloor);
    mark->setTexture("Shd", ~kMapSurface);
    MTLSetRenderTarget(0);
    MTLClearVideoAndZbuffer(0.2f, 0.4f, 0.6f, 1);
    MTLSetZBufferStencil(12, 22);
    MTLDrawPrimitives(mark, mark);
    const std::vector<int> stencil = Stencil();
    const std::vector<unsigned char> screen = Screen();
    SaveArtifact(std::string("shadowmaps_") + c.name + "_marks", StencilPicture(stencil), kGLWidth, kGLHeight);
    MTLEnd();
    MTLFlipDoubleBuffer();

    // Each pixel: its floor point, the map's depth there (bilinear over the four
    // texels around it), the floor's alpha; marked when the alpha passes and the
    // pixel's depth MULTI.x d - MULTI.z is at least the stored one.
    int wrong = 0, marked = 0, lit = 0, skipped = 0, recoloured = 0;
    for (int j = 0; j < kGLHeight; ++j)
      for (int i = 0; i < kGLWidth; ++i) {
        const double nx = (i + 0.5) / 32 - 1, ny = 1 - (j + 0.5) / 24;
        const double X = (nx + 0.1) * 1.6, Y = (ny - 0.05) * 1.25;
        const double s = (0.5 + X / 4) * kMap - 0.5, t = (0.5 - Y / 4) * kMap - 0.5;
        const int s0 = (int)floor(s), t0 = (int)floor(t);
        const double fs = s - s0, ft = t - t0;
        double stored = 0;
        bool known = true;
        for (int k = 0; k < 4; ++k) {
          const int tx = s0 + (k & 1), ty = t0 + (k >> 1);
          const double z = MapDepth(c, tx, ty);
          known = known && z >= 0;
          stored += ((k & 1) ? fs : 1 - fs) * ((k >> 1) ? ft : 1 - ft) * Decoded(Encoded(z));
        }
        const double depth = kScale * FloorDistance(X, Y) - kBias;
        const double alpha = Filtered(c.floor_alpha, (X + 2) / 4);
        const std::vector<int> px = PixelAt(screen, kGLWidth, i, j);
        recoloured += px[0] != 51 || px[1] != 102 || px[2] != 153;
        if (!known || fabs(depth - stored) < 0.004 || fabs(alpha - 0.1) < 0.02) {
          ++skipped;
          continue;
        }
        const int want = alpha >= 0.1 && depth >= stored;
        const int got = stencil[(size_t)j * kGLWidth + i];
        wrong += got != want;
        marked += want;
        lit += !want;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(recoloured, 0);  // the colour buffer is left as it was
    EXPECT_GT(marked, 100);
    EXPECT_GT(lit, 1000);
    EXPECT_LT(skipped, 400);
  }
}

// ---------------------------------------------------------------------------
// Coverage on the window: pixel (i, j) is inside when its centre is; a pixel
// whose eight neighbours at 0.75 pixel disagree with it is on an edge and not
// compared.

using Inside = std::function<bool(double, double)>;  // at a clip-space x, y

struct Coverage {
  int wrong = 0, inside = 0, outside = 0;
};

Coverage Compare(const std::vector<bool>& drawn, const Inside& in) {
  Coverage c;
  for (int j = 0; j < kGLHeight; ++j)
    for (int i = 0; i < kGLWidth; ++i) {
      auto at = [&](double di, double dj) { return in((i + 0.5 + di) / 32 - 1, 1 - (j + 0.5 + dj) / 24); };
      const bool want = at(0, 0);
      bool certain = true;
      for (int k = 0; k < 9; ++k) certain = certain && at(0.75 * (k % 3 - 1), 0.75 * (k / 3 - 1)) == want;
      if (!certain) continue;
      c.wrong += drawn[(size_t)j * kGLWidth + i] != want;
      (want ? c.inside : c.outside)++;
    }
  return c;
}

// Inside the triangle a, b, c (either winding).
Inside Triangle(const double a[2], const double b[2], const double c[2]) {
  const std::vector<double> v = {a[0], a[1], b[0], b[1], c[0], c[1]};
  return [v](double x, double y) {
    auto side = [&](int p, int q) {
      return (v[2 * q] - v[2 * p]) * (y - v[2 * p + 1]) - (v[2 * q + 1] - v[2 * p + 1]) * (x - v[2 * p]);
    };
    const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
  };
}

Inside Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x > x0 && x < x1 && y > y0 && y < y1; };
}

// ---------------------------------------------------------------------------
// The volume effects on one triangle: VIEWPROJ and VIEW the identity, PROJNEARPLANE
// flattens onto z = 0.05, the light at (-100, 0, 0.5), the placement (WORLD, or the
// first bone for the tree form) a move by (0, 0.1, 0); the tree form's second bone,
// weighted as much as the first, would move by (0, -0.5, 0). Stencil mode of the
// effect (two-sided): every drawn pixel changes the stencil. A wall at depth 0.3
// hides what is not pulled onto the near plane.

struct VolumeCase {
  const char* name;
  double tex_x;     // texture x of the three vertices
  double normal_x;  // normal (normal_x, 0, 0): -1 faces the light
  double near_z;    // VAR.z or ZNear.z
  bool wall;
  bool back = false;  // wound the other way: the back face, which decrements
};

struct VolumeEffect {
  const char* source;
  int format;
  bool inside;  // the interior form: threshold 0, Len, ZNear
};

const double kLength = 0.9, kNearPlane = 0.05, kWallDepth = 0.3;
const double kVolumeLight[3] = {-100, 0, 0.5};

// The output of one vertex by the extrusion's formulas (threshold 0).
void Extruded(const double local[3], const VolumeCase& c, double out[3]) {
  const double p[3] = {local[0], local[1] + 0.1, local[2]};
  double u[3], len = 0;
  for (int k = 0; k < 3; ++k) u[k] = p[k] - kVolumeLight[k], len += u[k] * u[k];
  for (double& x : u) x /= sqrt(len);
  const double facing = u[0] * c.normal_x;
  const double s = (facing < 0 ? 1.0 : 0.0) * c.tex_x * kLength;
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = p[k] + s * u[k];
  out[0] = q[0], out[1] = q[1], out[2] = q[2] > c.near_z ? q[2] : kNearPlane;
}

TEST_F(ShadowMapEffectsGL, VolumeEffectsMoveOnlyWhatTheyShould) {
  const VolumeEffect effects[] = {
      {"script_shadow_volum", VB_POSITIONS | VB_NORMALS | VB_TEX0, false},
      {"script_shadow_treeobj", VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_SKINNING, false},
      {"script_morph_shadow", VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MORPH, false},
      {"script_shadows_inside", VB_POSITIONS | VB_NORMALS | VB_TEX0, true},
  };
  const VolumeCase cases[] = {
      {"extruded", 1, -1, -1, false},
      {"texture_x_zero_facing", 0, -1, -1, false},
      {"facing_away", 1, 1, -1, false},
      {"texture_x_zero_away", 0, 1, -1, false},
      {"near_at_depth", 0, 1, 0.5, true},       // view depth 0.5 = near depth: pulled
      {"near_below_depth", 0, 1, 0.49, true},   // 0.5 past 0.49: stays behind the wall
      {"extruded_pulled", 1, -1, 0.6, true},
      {"extruded_behind_wall", 1, -1, 0.4, true},
      {"back_face", 1, -1, -1, false, true},
  };
  const double tri[3][3] = {{-0.8, -0.2, 0.5}, {-0.6, 0.2, 0.5}, {-0.4, -0.2, 0.5}};  // clockwise
  for (const VolumeEffect& e : effects) {
    for (const VolumeCase& c : cases) {
      SCOPED_TRACE(std::string(e.source) + " " + c.name);
      std::vector<Vtx> v;
      for (const auto& p : tri)
        v.push_back({p[0], p[1], p[2], c.normal_x, 0, 0, c.tex_x, 0, {3, 4, 0, 0}, {0.5, 0.5, 0, 0}});
      const std::vector<int> order = c.back ? std::vector<int>{0, 2, 1} : std::vector<int>{0, 1, 2};
      CVertexBuffer* vol = Mesh(e.source, e.format, v, order);
      // Only declared names: a setter finds a record by its first letter alone.
      if (e.format & VB_SKINNING) {
        vol->setMatrixArrayElement("PALETTE", 3, Translation(0, 0.1f, 0));
        vol->setMatrixArrayElement("PALETTE", 4, Translation(0, -0.5f, 0));
      } else {
        vol->setMatrix("WORLD", Translation(0, 0.1f, 0));
      }
      vol->setMatrix("VIEWPROJ", Identity());
      vol->setMatrix("VIEW", Identity());
      CMatrix flat = Identity();
      flat.m[10] = 0, flat.m[14] = (float)kNearPlane;
      vol->setMatrix("PROJNEARPLANE", flat);
      vol->setVector("Light", CVector{(float)kVolumeLight[0], (float)kVolumeLight[1], (float)kVolumeLight[2]});
      if (e.inside) {
        vol->setVector4("Len", CVector4{(float)kLength, (float)kLength, (float)kLength, 0});
        vol->setVector("ZNear", CVector{0, 0, (float)c.near_z});
      } else {
        vol->setVector("VAR", CVector{(float)kLength, 0, (float)c.near_z});
      }
      CVertexBuffer* wall = Rect("script_shadowzbuffer", VB_POSITIONS | VB_NORMALS | VB_TEX0, -1, -1, 1, 1, kWallDepth);
      wall->setMatrix("VIEWPROJ", Identity());
      Bind(wall, "Tex", AlphaTexture(kOpaque));

      ASSERT_EQ(MTLBegin(), 1);
      MTLClearVideoAndZbuffer(0, 0, 0, 1);
      MTLSetZBufferStencil(12, 258);  // the wall leaves the stencil alone
      if (c.wall) MTLDrawPrimitives(wall, wall);
      MTLDrawPrimitives(vol, vol);
      const std::vector<int> stencil = Stencil();
      MTLEnd();
      MTLFlipDoubleBuffer();
      SaveArtifact(std::string("shadowmaps_volume_") + (e.source + 7) + "_" + c.name, StencilPicture(stencil), kGLWidth,
                   kGLHeight);

      double out[3][3];
      for (int k = 0; k < 3; ++k) Extruded(tri[k], c, out[k]);
      const bool visible = !c.wall || out[0][2] < kWallDepth;
      const Inside in = Triangle(out[0], out[1], out[2]);
      std::vector<bool> drawn;
      int values = 0;  // stencil values other than 0 and the face's
      for (int s : stencil) {
        drawn.push_back(s != 0);
        values += s != 0 && s != (c.back ? 255 : 1);
      }
      EXPECT_EQ(values, 0);
      const Coverage cov = Compare(drawn, [&](double x, double y) { return visible && in(x, y); });
      EXPECT_EQ(cov.wrong, 0);
      EXPECT_GT(cov.outside, 2000);
      if (visible) {
        EXPECT_GT(cov.inside, 20);
      }
      // Moved rows land on the right half, the others on the left.
      EXPECT_EQ(out[0][0] > 0, c.tex_x > 0 && c.normal_x < 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Skinned trees: the depth writer places a vertex by its first bone alone, the
// marking effect by the four bones and their weights. A rectangle (-0.4, -0.3) to
// (0.4, 0.3) at z 0.5 on bones 5 to 8 with weights 0.4, 0.3, 0.2, 0.1; VIEWPROJ and
// REF the identity; the map read by the marker holds depth 0 everywhere, so every
// drawn pixel is in shadow.

TEST_F(ShadowMapEffectsGL, TreeFormsFollowTheirBones) {
  const float moves[4][2] = {{-0.3f, 0.2f}, {0.5f, 0}, {0, -0.5f}, {0.2f, 0.4f}};
  const double weights[4] = {0.4, 0.3, 0.2, 0.1};
  struct Row {
    const char* source;
    bool four_bones;
  };
  const Row rows[] = {{"script_shadowzbuffer_tree", false}, {"script_shadowmapping_tree", true}};
  std::vector<unsigned char> zeros(16 * 16 * 4, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    CVertexBuffer* vb = Rect(r.source, VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_SKINNING, -0.4, -0.3, 0.4, 0.3, 0.5,
                             {5, 6, 7, 8}, {weights[0], weights[1], weights[2], weights[3]});
    for (int k = 0; k < 4; ++k) vb->setMatrixArrayElement("PALETTE", 5 + k, Translation(moves[k][0], moves[k][1], 0));
    vb->setMatrix("VIEWPROJ", Identity());
    vb->setMatrix("REF", Identity());
    vb->setVector("LIGHTPOS", CVector{0, 0, -100});
    vb->setVector("MULTI", CVector{(float)kScale, 10, 0.001f});
    Bind(vb, "Tex", AlphaTexture(kOpaque));
    Bind(vb, "Shd", MTLAddTexture(zeros.data(), 16, 16));

    ASSERT_EQ(MTLBegin(), 1);
    const Marks marks = DrawMarking(vb);
    const std::vector<int>& stencil = marks.stencil;
    const std::vector<unsigned char>& screen = marks.screen;
    SaveArtifact(std::string("shadowmaps_bones_") + (r.source + 7), r.four_bones ? StencilPicture(stencil) : screen,
                 kGLWidth, kGLHeight);

    // The writer's colour (the encoded depth) shows where it drew; the marker
    // leaves the colour and counts in the stencil.
    std::vector<bool> drawn;
    for (size_t i = 0; i < stencil.size(); ++i) {
      const bool coloured = screen[i * 4] || screen[i * 4 + 1] || screen[i * 4 + 2] || screen[i * 4 + 3] != 255;
      drawn.push_back(r.four_bones ? stencil[i] != 0 : coloured);
    }
    double dx = moves[0][0], dy = moves[0][1];
    if (r.four_bones) {
      dx = dy = 0;
      for (int k = 0; k < 4; ++k) dx += weights[k] * moves[k][0], dy += weights[k] * moves[k][1];
    }
    const Coverage cov = Compare(drawn, Box(-0.4 + dx, -0.3 + dy, 0.4 + dx, 0.3 + dy));
    EXPECT_EQ(cov.wrong, 0) << dx << " " << dy;
    EXPECT_GT(cov.inside, 300);
  }
}

// ---------------------------------------------------------------------------
// Every marking form over maps of one stored depth each (4 x 4 texels holding the
// bytes of the encoded depth): a rectangle (-0.5, -0.5) to (0.5, 0.5) at z 0.5,
// VIEWPROJ and REF the identity, LIGHTPOS (0, 0, -100), MULTI (0.004, 10, 0.01).
// A pixel is marked where its depth MULTI.x d - bias reaches the stored depth of a
// map (of any map for the four-map forms); the bias is MULTI.z, or 0.00001 in the
// four-map and spot tree forms. Morph forms: the first key moved by -0.3 in x, the
// second by +0.3, Interpolant 0.25: drawn 0.15 left of the rectangle. The depth
// writer's morph form is seen by its colour.

TEST_F(ShadowMapEffectsGL, MarkingFormsKeepWhatTheirMapsShadow) {
  const double d = sqrt(0.25 + 0.25 + 100.5 * 100.5), z = kScale * d;  // the corners' distance
  const double near = z - 0.1, far = z + 0.1, between = z - 0.005;   // between the two biases
  const int plain = VB_POSITIONS | VB_NORMALS | VB_TEX0, morph = plain | VB_MORPH, tree = plain | VB_SKINNING;
  struct Row {
    const char* source;
    int format;
    std::vector<double> stored;  // Shd, or Shd1 to Shd4
    bool marked;
  };
  const Row rows[] = {
      {"script_shadowmapping", plain, {near}, true},
      {"script_shadowmapping", plain, {far}, false},
      {"script_shadowmapping_morph", morph, {near}, true},
      {"script_shadowmapping_tree", tree, {near}, true},
      {"script_shadowmapping_tree", tree, {between}, false},  // MULTI.z kept
      {"script_shadowmappingspot", plain, {near}, true},
      {"script_shadowmappingspot", plain, {far}, false},
      {"script_shadowmappingspot_morph", morph, {near}, true},
      {"script_shadowmappingspot_tree", tree, {between}, true},  // cst
      {"script_shadowmapping4", plain, {far, far, far, near}, true},
      {"script_shadowmapping4", plain, {far, near, far, far}, true},
      {"script_shadowmapping4", plain, {far, far, far, far}, false},
      {"script_shadowmapping4_morph", morph, {far, far, near, far}, true},
      {"script_shadowmapping4_tree", tree, {between, far, far, far}, true},  // cst
      {"script_shadowzbuffer_morph", morph, {}, true},
  };
  const char* const four[] = {"Shd1", "Shd2", "Shd3", "Shd4"};
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.source) + " row " + std::to_string(row));
    const bool isMorph = (r.format & VB_MORPH) != 0, writer = r.stored.empty();
    const double shift = isMorph ? -0.3 : 0;
    CVertexBuffer* vb = Rect(r.source, r.format, -0.5 + shift, -0.5, 0.5 + shift, 0.5, 0.5, {2, 0, 0, 0}, {1, 0, 0, 0},
                             isMorph ? 0.6 : 0);
    if (r.format & VB_SKINNING) vb->setMatrixArrayElement("PALETTE", 2, Identity());
    vb->setMatrix("VIEWPROJ", Identity());
    vb->setVector("LIGHTPOS", CVector{0, 0, -100});
    vb->setVector("MULTI", CVector{(float)kScale, 10, (float)kBias});
    Bind(vb, "Tex", AlphaTexture(kOpaque));
    for (size_t m = 0; m < r.stored.size(); ++m) {
      const std::vector<double> bytes = Encoded(r.stored[m]);
      std::vector<unsigned char> texels;
      for (int k = 0; k < 16 * 4; ++k) texels.push_back((unsigned char)bytes[(size_t)(k % 4)]);
      const std::string ref = r.stored.size() == 1 ? "REF" : "REF" + std::to_string(m + 1);
      vb->setMatrix(ref.c_str(), Identity());
      Bind(vb, r.stored.size() == 1 ? "Shd" : four[m], MTLAddTexture(texels.data(), 4, 4));
    }
    ASSERT_EQ(MTLBegin(), 1);
    const Marks marks = DrawMarking(vb);
    const std::vector<int>& stencil = marks.stencil;
    const std::vector<unsigned char>& screen = marks.screen;
    SaveArtifact("shadowmaps_marking_" + std::to_string(row++) + "_" + (r.source + 7),
                 writer ? screen : StencilPicture(stencil), kGLWidth, kGLHeight);
    std::vector<bool> drawn;
    for (size_t i = 0; i < stencil.size(); ++i)
      drawn.push_back(writer ? screen[i * 4 + 3] != 255 || screen[i * 4 + 2] != 0 : stencil[i] != 0);
    const double left = isMorph ? -0.15 : 0;  // -0.3 + 0.25 x 0.6
    const Coverage cov = Compare(drawn, [&](double x, double y) {
      return r.marked && Box(-0.5 + left, -0.5, 0.5 + left, 0.5)(x, y);
    });
    EXPECT_EQ(cov.wrong, 0);
    EXPECT_GT(cov.outside, 1500);
  }
}

}  // namespace
