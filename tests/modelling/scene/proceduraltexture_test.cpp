// Procedural texture baking: the script-coloured spans and triangles of the CPU
// rasteriser, the charts of a bake and their atlas in a new slot, the mapping
// through it (checked against a python evaluation of the script's formula) and
// the refusals that leave the object and the slots as they were.
#include "modelling/scene/proceduraltexture.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/procedural.h"
#include "mesh_helpers.h"
#include "modelling/atlas/texcoo.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace proctex_test {

const char kConstant[] = "int Color()\n{\nreturn rgb(1,2,3);\n}\nint Bump()\n{\nreturn 77;\n}\n";
// Linear in the position; the python check evaluates the same formula.
const char kLinear[] =
    "int Color()\n{\nreturn rgb(40*x+100,40*y+100,40*z+100);\n}\nint Bump()\n{\nreturn 0;\n}\n";
const char kLinearPython[] = "int(40*x+100),int(40*y+100),int(40*z+100)";

// ---------------------------------------------------------------- rasteriser

struct Raster {
  CSoftwareRendererPr r;
  std::vector<unsigned char> heights;
  Procedural script;
  Raster(int w, int h, const char* text = kConstant) {
    r.SetScreen(w, h);
    r.SetRenderTarget(r.AddSurface());
    r.ZNear = 0.001f, r.ZFar = 10000.0f;
    r.Clear(0, 10000.0f);
    heights.assign((size_t)w * h, 0);
    r.HeightMap = heights.data();
    EXPECT_TRUE(script.Init(text));
  }
  ~Raster() { script.Free(); }
  bool Covered(int x, int y) const { return r.GetValue(x, y) != 0; }
};

TEST(ProceduralRaster, SpanCoversItsClippedColumns) {
  struct Row {
    const char* name;
    int row, x0, x1;
    int first, end;  // covered columns, end excluded; first == end: none
  } rows[] = {
      {"inside", 2, 1, 5, 1, 5},
      {"clipped left", 0, -3, 2, 0, 2},
      {"clipped right", 7, 6, 20, 6, 8},
      {"row above", -1, 0, 8, 0, 0},
      {"row at the height", 8, 0, 8, 0, 0},
      {"starts past the width", 3, 8, 12, 0, 0},
      {"ends at the left edge", 3, -4, 0, 0, 0},
      {"empty", 3, 5, 5, 0, 0},
  };
  for (const Row& t : rows) {
    Raster ras(8, 8);
    const CVector p = {0, 0, 0};
    CVector2 uv;
    uv.Init(0, 0);
    ras.r.ProceduralFill(t.row, t.x0, t.x1, 1.5f, 1.5f, p, p, uv, uv, &ras.script);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = y == t.row && x >= t.first && x < t.end;
        EXPECT_EQ(ras.r.GetValue(x, y), in ? 0xFF010203u : 0u) << t.name << " " << x << "," << y;
        EXPECT_EQ(ras.heights[(size_t)y * 8 + x], in ? 77 : 0) << t.name << " " << x << "," << y;
        if (in) {
          EXPECT_NEAR(ras.r.GetZ(x, y), 1.5f, 1e-4f) << t.name;
        }
      }
  }
}

// The script reads p.w and uv.w spread over the clipped span: with z = 1 at
// both ends w is 0.999 / 0.9999999 and the point runs from p0 to p1.
TEST(ProceduralRaster, SpanHandsTheWeightedPointToTheScript) {
  Raster ras(4, 1, "int Color()\n{\nreturn rgb(x,u,0);\n}\nint Bump()\n{\nreturn y;\n}\n");
  const CVector p0 = {0, 10, 0}, p1 = {200, 10, 0};
  CVector2 uv0, uv1;
  uv0.Init(100, 0), uv1.Init(100, 0);
  ras.r.ProceduralFill(0, 0, 4, 1.0f, 1.0f, p0, p1, uv0, uv1, &ras.script);
  // w = (1 - 1000) / (0.0001 - 1000); x = 50 k w, u = 100 w (both truncated).
  const double w = (1.0 - 1000.0) / (0.0001 - 1000.0);
  for (int k = 0; k < 4; ++k) {
    const uint32_t c = ras.r.GetValue(k, 0);
    EXPECT_NEAR((double)((c >> 16) & 0xFF), floor(50.0 * k * w), 1.0) << k;
    EXPECT_EQ((c >> 8) & 0xFF, 99u) << k;  // 100 w just below 100
    EXPECT_EQ(ras.heights[k], 9) << k;     // 10 w
  }
}

