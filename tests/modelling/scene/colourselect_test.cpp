// Texel colours and alpha under an object's mapping, and the face selection
// grown by colour likeness, over texture slots set up by the tests.
#include "modelling/scene/colourselect.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"

namespace colourselect_test {

struct RGB {
  int r, g, b;
};

// Scene texture slots filled by a test and emptied when it ends.
class ColourSlots : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s : slots_) {
      free(Scene.Textures[s].Pixels);
      Scene.Textures[s] = TextureSlot{};
    }
  }
  // A one-row texture in slot s whose column x has colour row[x] and alpha 255.
  void Row(int s, const std::vector<RGB>& row) {
    TextureSlot& t = Scene.Textures[s];
    free(t.Pixels);
    t = TextureSlot{};
    const int w = (int)row.size();
    t.Pixels = (unsigned char*)calloc((size_t)w * 4, 1);
    for (int x = 0; x < w; ++x) {
      unsigned char* p = t.Pixels + x * 4;
      p[0] = (unsigned char)row[x].r, p[1] = (unsigned char)row[x].g, p[2] = (unsigned char)row[x].b, p[3] = 255;
    }
    t.Width = w;
    t.Height = 1;
    t.Present = 1;
    slots_.push_back(s);
  }

 private:
  std::vector<int> slots_;
};

using ColourMappingTest = ColourSlots;

TEST_F(ColourMappingTest, ReadsTheTexelUnderARepeatingMapping) {
  Row(5, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}});
  struct Case {
    const char* name;
    int slot;
    float u, v;
    int colour;
  };
  const Case cases[] = {
      {"first column, 0x00BBGGRR", 5, 0.1f, 0.5f, 30 << 16 | 20 << 8 | 10},
      {"0.5 reads column 2", 5, 0.5f, 0.25f, 90 << 16 | 80 << 8 | 70},
      {"1.5 reads as 0.5", 5, 1.5f, 0.25f, 90 << 16 | 80 << 8 | 70},
      {"-0.25 reads as 0.75", 5, -0.25f, 0.25f, 3 << 16 | 2 << 8 | 1},
      {"-200.75 reads as 0.25", 5, -200.75f, -3.5f, 60 << 16 | 50 << 8 | 40},
      {"just below 0 reads the last column", 5, -1e-9f, 0.0f, 3 << 16 | 2 << 8 | 1},
      {"slot not present", 6, 0.5f, 0.5f, 0xFFFFFF},
      {"slot outside the table", 448, 0.5f, 0.5f, 0xFFFFFF},
      {"negative slot", -1, 0.5f, 0.5f, 0xFFFFFF},
      {"not a number", 5, NAN, 0.5f, 0xFFFFFF},
      {"infinite", 5, 0.5f, INFINITY, 0xFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorMapping(c.slot, CVector2{{c.u}, {c.v}}), c.colour) << c.name;
}

using ObjectWithAlphaTest = ColourSlots;

TEST_F(ObjectWithAlphaTest, TrueForOneTexelBelow250InAUsedTexture) {
  Row(7, {{0, 0, 0}, {0, 0, 0}});
  Row(8, {{0, 0, 0}, {0, 0, 0}});
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 2}});
  struct Case {
    const char* name;
    int nT0, nT1, alpha7, alpha8;
    bool expected;
  };
  const Case cases[] = {
      {"opaque textures", 7, 8, 255, 255, false},
      {"alpha 250 is opaque", 7, 8, 250, 250, false},
      {"alpha 249 in the second face's texture", 7, 8, 255, 249, true},
      {"alpha only in an unused texture", 7, 7, 255, 10, false},
      {"slot not present", 9, 9, 255, 255, false},
      {"slot outside the table", 500, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    o.Faces[0].nT = (short)c.nT0;
    o.Faces[1].nT = (short)c.nT1;
    Scene.Textures[7].Pixels[4 + 3] = (unsigned char)c.alpha7;
    Scene.Textures[8].Pixels[4 + 3] = (unsigned char)c.alpha8;
    EXPECT_EQ(ObjectWithAlpha(&o), c.expected) << c.name;
  }
  EXPECT_FALSE(ObjectWithAlpha(nullptr));
}

// A strip of n triangles along x, each with vertices of its own (neighbours meet
// by position only), face i sharing an edge with faces i - 1 and i + 1. Face i's
// corners all map to u[i], v 0.5; normals up, texture slot 3.
void Strip(CObject3D& o, const std::vector<float>& u) {
  std::vector<CVector> grid;
  std::vector<Tri> tris;
  const int quads = ((int)u.size() + 1) / 2;
  for (int x = 0; x <= quads; ++x) grid.push_back({(float)x, 0, 0});
  for (int x = 0; x <= quads; ++x) grid.push_back({(float)x, 0, 1});
  std::vector<CVector> points;
  for (int q = 0; q < quads; ++q) {
    const int a = q, b = q + 1, c = quads + 1 + q, d = c + 1;
    for (int k : {a, c, b, b, c, d}) points.push_back(grid[k]);
  }
  const int n = (int)u.size();
  points.resize((size_t)n * 3);
  for (int i = 0; i < n; ++i) tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  Build(o, points, tris);
  for (int i = 0; i < n; ++i) {
    CFace& f = o.Faces[i];
    f.nT = 3;
    f.Norm = {0, 1, 0};
    for (int k : {f.v0, f.v1, f.v2}) o.Vertices[k].Map = {{u[i]}, {0.5f}};
  }
}

