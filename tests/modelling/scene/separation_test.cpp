// Texture separation: the mixed and many-texture refusals, one compact
// island packed into an atlas, a whole-texture quad falling back to island 0,
// the per-island textures, the multi form's island-less texture, refusals
// that change nothing (no free slot, too many islands, a corner outside the
// vertex array) and the filters' masks.
#include "modelling/scene/separation.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/atlas/islands.h"
#include "modelling/atlas/texcoo.h"
#include "render/textureslot.h"
#include "scene_tables.h"

namespace separation_test {

const char kNoFreeSlot[] = "Can not insert a new texture.";

// One triangle of the object: three corners' mappings and its texture.
struct SpTri {
  float uv[3][2];
  short nT;
};

class Separation : public SlotSceneTest {
 protected:
  // A w x h texture in slot s: texel (x, y) is (x, y, s, 200) (low bytes).
  static void Texture(int s, int w, int h) { PatternTexture(s, w, h, 200); }
  static const unsigned char* Texel(int s, int x, int y) {
    const TextureSlot& t = Scene.Textures[s];
    return t.Pixels + ((size_t)y * t.Width + x) * 4;
  }
  static void ExpectTexel(int s, int x, int y, const unsigned char (&want)[4], const char* what) {
    EXPECT_EQ(memcmp(Texel(s, x, y), want, 4), 0) << what << " at " << x << ", " << y;
  }
  // Separate triangles (three vertices each), in the scene's world table.
  static Obj* Tris(const std::vector<SpTri>& tris) {
    Obj* o = new Obj;
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (size_t k = 0; k < tris.size(); ++k) {
      p.push_back({(float)k, 0, 0});
      p.push_back({(float)k + 1, 0, 0});
      p.push_back({(float)k, 1, 0});
      t.push_back({(int)(3 * k), (int)(3 * k + 1), (int)(3 * k + 2)});
    }
    Build(*o, p, t);
    for (size_t k = 0; k < tris.size(); ++k) {
      for (int c = 0; c < 3; ++c) o->Vertices[3 * k + c].Map.Init(tris[k].uv[c][0], tris[k].uv[c][1]);
      o->Faces[k].nT = tris[k].nT;
    }
    o->Modified = 0;
    return o;
  }
  static std::vector<float> Mapping(const CObject3D& o) {
    std::vector<float> m;
    for (int k = 0; k < o.nVertices; ++k) m.push_back(o.Vertices[k].Map.u), m.push_back(o.Vertices[k].Map.v);
    return m;
  }
  static int PresentSlots() {
    int n = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) n += Scene.Textures[s].Present != 0;
    return n;
  }
};

// Inside texels 19 to 28 of a 64 x 64 texture: the island (16, 16, 32, 32).
const SpTri kCompact = {{{0.3f, 0.3f}, {0.45f, 0.3f}, {0.3f, 0.45f}}, 3};
const SpTri kOther = {{{0.55f, 0.55f}, {0.7f, 0.55f}, {0.55f, 0.7f}}, 3};  // island (32, 32, 48, 48)

TEST_F(Separation, RefusedTextureMixesChangeNothing) {
  Texture(2, 64, 64);
  Texture(5, 64, 64);
  SpTri a = kCompact, b = kOther;
  a.nT = 2, b.nT = 5;
  {
    Obj* o = Tris({a, b});
    const std::vector<float> before = Mapping(*o);
    EXPECT_EQ(SeparateTexturesObject(o), SEPARATE_REFUSED);
    EXPECT_EQ(SeparateTexturesObjectParts(o), SEPARATE_REFUSED);
    EXPECT_EQ(Mapping(*o), before);
    EXPECT_EQ(o->Faces[0].nT, 2);
    EXPECT_EQ(o->Faces[1].nT, 5);
    EXPECT_EQ(PresentSlots(), 2);
    EXPECT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_DONE);
    EXPECT_EQ(o->Faces[0].nT, 0);
    EXPECT_EQ(o->Faces[1].nT, 0);
    delete o;
  }
  // Sixty-five textures (slots without pixels count as used).
  std::vector<SpTri> many;
  for (int s = 0; s < 65; ++s) many.push_back({{{0.3f, 0.3f}, {0.45f, 0.3f}, {0.3f, 0.45f}}, (short)s});
  Obj* o = Tris(many);
  EXPECT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_REFUSED);
  EXPECT_EQ(SeparateTexturesObjectMultiBlocs(o), SEPARATE_REFUSED);
  EXPECT_EQ(o->Faces[64].nT, 64);
  many.pop_back();
  Obj* sixtyFour = Tris(many);
  EXPECT_EQ(SeparateTexturesObjectMulti(sixtyFour), SEPARATE_DONE);
  delete o;
  delete sixtyFour;
  // Faces without texture: refused by the single forms, nothing for the multi.
  SpTri none = kCompact;
  none.nT = -1;
  Obj* bare = Tris({none});
  EXPECT_EQ(SeparateTexturesObject(bare), SEPARATE_REFUSED);
  EXPECT_EQ(SeparateTexturesObjectParts(bare), SEPARATE_REFUSED);
  EXPECT_EQ(SeparateTexturesObjectMulti(bare), SEPARATE_NO_ISLAND);
  delete bare;
}