TEST(ProceduralRaster, TrianglesRunningClockwiseFillBelowTheirSlope) {
  struct Case {
    const char* name;
    CVector s[3];
    int shift;   // the triangle x + y < 8 moved by -shift on both axes
    bool drawn;
  } cases[] = {
      {"clockwise", {{0, 0, 1.5f}, {8, 0, 1.5f}, {0, 8, 1.5f}}, 0, true},
      {"rotated corners", {{8, 0, 1.5f}, {0, 8, 1.5f}, {0, 0, 1.5f}}, 0, true},
      {"counter-clockwise", {{0, 0, 1.5f}, {0, 8, 1.5f}, {8, 0, 1.5f}}, 0, false},
      {"above and left of the surface", {{-3, -3, 1.5f}, {5, -3, 1.5f}, {-3, 5, 1.5f}}, 3, true},
      {"behind the eye", {{0, 0, -1.0f}, {8, 0, -1.0f}, {0, 8, -1.0f}}, 0, false},
  };
  for (const Case& c : cases) {
    Raster ras(10, 10);
    const CVector p = {0, 0, 0};
    CVector2 uv;
    uv.Init(0, 0);
    ras.r.PrimitiveProceduralMapping(c.s[0], c.s[1], c.s[2], p, p, p, uv, uv, uv, &ras.script);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(ras.Covered(x, y), c.drawn && (x + c.shift) + (y + c.shift) < 8) << c.name << " " << x << "," << y;
  }
}

TEST(ProceduralRaster, NearerTriangleWinsInEitherOrder) {
  const char* script = "int Color()\n{\nreturn rgb(z,0,0);\n}\nint Bump()\n{\nreturn z;\n}\n";
  for (int nearFirst = 0; nearFirst < 2; ++nearFirst) {
    Raster ras(8, 8, script);
    CVector2 uv;
    uv.Init(0, 0);
    const CVector pNear = {0, 0, 50}, pFar = {0, 0, 90};
    const CVector a = {0, 0, 1.2f}, b = {8, 0, 1.2f}, c = {0, 8, 1.2f};
    const CVector d = {0, 0, 1.8f}, e = {8, 0, 1.8f}, f = {0, 8, 1.8f};
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == (nearFirst == 1))
        ras.r.PrimitiveProceduralMapping(a, b, c, pNear, pNear, pNear, uv, uv, uv, &ras.script);
      else
        ras.r.PrimitiveProceduralMapping(d, e, f, pFar, pFar, pFar, uv, uv, uv, &ras.script);
    }
    EXPECT_EQ((ras.r.GetValue(1, 1) >> 16) & 0xFF, 49u) << nearFirst;  // 50 w, truncated
    EXPECT_EQ(ras.heights[9], 49) << nearFirst;
  }
}

// ---------------------------------------------------------------- baking

class ProceduralBake : public SlotSceneTest {
 protected:
  void SetUp() override {
    SlotSceneTest::SetUp();
    memset(texcoo, 0, sizeof texcoo);
  }
  void TearDown() override {
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      free(Scene.BumpMaps[s].Pixels);
      Scene.BumpMaps[s] = TextureSlot{};
    }
    SlotSceneTest::TearDown();
  }
};

