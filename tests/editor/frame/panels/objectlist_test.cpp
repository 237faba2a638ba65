// The object list panel: which object a click makes current, Control-click and
// the switch between the halves, empty halves, the double click, scrolling and
// following the current object, what the rows show, the slide, the texture
// count and the light-editing switch.
#include "editor/frame/objectlist.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/view.h"
#include "panels_fixture.h"

namespace {

using namespace panels_test;

// With a 1080-pixel window and 16-pixel glyphs: rows of 8 pixels, a panel 80
// wide at x 1520 (view 1600 x 400), halves of 200 pixels showing 23 rows.
constexpr float kRow = 8, kLeft = 1520, kHalf = 200;
constexpr int kShown = 23;

class ObjectListTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    toggle_list = 1;
    scroll_toggle_list = 0;
    worldlist = addedlist = 0;
    sceneselectedwo = -1;
    COUNTDOUBLECLICWALS = 0;
    DOUBLECLICWALS = 0;
    ACT_REPLACE_CAMERA = 0;
    velZoom = 0;
    Decalage = CVector{0, 0, 0};
    Scene.CamZoom = 15;
  }
  // One call with the batch emptied first, so that the batch holds its quads.
  void Frame() {
    Render.Flush();
    WorldAddedListSelect();
  }
  // A press at (x, y) for one frame, then the button up.
  void Click(int x, int y) {
    xMouse = x, yMouse = y;
    Bouton[0] = 1;
    Frame();
    Bouton[0] = 0;
  }
  // The centre of the row of object i in a half whose first shown object is first.
  static int RowY(int i, int first, bool lower = false) {
    return (int)((lower ? kHalf : 0) + (float)(i - first + 1) * kRow + kRow / 2);
  }
  bool Sent(int id, int value) const {
    for (const Message& m : messages)
      if (m.target == 1 && m.message == 12 && m.id == id && m.value == value) return true;
    return false;
  }
};

TEST_F(ObjectListTest, ClickedRowMakesItsObjectCurrent) {
  struct Case {
    const char* what;
    int count, first;
    bool lower;
    int y;
    int current, firstAfter;
  };
  const Case cases[] = {
      {"header row of a half starting at 0 picks the first", 5, 0, false, 4, 0, 0},
      {"header row further down picks the one before the first shown", 40, 5, false, 4, 4, 3},
      {"a row picks its object", 10, 0, false, RowY(2, 0), 2, 0},
      {"a scrolled row picks its object", 40, 10, false, RowY(12, 10), 12, 10},
      {"below the last row picks the last", 3, 0, false, 150, 2, 0},
      {"below the last added row picks the last added", 3, 0, true, 390, 2, 0},
      {"header row of the added half picks the first added", 3, 0, true, 204, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeScene(c.lower ? 1 : c.count, c.lower ? c.count : 1);
    TOGGLE_ADDED = c.lower ? 1 : 0;
    (c.lower ? addedlist : worldlist) = c.first;
    Scene.Focus = sceneselectedwo = 0;
    Click(1550, c.y);
    EXPECT_EQ(Scene.Focus, c.current);
    EXPECT_EQ(Scene.FocusOld, 0);
    EXPECT_EQ(c.lower ? addedlist : worldlist, c.firstAfter);
    EXPECT_EQ(Bouton[0], 0);
    EXPECT_EQ(TOGGLE_ADDED, c.lower ? 1 : 0);
    TearDown();
    SetUp();
  }
}

TEST_F(ObjectListTest, ControlClickStartsMultipleSelection) {
  MakeScene(4, 0);
  Scene.Focus = sceneselectedwo = 2;
  TabKeys[332] = 1;
  // On the current object itself: marked, then toggled off by the same click.
  Click(1550, RowY(2, 0));
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_TRUE(Sent(40179, 3));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WorldObjectSelected[i], 0) << i;
  EXPECT_EQ(Scene.Focus, 2);

  // Once in multiple selection a click toggles the clicked object only.
  Click(1550, RowY(3, 0));
  EXPECT_EQ(WorldObjectSelected[3], 1);
  EXPECT_EQ(WorldObjectSelected[2], 0);
  Click(1550, RowY(3, 0));
  EXPECT_EQ(WorldObjectSelected[3], 0);

  // From single selection on another object: the old current one joins.
  TOGGLE_SELECTION = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  Scene.Focus = sceneselectedwo = 0;
  Click(1550, RowY(1, 0));
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 1);
}

