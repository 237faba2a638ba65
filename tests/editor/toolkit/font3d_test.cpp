// Extruded 3D text on DejaVu Sans: curve flattening, outlines and holes, closed
// glyph meshes, advances, parts, string meshes and the capacity refusals.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/toolkit/font3d.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "render/vertexbuffer.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Metrics read by make_font3d.py through python3-freetype.
struct Metrics {
  long advance, bearingY;
  int contours, points;
  long xmin, xmax, area;  // area: of the raw contours, exact when all points are on the curve
  int on;
};
std::map<int, Metrics> ReadMetrics() {
  std::map<int, Metrics> m;
  FILE* f = fopen(VELMORA_FIXTURES "/font3d/dejavu_sans_metrics.txt", "r");
  if (!f) return m;
  int code;
  Metrics x;
  while (fscanf(f, "%d %ld %ld %d %d %ld %ld %ld %d", &code, &x.advance, &x.bearingY, &x.contours, &x.points, &x.xmin,
                &x.xmax, &x.area, &x.on) == 9)
    m[code] = x;
  fclose(f);
  return m;
}

// Vertices welded by position: index of each vertex's first coincident one.
std::vector<int> Weld(const CObject3D* o) {
  std::map<std::tuple<float, float, float>, int> seen;
  std::vector<int> id((size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    id[(size_t)i] = seen.emplace(std::make_tuple(p.x, p.y, p.z), i).first->second;
  }
  return id;
}

// Edges of the welded mesh used by other than two faces.
int OpenEdges(const CObject3D* o) {
  const std::vector<int> id = Weld(o);
  std::map<std::pair<int, int>, int> uses;
  for (int f = 0; f < o->nFaces; ++f) {
    const int c[3] = {id[(size_t)o->Faces[f].v0], id[(size_t)o->Faces[f].v1], id[(size_t)o->Faces[f].v2]};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      ++uses[{a < b ? a : b, a < b ? b : a}];
    }
  }
  int open = 0;
  for (const auto& e : uses) open += e.second != 2;
  return open;
}

// Faces of the welded mesh without a neighbour across some edge, by the mesh
// library's own adjacency.
int FacesWithoutNeighbour(const CObject3D* o) {
  const std::vector<int> id = Weld(o);
  std::vector<int> slot((size_t)o->nVertices, -1);
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (id[(size_t)i] == i) slot[(size_t)i] = n++;
  CObject3D w;
  w.Init(n, o->nFaces);
  for (int i = 0; i < o->nVertices; ++i)
    if (slot[(size_t)i] >= 0) w.Vertices[slot[(size_t)i]].Stok = o->Vertices[i].Stok;
  for (int f = 0; f < o->nFaces; ++f)
    w.Faces[f].Init(slot[(size_t)id[(size_t)o->Faces[f].v0]], slot[(size_t)id[(size_t)o->Faces[f].v1]],
                    slot[(size_t)id[(size_t)o->Faces[f].v2]]);
  w.SetFaces();
  w.SetF012();
  int open = 0;
  for (int f = 0; f < w.nFaces; ++f) open += w.Faces[f].f01 < 0 || w.Faces[f].f12 < 0 || w.Faces[f].f20 < 0;
  w.Free();
  return open;
}

// Connected pieces of the welded mesh.
int Pieces(const CObject3D* o) {
  const std::vector<int> id = Weld(o);
  std::vector<int> up((size_t)o->nVertices);
  std::iota(up.begin(), up.end(), 0);
  auto find = [&](int a) {
    while (up[(size_t)a] != a) a = up[(size_t)a] = up[(size_t)up[(size_t)a]];
    return a;
  };
  for (int f = 0; f < o->nFaces; ++f) {
    up[(size_t)find(id[(size_t)o->Faces[f].v1])] = find(id[(size_t)o->Faces[f].v0]);
    up[(size_t)find(id[(size_t)o->Faces[f].v2])] = find(id[(size_t)o->Faces[f].v0]);
  }
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) n += id[(size_t)i] == i && find(i) == i;
  return n;
}