// Everything a refusal must leave alone.
struct Snapshot {
  std::vector<float> values;
  explicit Snapshot(const CObject3D& o) {
    values.push_back((float)o.nVertices);
    values.push_back((float)o.nFaces);
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      for (float f : {v.Stok.x, v.Stok.y, v.Stok.z, v.Stok0.x, v.Stok0.y, v.Stok0.z, v.Map.x, v.Map.y})
        values.push_back(f);
    }
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      for (float v : {f.mp0.x, f.mp0.y, f.mp1.x, f.mp1.y, f.mp2.x, f.mp2.y, (float)f.nT, (float)f.v0, (float)f.v1,
                      (float)f.v2})
        values.push_back(v);
    }
  }
  size_t FirstDifference(const Snapshot& o) const {
    for (size_t i = 0; i < values.size() && i < o.values.size(); ++i)
      if (memcmp(&values[i], &o.values[i], sizeof(float))) return i;
    return values.size();
  }
  bool operator==(const Snapshot& o) const {
    return values.size() == o.values.size() &&
           memcmp(values.data(), o.values.data(), values.size() * sizeof(float)) == 0;
  }
};

void TexturedCube(CObject3D* o, float sx, float sy, float sz) {
  o->Cube(sx, sy, sz);
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 5;
}

// Placements with a size: the charts (texcoo is cleared before each bake).
int ChartCount() {
  int n = 0;
  while (n < TEXCOO_COUNT && texcoo[n].w > 0) ++n;
  return n;
}

bool InRect(const TexCooRecord& r, const CVector2& m) {
  const float e = 1e-5f;
  return m.x >= r.x - e && m.x <= r.x + r.w + e && m.y >= r.y - e && m.y <= r.y + r.h + e;
}

// The chart whose rectangle holds all three corners of face i, -1 for none.
int ChartOf(const CObject3D& o, int i, int charts) {
  const CFace& f = o.Faces[i];
  for (int k = 0; k < charts; ++k)
    if (InRect(texcoo[k], o.Vertices[f.v0].Map) && InRect(texcoo[k], o.Vertices[f.v1].Map) &&
        InRect(texcoo[k], o.Vertices[f.v2].Map))
      return k;
  return -1;
}

int Bake(CObject3D* o, const char* script, int size) {
  Procedural p;
  EXPECT_TRUE(p.Init(script));
  const int slot = GenerateTextureFromVerticesProceduralColor(o, &p, size);
  p.Free();
  return slot;
}

// Two triangles at right angles on the edge (0, 0, 0)-(1, 0, 0); the corner
// (0, 0, 0) gets the chart-local pair (0, 1/2) in both charts.
void Fold(CObject3D* o) {
  o->Init(4, 2);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(-1, -1, -1);
  o->Vertices[3].Stok.Init(-1, -1, 1);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(1, 0, 3);
  o->SetFaces();
  o->CalculateNormals(-1);
}

