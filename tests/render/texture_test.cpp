// Texture objects and containers against an in-memory back end: creation and
// resampling, normal maps, updates, slots, groups, clones and the mip-map filter.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "render/backend.h"
#include "render/texture.h"

namespace {

// Back end that keeps each texture's texels. Ids are the first free entry; a
// free of a dead id or an update outside the texture fails the test.
struct FakeTexture {
  int width = 0, height = 0, levels = 0;
  std::vector<unsigned char> texels;
};
struct FakeBackEnd {
  std::map<int, FakeTexture> live;
  std::vector<std::string> log;  // "add N", "free N", "update N x y w h"
  int frees = 0;
  int refuse = 0;  // the next adds fail with -1
};
FakeBackEnd* fake = nullptr;

int FakeAdd(void* rgba, int width, int height, int levels) {
  if (fake->refuse > 0) return fake->refuse--, -1;
  int id = 0;
  while (fake->live.count(id)) id++;
  FakeTexture& t = fake->live[id];
  t.width = width, t.height = height, t.levels = levels;
  const unsigned char* p = (const unsigned char*)rgba;
  t.texels.assign(p, p + (size_t)width * height * 4);
  fake->log.push_back("add " + std::to_string(id));
  return id;
}
int AddTexture(void* rgba, int width, int height) { return FakeAdd(rgba, width, height, 0); }
int AddTextureMipMap(void* rgba, int width, int height, int levels) { return FakeAdd(rgba, width, height, levels); }
void UpdateTexture(int id, int x, int y, int w, int h, char* rgba) {
  auto it = fake->live.find(id);
  if (it == fake->live.end()) return ADD_FAILURE() << "update of dead texture " << id;
  FakeTexture& t = it->second;
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > t.width || y + h > t.height)
    return ADD_FAILURE() << "update outside texture " << id;
  for (int j = 0; j < h; j++) memcpy(&t.texels[((y + j) * t.width + x) * 4], rgba + j * w * 4, w * 4);
  fake->log.push_back("update " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(w) + " " + std::to_string(h));
}
void FreeTexture(int id) {
  if (!fake->live.erase(id)) return ADD_FAILURE() << "free of dead texture " << id;
  fake->frees++;
  fake->log.push_back("free " + std::to_string(id));
}

class Texture : public ::testing::Test {
 protected:
  FakeBackEnd back;
  void SetUp() override {
    fake = &back;
    MTLFunctions f{};
    f.AddTexture = AddTexture;
    f.AddTextureMipMap = AddTextureMipMap;
    f.UpdateTexture = UpdateTexture;
    f.FreeTexture = FreeTexture;
    MTLInstall(&f);
  }
  void TearDown() override {
    MTLInstall(nullptr);
    fake = nullptr;
  }
  const FakeTexture& Tex(const CTextureAPI* t) { return back.live.at(t->getApiID()); }
  const unsigned char* Texel(const CTextureAPI* t, int x, int y) { return &Tex(t).texels[(y * t->width + x) * 4]; }
};