class Font3DTest : public ::testing::Test {
 protected:
  std::unique_ptr<CFont3DManager> g{new CFont3DManager};
  void SetUp() override {
    g->init(0);
    ASSERT_TRUE(g->load(kFont));
  }
  CObject3D* Char(char c) { return g->getChar((unsigned char)c); }
};

TEST(Bezier3Test, DetailsGiveTheCurvePoints) {
  struct Case {
    float steps;
    std::vector<float> t;
  } cases[] = {{0.5f, {0}}, {1, {0}}, {2, {0, 0.5f}}, {2.5f, {0, 0.4f, 0.8f}}, {4, {0, 0.25f, 0.5f, 0.75f}}};
  const CVector2 p0{{0}, {0}}, p1{{1}, {2}}, p2{{2}, {0}};
  for (const Case& c : cases) {
    std::vector<CVertex> V(16);
    CFigure fig;
    int count = 0;
    ASSERT_TRUE(Bezier3(p0, p1, p2, c.steps, &fig, V.data(), &count, 16));
    ASSERT_EQ(count, (int)c.t.size()) << c.steps;
    for (int k = 0; k < count; ++k) {
      const float t = c.t[(size_t)k], u = 1 - t;
      EXPECT_NEAR(V[(size_t)k].Stok.x, 2 * t * u * 1 + t * t * 2, 1e-6) << c.steps;
      EXPECT_NEAR(V[(size_t)k].Stok.z, 2 * t * u * 2, 1e-6) << c.steps;
      EXPECT_EQ(V[(size_t)k].Stok.y, 0);
    }
    EXPECT_EQ(fig.Count(), count);
    fig.Free();
  }
  // A full array refuses the rest.
  std::vector<CVertex> V(2);
  CFigure fig;
  int count = 0;
  EXPECT_FALSE(Bezier3(p0, p1, p2, 4, &fig, V.data(), &count, 2));
  EXPECT_EQ(count, 2);
  fig.Free();
}

TEST_F(Font3DTest, AdvancesAndOffsetsFollowTheFont) {
  const std::map<int, Metrics> m = ReadMetrics();
  ASSERT_EQ(m.size(), 4u);
  // The space has no mesh and advances by the font's advance.
  EXPECT_EQ(Char(' '), nullptr);
  g->genChar(' ', g->details, 0);
  EXPECT_FLOAT_EQ(g->getHorizontalAdvanceChar(' '), m.at(32).advance / 8192.0f);
  // Other glyphs advance by their mesh width plus a quarter of frontlen.
  for (char c : {'i', 'o', '8'}) {
    CObject3D* mesh = Char(c);
    ASSERT_NE(mesh, nullptr) << c;
    EXPECT_FLOAT_EQ(g->getHorizontalAdvanceChar(c), mesh->Bounding(0) + g->frontlen * 0.25f) << c;
    EXPECT_FLOAT_EQ(g->topOffset[(unsigned char)c], floorf(m.at(c).bearingY / 64.0f)) << c;
    EXPECT_FLOAT_EQ(g->getVerticalOffsetChar(c), g->ascent / 128.0f - floorf(m.at(c).bearingY / 64.0f)) << c;
  }
}

