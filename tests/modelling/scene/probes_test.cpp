// The flat-drawing keyword of the property text, and the vertical settling and
// the toggle on the scene's tables.
#include "modelling/scene/probes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/deform/vertical.h"
#include "modelling/scene/drawflat.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace scene_probes_test {

// Gives o a copy of the text of n bytes (several zero-ended strings allowed).
void SetText(CObject3D& o, const char* text, size_t n) {
  free(o.AnimString);
  o.AnimString = static_cast<char*>(malloc(n));
  memcpy(o.AnimString, text, n);
}

void SetText(CObject3D& o, const std::string& text) { SetText(o, text.c_str(), text.size() + 1); }

// The whole text of a keyed object: every key's string with its terminator.
std::string Whole(const CObject3D& o) { return std::string(o.AnimString, (size_t)anim_stringlen(&o) + 1); }

TEST(ToggleDrawFlatTest, TheWordIsAddedAndRemoved) {
  const struct {
    const char* name;
    const char* before;
    const char* after;
  } cases[] = {
      {"another keyword line", "SHADOW\n", "SHADOW\nDRAWFLAT\n"},
      {"the line goes again", "SHADOW\nDRAWFLAT\n", "SHADOW\n"},
      {"in the middle", "A\nDRAWFLAT\nB\n", "A\nB\n"},
      {"the character after it goes", "DRAWFLATX", ""},
      {"the first of two", "DRAWFLAT\nDRAWFLAT\n", "DRAWFLAT\n"},
      {"no character after it", "SHADOW\nDRAWFLAT", "SHADOW\nDRAWFLAT\nDRAWFLAT\n"},
      {"the eight letters alone", "DRAWFLAT", "DRAWFLAT\nDRAWFLAT\n"},
      {"a line feed ends the last line first", "SHADOW", "SHADOW\nDRAWFLAT\n"},
      {"empty", "", "DRAWFLAT\n"},
      {"inside a word", "NODRAWFLAT\n", "NO"},
  };
  for (const auto& c : cases) {
    Obj o;
    SetText(o, c.before);
    ASSERT_TRUE(ToggleDrawFlat(&o)) << c.name;
    EXPECT_STREQ(o.AnimString, c.after) << c.name;
  }
}

TEST(ToggleDrawFlatTest, NoTextTwiceLeavesAnEmptyText) {
  Obj o;
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_STREQ(o.AnimString, "DRAWFLAT\n");
  ASSERT_TRUE(ToggleDrawFlat(&o));
  ASSERT_NE(o.AnimString, nullptr);
  EXPECT_STREQ(o.AnimString, "");
  EXPECT_FALSE(ToggleDrawFlat(nullptr));
}

// Texts far past 2,048 bytes toggle both ways.
TEST(ToggleDrawFlatTest, LongTextsToggleWhole) {
  const std::string body = std::string(8000, 'x') + "\n";
  Obj o;
  SetText(o, body);
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(std::string(o.AnimString), body + "DRAWFLAT\n");
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(std::string(o.AnimString), body);
}

// With keys the word goes into the first string (the properties) and the
// other keys' strings stay as they are.
TEST(ToggleDrawFlatTest, AKeyedObjectKeepsItsOtherStrings) {
  Obj o;
  o.nKeys = 3;
  const char text[] = "SHADOW\n\0walk\0run";
  SetText(o, text, sizeof text);
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(Whole(o), std::string("SHADOW\nDRAWFLAT\n\0walk\0run", 26));
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(Whole(o), std::string(text, sizeof text));
  // A later key's string is not searched.
  const char later[] = "A\n\0DRAWFLAT\n\0";
  SetText(o, later, sizeof later);
  o.nKeys = 3;
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(Whole(o), std::string("A\nDRAWFLAT\n\0DRAWFLAT\n\0", 23));
  o.nKeys = 0;
}

// A keyed object without a text gets the line and an empty string for each
// further key, so the whole text stays walkable.
TEST(ToggleDrawFlatTest, AKeyedObjectWithoutTextGetsAStringAKey) {
  Obj o;
  o.nKeys = 3;
  ASSERT_TRUE(ToggleDrawFlat(&o));
  EXPECT_EQ(Whole(o), std::string("DRAWFLAT\n\0\0\0", 12));
  o.nKeys = 0;
}

class TableProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i = 0; i < 3; ++i) {
      Scene.World[i] = new CObject3D;
      Scene.Added[i] = new CObject3D;
    }
    Scene.nbWorld = Scene.nbAdded = 3;
  }
  void TearDown() override {
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  static bool Flat(const CObject3D* o) { return o->AnimString && strstr(o->AnimString, "DRAWFLAT"); }
};

TEST_F(TableProbes, TheToggleTakesTheCurrentOrEverySelectedObject) {
  Scene.Focus = 1;
  EXPECT_EQ(ToggleDrawFlatCurrent(), 1);
  EXPECT_TRUE(Flat(Scene.World[1]));
  EXPECT_FALSE(Flat(Scene.World[0]));
  EXPECT_FALSE(Flat(Scene.Added[1]));

  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  WorldObjectSelected[5] = 1;  // beyond the table
  EXPECT_EQ(ToggleDrawFlatCurrent(), 2);
  EXPECT_TRUE(Flat(Scene.Added[0]));
  EXPECT_FALSE(Flat(Scene.Added[1]));
  EXPECT_TRUE(Flat(Scene.Added[2]));
  EXPECT_FALSE(Flat(Scene.World[0]));

  TOGGLE_SELECTION = 0;
  for (int focus : {-1, 3}) {
    Scene.Focus = focus;
    EXPECT_EQ(ToggleDrawFlatCurrent(), 0) << focus;
  }
  Scene.Focus = 1;
  DeleteObject(Scene.Added[1]);
  Scene.Added[1] = nullptr;
  EXPECT_EQ(ToggleDrawFlatCurrent(), 0);
}

TEST_F(TableProbes, FlattenVerticalTakesTheCurrentObjectOfTheActiveTable) {
  const float margin = RAYON_MINIMAL_COLLIDE_REMODEL;
  // A vertex just under a face: it rises onto it.
  for (CObject3D* o : {Scene.World[2], Scene.Added[2]})
    Build(*o, {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {1, -0.1f, 1}}, {{0, 1, 2}});
  Scene.Focus = 2;
  TOGGLE_ADDED = 1;
  EXPECT_TRUE(FlattenVerticalCurrent());
  EXPECT_NEAR(Scene.Added[2]->Vertices[3].Stok.y, 0.0f, 1e-6f);
  EXPECT_EQ(Scene.World[2]->Vertices[3].Stok.y, -0.1f);
  TOGGLE_ADDED = 0;
  EXPECT_TRUE(FlattenVerticalCurrent());
  EXPECT_NEAR(Scene.World[2]->Vertices[3].Stok.y, 0.0f, 1e-6f);
  Scene.Focus = 7;
  EXPECT_FALSE(FlattenVerticalCurrent());
  RAYON_MINIMAL_COLLIDE_REMODEL = margin;
}

}  // namespace scene_probes_test