// RGBA texels where (x, y) reads (x low, y low, x high | y high << 4, 9).
std::vector<char> Pattern(int w, int h) {
  std::vector<char> p((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char* q = &p[(y * w + x) * 4];
      q[0] = (char)(x & 255), q[1] = (char)(y & 255), q[2] = (char)((x >> 8) | ((y >> 8) << 4)), q[3] = 9;
    }
  return p;
}
int PatternX(const unsigned char* q) { return q[0] | (q[2] & 15) << 8; }
int PatternY(const unsigned char* q) { return q[1] | (q[2] >> 4) << 8; }

// ---- Texture objects ---------------------------------------------------------

TEST_F(Texture, SameSizeCopiesAndForcesAlphaUnlessKept) {
  std::vector<char> src = Pattern(7, 5);
  for (int alpha : {0, 1}) {
    CTextureAPI t;
    t.create32(7, 5, src.data(), 7, 5, alpha, 1, 0);
    ASSERT_NE(t.getApiID(), -1);
    EXPECT_EQ(t.width, 7);
    EXPECT_EQ(t.height, 5);
    EXPECT_EQ(t.size, 7);
    EXPECT_EQ(t.clamp, 1);
    EXPECT_EQ(Tex(&t).levels, 0);
    for (int i = 0; i < 7 * 5 * 4; i++)
      ASSERT_EQ(Tex(&t).texels[i], (unsigned char)(i % 4 == 3 && !alpha ? 255 : src[i])) << alpha << " " << i;
  }
  EXPECT_EQ(back.frees, 2);  // both destructors
}

TEST_F(Texture, ResamplesByNearestTexel) {
  // 512 x 512 into 256 x 128: every second column and every fourth row.
  std::vector<char> big = Pattern(512, 512);
  CTextureAPI t;
  t.create32(256, 128, big.data(), 512, 512, 1, 0, 0);
  ASSERT_EQ(Tex(&t).width, 256);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 256; x++) {
      ASSERT_EQ(PatternX(Texel(&t, x, y)), 2 * x);
      ASSERT_EQ(PatternY(Texel(&t, x, y)), 4 * y);
    }
  // Columns advance by a truncated 24.8 step: 6 into 9 steps 170/256 a texel,
  // so target columns 3 and 6 read 1 and 3 where exact division reads 2 and 4.
  const struct {
    int srcW, srcH, w, h;
    std::vector<int> columns, rows;
  } cases[] = {
      {6, 2, 9, 1, {0, 0, 1, 1, 2, 3, 3, 4, 5}, {0}},
      {3, 7, 2, 3, {0, 1}, {0, 2, 4}},
      {1, 1, 4, 2, {0, 0, 0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<char> src = Pattern(c.srcW, c.srcH);
    CTextureAPI r;
    r.create32(c.w, c.h, src.data(), c.srcW, c.srcH, 1, 0, 0);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        EXPECT_EQ(PatternX(Texel(&r, x, y)), c.columns[x]) << c.srcW << "->" << c.w << " at " << x;
        EXPECT_EQ(PatternY(Texel(&r, x, y)), c.rows[y]) << c.srcH << "->" << c.h << " at " << y;
      }
  }
}

TEST_F(Texture, MipMapLevelCount) {
  const struct {
    int w, h, levels;
  } cases[] = {{256, 128, 7}, {256, 256, 8}, {100, 300, 6}, {1, 1, 1}, {2, 64, 1}, {4, 4, 2}};
  for (const auto& c : cases) {
    std::vector<char> src = Pattern(c.w, c.h);
    CTextureAPI t;
    t.create32(c.w, c.h, src.data(), c.w, c.h, 0, 0, 1);
    EXPECT_EQ(t.mipmap, 1);
    EXPECT_EQ(Tex(&t).levels, c.levels) << c.w << "x" << c.h;
  }
}

TEST_F(Texture, RefusedSizesMakeNoTexture) {
  std::vector<char> src = Pattern(4, 4);
  const struct {
    int w, h;
    char* pixels;
    int srcW, srcH;
    const char* name;
  } cases[] = {
      {0, 4, src.data(), 4, 4, "zero width"},          {4, -1, src.data(), 4, 4, "negative height"},
      {4, 4, nullptr, 4, 4, "null source"},            {4, 4, src.data(), 0, 4, "zero source width"},
      {4, 4, src.data(), 4, -3, "negative source"},    {70000, 70000, src.data(), 4, 4, "past the cap"},
  };
  for (const auto& c : cases) {
    CTextureAPI t;
    t.create32(c.w, c.h, c.pixels, c.srcW, c.srcH, 0, 0, 0);
    EXPECT_EQ(t.getApiID(), -1) << c.name;
    EXPECT_EQ(t.width, 0) << c.name;
    EXPECT_EQ(t.get(), nullptr) << c.name;
  }
  EXPECT_TRUE(back.log.empty());

  // Re-creating releases the old texture, even when the new one is refused.
  CTextureAPI t;
  t.create32(4, 4, src.data(), 4, 4, 0, 0, 0);
  t.create32(4, 4, src.data(), 4, 4, 0, 0, 0);
  t.create32(0, 0, src.data(), 4, 4, 0, 0, 0);
  EXPECT_EQ(back.frees, 2);
  EXPECT_EQ(t.getApiID(), -1);
  // A failing back end leaves the object empty too.
  back.refuse = 1;
  t.create(4, 4, src.data(), 4, 4, 0, 0, 0);
  EXPECT_EQ(t.getApiID(), -1);
}

TEST_F(Texture, ReleaseFreesTextureAndMaterialOnce) {
  std::vector<char> src = Pattern(2, 2);
  CTextureAPI t;
  t.create32(2, 2, src.data(), 2, 2, 0, 0, 0);
  t.material = new CMaterial;  // freed by release (leak check)
  t.release();
  EXPECT_EQ(back.frees, 1);
  EXPECT_EQ(t.material, nullptr);
  t.release();
  EXPECT_EQ(back.frees, 1);
}

TEST_F(Texture, GetGivesZeroFilledBufferOfTheSize) {
  std::vector<char> src = Pattern(3, 2);
  CTextureAPI t;
  t.create32(3, 2, src.data(), 3, 2, 0, 0, 0);
  EXPECT_EQ(t.getTextureInfo(), &t);
  char* p = t.get();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 3 * 2 * 4; i++) ASSERT_EQ(p[i], 0);
  free(p);
}