// A unit cube: six square charts of trunc((1/sqrt 3)^1.17 x 512 + 1) = 270
// texels a side (python: exp(1.17 log(1/sqrt 3)) x 512 + 1 = 270.25), each
// holding a side's two faces; a fine sphere floods into one chart.
TEST_F(ProceduralBake, CubeMakesSixChartsAndASphereOne) {
  enum Shape { kCube, kSphere };
  struct Case {
    const char* name;
    Shape shape;
    int charts, side;  // side 0: not checked
    size_t faces;      // faces a chart, all facing one way; 0: not checked
  } cases[] = {{"unit cube", kCube, 6, 270, 2}, {"fine sphere", kSphere, 1, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    Obj o;
    if (c.shape == kSphere) {
      o.Sphere(1, 40);
      o.CalculateNormals(-1);
    } else {
      TexturedCube(&o, 1, 1, 1);
    }
    const int slot = Bake(&o, kConstant, 512);
    ASSERT_EQ(slot, 0) << c.name;
    ASSERT_EQ(ChartCount(), c.charts) << c.name;
    const TextureSlot& t = Scene.Textures[slot];
    ASSERT_TRUE(t.Present && t.Pixels) << c.name;
    for (int k = 0; k < c.charts && c.side; ++k) {
      EXPECT_EQ(lroundf(texcoo[k].w * t.Width), c.side) << c.name << " chart " << k;
      EXPECT_EQ(lroundf(texcoo[k].h * t.Height), c.side) << c.name << " chart " << k;
    }
    std::vector<std::vector<int>> members((size_t)c.charts);
    for (int i = 0; i < o.nFaces; ++i) {
      EXPECT_EQ(o.Faces[i].nT, slot) << c.name << " face " << i;
      const int k = ChartOf(o, i, c.charts);
      ASSERT_GE(k, 0) << c.name << " face " << i;
      members[k].push_back(i);
    }
    for (const std::vector<int>& m : members) {
      if (!c.faces) break;
      ASSERT_EQ(m.size(), c.faces) << c.name;
      for (int i : m) EXPECT_GT(o.Faces[m[0]].Norm.dot(o.Faces[i].Norm), 0.999f) << c.name;
    }
    EXPECT_EQ(o.Modified, 1) << c.name;
    TearDown();
  }
}

// Texels no chart covers are transparent black with height 0; covered ones
// carry the script's colour word and height.
TEST_F(ProceduralBake, UncoveredTexelsAreTransparentBlackWithHeightZero) {
  Obj o;
  TexturedCube(&o, 1, 0.5f, 0.75f);
  const int slot = Bake(&o, kConstant, 512);
  ASSERT_GE(slot, 0);
  const TextureSlot& t = Scene.Textures[slot];
  const TextureSlot& b = Scene.BumpMaps[slot];
  ASSERT_TRUE(t.Pixels && b.Present && b.Pixels);
  ASSERT_EQ(b.Width, t.Width);
  ASSERT_EQ(b.Height, t.Height);
  const int charts = ChartCount();
  ASSERT_EQ(charts, 6);
  const int W = t.Width, H = t.Height;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* p = t.Pixels + ((size_t)y * W + x) * 4;
      const unsigned char h = b.Pixels[(size_t)y * W + x];
      bool inChart = false;
      for (int k = 0; k < charts && !inChart; ++k) {
        const TexCooRecord& r = texcoo[k];
        inChart = x >= lroundf(r.x * W) && x < lroundf((r.x + r.w) * W) && y >= lroundf(r.y * H) &&
                  y < lroundf((r.y + r.h) * H);
      }
      const bool covered = p[3] != 0;
      ASSERT_TRUE(inChart || !covered) << x << "," << y;
      if (covered) {
        ASSERT_TRUE(p[0] == 1 && p[1] == 2 && p[2] == 3 && p[3] == 255 && h == 77) << x << "," << y;
      } else {
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && h == 0) << x << "," << y;
      }
    }
  for (int k = 0; k < charts; ++k) {
    const TexCooRecord& r = texcoo[k];
    const int cx = (int)((r.x + r.w / 2) * W), cy = (int)((r.y + r.h / 2) * H);
    EXPECT_EQ(t.Pixels[((size_t)cy * W + cx) * 4 + 3], 255) << "centre of chart " << k;
  }
}