std::vector<int> Selection(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i) s.push_back(o.Faces[i].tag2 ? 1 : 0);
  return s;
}

// Columns of the test texture (8 texels): 0 grey 100, 1 grey 101, 2 (102, 101,
// 101), 3 red, 4 grey 100 again. Column c is read at u = (c + 0.5) / 8.
float Col(int c) { return (c + 0.5f) / 8.0f; }

using SelectColouredTest = ColourSlots;

TEST_F(SelectColouredTest, AddsAlikeFacesByModeAndTolerance) {
  Row(3, {{100, 100, 100}, {101, 101, 101}, {102, 101, 101}, {255, 0, 0}, {100, 100, 100}, {0, 0, 0}, {0, 0, 0},
          {0, 0, 0}});
  struct Case {
    const char* name;
    std::vector<float> u;
    int normals, whole, partial;
    std::vector<int> expected;  // face 0 is the seed
  };
  const float grey = Col(0), g101 = Col(1), g102 = Col(2), red = Col(3);
  const Case cases[] = {
      {"distance 3 is alike", {grey, g101, g101}, 0, 0, 0, {1, 1, 1}},
      {"distance 4 stops the strict growth", {grey, grey, g102}, 0, 0, 0, {1, 0, 0}},
      {"distance 4 is alike when partial", {grey, grey, g102}, 0, 0, 1, {1, 1, 1}},
      {"an unlike neighbour keeps a face out and stops the growth",
       {grey, grey, grey, red, grey, grey, grey},
       0,
       0,
       0,
       {1, 1, 0, 0, 0, 0, 0}},
      {"whole mode finds the region beyond", {grey, grey, grey, red, grey, grey, grey}, 0, 1, 0, {1, 1, 0, 0, 0, 1, 1}},
      {"u + 1 tiles like u", {Col(2), 1.0f + Col(2)}, 0, 0, 0, {1, 1}},
      // Mappings over 100 apart do not join faces: whole mode tests them alone.
      {"-100 or less wraps by a true modulo", {Col(4), -101.0f + Col(4), -100.0f - Col(3)}, 0, 1, 0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Obj o;
    Strip(o, c.u);
    o.Faces[0].tag2 = 1;
    SelectColouredBasic(&o, c.normals, c.whole, c.partial);
    EXPECT_EQ(Selection(o), c.expected) << c.name;
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, c.expected[i]) << c.name << " tag " << i;
  }
}

TEST_F(SelectColouredTest, NormalOptionAcceptsFortyFiveDegreesNotFortySix) {
  Row(3, {{100, 100, 100}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  const float pi = 3.14159265f;
  struct Case {
    const char* name;
    float degrees;
    int normals;
    int added;
  };
  const Case cases[] = {
      {"45 degrees passes", 45, 1, 1}, {"46 degrees fails", 46, 1, 0}, {"without the option", 80, 0, 1}};
  for (const Case& c : cases) {
    Obj o;
    Strip(o, {Col(0), Col(0)});
    const float a = c.degrees * pi / 180;
    o.Faces[1].Norm = {sinf(a), cosf(a), 0};
    o.Faces[0].tag2 = 1;
    if (c.normals)
      SelectColouredNorm(&o, 1, 0);
    else
      SelectColoured(&o, 1, 0);
    EXPECT_EQ(o.Faces[1].tag2, c.added) << c.name;
  }
}

TEST_F(SelectColouredTest, OnlyAddsAndNeedsATexturedSeed) {
  Row(3, {{100, 100, 100}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  {
    // The seed's slot is not present: nothing changes.
    Obj o;
    Strip(o, {Col(0), Col(0), Col(0)});
    o.Faces[0].nT = 11;
    o.Faces[0].tag2 = 1;
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 7;
    SelectColoured(&o, 1, 1);
    EXPECT_EQ(Selection(o), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(o.Faces[1].tag, 7);
  }
  {
    // An unlike selected face stays selected; a second run adds nothing.
    Obj o;
    Strip(o, {Col(0), Col(0), Col(0), Col(4), Col(4)});
    o.Faces[4].nT = 11;
    o.Faces[0].tag2 = 1;
    o.Faces[4].tag2 = 1;
    SelectColoured(&o, 0, 0);
    EXPECT_EQ(Selection(o), (std::vector<int>{1, 1, 0, 0, 1}));
    SelectColoured(&o, 0, 0);
    EXPECT_EQ(Selection(o), (std::vector<int>{1, 1, 0, 0, 1}));
  }
  {
    // Broken corners leave the object as it was.
    Obj o;
    Strip(o, {Col(0), Col(0)});
    o.Faces[0].tag2 = 1;
    o.Faces[1].v2 = 99;
    SelectColoured(&o, 1, 0);
    EXPECT_EQ(Selection(o), (std::vector<int>{1, 0}));
  }
}

}  // namespace colourselect_test