TEST_F(ObjectListTest, WorldRowInAddedModeSwitchesTables) {
  MakeScene(3, 3);
  for (int i = 0; i < 3; ++i) Scene.Added[i]->Modified = Scene.World[i]->Modified = 0;
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Scene.Focus = sceneselectedwo = 1;
  Click(1550, RowY(1, 0));
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_TRUE(Sent(40179, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WorldObjectSelected[i], 0) << i;
  EXPECT_EQ(Scene.Added[0]->Modified, 1);
  EXPECT_EQ(Scene.Added[1]->Modified, 0);
  EXPECT_EQ(Scene.Added[2]->Modified, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i]->Modified, 0) << i;
  EXPECT_EQ(Scene.Focus, 1);

  // And back: an added row from world mode.
  Click(1550, RowY(0, 0, true));
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 0);
}

// The thumb is the one box of the header colour at half alpha in the scroll column.
int Thumbs(float top, float bottom) {
  int n = 0;
  for (const Drawn& d : Boxes())
    if (d.x == kLeft - 24 + 4 && d.a == 0.5f && d.y >= top && d.y < bottom) ++n;
  return n;
}

TEST_F(ObjectListTest, EmptyHalvesDrawNoRowsThumbOrTags) {
  MakeScene(3, 0);
  Scene.WorldTrees[0] = reinterpret_cast<CTree*>(&Scene);  // only tested for null
  Frame();
  std::vector<Text> lower;
  for (const Text& t : Texts())
    if (t.y >= kHalf) lower.push_back(t);
  ASSERT_EQ(lower.size(), 1u);
  EXPECT_EQ(lower[0].s, "ADDITIONNALS");
  EXPECT_EQ(Thumbs(0, kHalf), 1);
  EXPECT_EQ(Thumbs(kHalf, 400), 0);
  EXPECT_NE(FindText(Texts(), "TREE"), nullptr);

  // The wheel over the empty half leaves it at 0.
  xMouse = 1550, yMouse = 300;
  WHEEL_VALUE = 3;
  Frame();
  EXPECT_EQ(addedlist, 0);
  WHEEL_VALUE = 0;

  TearDown();
  SetUp();
  Frame();
  const std::vector<Text> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].s, "WORLD OBJECTS");
  EXPECT_EQ(texts[1].s, "ADDITIONNALS");
  EXPECT_EQ(Thumbs(0, 400), 0);
}

TEST_F(ObjectListTest, DoubleClickArmsTheNextRowClick) {
  struct Case {
    int framesAfterRelease;  // the second press comes this many frames after the release
    bool armed;
  };
  const Case cases[] = {{1, true}, {9, true}, {10, false}, {14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesAfterRelease);
    MakeScene(3, 0);
    Scene.Focus = sceneselectedwo = 0;
    // A double click in the view, away from the panel.
    xMouse = 100, yMouse = 100;
    Bouton[0] = 1;
    Frame();
    Bouton[0] = 0;
    Frame();  // the release
    for (int k = 1; k < c.framesAfterRelease; ++k) Frame();
    Bouton[0] = 1;
    Frame();
    EXPECT_EQ(DOUBLECLICWALS, c.armed ? 1 : 0);
    Bouton[0] = 0;
    // Then, once the window has closed, one click on a row.
    for (int k = 0; k < 12; ++k) Frame();
    Scene.CamZoom = 15;
    Click(1550, RowY(1, 0));
    EXPECT_EQ(Scene.Focus, 1);
    EXPECT_FLOAT_EQ(Scene.CamZoom, c.armed ? Scene.World[1]->Radius + 2 : 15.0f);
    EXPECT_EQ(DOUBLECLICWALS, 0);
    TearDown();
    SetUp();
  }
}

