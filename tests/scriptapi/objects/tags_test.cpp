// Tags, names and visibility queries: tags by index, proximity, view and name,
// the look-ups that go on from their last match, the checks of names (their
// index checked), names written within their variable, the flags, and the
// clipping of the main and of a secondary scene.
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "render/api.h"
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "script/refuse.h"
#include "scriptapi/objects/tags.h"

namespace objects_test {
namespace {

class Tags : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    TAGWOBYNAME = TAGADDBYNAME = -1;
    memset(Scene.WorldTags, 0, sizeof Scene.WorldTags);
    memset(Scene.AddedTags, 0, sizeof Scene.AddedTags);
  }
  void TearDown() override {
    TAGWOBYNAME = TAGADDBYNAME = -1;
    Scene.Renderer = nullptr;
    ObjectsTest::TearDown();
  }
  static CObject3D* Named(const char* name, float x = 0) {
    CObject3D* o = Cube(1, x, 0, 0);
    snprintf(o->Name, sizeof o->Name, "%s", name);
    return o;
  }
};

TEST_F(Tags, LookUpsGoOnFromTheLastMatch) {
  for (const char* name : {"wall", "door", "roof", "step", "door"}) AddWorld(Named(name));
  const struct {
    int (*call)(Variable*);
    const char* name;
    int want;
  } rows[] = {
      {script_getwo_by_name, "door", 1},      {script_getwo_by_name_next, "door", 4},
      {script_getwo_by_name_next, "door", -1}, {script_getwo_by_name_next, "door", 1},
      {script_getwo_by_name_next, "step", 3},  // a different name goes on from the stored index
      {script_getwo_by_name_next, "roof", -1}, {script_getwo_by_name, "Door", -1},  // case-sensitive
  };
  for (const auto& r : rows) {
    Args a;
    a.T(r.name);
    EXPECT_EQ(r.call(a.get()), r.want) << r.name;
    EXPECT_EQ(TAGWOBYNAME, r.want);
  }
  EXPECT_EQ(Error(), "");
  // The added form: no added object refuses "No Added matching [door]".
  Args a;
  a.T("door");
  EXPECT_EQ(script_getwoadded_by_name_next(a.get()), -1);
  EXPECT_EQ(Error(), "No Added matching [door]");
  EXPECT_EQ(ErrorFn(), "getWOAddedByNameNext");
  ClearErrors();
  AddAdded(Named("door"));
  EXPECT_EQ(script_getwoadded_by_name(Args().T("door").get()), 0);
  EXPECT_EQ(script_getwoadded_by_name_next(Args().T("door").get()), -1);
  EXPECT_EQ(TAGADDBYNAME, -1);
  // A long name is cut within the refusal text.
  EmptyScene();
  script_getwoadded_by_name_next(Args().T(std::string(3000, 'x'), 4000).get());
  EXPECT_EQ(Error().size(), 1023u);
}

TEST_F(Tags, NameChecksRefuseIndicesOutsideTheirTable) {
  AddWorld(Named("door"));
  AddAdded(Named("window"));
  EXPECT_EQ(script_check_wo_name(Args().I(0).T("door").get()), 1);
  EXPECT_EQ(script_check_wo_name(Args().I(0).T("doo").get()), 0);
  EXPECT_EQ(script_check_match_wo_name(Args().I(0).T("oo").get()), 1);
  EXPECT_EQ(script_check_match_wo_name(Args().I(0).T("x").get()), 0);
  EXPECT_EQ(script_check_woadded_name(Args().I(0).T("window").get()), 1);
  EXPECT_EQ(script_check_match_woadded_name(Args().I(0).T("ndo").get()), 1);
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    const char* name;
    const char* message;
    int refused;
  } rows[] = {{script_check_wo_name, "checkWOName", kScriptWorldOverpassed, 0},
              {script_check_woadded_name, "checkWOAddedName", kScriptAddedOverpassed, 0},
              {script_check_match_wo_name, "checkMatchWOName", kScriptWorldOverpassed, -1},
              {script_check_match_woadded_name, "checkMatchWOAddedName", kScriptAddedOverpassed, -1}};
  for (const auto& r : rows)
    for (int wo : BadIndices(1)) {
      ClearErrors();
      EXPECT_EQ(r.call(Args().I(wo).T("door").get()), r.refused) << r.name << " " << wo;
      EXPECT_EQ(Error(), r.message) << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
    }
  // Empty tables: the match forms' own texts.
  EmptyScene();
  ClearErrors();
  EXPECT_EQ(script_check_match_wo_name(Args().I(0).T("oo").get()), -1);
  EXPECT_EQ(Error(), "No World matching [oo]");
  ClearErrors();
  EXPECT_EQ(script_check_match_woadded_name(Args().I(0).T("oo").get()), -1);
  EXPECT_EQ(Error(), "No Added matching [oo]");
}