// Seeded points with barycentric weights of at least 0.2 in every face (clear
// of the chart borders), the texels under them through the new mapping, and
// the colours there against python's evaluation of the formula at the point
// under each texel's centre.
void CheckAgainstPython(const CObject3D& o, int slot, const char* name) {
  const TextureSlot& t = Scene.Textures[slot];
  const int W = t.Width, H = t.Height;
  unsigned seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  std::vector<CVector> points;
  std::vector<int> texels;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVertex *A = &o.Vertices[f.v0], *B = &o.Vertices[f.v1], *C = &o.Vertices[f.v2];
    for (int n = 0; n < 2; ++n) {
      const float a = 0.2f + 0.4f * next(), b = 0.2f + (0.6f - a) * next(), cw = 1 - a - b;
      const float u = a * A->Map.x + b * B->Map.x + cw * C->Map.x, v = a * A->Map.y + b * B->Map.y + cw * C->Map.y;
      const int tx = (int)(u * W), ty = (int)(v * H);
      // The point under the texel's centre, from the face's mapping.
      const float px = (tx + 0.5f) / W, py = (ty + 0.5f) / H;
      const float d = (B->Map.x - A->Map.x) * (C->Map.y - A->Map.y) - (C->Map.x - A->Map.x) * (B->Map.y - A->Map.y);
      ASSERT_NE(d, 0.0f) << name;
      const float lb = ((px - A->Map.x) * (C->Map.y - A->Map.y) - (C->Map.x - A->Map.x) * (py - A->Map.y)) / d;
      const float lc = ((B->Map.x - A->Map.x) * (py - A->Map.y) - (px - A->Map.x) * (B->Map.y - A->Map.y)) / d;
      points.push_back(A->Stok + lb * (B->Stok - A->Stok) + lc * (C->Stok - A->Stok));
      texels.push_back(ty * W + tx);
    }
  }
  std::string command = std::string("/usr/bin/python3 -c 'import sys\na=[float(s) for s in sys.argv[1:]]\n") +
                        "for i in range(0,len(a),3):\n x,y,z=a[i:i+3]\n print(" + kLinearPython + ")' ";
  for (const CVector& p : points) {
    char buf[96];
    snprintf(buf, sizeof buf, "%.9g %.9g %.9g ", p.x, p.y, p.z);
    command += buf;
  }
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << name;
  for (size_t k = 0; k < points.size(); ++k) {
    int r = -1, g = -1, bl = -1;
    ASSERT_EQ(fscanf(pipe, "%d %d %d", &r, &g, &bl), 3) << name << " " << k;
    const unsigned char* p = t.Pixels + (size_t)texels[k] * 4;
    EXPECT_NEAR(p[0], r, 1) << name << " point " << k;
    EXPECT_NEAR(p[1], g, 1) << name << " point " << k;
    EXPECT_NEAR(p[2], bl, 1) << name << " point " << k;
    EXPECT_EQ(p[3], 255) << name << " point " << k;
  }
  pclose(pipe);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nT, slot) << name;
}

// Seeded points well inside every face, found in the atlas through the new
// mapping; the texel there has the colour python computes from the point. The
// fold checks a vertex two charts give the same chart-local pair: each chart's
// faces must reach it in their own rectangle.
TEST_F(ProceduralBake, AtlasColoursMatchThePythonFormulaThroughTheNewMapping) {
  const char* cases[] = {"welded box through the command", "fold sharing a corner's chart pair"};
  for (const char* name : cases) {
    SetUp();
    Obj o;
    int slot = -1;
    if (name == cases[0]) {
      TexturedCube(&o, 1, 0.6f, 0.8f);
      // One mapping everywhere: the weld keeps eight corners, each shared by three charts.
      for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0, 0);
      for (int i = 0; i < o.nFaces; ++i) o.Faces[i].mp0.Init(0, 0), o.Faces[i].mp1 = o.Faces[i].mp2 = o.Faces[i].mp0;
      slot = ProcessTextureProcedural(&o, kLinear, 512);
    } else {
      Fold(&o);
      slot = Bake(&o, kLinear, 512);
    }
    ASSERT_GE(slot, 0) << name;
    CheckAgainstPython(o, slot, name);
    TearDown();
  }
}