TEST_F(Texture, BumpMapOfFlatAndVariedFields) {
  std::vector<char> flat(6 * 3, 77);
  CTextureAPI t;
  t.createBump(flat.data(), 6, 3, 5.0f);
  ASSERT_NE(t.getApiID(), -1);
  EXPECT_EQ(t.clamp, 0);
  EXPECT_EQ(t.mipmap, 0);
  for (int i = 0; i < 6 * 3; i++) {
    const unsigned char* q = &Tex(&t).texels[i * 4];
    ASSERT_EQ(q[0], 128);
    ASSERT_EQ(q[1], 128);
    ASSERT_EQ(q[2], 1);
    ASSERT_EQ(q[3], 255);
  }

  // Values computed independently with numpy (make_bumpmap.py).
  std::ifstream f(FixturePath("render/bumpmap.txt"));
  int w = 0, h = 0;
  float strength = 0;
  ASSERT_TRUE(f >> w >> h >> strength);
  std::vector<char> heights(w * h);
  for (char& v : heights) {
    int x;
    ASSERT_TRUE(f >> x);
    v = (char)x;
  }
  std::vector<int> expected(w * h * 4);
  for (int& v : expected) ASSERT_TRUE(f >> v);
  CTextureAPI b;
  b.createBump(heights.data(), w, h, strength);
  ASSERT_EQ(Tex(&b).width, w);
  for (int i = 0; i < w * h * 4; i++) ASSERT_EQ(Tex(&b).texels[i], expected[i]) << "byte " << i;

  // Huge and infinite strengths stay inside the byte range; bad fields make nothing.
  for (float huge : {1e30f, HUGE_VALF}) {
    CTextureAPI s;
    s.createBump(heights.data(), w, h, huge);
    EXPECT_NE(s.getApiID(), -1);
  }
  const size_t adds = back.log.size();
  CTextureAPI none;
  none.createBump(heights.data(), 0, h, 1.0f);
  none.createBump(nullptr, w, h, 1.0f);
  none.createBump(heights.data(), w, -2, 1.0f);
  EXPECT_EQ(none.getApiID(), -1);
  EXPECT_EQ(back.log.size(), adds);
}

