// Cylindrical re-texturing with a combined texture: the painted canvas against
// a numpy transcription, the white, black and textureless cases of both combine
// modes, the new slot on every face, and the refusals that change nothing.
#include "modelling/scene/combinetex.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace combinetex_test {

const char kNoFreeSlot[] = "Can not insert a new texture.";

// The open square tube of tests/fixtures/make_combinetex.py: ring corners
// (0, 1), (1, 0), (0, -1), (-1, 0) in (x, z) at y = 0 and y = 3, two faces a
// side; the faces use slots 1, 2, 3... in turn before the operation.
void Tube(CObject3D* o) {
  const float ring[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  o->Init(8, 8);
  for (int i = 0; i < 8; ++i) o->Vertices[i].Stok = CVector{ring[i % 4][0], i < 4 ? 0.0f : 3.0f, ring[i % 4][1]};
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    o->Faces[2 * k].Init(k, n, 4 + n);
    o->Faces[2 * k + 1].Init(k, 4 + n, 4 + k);
  }
  for (int f = 0; f < 8; ++f) o->Faces[f].nT = (short)(1 + f % 3);
  o->SetFaces();
}

// A w x h slot of one colour.
void Uniform(int s, int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  PatternTexture(s, w, h, a);
  unsigned char* p = Scene.Textures[s].Pixels;
  for (int i = 0; i < w * h; ++i) p[4 * i] = r, p[4 * i + 1] = g, p[4 * i + 2] = b;
}

void Raw(int s, int w, int h, const std::vector<unsigned char>& bytes) {
  PatternTexture(s, w, h, 0);
  memcpy(Scene.Textures[s].Pixels, bytes.data(), (size_t)w * h * 4);
}

std::vector<unsigned char> Pixels(int s) {
  const TextureSlot& t = Scene.Textures[s];
  if (!t.Pixels) return {};
  return std::vector<unsigned char>(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * 4);
}

std::vector<unsigned char> Hex(const std::string& text) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back((unsigned char)std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

// What a refusal must leave alone.
struct Snapshot {
  std::vector<float> values;
  explicit Snapshot(const CObject3D& o) {
    values.push_back((float)o.Modified);
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      for (float x : {v.Map.x, v.Map.y, v.Map2.x, v.Map2.y}) values.push_back(x);
    }
    for (int i = 0; i < o.nFaces; ++i) values.push_back(o.Faces[i].nT);
  }
};

using CombineTex = SlotSceneTest;

// Both modes paint the tube's faces over a random pattern (a black row, red
// channels of 1 that halve to 0) with the colours of a random old texture
// (zero green channels) at wrapped old coordinates, byte for byte as numpy.
TEST_F(CombineTex, CanvasMatchesTheTranscription) {
  std::ifstream in(FixturePath("texture/combinetex.txt"));
  ASSERT_TRUE(in) << "run tests/fixtures/make_combinetex.py";
  std::string tag, patternHex, oldHex, mapsLine;
  int pw = 0, ph = 0, ow = 0, oh = 0;
  in >> tag >> pw >> ph >> patternHex >> tag >> ow >> oh >> oldHex;
  ASSERT_EQ(tag, "old");
  in >> tag;
  ASSERT_EQ(tag, "maps");
  float maps[8][2];
  for (auto& m : maps) in >> m[0] >> m[1];
  const std::vector<unsigned char> pattern = Hex(patternHex), old = Hex(oldHex);
  ASSERT_EQ(pattern.size(), (size_t)pw * ph * 4);
  ASSERT_EQ(old.size(), (size_t)ow * oh * 4);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    int m = -1;
    std::string expectHex;
    in >> tag >> m >> expectHex;
    ASSERT_EQ(m, mode);
    FreeTextureSlots();
    Raw(0, pw, ph, pattern);
    Raw(1, ow, oh, old);
    Uniform(2, 4, 4, 9, 9, 9, 255);  // the other faces' slots give no colour
    Uniform(3, 4, 4, 9, 9, 9, 255);
    Obj o;
    Tube(&o);
    for (int i = 0; i < 8; ++i) o.Vertices[i].Map.Init(maps[i][0], maps[i][1]);
    o.Modified = 0;
    ASSERT_EQ(RemodelizeCombineTex(&o, 0, mode), 4);
    const TextureSlot& t = Scene.Textures[4];
    ASSERT_EQ(t.Width, pw);
    ASSERT_EQ(t.Height, ph);
    EXPECT_EQ(Pixels(4), Hex(expectHex));
    EXPECT_EQ(Pixels(0), pattern) << "the pattern slot is read, not written";
    EXPECT_EQ(o.Modified, 1);
    for (int i = 0; i < 8; ++i) {
      // The old mapping is kept in the light-map pair.
      EXPECT_EQ(o.Vertices[i].Map2.x, maps[i][0]) << i;
      EXPECT_EQ(o.Vertices[i].Map2.y, maps[i][1]) << i;
      EXPECT_EQ(o.Vertices[i].Map.y, i < 4 ? 0.0f : 1.0f) << i;
    }
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].nT, 4) << f;
  }
}