// The script samples the images of each face's own slot: slot 1 (a colour and
// a height), slot 2 (a colour, no height) and an index past the slots (none).
TEST_F(ProceduralBake, ScriptSamplesTheImagesOfEachFacesSlot) {
  const unsigned char colours[3][3] = {{200, 40, 9}, {7, 150, 90}, {0, 0, 0}};
  for (int s = 1; s <= 2; ++s) {
    PatternTexture(s, 4, 4, 255);
    for (int k = 0; k < 16; ++k) memcpy(Scene.Textures[s].Pixels + 4 * k, colours[s - 1], 3);
  }
  TextureSlot& b = Scene.BumpMaps[1];
  b.Pixels = (unsigned char*)malloc(16);
  memset(b.Pixels, 33, 16);
  b.Width = b.Height = 4, b.Present = 1;
  const short slots[3] = {1, 2, 600};
  const int heights[3] = {33, 0, 0};
  Obj o;
  TexturedCube(&o, 1, 1, 1);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = slots[(i / 2) % 3];
  const int slot = Bake(&o,
                        "int Color()\n{\nreturn rgb(textureR(u,v),textureG(u,v),textureB(u,v));\n}\n"
                        "int Bump()\n{\nreturn bump(u,v);\n}\n",
                        256);
  ASSERT_EQ(slot, 0);
  const TextureSlot& t = Scene.Textures[slot];
  const TextureSlot& h = Scene.BumpMaps[slot];
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector2 a = o.Vertices[f.v0].Map, c = o.Vertices[f.v1].Map, d = o.Vertices[f.v2].Map;
    const int x = (int)((a.x + c.x + d.x) / 3 * t.Width), y = (int)((a.y + c.y + d.y) / 3 * t.Height);
    const unsigned char* p = t.Pixels + ((size_t)y * t.Width + x) * 4;
    const int k = (i / 2) % 3;
    const unsigned char* want = colours[k];
    EXPECT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2] && p[3] == 255) << "face " << i;
    EXPECT_EQ(h.Pixels[(size_t)y * t.Width + x], heights[k]) << "face " << i;
  }
}

// A group whose projection is not a number makes no chart: its faces are
// mapped into chart 0 (not through the record their old texture index names).
TEST_F(ProceduralBake, DiscardedGroupIsMappedIntoChartZero) {
  Obj cube;
  TexturedCube(&cube, 1, 1, 1);
  Obj o;
  o.Init(cube.nVertices + 3, cube.nFaces + 1);
  for (int i = 0; i < cube.nVertices; ++i) o.Vertices[i] = cube.Vertices[i];
  for (int i = 0; i < cube.nFaces; ++i) o.Faces[i] = cube.Faces[i];
  const float nan = NAN;
  for (int k = 0; k < 3; ++k) {
    CVertex& v = o.Vertices[cube.nVertices + k];
    v = cube.Vertices[0];
    v.Stok.Init(nan, nan, nan);
    v.Map.Init(0.5f, 0.5f);
  }
  CFace& f = o.Faces[cube.nFaces];
  f = cube.Faces[0];
  f.Init(cube.nVertices, cube.nVertices + 1, cube.nVertices + 2);
  f.Norm.Init(nan, nan, nan);
  f.nT = 3;
  f.mp0.Init(0.5f, 0.5f), f.mp1.Init(0.5f, 0.5f), f.mp2.Init(0.5f, 0.5f);
  o.SetFaces();
  const int slot = Bake(&o, kConstant, 256);
  ASSERT_GE(slot, 0);
  ASSERT_EQ(ChartCount(), 6);
  const CFace& g = o.Faces[cube.nFaces];
  EXPECT_EQ(g.nT, slot);
  for (int v : {g.v0, g.v1, g.v2}) {
    const CVector2 m = o.Vertices[v].Map;
    EXPECT_NEAR(m.x, texcoo[0].x + 0.5f * texcoo[0].w, 1e-5f);
    EXPECT_NEAR(m.y, texcoo[0].y + 0.5f * texcoo[0].h, 1e-5f);
    EXPECT_FALSE(InRect(texcoo[3], m));
  }
}