TEST_F(ObjectListTest, CameraMovesOnceTheDoubleClickWindowCloses) {
  MakeScene(4, 0);
  Scene.Focus = sceneselectedwo = 0;
  Target = CVector{99, 99, 99};
  Click(1550, RowY(2, 0));  // timer 10, then counts down
  EXPECT_EQ(ACT_REPLACE_CAMERA, 1);
  xMouse = 100, yMouse = 100;
  Frame();  // released: timer -10, counting up to 0 over ten frames
  for (int k = 0; k < 9; ++k) Frame();
  EXPECT_EQ(ACT_REPLACE_CAMERA, 1);
  EXPECT_FLOAT_EQ(Target.x, 99);
  Frame();
  EXPECT_EQ(ACT_REPLACE_CAMERA, 0);
  EXPECT_FLOAT_EQ(Target.x, 2);
  EXPECT_FLOAT_EQ(Target.y, 0);
}

TEST_F(ObjectListTest, WheelAndStripKeepTheLastRowsAtTheBottom) {
  MakeScene(40, 0);
  struct Case {
    const char* what;
    int x, y, wheel, start, first;
  };
  const Case cases[] = {
      {"wheel far down", 1550, 100, 100, 0, 40 - kShown},
      {"wheel up past the top", 1550, 100, -100, 10, 0},
      {"wheel one step", 1550, 100, 1, 3, 4},
      {"wheel over the scroll column", 1500, 100, 1, 3, 4},
      {"strip at the bottom of the half", 1510, 199, 0, 0, 40 - kShown},
      {"strip near the top", 1510, 20, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    worldlist = c.start;
    xMouse = c.x, yMouse = c.y;
    WHEEL_VALUE = c.wheel;
    Bouton[0] = c.wheel == 0;
    sceneselectedwo = Scene.Focus;
    Frame();
    EXPECT_EQ(worldlist, c.first);
    WHEEL_VALUE = 0;
    Bouton[0] = 0;
  }
}

TEST_F(ObjectListTest, FollowsTheCurrentObjectChangedElsewhere) {
  MakeScene(40, 0);
  struct Case {
    int start, current, first;
  };
  const Case cases[] = {{0, 30, 40 - kShown}, {0, 5, 0}, {20, 10, 9}, {0, 23, 0}, {0, 24, 40 - kShown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    worldlist = c.start;
    sceneselectedwo = -1;
    Scene.Focus = c.current;
    Frame();
    EXPECT_EQ(sceneselectedwo, c.current);
    EXPECT_EQ(worldlist, c.first);
  }
}

TEST_F(ObjectListTest, RowsShowMarksAndTheCurrentObject) {
  struct Case {
    int family;
    float r, g, b;
  };
  const Case cases[] = {{2, 0.8f, 0.4f, 0.8f}, {1, 0.4f, 0.8f, 0.0f}, {0, 1.0f, 0.4f, 0.0f}, {7, 1.0f, 0.4f, 0.0f}};
  MakeScene(3, 2);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  Scene.Focus = sceneselectedwo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    params_icons_family = c.family;
    Frame();
    const std::vector<Text> texts = Texts();
    const Text* header = FindText(texts, "WORLD OBJECTS");
    ASSERT_NE(header, nullptr);
    EXPECT_FLOAT_EQ(header->x, kLeft + 3);
    EXPECT_FLOAT_EQ(header->r, c.r);
    EXPECT_FLOAT_EQ(header->g, c.g);
    EXPECT_FLOAT_EQ(header->b, c.b);
    const Text* current = FindText(texts, "W0");
    ASSERT_NE(current, nullptr);
    EXPECT_FLOAT_EQ(current->y, kRow);
    EXPECT_FLOAT_EQ(current->r, c.r);
    const Text* marked = FindText(texts, "*W1");
    ASSERT_NE(marked, nullptr);
    EXPECT_FLOAT_EQ(marked->r, 0.8f);
    const Text* plain = FindText(texts, "W2");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->r, 0.5f);
    // Added rows carry no marks while world objects are active.
    ASSERT_NE(FindText(texts, "A0"), nullptr);
    EXPECT_FLOAT_EQ(FindText(texts, "A0")->y, kHalf + kRow);
    int highlights = 0;
    for (const Drawn& d : Boxes())
      if (d.r == 1 && d.g == 1 && d.b == 1 && d.a == 0.3f && d.y == kRow && d.x == kLeft) ++highlights;
    EXPECT_EQ(highlights, 1);
  }
}