TEST_F(Separation, OneCompactIslandPackedIntoAnOpaqueAtlas) {
  Texture(3, 64, 64);
  Obj* o = Tris({kCompact});
  EXPECT_EQ(SeparateTexturesObjectParts(o), SEPARATE_REFUSED);  // one island only
  EXPECT_EQ(PresentSlots(), 1);
  ASSERT_EQ(SeparateTexturesObject(o), SEPARATE_DONE);
  // One 16 x 16 piece: a 128 x 128 atlas in the first free slot, at (0, 0).
  const TextureSlot& a = Scene.Textures[0];
  ASSERT_TRUE(a.Present);
  EXPECT_EQ(a.Width, 128);
  EXPECT_EQ(a.Height, 128);
  EXPECT_TRUE(a.HasAlpha);
  EXPECT_FLOAT_EQ(texcoo[0].w, 0.125f);
  EXPECT_EQ(o->Faces[0].nT, 0);
  EXPECT_EQ(o->Modified, 1);
  // Island coordinates (0.2, 0.2), (0.8, 0.2), (0.2, 0.8), scaled by 16 / 128.
  const float want[3][2] = {{0.025f, 0.025f}, {0.1f, 0.025f}, {0.025f, 0.1f}};
  const int corner[3] = {o->Faces[0].v0, o->Faces[0].v1, o->Faces[0].v2};
  for (int c = 0; c < 3; ++c) {
    const CVector2& m = o->Vertices[corner[c]].Map;
    EXPECT_NEAR(m.u, want[c][0], 1e-6) << "corner " << c;
    EXPECT_NEAR(m.v, want[c][1], 1e-6) << "corner " << c;
  }
  const unsigned char black[4] = {0, 0, 0, 255};
  const unsigned char covered[4] = {20, 21, 3, 200};
  const unsigned char beside[4] = {28, 19, 3, 200};  // row 19 is covered from 19 to 27
  ExpectTexel(0, 4, 5, covered, "covered texel");
  ExpectTexel(0, 12, 3, beside, "texel next to the coverage");
  ExpectTexel(0, 13, 3, black, "texel two right of the coverage");
  ExpectTexel(0, 15, 15, black, "uncovered island texel");
  ExpectTexel(0, 100, 100, black, "outside every island");
  EXPECT_TRUE(Scene.Textures[3].Present);
  delete o;
}

TEST_F(Separation, WholeTextureQuadFallsBackToIslandZeroAndWraps) {
  Texture(3, 64, 64);
  Obj* o = Tris({{{{0, 0}, {1, 0}, {0, 1}}, 3}, {{{1, 0}, {1, 1}, {0, 1}}, 3}});
  ASSERT_EQ(SeparateTexturesObject(o), SEPARATE_DONE);
  // The island is the whole texture, 64 x 64 at (0, 0) of a 128 x 128 atlas;
  // no corner lies strictly inside it: unscaled, 0 wraps to 1 and 1 to 0.
  ASSERT_EQ(Scene.Textures[0].Width, 128);
  ASSERT_FLOAT_EQ(texcoo[0].w, 0.5f);
  // (0, 0) once, (1, 0) and (0, 1) twice each, (1, 1) once.
  std::multiset<std::pair<float, float>> got, want = {{0.5f, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0}, {0, 0}};
  for (int k = 0; k < o->nVertices; ++k) got.insert({o->Vertices[k].Map.u, o->Vertices[k].Map.v});
  EXPECT_EQ(got, want);
  delete o;
}