TEST_F(Texture, ModifyWidensRGBAndClipsToTheTexture) {
  std::vector<char> src(4 * 3 * 4, 0);
  CTextureAPI t;
  t.create32(4, 3, src.data(), 4, 3, 1, 0, 0);
  const int id = t.getApiID();

  // 2 x 2 RGB at (1, 1): widened with alpha 255.
  const char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  t.modifyRGB(1, 1, 2, 2, (char*)rgb);
  EXPECT_EQ(back.log.back(), "update " + std::to_string(id) + " 1 1 2 2");
  const unsigned char* q = Texel(&t, 2, 2);
  EXPECT_EQ(q[0], 10);
  EXPECT_EQ(q[2], 12);
  EXPECT_EQ(q[3], 255);

  // 3 x 3 RGBA at (-1, 2): only the 2 x 1 inside reaches the back end.
  std::vector<char> rgba(3 * 3 * 4);
  for (size_t i = 0; i < rgba.size(); i++) rgba[i] = (char)(100 + i);
  t.modifyRGBA(-1, 2, 3, 3, rgba.data());
  EXPECT_EQ(back.log.back(), "update " + std::to_string(id) + " 0 2 2 1");
  EXPECT_EQ(Texel(&t, 0, 2)[0], 104);  // source texel (1, 0)
  EXPECT_EQ(Texel(&t, 1, 2)[3], 111);  // source texel (2, 0), alpha kept
  // The same clip for RGB, from the bottom-right corner.
  t.modifyRGB(3, 2, 2, 2, (char*)rgb);
  EXPECT_EQ(back.log.back(), "update " + std::to_string(id) + " 3 2 1 1");
  EXPECT_EQ(Texel(&t, 3, 2)[1], 2);

  // Wholly outside, empty, null data, or no texture: nothing.
  const size_t n = back.log.size();
  t.modifyRGBA(4, 0, 1, 1, rgba.data());
  t.modifyRGBA(0, -5, 2, 5, rgba.data());
  t.modifyRGB(0, 0, 0, 1, (char*)rgb);
  t.modifyRGB(0, 0, 1, 1, nullptr);
  CTextureAPI empty;
  empty.modifyRGBA(0, 0, 1, 1, rgba.data());
  EXPECT_EQ(back.log.size(), n);
}

TEST_F(Texture, NoBackEndInstalledIsHarmless) {
  MTLInstall(nullptr);
  std::vector<char> src = Pattern(2, 2);
  CTextureAPI t;
  t.create32(2, 2, src.data(), 2, 2, 0, 0, 1);
  t.modifyRGB(0, 0, 1, 1, src.data());
  t.release();
  EXPECT_TRUE(back.log.empty());
}

TEST(Material, DefaultsAndNullSafeSetters) {
  CMaterial m;
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(m.ambient[i], 1.0f);
    EXPECT_EQ(m.diffuse[i], 1.0f);
    EXPECT_EQ(m.specular[i], 1.0f);
  }
  EXPECT_EQ(m.power, 20);
  CMaterial::setAmbient(&m, 0.1f, 0.2f, 0.3f, 0.4f);
  CMaterial::setDiffuse(&m, 0.5f, 0.6f, 0.7f, 0.8f);
  m.setSpecular(0, 0, 0, 1);
  CMaterial::setPower(&m, 7);
  EXPECT_EQ(m.ambient[2], 0.3f);
  EXPECT_EQ(m.diffuse[3], 0.8f);
  EXPECT_EQ(m.specular[0], 0.0f);
  EXPECT_EQ(m.power, 7);
  CMaterial* none = nullptr;
  CMaterial::setAmbient(none, 1, 1, 1, 1);
  CMaterial::setDiffuse(none, 1, 1, 1, 1);
  CMaterial::setSpecular(none, 1, 1, 1, 1);
  CMaterial::setPower(none, 1);
}

// ---- Containers --------------------------------------------------------------

