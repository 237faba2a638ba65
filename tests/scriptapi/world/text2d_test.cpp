// The 2D text records at work: the special keys, the clocks against the play
// clock, half-open windows, the segments' order, the rest and zoom rules, the
// drawn place of a text, the bone and morph sequences and their bounds, the
// refusals; and the text script in the three executors.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "scene/anim.h"
#include "scene_tables.h"
#include "scriptapi/world/sceneswitches.h"
#include "scriptapi/world/text2d.h"
#include "scriptapi/world/textlist.h"
#include "bone_objects.h"
#include "world_fixture.h"

namespace {

using world::Args;

std::vector<EditQuad>* drawnQuads = nullptr;
void Keep(const EditQuad& q) {
  if (drawnQuads) drawnQuads->push_back(q);
}

// Every record fresh, the style, clock, frames and speed at their start values,
// Rfont a font of 8-pixel glyphs 16 high drawn on the recording render.
class TextRecords : public world::WorldTest {
 protected:
  void SetUp() override {
    world::WorldTest::SetUp();
    frames_ = Anim.nbFrames;
    speed_ = Anim.speed;
    Reset();
    saved_ = Rfont;
    Rfont.SetAPI(&Render);
    Rfont.bitmapHeight = 16;
    Rfont.glyphs[0].width = 8;
    Rfont.espacement = 1;
    Rfont.espace = 4;
    drawnQuads = &quads_;
    EditQuadObserver = Keep;
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    drawnQuads = nullptr;
    Rfont = saved_;
    Reset();
    Anim.nbFrames = frames_;
    Anim.speed = speed_;
    SCRIPT_WORLD_HOOKS.ShowBoneKey = nullptr;
    world::WorldTest::TearDown();
  }
  static void Reset() {
    for (TextRecord& r : list_text) r = TextRecord{};
    TMP_r = TMP_g = TMP_b = TMP_scale = 1;
    ANIM_DT = 0;
    Anim.nbFrames = 40;
    KEYFRAMER_KEYNUM = 0;
    RENDERX = 640;
    RENDERY = 360;
  }
  // Record n's position after playing it at clock T.
  CVector PlayedAt(int n, float T, int anim = 1) {
    ANIM_DT = T;
    quads_.clear();
    script_play_text_anim(Args().I(n).I(anim));
    return CVector{list_text[n].x, list_text[n].y, list_text[n].zoom};
  }
  Fonte saved_;
  int frames_ = 0, speed_ = 0;
  std::vector<EditQuad> quads_;
};

TEST_F(TextRecords, SpecialKeys) {
  struct Case {
    int key, stored, frames, want;
  };
  const Case cases[] = {{-100, 5, 40, 0}, {-101, 5, 40, 40}, {-102, 5, 41, 20}, {-103, 5, 40, 5}, {7, 5, 40, 7}};
  for (const Case& c : cases) EXPECT_EQ(TextKey(c.key, c.stored, c.frames), c.want) << c.key;
  script_add_text(Args().I(2).S("a"));
  script_set_text_anim(Args().I(2).I(3).I(9).F(0).F(0).F(1).F(1));
  script_set_text_anim(Args().I(2).I(-101).I(-103).F(0).F(0).F(1).F(1));
  EXPECT_EQ(list_text[2].move_key1, 40);
  EXPECT_EQ(list_text[2].move_key2, 9);
  EXPECT_EQ(list_text[2].flags, 1 + 4);
  script_set_text_anim(Args().I(2).I(0).I(9).F(0).F(0).F(1).F(1));
  EXPECT_EQ(list_text[2].flags, 1 + 4);  // a bit already set is not added again
}

TEST_F(TextRecords, Clocks) {
  struct Case {
    float speed, T;
    int frames;
    float want;
  };
  const Case cases[] = {
      {1, 42.5f, 40, 2.5f}, {1, -2.5f, 10, -2.5f}, {2, 7.25f, 4, 2.5f}, {0.5f, 3, 40, 1.5f}, {1, 12.5f, 0, 12.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(TextClock(c.speed, c.T, c.frames), c.want) << c.speed << " " << c.T;
}

// Windows are half open; outside every window the rest position stays; of two
// overlapping segments the later decides; anim 0 keeps the rest position and
// the stored zoom; the zoom of an animation stays after its window.
TEST_F(TextRecords, WindowsAndSegments) {
  script_add_text(Args().I(0).S("moved"));
  script_set_text_off_pos(Args().I(0).F(-0.5f).F(0.2f));
  script_set_text_anim(Args().I(0).I(0).I(10).F(0).F(0).F(1).F(0.5f));
  script_set_text_zoom_anim(Args().I(0).I(0).I(10).F(1).F(3));
  script_set_zanim_speed(Args().I(0).F(1));
  struct Case {
    float T;
    int anim;
    CVector want;
  };
  const Case cases[] = {
      {5, 1, {0.5f, 0.25f, 2}},     // halfway along both
      {10, 1, {-0.5f, 0.2f, 2}},    // at key2: rest, the zoom left as it was
      {-1, 1, {-0.5f, 0.2f, 2}},    // a negative clock matches nothing
      {2.5f, 0, {-0.5f, 0.2f, 2}},  // anim 0: rest, stored zoom
      {45, 1, {0.5f, 0.25f, 2}},    // 45 wraps to 5 with 40 frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.T);
    const CVector p = PlayedAt(0, c.T, c.anim);
    EXPECT_FLOAT_EQ(p.x, c.want.x);
    EXPECT_FLOAT_EQ(p.y, c.want.y);
    EXPECT_FLOAT_EQ(p.z, c.want.z);
  }
  script_add_text(Args().I(1).S("multi"));
  script_set_text_anim_multiple(Args().I(1).I(0).I(0).I(10).F(0).F(0).F(1).F(1));
  script_set_text_anim_multiple(Args().I(1).I(1).I(4).I(8).F(-1).F(-1).F(-0.5f).F(-0.5f));
  script_set_text_zoom_anim_multiple(Args().I(1).I(0).I(0).I(20).F(1).F(2));
  script_set_zanim_speed(Args().I(1).F(1));
  EXPECT_EQ(list_text[1].flags, 1 + 16 + 32);
  CVector p = PlayedAt(1, 6);
  EXPECT_FLOAT_EQ(p.x, -0.75f);  // segment 1 at its half
  EXPECT_FLOAT_EQ(p.z, 1.3f);
  p = PlayedAt(1, 9);
  EXPECT_FLOAT_EQ(p.x, 0.9f);  // segment 0 alone
}

// On a 640 x 360 view a text at (0, 0) with zoom 1 is centred on x = 320 with
// its top at y = 180; zoom 2 raises it by half the font's height.
TEST_F(TextRecords, DrawnPlace) {
  script_set_color(Args().F(1).F(0.5f).F(0));
  script_add_text(Args().I(3).S("AB"));
  PlayedAt(3, 0);
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[0].x, 311);  // 320 - (2 x (8 + 1)) / 2
  EXPECT_FLOAT_EQ(quads_[0].y, 180);
  EXPECT_FLOAT_EQ(quads_[1].x, 320);
  EXPECT_FLOAT_EQ(quads_[0].g, 0.5f);
  EXPECT_FLOAT_EQ(quads_[0].h, 16);
  script_set_scale(Args().F(2));
  script_add_text(Args().I(3).S("AB"));
  PlayedAt(3, 0);
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[0].x, 302);
  EXPECT_FLOAT_EQ(quads_[0].y, 172);
  EXPECT_FLOAT_EQ(quads_[0].h, 32);
  // A sequence record draws no text, whatever anim is.
  for (int flags : {TEXT_BONES_SEQUENCE, TEXT_MORPH_SEQUENCE}) {
    list_text[3].flags = flags;
    for (int anim : {0, 1}) {
      PlayedAt(3, 0, anim);
      EXPECT_TRUE(quads_.empty()) << flags << " " << anim;
    }
  }
}

// Texts are cut at 511 characters; records and segments outside their tables
// are refused and nothing changes; setAnimSpeed saturates.
TEST_F(TextRecords, BoundsAndRefusals) {
  const std::string longText(600, 'x');
  script_add_text(Args().I(127).S(longText.substr(0, 250).c_str()));
  EXPECT_EQ(strlen(list_text[127].text), 250u);
  Variable v[2] = {};
  v[0].ival = 5;
  std::vector<char> text(longText.begin(), longText.end());
  text.push_back(0);
  v[1].text = text.data();
  script_add_text(v);
  EXPECT_EQ(strlen(list_text[5].text), 511u);
  struct Call {
    int (*call)(Variable*);
    int n, nb;
    const char* error;
  };
  const Call calls[] = {
      {script_add_text, 128, 0, "Overbounds (addText in ) 128 of [0..127]"},
      {script_set_text_pos, -1, 0, "Overbounds (setTextPos in ) -1 of [0..127]"},
      {script_play_text_anim, 200, 0, "Overbounds (playTextAnim in ) 200 of [0..127]"},
      {script_set_text_anim_multiple, 5, 64, "Overbounds (setTextAnimMulti in ) 64 of [0..63]"},
      {script_set_text_zoom_anim_multiple, 5, -1, "Overbounds (setTextZoomAnimMulti in ) -1 of [0..63]"},
  };
  const TextRecord before = list_text[5];
  for (const Call& c : calls) {
    SCOPED_TRACE(c.error);
    Clear();
    Args a;
    a.I(c.n).I(c.nb).I(1).I(2).F(3).F(4).F(5).F(6);
    if (c.call == script_add_text) {
      Args t;
      t.I(c.n).S("z");
      EXPECT_EQ(c.call(t), 0);
    } else {
      EXPECT_EQ(c.call(a), 0);
    }
    EXPECT_EQ(Error(), c.error);
  }
  EXPECT_EQ(memcmp(&before, &list_text[5], sizeof before), 0);
  struct Speed {
    float in;
    int out;
  };
  for (const Speed s : {Speed{-3.7f, -3}, Speed{1e10f, INT_MAX}, Speed{-1e10f, INT_MIN}, Speed{2.9f, 2}}) {
    script_set_anim_speed_full(Args().F(s.in));
    EXPECT_EQ(Anim.speed, s.out) << s.in;
  }
  list_text[9].state = 4;
  ResetTextStates();
  EXPECT_EQ(list_text[9].state, 1);
}

int shownKey = -1;

// A bone sequence over [0, 10) from key 3 to key 5 at clock 2.5: key 3.5, so
// the bone key 3 is shown and the arm posed halfway from key 3 (40) to key 4
// (0), not a quarter of the way from key 3 to key 5.
TEST_F(TextRecords, BoneSequence) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  snprintf(o->Name, sizeof o->Name, "hero");
  AddWorld(o);
  Scene.WorldTrees[0] = world::ArmTree();
  CNode* arm = Scene.WorldTrees[0]->Root->Childs[0];
  shownKey = -1;
  SCRIPT_WORLD_HOOKS.ShowBoneKey = [](int k) { shownKey = k; };
  script_reset_bones_anim(Args().I(6).S("hero").F(1));
  script_set_bones_anim(Args().I(6).I(0).I(10).I(3).I(5).I(0));
  PlayedAt(6, 2.5f);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 3);
  EXPECT_EQ(shownKey, 3);
  EXPECT_NEAR(arm->Euler.z, 20, 1e-3f);
  EXPECT_TRUE(quads_.empty());
  // Outside the window nothing moves.
  KEYFRAMER_KEYNUM = 0;
  PlayedAt(6, 10);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 0);
  // Without a target the key is shown alone; a target past the table plays nothing.
  list_text[6].target = -1;
  PlayedAt(6, 7.5f);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 4);
  EXPECT_NEAR(arm->Euler.z, 20, 1e-3f);
  list_text[6].target = 7;
  PlayedAt(6, 2.5f);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 4);
}