// Every painted texel of a uniform old colour over a white pattern, and over
// a pattern of black columns: what each mode makes of it.
TEST_F(CombineTex, WhiteAndBlackPatternsGiveTheKnownColours) {
  struct Case {
    const char* name;
    int mode;
    unsigned char old[3];
    bool painted;              // some texel changes
    unsigned char white[3];    // a painted texel over white
    unsigned char black[3];    // a painted texel over black (mode 0), or black kept (mode 1)
  } cases[] = {
      {"mode 0 halves towards white", 0, {100, 50, 21}, true, {177, 152, 138}, {50, 25, 10}},
      {"mode 1 keeps the old colour", 1, {100, 50, 21}, true, {100, 50, 21}, {0, 0, 0}},
      {"mode 1: a zero channel keeps white", 1, {100, 0, 21}, false, {255, 255, 255}, {0, 0, 0}},
      {"mode 0 with a zero channel", 0, {100, 0, 21}, true, {177, 127, 138}, {50, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextureSlots();
    // 32 x 16, every fourth column black, alpha 7.
    Uniform(0, 32, 16, 255, 255, 255, 7);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; x += 4) memset(Scene.Textures[0].Pixels + (y * 32 + x) * 4, 0, 3);
    Uniform(1, 8, 8, c.old[0], c.old[1], c.old[2], 255);
    const std::vector<unsigned char> pattern = Pixels(0);
    Obj o;
    Tube(&o);
    ASSERT_EQ(RemodelizeCombineTex(&o, 0, c.mode), 2);
    const std::vector<unsigned char> out = Pixels(2);
    ASSERT_EQ(out.size(), pattern.size());
    int painted = 0;
    for (size_t i = 0; i < out.size(); i += 4) {
      if (!memcmp(&out[i], &pattern[i], 4)) continue;
      ++painted;
      const bool black = pattern[i] == 0;
      const unsigned char* want = black ? c.black : c.white;
      // Black texels with a zero product are never written.
      ASSERT_FALSE(black && (!want[0] || !want[1] || !want[2])) << "texel " << i / 4;
      EXPECT_EQ(out[i], want[0]) << "texel " << i / 4;
      EXPECT_EQ(out[i + 1], want[1]) << "texel " << i / 4;
      EXPECT_EQ(out[i + 2], want[2]) << "texel " << i / 4;
      EXPECT_EQ(out[i + 3], 255) << "texel " << i / 4;
    }
    if (c.painted) {
      EXPECT_GT(painted, 32 * 16 / 2);
    } else {
      EXPECT_EQ(painted, 0);
    }
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].nT, 2) << f;
  }
}