TEST_F(Separation, ShiftPacksFromTheSquareStart) {
  // One island of 64 x 256 texels (blocks 1 to 8 across, 1 to 32 down). Derived
  // from the packer: the taller and wider starts give 256 x 128 (the piece
  // turned), the square start 256 x 256.
  const float a = 10 / 512.0f, b = 70 / 512.0f, c = 260 / 512.0f;
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    EmptyScene();
    Texture(3, 512, 512);
    Obj* o = Tris({{{{a, a}, {b, a}, {a, c}}, 3}, {{{b, a}, {b, c}, {a, c}}, 3}});
    ASSERT_EQ(SeparateTexturesObject(o, shift), SEPARATE_DONE);
    EXPECT_EQ(Scene.Textures[0].Width, 256);
    EXPECT_EQ(Scene.Textures[0].Height, shift ? 256 : 128);
    EXPECT_EQ(texcoo[0].turned, shift ? 0 : 1);
    delete o;
  }
}

TEST_F(Separation, PerIslandTexturesAreTransparentOutsideTheCoverage) {
  Texture(3, 64, 64);
  SpTri far = {{{0.9f, 0.05f}, {0.9f, 0.06f}, {0.9f, 0.055f}}, 3};  // one x a row: no coverage
  Obj* o = Tris({kCompact, kOther, far});
  ASSERT_EQ(SeparateTexturesObjectParts(o), SEPARATE_DONE);
  EXPECT_EQ(o->Faces[0].nT, 0);
  EXPECT_EQ(o->Faces[1].nT, 1);
  EXPECT_EQ(o->Faces[2].nT, 3);  // taken by no island: texture and mapping kept
  EXPECT_FLOAT_EQ(o->Vertices[6].Map.u, 0.9f);
  EXPECT_EQ(o->Modified, 1);
  for (int s = 0; s < 2; ++s) {
    const TextureSlot& t = Scene.Textures[s];
    ASSERT_TRUE(t.Present);
    EXPECT_EQ(t.Width, 16);
    EXPECT_EQ(t.Height, 16);
    EXPECT_TRUE(t.HasAlpha);
  }
  const unsigned char clear[4] = {0, 0, 0, 0};
  const unsigned char b[4] = {37, 38, 3, 200};
  ExpectTexel(1, 0, 0, clear, "uncovered texel of the second island");
  ExpectTexel(1, 5, 6, b, "covered texel of the second island");
  EXPECT_NEAR(o->Vertices[3].Map.u, 0.2f, 1e-6);
  EXPECT_NEAR(o->Vertices[4].Map.u, 0.8f, 1e-6);
  delete o;
}