TEST_F(Font3DTest, StraightGlyphCapMatchesTheOutline) {
  // The i of DejaVu Sans has only points on the curve: its front cap covers the
  // outline's area exactly and its width is the outline's, in ems.
  const std::map<int, Metrics> m = ReadMetrics();
  const Metrics& i = m.at('i');
  ASSERT_EQ(i.on, 1);
  CObject3D* mesh = Char('i');
  ASSERT_NE(mesh, nullptr);
  double area = 0;
  for (int f = 0; f < mesh->nFaces; ++f) {
    const CVector& a = mesh->Vertices[mesh->Faces[f].v0].Stok;
    const CVector& b = mesh->Vertices[mesh->Faces[f].v1].Stok;
    const CVector& c = mesh->Vertices[mesh->Faces[f].v2].Stok;
    if (a.y != g->bonderlen || b.y != g->bonderlen || c.y != g->bonderlen) continue;
    area += fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2;
  }
  EXPECT_NEAR(area, i.area / (8192.0 * 8192.0), 1e-5);
  EXPECT_NEAR(mesh->Bounding(0), (i.xmax - i.xmin) / 8192.0, 1e-6);
  EXPECT_NEAR(g->getHorizontalAdvanceChar('i'), (i.xmax - i.xmin) / 8192.0 + 0.015 / 4, 1e-6);
}

TEST_F(Font3DTest, OutlinesAndHolesMakeClosedMeshes) {
  // i: two outlines, two pieces; o: an outline and its hole (listed before the
  // outline in this font), one piece whose hole has no cap; 8: two holes.
  struct Case {
    char c;
    int pieces;
  } cases[] = {{'i', 2}, {'o', 1}, {'8', 1}, {'B', 1}, {'A', 1}, {'%', 3}};
  for (bool rim : {false, true}) {
    g->clean();
    g->setParams(9, rim ? 1 : 0);
    for (const Case& k : cases) {
      CObject3D* mesh = Char(k.c);
      ASSERT_NE(mesh, nullptr) << k.c;
      EXPECT_GT(mesh->nFaces, 0) << k.c;
      EXPECT_EQ(OpenEdges(mesh), 0) << k.c << " rim " << rim;
      EXPECT_EQ(FacesWithoutNeighbour(mesh), 0) << k.c << " rim " << rim;
      EXPECT_EQ(Pieces(mesh), k.pieces) << k.c << " rim " << rim;
    }
  }
  // No front cap triangle covers the middle of the o.
  g->clean();
  CObject3D* o = Char('o');
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    x0 = fminf(x0, p.x), x1 = fmaxf(x1, p.x), z0 = fminf(z0, p.z), z1 = fmaxf(z1, p.z);
  }
  const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
  for (int f = 0; f < o->nFaces; ++f) {
    const CVector& a = o->Vertices[o->Faces[f].v0].Stok;
    const CVector& b = o->Vertices[o->Faces[f].v1].Stok;
    const CVector& c = o->Vertices[o->Faces[f].v2].Stok;
    if (a.y != g->bonderlen || b.y != g->bonderlen || c.y != g->bonderlen) continue;
    auto side = [&](const CVector& p, const CVector& q) { return (q.x - p.x) * (cz - p.z) - (q.z - p.z) * (cx - p.x); };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    EXPECT_FALSE((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) << "face " << f;
  }
}

TEST_F(Font3DTest, RimWidensTheLetterAndPartsColourAndTag) {
  const float plain = Char('o')->Bounding(0);
  const int plainVertices = Char('o')->nVertices;
  g->clean();
  g->setParams(9, 1);
  g->setParams(7, 40);                 // frontlen 0.04
  g->setParams(4, 1, 0x0000FF);        // rim colour red
  g->setParams(4, 2, 7);               // rim bands tagged, texture 7
  CObject3D* rim = Char('o');
  EXPECT_NEAR(rim->Bounding(0), plain + 0.04f, 0.004f);
  EXPECT_FLOAT_EQ(g->getHorizontalAdvanceChar('o'), rim->Bounding(0) + 0.01f);
  EXPECT_GT(rim->nVertices, plainVertices);
  int tagged = 0, red = 0;
  for (int f = 0; f < rim->nFaces; ++f)
    if (rim->Faces[f].tag == 1) {
      ++tagged;
      EXPECT_EQ(rim->Faces[f].nT, 7);
    }
  for (int i = 0; i < rim->nVertices; ++i) red += rim->Vertices[i].Diffuse.r == 1 && rim->Vertices[i].Diffuse.g == 0;
  EXPECT_GT(tagged, 0);
  EXPECT_GT(red, 0);
  // clean() puts the parts back to white, untagged.
  g->clean();
  EXPECT_EQ(g->partTagTexture[4], -1);
  EXPECT_EQ(g->partColour[4].g, 1);
}