class Container : public Texture {
 protected:
  CTextureAPIContainer c;
  std::vector<char> px = Pattern(4, 4);
  void TearDown() override {
    c.clean();
    EXPECT_TRUE(back.live.empty()) << "textures left after clean";
    Texture::TearDown();
  }
  CTextureAPI* Make(int n) { return c.create(n, 4, 4, px.data(), 4, 4, 0); }
};

TEST_F(Container, EmptyContainerAndFlags) {
  EXPECT_FALSE(c.is(0));
  EXPECT_EQ(c.get(5), nullptr);
  c.del(5);
  c.delAll();
  c.modifyRGB(0, 0, 0, 1, 1, px.data());
  EXPECT_EQ(c.slots, nullptr);

  int dummy;
  c.setGroup("G");
  c.init(&dummy);
  EXPECT_EQ(c.api, &dummy);
  EXPECT_EQ(c.getGroup(), nullptr);

  CTextureAPI* t = c.create(9, 8, 2, px.data(), 4, 4, TEXTURE_KEEP_ALPHA | TEXTURE_CLAMP | TEXTURE_MIPMAP);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(c.get(9), t);
  EXPECT_EQ(t->index, 9);
  EXPECT_EQ(t->clamp, 1);
  EXPECT_EQ(t->mipmap, 1);
  EXPECT_EQ(t->size, 8);
  EXPECT_EQ(Tex(t).levels, 1);
  EXPECT_EQ(Texel(t, 0, 0)[3], 9);
  CTextureAPI* u = c.create(10, 4, 4, px.data(), 4, 4, 0);
  EXPECT_EQ(u->clamp, 0);
  EXPECT_EQ(u->mipmap, 0);
  EXPECT_EQ(Tex(u).levels, 0);
  EXPECT_EQ(Texel(u, 0, 0)[3], 255);
  EXPECT_EQ(c.add(4, 4, px.data(), 4, 4, 0), 0);
  EXPECT_EQ(c.add(4, 4, px.data(), 4, 4, 0), 1);
  EXPECT_EQ(c.textures.Count(), 4);
}

TEST_F(Container, AddRefOnOccupiedSlotFreesTheOldTextureFirst) {
  CTextureAPI* first = Make(3);
  first->material = new CMaterial;
  const int old = first->getApiID();
  CTextureAPI* second = Make(3);
  ASSERT_NE(second, nullptr);
  // free comes before the new add; the back end may hand out the same id.
  ASSERT_GE(back.log.size(), 3u);
  EXPECT_EQ(back.log[back.log.size() - 2], "free " + std::to_string(old));
  EXPECT_EQ(back.log.back(), "add " + std::to_string(old));
  EXPECT_EQ(c.get(3), second);
  EXPECT_EQ(c.textures.Count(), 1);  // the replaced object is gone, not left behind
  EXPECT_EQ(back.live.size(), 1u);
}

TEST_F(Container, FailedCreateLeavesTheSlotEmpty) {
  Make(2);
  EXPECT_EQ(c.create(2, 0, 4, px.data(), 4, 4, 0), nullptr);
  EXPECT_FALSE(c.is(2));
  EXPECT_EQ(back.frees, 1);
  EXPECT_EQ(c.add(4, 4, nullptr, 4, 4, 0), -1);
  back.refuse = 1;
  EXPECT_EQ(c.add(4, 4, px.data(), 4, 4, 0), -1);
  EXPECT_EQ(c.createBump(7, px.data(), 0, 4, 1.0f), nullptr);
  EXPECT_EQ(c.addBump(nullptr, 4, 4, 1.0f), -1);
  EXPECT_EQ(c.textures.Count(), 0);
  EXPECT_EQ(c.addBump(px.data(), 4, 4, 1.0f), 0);
  EXPECT_NE(c.createBump(5, px.data(), 4, 4, 1.0f), nullptr);
  EXPECT_EQ(c.get(5)->width, 4);
}