// A first face without a texture (negative index, or an empty slot): nothing
// is painted in mode 1; mode 0 paints half the pattern, except where a halved
// channel is 0. The other faces' textures never give colours.
TEST_F(CombineTex, WithoutAnOldTextureOnlyModeZeroPaintsHalfThePattern) {
  for (int first : {-1, 5}) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE("first face slot " + std::to_string(first) + ", mode " + std::to_string(mode));
      FreeTextureSlots();
      PatternTexture(0, 16, 16, 9);  // (x, y, 0): channel 2 is 0, so set it
      unsigned char* p = Scene.Textures[0].Pixels;
      for (int i = 0; i < 16 * 16; ++i) p[4 * i + 2] = (unsigned char)(2 + i % 7);
      Uniform(1, 4, 4, 200, 200, 200, 255);
      Uniform(2, 4, 4, 200, 200, 200, 255);
      Uniform(3, 4, 4, 200, 200, 200, 255);
      const std::vector<unsigned char> pattern = Pixels(0);
      Obj o;
      Tube(&o);
      o.Faces[0].nT = (short)first;
      ASSERT_EQ(RemodelizeCombineTex(&o, 0, mode), 4);
      const std::vector<unsigned char> out = Pixels(4);
      int painted = 0;
      for (size_t i = 0; i < out.size(); i += 4) {
        const unsigned char half[3] = {(unsigned char)(pattern[i] / 2), (unsigned char)(pattern[i + 1] / 2),
                                       (unsigned char)(pattern[i + 2] / 2)};
        if (!memcmp(&out[i], &pattern[i], 4)) {
          continue;
        }
        ++painted;
        ASSERT_EQ(mode, 0) << "texel " << i / 4;
        ASSERT_TRUE(half[0] && half[1] && half[2]) << "texel " << i / 4;
        EXPECT_EQ(out[i], half[0]);
        EXPECT_EQ(out[i + 1], half[1]);
        EXPECT_EQ(out[i + 2], half[2]);
        EXPECT_EQ(out[i + 3], 255);
      }
      if (mode == 0) {
        EXPECT_GT(painted, 16 * 16 / 2);
      }
      for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].nT, 4) << f;
    }
  }
}

// Refusals use no slot and leave the object as it was; only the full table
// says why.
TEST_F(CombineTex, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int fill;     // slots 0 .. fill - 1 in use
    int pattern;  // the pattern slot
    int corner;   // a face corner set to this index, or -1
    const char* message;
  } cases[] = {
      {"no free slot", SCENE_SLOTS, 0, -1, kNoFreeSlot},
      {"a corner past the vertex array", 3, 0, 8, ""},
      {"a negative corner", 3, 0, -5, ""},
      {"an empty pattern slot", 3, 3, -1, ""},
      {"a pattern slot past the table", 3, SCENE_SLOTS, -1, ""},
      {"a negative pattern slot", 3, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextureSlots();
    POK_INFO_Text[0] = 0;
    for (int s = 0; s < c.fill; ++s) Uniform(s, 4, 4, 50, 60, 70, 255);
    Obj o;
    Tube(&o);
    for (int i = 0; i < 8; ++i) o.Vertices[i].Map.Init(0.1f * i, 0.05f * i), o.Vertices[i].Map2.Init(3, 4);
    if (c.corner != -1) o.Faces[5].v2 = c.corner;
    o.Modified = 0;
    const Snapshot before(o);
    const std::vector<unsigned char> pattern = Pixels(0);
    EXPECT_EQ(RemodelizeCombineTex(&o, c.pattern, 1), -1);
    EXPECT_EQ(Snapshot(o).values, before.values);
    EXPECT_STREQ(POK_INFO_Text, c.message);
    EXPECT_EQ(Pixels(0), pattern);
    if (c.fill < SCENE_SLOTS) {
      EXPECT_FALSE(Scene.Textures[c.fill].Present);
    }
  }
  // A null object or one without faces.
  FreeTextureSlots();
  Uniform(0, 4, 4, 50, 60, 70, 255);
  EXPECT_EQ(RemodelizeCombineTex(nullptr, 0, 0), -1);
  Obj empty;
  EXPECT_EQ(RemodelizeCombineTex(&empty, 0, 0), -1);
  EXPECT_FALSE(Scene.Textures[1].Present);
}

}  // namespace combinetex_test