TEST_F(Separation, ClaimsFollowIslandOrderOnMovedVertices) {
  // Small triangles make the islands; columns of shared vertices (no coverage:
  // one x a row) are claimed by the first island holding one of their corners.
  // Compared with the claiming steps run face by face.
  Texture(3, 256, 256);
  unsigned state = 99;
  auto rnd = [&state]() {
    state = state * 1103515245u + 12345u;
    return (float)((state >> 8) & 0xFFFF) / 65536.0f;
  };
  Obj* o = new Obj;
  std::vector<CVector> points;
  std::vector<Tri> tris;
  std::vector<std::pair<float, float>> uv;
  for (int k = 0; k < 120; ++k) {
    const float u = 0.05f + 0.9f * rnd(), v = 0.05f + 0.9f * rnd(), d = 0.02f + 0.04f * rnd();
    const int b = (int)uv.size();
    uv.push_back({u, v}), uv.push_back({u + d, v}), uv.push_back({u, v + d});
    tris.push_back({b, b + 1, b + 2});
  }
  for (int c = 0; c < 100; ++c) {
    const float u = rnd();
    const int b = (int)uv.size();
    for (int k = 0; k < 10; ++k) uv.push_back({u, rnd()});
    for (int k = 0; k < 8; ++k) tris.push_back({b + k, b + k + 1, b + k + 2});
  }
  for (size_t k = 0; k < uv.size(); ++k) points.push_back({(float)k, (float)(k % 7), 0});
  Build(*o, points, tris);
  for (size_t k = 0; k < uv.size(); ++k) o->Vertices[k].Map.Init(uv[k].first, uv[k].second);
  for (int k = 0; k < o->nFaces; ++k) o->Faces[k].nT = 3;

  // The expected run: islands of the mask, then the steps face by face.
  std::vector<unsigned char> mask(256 * 256, 0);
  SepMask = mask.data();
  SepMaskW = SepMaskH = 256;
  for (int k = 0; k < o->nFaces; ++k) {
    CFace& f = o->Faces[k];
    SepTri(o->Vertices[f.v0].Map, o->Vertices[f.v1].Map, o->Vertices[f.v2].Map);
  }
  Calc(32);
  const std::vector<SepQuads> islands(Seps, Seps + nSeps);
  SepMask = nullptr;
  SepMaskW = SepMaskH = 0;
  ASSERT_GE(islands.size(), 30u);
  std::vector<short> nT(o->nFaces, 3);
  std::vector<CVector2> map(o->nVertices);
  for (int v = 0; v < o->nVertices; ++v) map[v] = o->Vertices[v].Map;
  int slot = 0;
  for (const SepQuads& q : islands) {
    if (slot == 3) ++slot;
    const float l = (float)q.left / 256, t = (float)q.top / 256, r = (float)q.right / 256, b = (float)q.bottom / 256;
    std::vector<char> tag(o->nVertices, 0);
    for (int k = 0; k < o->nFaces; ++k) {
      const CFace& f = o->Faces[k];
      if (nT[k] != 3) continue;
      bool inside = false;
      for (int c : {f.v0, f.v1, f.v2}) inside |= l < map[c].u && map[c].u < r && t < map[c].v && map[c].v < b;
      if (!inside) continue;
      nT[k] = (short)slot;
      tag[f.v0] = tag[f.v1] = tag[f.v2] = 1;
    }
    for (int v = 0; v < o->nVertices; ++v)
      if (tag[v]) map[v].u = (map[v].u - l) / (r - l), map[v].v = (map[v].v - t) / (b - t);
    ++slot;
  }

  ASSERT_EQ(SeparateTexturesObjectParts(o), SEPARATE_DONE);
  int moved = 0;
  for (int k = 0; k < o->nFaces; ++k) ASSERT_EQ(o->Faces[k].nT, nT[k]) << "face " << k;
  for (int v = 0; v < o->nVertices; ++v) {
    ASSERT_EQ(o->Vertices[v].Map.u, map[v].u) << "vertex " << v;
    ASSERT_EQ(o->Vertices[v].Map.v, map[v].v) << "vertex " << v;
    moved += map[v].u != uv[v].first;
  }
  EXPECT_GT(moved, 180);
  delete o;
}

TEST_F(Separation, LaterTexturesClaimThroughRescaledCorners) {
  // Corner x = (0.3, 0.3) is shared by a face of slot 2, whose island
  // (16, 16, 32, 32) of 64 takes it first and moves x to (0.2, 0.2), and a face
  // of slot 5 without coverage (one x a row). Slot 5's island (8, 8, 16, 16)
  // holds x only where it moved: it takes that face too, and its corner
  // (0.3, 0.6) is rescaled to (1.4, 3.8) before the remap wraps it.
  Texture(2, 64, 64);
  Texture(5, 64, 64);
  Obj* o = new Obj;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {3, 1, 0}},
        {{0, 1, 2}, {0, 3, 4}, {5, 6, 7}});
  const float uv[8][2] = {{0.3f, 0.3f}, {0.45f, 0.3f},  {0.3f, 0.45f},  {0.3f, 0.6f},
                          {0.3f, 0.9f}, {0.14f, 0.14f}, {0.23f, 0.14f}, {0.14f, 0.23f}};
  for (int k = 0; k < 8; ++k) o->Vertices[k].Map.Init(uv[k][0], uv[k][1]);
  o->Faces[0].nT = 2;
  o->Faces[1].nT = o->Faces[2].nT = 5;
  ASSERT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_DONE);
  const TexCooRecord& r = texcoo[1];
  ASSERT_EQ(r.w, 8.0f / Scene.Textures[0].Width);
  const float u = modulone((0.3f - 0.125f) / 0.125f), v = modulone((0.6f - 0.125f) / 0.125f);
  const float wantU = r.turned ? v * r.w + r.x : u * r.w + r.x, wantV = r.turned ? u * r.h + r.y : v * r.h + r.y;
  EXPECT_NEAR(o->Vertices[3].Map.u, wantU, 1e-5);
  EXPECT_NEAR(o->Vertices[3].Map.v, wantV, 1e-5);
  delete o;
}