TEST_F(Container, SlotsOutsideTheTableAreRefused) {
  Make(0);
  const size_t n = back.log.size();
  for (int bad : {-1, -4096, TEXTURE_SLOTS, 100000}) {
    EXPECT_FALSE(c.is(bad)) << bad;
    EXPECT_EQ(c.get(bad), nullptr) << bad;
    EXPECT_EQ(c.addRef(bad), nullptr) << bad;
    EXPECT_EQ(Make(bad), nullptr) << bad;
    EXPECT_EQ(c.createBump(bad, px.data(), 4, 4, 1.0f), nullptr) << bad;
    EXPECT_EQ(c.clone(bad, 0), nullptr) << bad;
    EXPECT_EQ(c.clone(1, bad), nullptr) << bad;
    EXPECT_EQ(c.addclone(bad), -1) << bad;
    c.del(bad);
    c.modifyRGB(bad, 0, 0, 1, 1, px.data());
    c.modifyRGBA(bad, 0, 0, 1, 1, px.data());
  }
  EXPECT_EQ(back.log.size(), n);
  EXPECT_EQ(c.textures.Count(), 1);
  EXPECT_FALSE(c.is(1));
}

TEST_F(Container, FullTableRefusesNewSlots) {
  for (int i = 0; i < TEXTURE_SLOTS; i++) ASSERT_EQ(c.newRef()->index, i);
  EXPECT_EQ(c.newRef(), nullptr);
  EXPECT_EQ(c.add(4, 4, px.data(), 4, 4, 0), -1);
  EXPECT_EQ(c.addBump(px.data(), 4, 4, 1.0f), -1);
  c.del(4000);
  ASSERT_NE(Make(17), nullptr);
  EXPECT_EQ(c.addclone(17), 4000);
  EXPECT_EQ(c.textures.Count(), TEXTURE_SLOTS);
  EXPECT_EQ(back.log.size(), 1u);  // only the create of slot 17
}

TEST_F(Container, DelAllByGroup) {
  static const char fonts[] = "FONTS";
  char fontsCopy[] = "FONTS";  // same bytes, another pointer
  Make(0);                     // no group
  c.setGroup(fonts);
  Make(1);
  Make(2);
  c.setGroup("ICONS");
  Make(3);
  c.setGroup(fontsCopy);
  EXPECT_EQ(c.get(3)->groupName, std::string("ICONS"));
  EXPECT_EQ(c.get(1)->groupName, fonts);
  c.delAll();
  EXPECT_TRUE(c.is(0));
  EXPECT_FALSE(c.is(1));
  EXPECT_FALSE(c.is(2));
  EXPECT_TRUE(c.is(3));
  EXPECT_EQ(back.frees, 2);
  EXPECT_EQ(c.textures.Count(), 2);
  c.setGroup(nullptr);
  c.delAll();
  EXPECT_FALSE(c.is(0));
  EXPECT_FALSE(c.is(3));
  EXPECT_EQ(c.textures.Count(), 0);
  EXPECT_TRUE(back.live.empty());
}

TEST_F(Container, CleanWithGroupStillFreesEverything) {
  Make(0);
  c.setGroup("A");
  Make(1)->material = new CMaterial;
  c.setGroup("B");
  Make(2);
  EXPECT_NE(c.addclone(0), -1);
  c.clean();
  EXPECT_EQ(c.slots, nullptr);
  EXPECT_EQ(c.textures.Count(), 0);
  EXPECT_TRUE(back.live.empty());
  EXPECT_EQ(back.frees, 3);
  // The container works again after clean.
  EXPECT_NE(Make(2), nullptr);
  EXPECT_TRUE(c.is(2));
}