// Refusals: the object, the slots and the placements stay as they were.
TEST_F(ProceduralBake, RefusalsChangeNothing) {
  enum Kind { kNoFreeSlot, kTooManyCharts, kTooLarge, kCornerOutside, kBadScript, kNoSize };
  struct Case {
    const char* name;
    Kind kind;
    const char* message;  // "" for none
  } cases[] = {
      {"every slot in use", kNoFreeSlot, "Can not insert a new texture."},
      {"one group more than a 16-bit index holds", kTooManyCharts, "Too many texture charts."},
      {"17 charts of 2048 x 2048 texels", kTooLarge, "The texture would be too large."},
      {"a corner outside the vertex array", kCornerOutside, ""},
      {"a script that does not compile", kBadScript, "Script is incorrect."},
      {"size 0", kNoSize, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    Obj o;
    if (c.kind == kTooManyCharts) {
      // Separate triangles, each a group of its own.
      const int n = PROCEDURAL_MAX_CHARTS + 1;
      o.Init(3 * n, n);
      for (int i = 0; i < n; ++i) {
        const float x = (float)(i % 256), y = (float)(i / 256);
        o.Vertices[3 * i].Stok.Init(x, y, 0);
        o.Vertices[3 * i + 1].Stok.Init(x + 0.5f, y, 0);
        o.Vertices[3 * i + 2].Stok.Init(x, y + 0.5f, 0);
        o.Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
        o.Faces[i].nT = 2;
      }
      o.SetFaces();
      o.CalculateNormals(-1);
    } else if (c.kind == kTooLarge) {
      // Separate parallel unit squares, each a chart of 2048 texels a side at size 4096.
      const int n = 17;
      o.Init(4 * n, 2 * n);
      for (int i = 0; i < n; ++i) {
        const float z = 0.01f * (float)i;
        o.Vertices[4 * i].Stok.Init(0, 0, z);
        o.Vertices[4 * i + 1].Stok.Init(1, 0, z);
        o.Vertices[4 * i + 2].Stok.Init(1, 1, z);
        o.Vertices[4 * i + 3].Stok.Init(0, 1, z);
        o.Faces[2 * i].Init(4 * i, 4 * i + 1, 4 * i + 2);
        o.Faces[2 * i + 1].Init(4 * i, 4 * i + 2, 4 * i + 3);
      }
      o.SetFaces();
      o.CalculateNormals(-1);
    } else {
      TexturedCube(&o, 1, 1, 1);
    }
    if (c.kind == kCornerOutside) o.Faces[4].v2 = o.nVertices;
    if (c.kind == kNoFreeSlot)
      for (int s = 0; s < SCENE_SLOTS; ++s) PatternTexture(s, 4, 4, 255);
    texcoo[0] = TexCooRecord{0.25f, 0.5f, 0.125f, 0.0625f, 1};
    o.Modified = 0;
    const Snapshot before(o);
    const bool full = c.kind == kNoFreeSlot;
    const int size = c.kind == kNoSize ? 0 : c.kind == kTooLarge ? 4096 : 256;
    const char* script = c.kind == kBadScript ? "int Color()\n{\nreturn rgb(255,0,;\n}\n" : kConstant;
    // Through the command and, with a script that compiles, directly.
    EXPECT_EQ(ProcessTextureProcedural(&o, script, size), -1) << c.name;
    EXPECT_STREQ(POK_INFO_Text, c.message) << c.name;
    if (c.kind != kBadScript) {
      POK_INFO_Text[0] = 0;
      EXPECT_EQ(Bake(&o, kConstant, size), -1) << c.name;
      EXPECT_STREQ(POK_INFO_Text, c.message) << c.name;
    }
    EXPECT_TRUE(Snapshot(o) == before) << c.name << " " << Snapshot(o).FirstDifference(before);
    EXPECT_EQ(o.Modified, 0) << c.name;
    EXPECT_EQ(Scene.Textures[0].Present == 1, full) << c.name;
    EXPECT_FALSE(Scene.BumpMaps[0].Present) << c.name;
    EXPECT_EQ(texcoo[0].x, 0.25f) << c.name;
    EXPECT_EQ(texcoo[0].turned, 1) << c.name;
    TearDown();
  }
}

}  // namespace proctex_test