// A morph sequence blends positions (1 - w) P(k) + w P(k + 1) and leaves the
// normals; a key k + 1 past the object's keys plays nothing.
TEST_F(TextRecords, MorphSequence) {
  CObject3D* o = world::MorphObject();
  snprintf(o->Name, sizeof o->Name, "blob");
  AddAdded(o);
  script_reset_morph_anim(Args().I(8).S("blob").F(1));
  script_set_morph_anim(Args().I(8).I(0).I(10).I(0).I(1).I(1));
  PlayedAt(8, 2.5f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, 0.5f);
  EXPECT_FLOAT_EQ(o->Vertices[1].Stok.y, 1.5f);
  EXPECT_EQ(o->Vertices[0].Norm.x, 0.0f);
  EXPECT_EQ(o->Vertices[0].Norm.y, 0.0f);
  EXPECT_EQ(o->Modified, 1);
  // Keys 1 to 2: key 2 is past the object's two keys.
  script_set_morph_anim(Args().I(8).I(10).I(20).I(1).I(2).I(1));
  o->Vertices[0].Stok = CVector{9, 9, 9};
  PlayedAt(8, 15);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, 9.0f);
}

void TextScene() {
  Anim.nbFrames = 40;
  ANIM_DT = 5;
  RENDERX = 640;
  RENDERY = 360;
}

// The text script: style, text, place, animations and speeds set, then played.
TEST(ScriptTextPlay, TheTextScript) {
  const int speed = Anim.speed, frames = Anim.nbFrames;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/text2d.qes"), TextScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>(18, "0"));
  EXPECT_EQ(run.phases.back().error, "Overbounds (setTextAnimMulti in CLOSE) 64 of [0..63]");
  EXPECT_EQ(list_text[4].flags, 1 + 4 + 8 + 16 + 32);
  EXPECT_FLOAT_EQ(list_text[4].r, 0.25f);
  EXPECT_EQ(std::string(list_text[4].text), "Hello");
  for (TextRecord& r : list_text) r = TextRecord{};
  TMP_r = TMP_g = TMP_b = TMP_scale = 1;
  ANIM_DT = 0;
  Anim.speed = speed;
  Anim.nbFrames = frames;
}

}  // namespace