TEST_F(ObjectListTest, TagsIndicesAndTextureCounts) {
  MakeScene(2, 2);
  Scene.WorldTrees[0] = reinterpret_cast<CTree*>(&Scene);  // only tested for null
  Scene.WorldNodesCount[0] = 2;
  Scene.WorldTrees[1] = reinterpret_cast<CTree*>(&Scene);
  CObject3D* lod = Cube("L", 1);
  Scene.Added[0]->child = lod;
  Scene.Added[1]->Impostor = 0;
  for (int f = 0; f < Scene.World[1]->nFaces; ++f) Scene.World[1]->Faces[f].nT = (short)(f & 1 ? 5 : 0);
  Frame();
  std::vector<Text> texts = Texts();
  Fonte& f = TextEditor.editorFont;
  const Text* w0 = FindText(texts, "W0");
  ASSERT_NE(w0, nullptr);
  struct Tag {
    const char* text;
    float end;
    float y;
  };
  const Text* a0 = FindText(texts, "A0");
  const Text* a1 = FindText(texts, "A1");
  const Text* w1 = FindText(texts, "W1");
  ASSERT_TRUE(a0 && a1 && w1);
  const Tag tags[] = {{"TREE", w0->end, kRow},
                      {"NODES", w0->end, kRow},
                      {"TREE", w1->end, 2 * kRow},
                      {"LOD", a0->end, kHalf + kRow},
                      {"IMPOSTOR", a1->end, kHalf + 2 * kRow}};
  int found = 0;
  for (const Tag& tag : tags)
    for (const Text& t : texts)
      if (t.s == tag.text && t.y == tag.y) {
        ++found;
        EXPECT_NEAR(t.x, tag.end - 0.15f * f.LenStrings(tag.text, 0.26f), 1e-3) << tag.text;
        EXPECT_FLOAT_EQ(t.r, 0.7f);
        EXPECT_FLOAT_EQ(t.g, 0.3f);
      }
  EXPECT_EQ(found, 5);

  // Left Shift over the upper half: the index column, names moved right by "ww".
  xMouse = 1550, yMouse = 50;
  TabKeys[329] = 1;
  Frame();
  texts = Texts();
  const Text* index = FindText(texts, "1");
  ASSERT_NE(index, nullptr);
  EXPECT_FLOAT_EQ(index->x, kLeft + 3);
  EXPECT_FLOAT_EQ(index->b, 1.0f);
  ASSERT_NE(FindText(texts, "W1"), nullptr);
  EXPECT_NEAR(FindText(texts, "W1")->x, kLeft + 3 + f.LenStrings("ww", 0.49f), 1e-3);
  EXPECT_FLOAT_EQ(FindText(texts, "A1")->x, kLeft + 3);  // the lower half is not under the mouse
  TabKeys[329] = 0;

  // Left Control over the lower half: texture counts after the added names only.
  yMouse = 300;
  TabKeys[332] = 1;
  Frame();
  texts = Texts();
  EXPECT_EQ(FindText(texts, "[2]"), nullptr);
  const Text* count = FindText(texts, "[1]");
  ASSERT_NE(count, nullptr);
  EXPECT_GE(count->y, kHalf);
  EXPECT_FLOAT_EQ(count->x, FindText(texts, "A0")->end);
  yMouse = 50;
  Frame();
  ASSERT_NE(FindText(Texts(), "[2]"), nullptr);
  EXPECT_FLOAT_EQ(FindText(Texts(), "[2]")->x, FindText(Texts(), "W1")->end);
  TabKeys[332] = 0;

  Scene.Added[0]->child = nullptr;
  Release(lod);
}