TEST_F(Tags, NamesWrittenWithinTheirVariable) {
  AddWorld(Named("longername"));
  AddAdded(Named("abc"));
  Args a;
  a.I(0).T("", 8);
  EXPECT_EQ(script_get_wo_name(a.get()), 0);
  EXPECT_EQ(a.Text(1), "longern");  // seven characters and the terminator
  Args b;
  b.I(0).T("", 32);
  EXPECT_EQ(script_get_woadded_name(b.get()), 0);
  EXPECT_EQ(b.Text(1), "abc");
  Args c;
  c.I(5).T("keep", 32);
  EXPECT_EQ(script_get_wo_name(c.get()), 0);  // out of range: unchanged
  EXPECT_EQ(c.Text(1), "keep");
  EXPECT_EQ(Error(), "");
  EmptyScene();
  EXPECT_EQ(script_get_wo_name(Args().I(0).T("", 8).get()), -1);
  EXPECT_EQ(Error(), "No World matching.");
  EXPECT_EQ(ErrorFn(), "getWOName");
  ClearErrors();
  EXPECT_EQ(script_get_woadded_name(Args().I(0).T("", 8).get()), -1);
  EXPECT_EQ(Error(), "No Added matching.");
}

TEST_F(Tags, TagsByIndexNameAndProximity) {
  for (int k = 0; k < 3; ++k) AddWorld(Named(k == 1 ? "lamp" : "post", float(k)));
  for (int k = 0; k < 2; ++k) AddAdded(Named("lamp", float(10 * k)));
  script_world_set(Args().I(2).I(-7).get());
  script_added_set(Args().I(1).I(9).get());
  EXPECT_EQ(script_gettag_world(Args().I(2).get()), -7);
  EXPECT_EQ(script_gettag_added(Args().I(1).get()), 9);
  script_tag_world_name(Args().T("post").I(4).get());
  EXPECT_EQ(std::vector<int>(Scene.WorldTags, Scene.WorldTags + 3), (std::vector<int>{4, 0, 4}));
  script_tag_added_name(Args().T("lamp").I(5).get());
  EXPECT_EQ(std::vector<int>(Scene.AddedTags, Scene.AddedTags + 2), (std::vector<int>{5, 5}));
  EXPECT_EQ(Error(), "");
  // Closer: the distance strictly below the radius; a radius that is not a
  // number tags (kept); others keep their tags.
  for (int k = 0; k < 3; ++k) Scene.WorldTags[k] = 8;
  Scene.World[0]->RadiusCalc = 2;  // at distance 1.9 from (0, 1.9, 0)
  Scene.World[1]->RadiusCalc = 2;  // at distance sqrt(1 + 3.61)
  Scene.World[2]->RadiusCalc = NAN;
  script_tag_world_closer(Args().Vec(0, 1.9f, 0).get());
  EXPECT_EQ(std::vector<int>(Scene.WorldTags, Scene.WorldTags + 3), (std::vector<int>{1, 8, 1}));
  Scene.WorldTags[0] = 8;
  script_tag_world_closer(Args().Vec(0, 2, 0).get());  // at 2.0: not tagged
  EXPECT_EQ(Scene.WorldTags[0], 8);
  // The added form takes only shown objects.
  Scene.Added[0]->RadiusCalc = Scene.Added[1]->RadiusCalc = 100;
  Scene.AddedVisible[0] = 1;
  Scene.AddedVisible[1] = 0;
  Scene.AddedTags[0] = Scene.AddedTags[1] = 0;
  script_tag_added_closer(Args().Vec(0, 0, 0).get());
  EXPECT_EQ(std::vector<int>(Scene.AddedTags, Scene.AddedTags + 2), (std::vector<int>{1, 0}));
  const struct {
    int (*call)(Variable*);
    const char* name;
    bool world;
  } refused[] = {{script_world_set, "setTagWorld", true},     {script_added_set, "setTagAdded", false},
                 {script_gettag_world, "getTagWorld", true},  {script_gettag_added, "getTagAdded", false},
                 {script_is_visible_world, "isWorldVisible", true}, {script_is_visible_added, "isAddedVisible", false},
                 {script_is_animated_world, "isWorldAnimated", true},
                 {script_is_animated_added, "isAddedAnimated", false}};
  for (const auto& r : refused) {
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(r.world ? 3 : 2).I(1).get()), 0) << r.name;
    EXPECT_EQ(Error(), r.world ? kScriptWorldOverpassed : kScriptAddedOverpassed) << r.name;
    EXPECT_EQ(ErrorFn(), r.name);
  }
}