TEST_F(Container, ClonesShareWithoutFreeing) {
  CTextureAPI* src = c.create(5, 8, 4, px.data(), 4, 4, TEXTURE_CLAMP);
  src->material = new CMaterial;
  CTextureAPI* cl = c.clone(9, 5);
  ASSERT_NE(cl, nullptr);
  EXPECT_TRUE(cl->shared);
  EXPECT_EQ(cl->getApiID(), src->getApiID());
  EXPECT_EQ(cl->material, src->material);
  EXPECT_EQ(cl->width, 8);
  EXPECT_EQ(cl->clamp, 1);
  EXPECT_EQ(cl->index, 9);
  const int at = c.addclone(5);
  EXPECT_EQ(at, 0);  // the slot it filled
  EXPECT_EQ(c.get(at)->getApiID(), src->getApiID());

  // Releasing or deleting clones frees nothing; the source stays valid.
  c.get(at)->release();
  c.del(9);
  EXPECT_EQ(back.frees, 0);
  EXPECT_EQ(back.live.count(src->getApiID()), 1u);
  c.modifyRGBA(5, 0, 0, 1, 1, px.data());

  // Clone of an empty slot, and onto itself: nothing changes.
  EXPECT_EQ(c.clone(11, 12), nullptr);
  EXPECT_EQ(c.addclone(12), -1);
  EXPECT_FALSE(c.is(11));
  EXPECT_EQ(c.clone(5, 5), src);
  EXPECT_FALSE(src->shared);

  // Deleting the source leaves the clone without the deleted material.
  cl = c.clone(9, 5);
  c.del(5);
  EXPECT_EQ(back.frees, 1);
  EXPECT_EQ(cl->material, nullptr);
  c.del(9);
  EXPECT_EQ(back.frees, 1);
}

// ---- Mip-map filter ----------------------------------------------------------

TEST(CreateMipMap, WeightsOfEachTexelClass) {
  // Channel 0: 16x + 40y + 3; channel 1: 255 minus that; channel 2: 200;
  // channel 3: 17xy. Sums worked by hand for the four target texels: (0, 0) is
  // the first texel, (1, 0) the first row, (0, 1) a row start, (1, 1) the rest.
  char src[4 * 4 * 4];
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      const int v = 16 * x + 40 * y + 3;
      char* q = src + (y * 4 + x) * 4;
      q[0] = (char)v, q[1] = (char)(255 - v), q[2] = (char)200, q[3] = (char)(17 * x * y);
    }
  const unsigned char expected[2 * 2 * 4] = {
      10, 245, 200, 0,  // (6*3 + 19 + 43) >> 3
      40, 215, 200, 4,  // (5*35 + 19 + 51 + 75) >> 3
      85, 170, 200, 4,  // (5*83 + 99 + 43 + 123) >> 3
      115, 140, 200, 68,  // (4*115 + 99 + 131 + 75 + 155) >> 3
  };
  char* out = CreateMipMap(src, 4, 4, 4);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 16; i++) EXPECT_EQ((unsigned char)out[i], expected[i]) << i;
  free(out);

  // Three bytes a target texel: the first three channels, packed.
  out = CreateMipMap(src, 4, 4, 3);
  ASSERT_NE(out, nullptr);
  for (int t = 0; t < 4; t++)
    for (int k = 0; k < 3; k++) EXPECT_EQ((unsigned char)out[t * 3 + k], expected[t * 4 + k]) << t << "," << k;
  free(out);

  // Odd sides drop the last column and row.
  char odd[5 * 3 * 4];
  memset(odd, 50, sizeof odd);
  out = CreateMipMap(odd, 5, 3, 4);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 2 * 1 * 4; i++) EXPECT_EQ(out[i], 50);
  free(out);

  EXPECT_EQ(CreateMipMap(src, 1, 4, 4), nullptr);
  EXPECT_EQ(CreateMipMap(src, 4, 4, 0), nullptr);
  EXPECT_EQ(CreateMipMap(src, 4, 4, 5), nullptr);
  EXPECT_EQ(CreateMipMap(nullptr, 4, 4, 4), nullptr);
}

}  // namespace