TEST_F(ObjectListTest, NamesWithTheirMarkerAreCutTo127Characters) {
  MakeScene(2, 0);
  memset(Scene.World[0]->Name, 'N', OBJECT_NAME_SIZE);  // no terminator in the field
  memset(Scene.World[1]->Name, 'N', OBJECT_NAME_SIZE);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  // Zero-width glyphs keep the whole name inside the view.
  Fonte& f = TextEditor.editorFont;
  const int kept = f.glyphs[f.charMap['N']].width;
  f.glyphs[f.charMap['N']].width = 0;
  Frame();
  f.glyphs[f.charMap['N']].width = kept;
  const std::vector<Text> texts = Texts();
  EXPECT_NE(FindText(texts, std::string(127, 'N')), nullptr);
  EXPECT_NE(FindText(texts, "*" + std::string(126, 'N')), nullptr);
}

TEST_F(ObjectListTest, SlidesInAndOut) {
  struct Case {
    int start, filebar;
    float offset;
    int after;
    char shown;
  };
  const Case cases[] = {{10, 0, 8 * kRow, 8, 1},   {1, 0, 0, 0, 1},          {0, 20, 0, 0, 1},
                        {-10, 0, 2 * kRow, -8, 1}, {-2, 0, 10 * kRow, 0, 0}, {-1, 0, 10 * kRow, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    toggle_list = 1;
    scroll_toggle_list = c.start;
    SIZE_FILEBAR_H = c.filebar;
    Frame();
    const std::vector<Drawn> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_FLOAT_EQ(boxes[0].x, kLeft + c.offset);
    EXPECT_FLOAT_EQ(boxes[0].y, (float)c.filebar);
    EXPECT_EQ(scroll_toggle_list, c.after);
    EXPECT_EQ(toggle_list, c.shown);
    EXPECT_FLOAT_EQ(Render.quadDecal[0], 0);
    EXPECT_FLOAT_EQ(Render.quadDecal[1], 0);
  }
}

TEST_F(ObjectListTest, BackgroundRowsAndScrollColumn) {
  Frame();
  const std::vector<Drawn> boxes = Boxes();
  ASSERT_GE(boxes.size(), 51u);
  for (int n = 0; n < 50; ++n) {
    EXPECT_FLOAT_EQ(boxes[n].y, n * kRow);
    EXPECT_FLOAT_EQ(boxes[n].w, 80);
    EXPECT_FLOAT_EQ(boxes[n].r, 0.2f);
    EXPECT_FLOAT_EQ(boxes[n].a, n & 1 ? 0.93f : 0.83f);
  }
  EXPECT_FLOAT_EQ(boxes[50].x, kLeft - 24);
  EXPECT_FLOAT_EQ(boxes[50].h, 400);
  EXPECT_FLOAT_EQ(boxes[50].a, 0.45f);
}

TEST(TextureCount, DistinctSlotsOfTheFaces) {
  EXPECT_EQ(numberTex(nullptr), 0);
  CObject3D* o = Cube("T", 1);
  const short slots[] = {0, 0, 3, 447, 448, -1, 3, 0, 3, 447, 1000, 0};
  ASSERT_GE(o->nFaces, 12);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = slots[f % 12];
  EXPECT_EQ(numberTex(o), 3);  // 448, -1 and 1000 are not slots
  o->Free();
  delete o;
}

TEST_F(ObjectListTest, ToggleAmpoulesLeavesLightEditing) {
  struct Case {
    int ampoules, lights;
    int ampoulesAfter, lightsAfter;
    int sent;  // the "MODIFY LIGHTS" state sent, 0 nothing
  };
  const Case cases[] = {{0, 1, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, 0, 0, 1, 1}, {2, 0, 1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ampoules);
    messages.clear();
    TOGGLE_AMPOULES = c.ampoules;
    BIDULE_SELECTED = 5;
    Scene.LightsMode = c.lights;
    ToggleAmpoules();
    EXPECT_EQ(TOGGLE_AMPOULES, c.ampoulesAfter);
    EXPECT_EQ(Scene.LightsMode, c.lightsAfter);
    EXPECT_EQ(BIDULE_SELECTED, c.sent ? c.ampoulesAfter : 5);
    if (c.sent) {
      ASSERT_FALSE(messages.empty());
      EXPECT_TRUE(Sent(40154, c.sent));
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

}  // namespace
