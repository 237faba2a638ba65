// The height filter: the rule per object against the filter's known answers,
// the draw flags the scene's pass clears (the reference excepted, by table),
// and box inclusion.
#include "../view_fixture.h"
#include "editor/state/extra_files.h"
#include "editor/viewport/heightfilter.h"
#include "scene/scenehooks.h"

namespace {

class HeightFilter : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Tag2SetDownDrawArtefactHook = HeightFilterDrawFlags;
  }
  void TearDown() override {
    Tag2SetDownDrawArtefactHook = nullptr;
    TAG_DONTDRAW = TAG_DONTDRAW_TYP = 0;
    TAG_DONTDRAW_Y = 0;
    ViewTest::TearDown();
  }
  // An object spanning low..high in y (a world object's box), at y = low.
  static CObject3D* Span(float low, float high) {
    CObject3D* o = new CObject3D;
    o->Coo = CVector{0, low, 0};
    const float b[6] = {-1, 1, low, high, -1, 1};
    for (int k = 0; k < 6; ++k) o->Bounds[k] = b[k];
    return o;
  }
};

// "behind" stores n + 1 and hides what lies wholly above; "above" stores ~n
// and hides what lies wholly below.
TEST_F(HeightFilter, RuleByObjectKind) {
  const struct {
    const char* name;
    int filter;
    float low, high;  // world box; an added object sits at low
    bool added, hidden;
  } rows[] = {
      {"behind at 2: 1..3 straddles", 1, 1, 3, false, false},
      {"behind at 2: 2.5..4 lies above", 1, 2.5f, 4, false, true},
      {"behind at 2: 2..4 starts on the height", 1, 2, 4, false, false},
      {"above at 2: 0..1.99 lies below", ~0, 0, 1.99f, false, true},
      {"above at 2: 0..2 ends on the height", ~0, 0, 2, false, false},
      {"above at 2: added at 2 stays", ~0, 2, 2, true, false},
      {"above at 2: added at 1.99 hides", ~0, 1.99f, 1.99f, true, true},
      {"behind at 2: added at 2.01 hides", 1, 2.01f, 2.01f, true, true},
      {"no filter hides nothing", 0, 9, 10, false, false},
      {"no filter hides no added object", 0, -9, -9, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TAG_DONTDRAW = r.filter;
    TAG_DONTDRAW_Y = 2;
    CObject3D* o = Span(r.low, r.high);
    EXPECT_EQ(r.added ? DontDrawAdd(o) : DontDraw(o), r.hidden);
    delete o;
  }
  TAG_DONTDRAW = 1;
  EXPECT_FALSE(DontDraw(nullptr));
  EXPECT_FALSE(DontDrawAdd(nullptr));
}

// World 0..2 and added 0..2, all wholly above the height 0.5 (so the rule
// hides each); which flags the pass clears, by reference table and index.
TEST_F(HeightFilter, PassKeepsOnlyTheReference) {
  for (int i = 0; i < 3; ++i) {
    AddWorld(Span(1, 2));
    AddAdded(Span(1, 1));
  }
  const struct {
    const char* name;
    int filter, typ;
    const char* world;  // '1' where the draw flag stays
    const char* added;
  } rows[] = {
      {"world reference 1: its added twin is filtered", 2, 0, "010", "000"},
      {"added reference 2", 3, 1, "000", "001"},
      {"stored as the complement, world 0 (nothing below)", ~0, 0, "111", "111"},
      {"an unknown table changes nothing", 2, 2, "111", "111"},
      {"a reference past the tables excepts nothing", 100, 0, "000", "000"},
      {"no filter", 0, 0, "111", "111"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TAG_DONTDRAW = r.filter;
    TAG_DONTDRAW_TYP = r.typ;
    TAG_DONTDRAW_Y = 0.5f;
    for (int i = 0; i < 3; ++i) Scene.World[i]->Drawn = Scene.Added[i]->Drawn = 1;
    Tag2SetDownDrawArtefact(&Scene);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Scene.World[i]->Drawn, r.world[i] - '0') << "world " << i;
      EXPECT_EQ(Scene.Added[i]->Drawn, r.added[i] - '0') << "added " << i;
    }
  }
  // The reference is kept by the pass, not by the rule.
  TAG_DONTDRAW = 2;
  TAG_DONTDRAW_TYP = 0;
  EXPECT_TRUE(DontDraw(Scene.World[1]));
  // Only clears: an object it does not hide keeps a cleared flag.
  TAG_DONTDRAW_Y = 5;
  Scene.World[0]->Drawn = 0;
  Tag2SetDownDrawArtefact(&Scene);
  EXPECT_EQ(Scene.World[0]->Drawn, 0);
  HeightFilterDrawFlags(nullptr);
}

TEST_F(HeightFilter, Inclusion) {
  CObject3D* b = Span(0, 4);  // x and z -1..1
  const struct {
    const char* name;
    float low, high, dx;
    bool inside;
  } rows[] = {
      {"equal boxes", 0, 4, 0, true},
      {"smaller", 1, 2, 0, true},
      {"out by 0.09 below", -0.09f, 4, 0, true},
      {"out by 0.1 above", 0, 4.1f, 0, false},
      {"shifted out in x", 1, 2, 0.2f, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CObject3D* a = Span(r.low, r.high);
    a->Bounds[0] += r.dx;
    a->Bounds[1] += r.dx;
    EXPECT_EQ(Inclusion(a, b), r.inside);
    delete a;
  }
  EXPECT_FALSE(Inclusion(b, b));
  EXPECT_FALSE(Inclusion(nullptr, b));
  EXPECT_FALSE(Inclusion(b, nullptr));
  delete b;
}

}  // namespace