TEST_F(Font3DTest, StringMeshIsCentredAndSpacesOnlyAdvance) {
  ASSERT_TRUE(g->genString("   "));
  ASSERT_NE(g->stringMesh, nullptr);
  EXPECT_EQ(g->stringMesh->nFaces, 0);
  ASSERT_TRUE(g->genString("io io"));
  CObject3D* s = g->stringMesh;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nFaces, 2 * (Char('i')->nFaces + Char('o')->nFaces));
  float x0 = 1e9f, x1 = -1e9f;
  for (int i = 0; i < s->nVertices; ++i) x0 = fminf(x0, s->Vertices[i].Stok.x), x1 = fmaxf(x1, s->Vertices[i].Stok.x);
  EXPECT_NEAR(x0 + x1, 0, 1e-4);
  const float width = 2 * (g->advance['i'] + g->advance['o']) + g->advance[' '] - g->advance['o'] +
                      Char('o')->Bounding(0);
  EXPECT_NEAR(x1 - x0, width, 1e-3);
  EXPECT_EQ(OpenEdges(s), 0);
}

TEST_F(Font3DTest, CapacitiesPastTheLimitsAreRefused) {
  // 100,000 pieces a curve pass the 20,000 outline points: no mesh, font advance.
  const std::map<int, Metrics> m = ReadMetrics();
  g->setParams(11, 100000);
  EXPECT_EQ(Char('o'), nullptr);
  EXPECT_FLOAT_EQ(g->getHorizontalAdvanceChar('o'), m.at('o').advance / 8192.0f);
  EXPECT_TRUE(g->genString("o"));
  EXPECT_EQ(g->stringMesh->nFaces, 0);
  // A string whose letters pass 50,000 faces makes no mesh.
  g->clean();
  g->setParams(11, 40);
  const int faces = Char('8')->nFaces;
  ASSERT_GT(faces, 0);
  const std::string text((size_t)(50000 / faces + 1), '8');
  EXPECT_FALSE(g->genString(text.c_str()));
  EXPECT_EQ(g->stringMesh, nullptr);
}