TEST_F(Separation, MultiTextureWithoutIslandMapsThroughIslandZero) {
  Texture(2, 64, 64);
  Texture(5, 4, 4);  // below 8 texels: no island
  SpTri a = kCompact, b = {{{0.1f, 0.6f}, {0.4f, 0.6f}, {0.1f, 0.9f}}, 5};
  a.nT = 2;
  Obj* o = Tris({b, a});
  texcoo[5] = {0.75f, 0.75f, 0.01f, 0.01f, 1};  // a stale record
  ASSERT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_DONE);
  ASSERT_FLOAT_EQ(texcoo[0].w, 0.125f);
  EXPECT_EQ(o->Faces[0].nT, 0);
  EXPECT_EQ(o->Faces[1].nT, 0);
  // Unclaimed: wrap(u) x 0.125 + 0, not read through texcoo[5].
  EXPECT_NEAR(o->Vertices[0].Map.u, 0.1f * 0.125f, 1e-6);
  EXPECT_NEAR(o->Vertices[0].Map.v, 0.6f * 0.125f, 1e-6);
  delete o;
}

TEST_F(Separation, GatheredRowsMergeIslands) {
  Texture(3, 64, 64);
  // Two triangles on the same rows, apart: two islands each filled alone,
  // one once the rows run from the leftmost to the rightmost edge.
  SpTri left = {{{0.05f, 0.3f}, {0.2f, 0.3f}, {0.05f, 0.45f}}, 3};
  SpTri right = {{{0.7f, 0.3f}, {0.85f, 0.3f}, {0.7f, 0.45f}}, 3};
  Obj* o = Tris({left, right});
  Obj* p = Tris({left, right});
  // The pieces' sizes in texels, either way round.
  auto piece = [](int g, int atlas) {
    const TextureSlot& t = Scene.Textures[atlas];
    const int w = (int)lroundf(texcoo[g].w * t.Width), h = (int)lroundf(texcoo[g].h * t.Height);
    return std::make_pair(std::min(w, h), std::max(w, h));
  };
  texcoo[1] = {0, 0, 0, 0, 0};
  ASSERT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_DONE);  // atlas in slot 0
  EXPECT_EQ(piece(0, 0), std::make_pair(16, 16));
  EXPECT_EQ(piece(1, 0), std::make_pair(16, 16));
  texcoo[1] = {0, 0, 0, 0, 0};
  ASSERT_EQ(SeparateTexturesObjectMultiBlocs(p), SEPARATE_DONE);  // slot 1: island (0, 16, 56, 32)
  EXPECT_EQ(piece(0, 1), std::make_pair(16, 56));
  EXPECT_EQ(texcoo[1].w, 0.0f);
  delete o;
  delete p;
}

TEST_F(Separation, RefusalsBeforeAnyChange) {
  struct Row {
    const char* name;
    bool fullTable, badCorner;
    int result;
    const char* message;
  };
  const Row rows[] = {
      {"no free slot", true, false, SEPARATE_NO_SLOT, kNoFreeSlot},
      {"corner outside the vertex array", false, true, SEPARATE_BAD_OBJECT, ""},
  };
  int (*const forms[])(CObject3D*) = {[](CObject3D* o) { return SeparateTexturesObject(o); },
                                      SeparateTexturesObjectMulti, SeparateTexturesObjectMultiBlocs,
                                      SeparateTexturesObjectParts};
  for (const Row& r : rows)
    for (int f = 0; f < 4; ++f) {
      SCOPED_TRACE(r.name);
      SCOPED_TRACE(f);
      EmptyScene();
      POK_INFO_Text[0] = 0;
      Texture(3, 64, 64);
      if (r.fullTable)
        for (int s = 0; s < SCENE_SLOTS; ++s)
          if (s != 3) Scene.Textures[s].Present = 1;
      Obj* o = Tris({kCompact, kOther});
      const std::vector<float> before = Mapping(*o);
      texcoo[0] = {0.5f, 0.5f, 0.5f, 0.5f, 0};
      if (r.badCorner) o->Faces[1].v2 = 6;
      EXPECT_EQ(forms[f](o), r.result);
      EXPECT_STREQ(POK_INFO_Text, r.message);
      EXPECT_EQ(Mapping(*o), before);
      EXPECT_EQ(o->Faces[0].nT, 3);
      EXPECT_EQ(o->Faces[0].v0, 0);
      EXPECT_EQ(o->Modified, 0);
      EXPECT_FLOAT_EQ(texcoo[0].x, 0.5f);
      if (!r.fullTable) EXPECT_EQ(PresentSlots(), 1);
      if (r.badCorner) o->Faces[1].v2 = 5;
      delete o;
    }
}