TEST_F(Tags, FlagsViewTagsAndClipping) {
  play::Open();
  for (float z : {10.0f, -10.0f, 10.0f}) {
    CObject3D* o = Cube(1, 0, 0, z);
    const float bounds[6] = {-1, 1, -1, 1, z - 1, z + 1};
    memcpy(o->Bounds, bounds, sizeof bounds);
    AddWorld(o);
  }
  Scene.WorldVisible[0] = 0;  // hidden, in view
  Scene.WorldVisible[1] = 0;  // hidden, behind the eye
  Scene.WorldVisible[2] = 1;  // shown, in view
  Scene.WorldAnimated[2] = 1;
  Scene.Renderer = &Render;
  Scene.Camera = CVector{0, 0, -100};
  Scene.Target = CVector{0, 0, -99};
  Scene.ZFar = 1000;
  Scene.Clipping = 1;
  Render.view.Id();
  Render.SetProjection(640, 480);
  ASSERT_TRUE(Scene.OcclusionWO(0, 1));
  ASSERT_FALSE(Scene.OcclusionWO(1, 1));
  script_tag_world_nonvisible(Args().I(6).get());
  EXPECT_EQ(std::vector<int>(Scene.WorldTags, Scene.WorldTags + 3), (std::vector<int>{6, 0, 0}));
  script_tag_world_visible(Args().I(3).get());
  EXPECT_EQ(std::vector<int>(Scene.WorldTags, Scene.WorldTags + 3), (std::vector<int>{6, 0, 3}));
  EXPECT_EQ(script_is_visible_world(Args().I(2).get()), 1);
  EXPECT_EQ(script_is_visible_world(Args().I(0).get()), 0);
  EXPECT_EQ(script_is_animated_world(Args().I(2).get()), 1);
  script_set_clipping(Args().F(0.25f).get());
  EXPECT_FLOAT_EQ(Scene.Clipping, 0.25f);
  // A secondary scene's slot: empty, past the table, negative, then held.
  for (int scn : {0, int(SECONDARY_SCENES), int(SECONDARY_SCENES) + 5, -1}) {
    ClearErrors();
    EXPECT_EQ(script_snd_scene_clipping(Args().I(scn).F(2).get()), -1) << scn;
    EXPECT_EQ(Error(), kScriptNotInitialized);
    EXPECT_EQ(ErrorFn(), "secondarySceneClipping");
  }
  ClearErrors();
  ScriptRefuse("earlier", kScriptPointerInvalid);
  script_snd_scene_clipping(Args().I(0).F(2).get());
  EXPECT_EQ(ErrorFn(), "earlier");  // only when none is pending
  ClearErrors();
  SecondaryScene held;
  QEL* other = new QEL;
  held.scene = other;
  SCENES[3] = &held;
  EXPECT_EQ(script_snd_scene_clipping(Args().I(3).F(2).get()), 0);
  EXPECT_FLOAT_EQ(other->Clipping, 2);
  SCENES[3] = nullptr;
  delete other;
}

// The family's play script on the play scene.
TEST(TagsPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("tags.qes"), [] {
    BuildPlayScene();
    TAGWOBYNAME = TAGADDBYNAME = -1;
    snprintf(Scene.World[1]->Name, sizeof Scene.World[1]->Name, "door");
    snprintf(Scene.Added[1]->Name, sizeof Scene.Added[1]->Name, "door");
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"1", "-1", "1", "-1", "1", "1", "1", "0", "5", "7", "door", "door",
                                                  "1", "1", "1", "1"}));  // play start shows and animates all
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptNotInitialized);
  EXPECT_EQ(run.phases[2].error_fn, "secondarySceneClipping");
  TAGWOBYNAME = TAGADDBYNAME = -1;
}

}  // namespace
}  // namespace objects_test