// FNV-1a over every field of a mesh's vertices and faces but the cached
// corner pointers, and over the advances of the given characters.
struct Hash {
  unsigned long long h = 1469598103934665603ull;
  template <class T>
  void Put(const T& x) {
    const unsigned char* b = (const unsigned char*)&x;
    for (size_t i = 0; i < sizeof x; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Put(const CVector& v) { Put(v.x), Put(v.y), Put(v.z); }
  void Put(const CVector2& v) { Put(v.x), Put(v.y); }
  void Put(const CRGBA& c) { Put(c.r), Put(c.g), Put(c.b), Put(c.a); }
};
unsigned long long MeshHash(const CObject3D* o, const CFont3DManager& g, const char* text) {
  Hash h;
  h.Put(o->nVertices), h.Put(o->nFaces);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    h.Put(v.Stok), h.Put(v.Stok0), h.Put(v.Calc), h.Put(v.Norm), h.Put(v.NormCalc), h.Put(v.Map), h.Put(v.Diffuse);
    h.Put(v.Map2), h.Put(v.tag), h.Put(v.tag2), h.Put(v.flags), h.Put(v.Group), h.Put(v.coef);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    h.Put(f.v0), h.Put(f.v1), h.Put(f.v2), h.Put(f.Norm), h.Put(f.NormCalc), h.Put(f.tag), h.Put(f.coef);
    h.Put(f.Center), h.Put(f.f01), h.Put(f.f12), h.Put(f.f20), h.Put(f.mp0), h.Put(f.mp1), h.Put(f.mp2);
    h.Put(f.nT), h.Put(f.nT2), h.Put(f.ref), h.Put(f.Cell), h.Put(f.nL), h.Put(f.nLV), h.Put(f.tag2), h.Put(f.flags);
    h.Put(f.shadow), h.Put(f.shadow2), h.Put(f.tag3);
  }
  for (const char* p = text; *p; ++p) h.Put(g.advance[(unsigned char)*p]);
  return h.h;
}

TEST_F(Font3DTest, StringMeshesKeepTheirExactOutput) {
  // Every byte of two string meshes (plain at 4 pieces a curve; rimmed, tagged
  // and coloured at the default 2), as the builder gave them when this test
  // was written: a faster build must give the very same mesh.
  struct Case {
    const char* text;
    bool rim;
    int details;
    int vertices, faces;
    unsigned long long hash;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&%", false, 4, 11646, 11288, 0xc973165f700b0c38ull},
      {"Velmora 3D: gy@8%", true, 2, 3586, 4600, 0x7e12d64528afff32ull},
  };
  for (const Case& c : cases) {
    g->clean();
    g->setParams(9, c.rim ? 1 : 0);
    g->setParams(11, c.details);
    if (c.rim) {
      g->setParams(4, 2, 7);
      g->setParams(3, 1, 0x336699);
    }
    ASSERT_TRUE(g->genString(c.text));
    const CObject3D* s = g->stringMesh;
    EXPECT_EQ(s->nVertices, c.vertices) << c.text;
    EXPECT_EQ(s->nFaces, c.faces) << c.text;
    EXPECT_EQ(MeshHash(s, *g, c.text), c.hash) << c.text;
    int stale = 0;
    for (int i = 0; i < s->nFaces; ++i) {
      const CFace& f = s->Faces[i];
      stale += f.v[0] != s->Vertices + f.v0 || f.v[1] != s->Vertices + f.v1 || f.v[2] != s->Vertices + f.v2;
    }
    EXPECT_EQ(stale, 0) << c.text << ": faces whose corner pointers are not their vertices";
  }
}

class Font3DBuffersTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }
};

TEST_F(Font3DBuffersTest, StringsAndCharactersGetTheirBuffersAndEffects) {
  {
    CFont3DManager g;
    g.init(0);
    g.set(api);
    ASSERT_TRUE(g.load(kFont));
    g.setParams(9, 1);
    g.setParams(4, 2, 3);  // rim bands tagged: drawn with the environment effect
    ASSERT_TRUE(g.genString("Ab"));
    EXPECT_NE(g.stringBuffer, nullptr);
    EXPECT_NE(g.stringTaggedBuffer, nullptr);
    ASSERT_NE(g.getEdgesPrecalc(), nullptr);
    EXPECT_NE(g.stringEnvEffect, nullptr);
    EXPECT_NE(g.edgeEffect, nullptr);
    g.drawPrecalc();
    CMatrix m;
    m.Id();
    g.drawString_c("b A", m);
    EXPECT_NE(g.charBuffers['A'][0], nullptr);
    EXPECT_NE(g.charBuffers['A'][1], nullptr);
    EXPECT_EQ(g.charBuffers[' '][0], nullptr);
    // A new string replaces the old buffers; clean releases everything.
    ASSERT_TRUE(g.genString("b"));
    EXPECT_EQ(g.stringTaggedBuffer != nullptr, true);
    g.clean();
    EXPECT_EQ(g.stringMesh, nullptr);
    EXPECT_EQ(g.charBuffers['A'][0], nullptr);
  }
}

TEST(Font3DNoFace, EverythingRefusesQuietly) {
  CFont3DManager g;
  g.init(0);
  EXPECT_FALSE(g.load("/no/such/font.ttf"));
  EXPECT_FALSE(g.genChar('a', 2, 0));
  EXPECT_EQ(g.getChar('a'), nullptr);
  EXPECT_TRUE(g.genString("abc"));
  EXPECT_EQ(g.stringMesh->nFaces, 0);
}

}  // namespace