TEST_F(Separation, OverThirtyTwoThousandIslandsRefused) {
  // A checkerboard of 8 x 8 blocks on 2048 x 2048: 32,768 islands, one more
  // than a face's texture number holds.
  Texture(3, 2048, 2048);
  std::vector<SpTri> tris;
  for (int i = 0; i < 256; ++i)
    for (int j = (i & 1); j < 256; j += 2) {
      const float u = (8 * j + 1) / 2048.0f, v = (8 * i + 1) / 2048.0f, d = 5 / 2048.0f;
      tris.push_back({{{u, v}, {u + d, v}, {u, v + d}}, 3});
    }
  Obj* o = Tris(tris);
  EXPECT_EQ(SeparateTexturesObject(o), SEPARATE_TOO_MANY_ISLANDS);
  EXPECT_EQ(SeparateTexturesObjectMulti(o), SEPARATE_TOO_MANY_ISLANDS);
  EXPECT_EQ(o->Faces[0].nT, 3);
  EXPECT_EQ(o->Modified, 0);
  EXPECT_EQ(PresentSlots(), 1);
  delete o;
}

TEST_F(Separation, HostileMappingsEndQuickly) {
  // NaN, infinite and far corners: every form ends, within the mask, with a
  // result of its table; a far edge is walked over the mask's rows only.
  const float nan = NAN, inf = INFINITY;
  const float values[] = {nan, inf, -inf, 1e9f, -1e9f, 3e38f, 0.5f, 0.25f, 1e-30f};
  std::vector<SpTri> tris;
  for (float a : values)
    for (float b : values) tris.push_back({{{a, 0.25f}, {0.5f, b}, {0.3f, 0.35f}}, 3});
  tris.push_back(kCompact);
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EmptyScene();
    Texture(3, 64, 64);
    Obj* o = Tris(tris);
    const int r = f == 0   ? SeparateTexturesObject(o)
                  : f == 1 ? SeparateTexturesObjectMulti(o)
                  : f == 2 ? SeparateTexturesObjectMultiBlocs(o)
                           : SeparateTexturesObjectParts(o);
    EXPECT_TRUE(r == SEPARATE_DONE || r == SEPARATE_REFUSED) << r;
    for (int k = 0; k < o->nFaces; ++k) EXPECT_GE(o->Faces[k].nT, 0);
    o->Faces[0].tag2 = 1;
    char* m = MaskSelectedFacesTexture(o->Faces[0].nT, o);
    free(m);
    delete o;
  }
}

TEST_F(Separation, FilterMasks) {
  Texture(3, 8, 8);
  Scene.BumpMaps[3].Width = 4, Scene.BumpMaps[3].Height = 2, Scene.BumpMaps[3].Present = 1;
  Obj* o = Tris({{{{0, 0}, {0.5f, 0}, {0, 0.5f}}, 3}});
  o->Faces[0].tag2 = 1;
  char* m = FilterMask(3, o, true, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[3], (char)255);
  EXPECT_EQ(m[4], 0);
  free(m);
  // The face-selection flag clear: the whole texture, selected faces or not.
  m = FilterMask(3, o, false, false);
  ASSERT_NE(m, nullptr);
  for (int k = 0; k < 64; ++k) ASSERT_EQ(m[k], 1) << k;
  free(m);
  m = FilterMask(3, nullptr, true, true);
  ASSERT_NE(m, nullptr);
  for (int k = 0; k < 8; ++k) ASSERT_EQ(m[k], 1) << k;
  free(m);
  m = MaskSelectedFacesBump(3, o);  // the bump map's 4 x 2
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[0], (char)255);
  EXPECT_EQ(m[1], (char)255);
  EXPECT_EQ(m[2], 0);
  free(m);
  EXPECT_EQ(MaskSelectedFacesTexture(448, o), nullptr);
  EXPECT_EQ(MaskSelectedFacesTexture(4, o), nullptr);  // an empty slot
  EXPECT_EQ(FilterMask(4, nullptr, false, false), nullptr);
  Scene.BumpMaps[3].Width = Scene.BumpMaps[3].Height = Scene.BumpMaps[3].Present = 0;
  delete o;
}

}  // namespace separation_test
