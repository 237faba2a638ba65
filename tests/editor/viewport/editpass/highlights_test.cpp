// The selection highlights: the guards that end them, the halo effect of the
// current and of the other objects with its pulse, the tint effects of the
// second object and of multi-textured added objects, the impostor's
// silhouette, and the frame's selection colours.
#include <math.h>

#include "pass_fixture.h"

namespace {

using Names = std::vector<std::string>;

class Highlights : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    Place(false, {0, 0, 10});
    Place(false, {0, 0, 12});
    Place(true, {0, 0, 10});
    Place(true, {0, 0, 12});
  }
  // Glow, plain draw stand-in, tint: what the pass does for a selected object.
  static Names World(int n) {
    StartRecordingDraws();
    do_aff_sel_wo(n);
    do_aff_sel_wo2(n);
    return Draws();
  }
  static Names Added(int n) {
    StartRecordingDraws();
    do_aff_sel_woadded(n);
    do_aff_sel_woadded2(n);
    return Draws();
  }
};

TEST_F(Highlights, GuardsEndTheGlowAndTheTint) {
  const Names both = {"eff_sel_ts:world 0", "eff_dof:quad", "eff_sel:world 0"};
  const struct {
    const char* name;
    void (*set)();
    Names drawn;
  } rows[] = {
      {"selected current object", [] {}, both},
      {"playing", [] { ANIM = 1; }, {}},
      {"shape tool holds a point", [] { SELECTSHAPE = 1; }, {}},
      {"the frame's glow pass: tint only", [] { CARTOONTAG = 0; }, {"eff_sel:world 0"}},
      {"group hidden", [] { Scene.GroupMasks[0] = 15 & ~2; Scene.World[0]->Layer = 1; }, {}},
      {"group hidden, metaball ball", [] {
         Scene.GroupMasks[0] = 15 & ~2;
         Scene.World[0]->Layer = 1;
         Scene.World[0]->Status = 666;
       }, both},
      {"not selected", [] { Scene.Focus = Scene.FocusOld = 1; }, {}},
      {"marked without the multiple selection", [] { Scene.Focus = Scene.FocusOld = 1; WorldObjectSelected[0] = 1; }, {}},
      {"added objects current", [] { TOGGLE_ADDED = 1; }, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.set();
    EXPECT_EQ(World(0), r.drawn);
    ANIM = 0;
    SELECTSHAPE = -1;
    CARTOONTAG = 1;
    ResetModes();
    Scene.World[0]->Layer = 0;
    Scene.World[0]->Status = 1;
  }
}

TEST_F(Highlights, TheCurrentObjectHasTheWideHaloTheOthersTheNarrow) {
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  EXPECT_EQ(World(0), (Names{"eff_sel_ts:world 0", "eff_dof:quad", "eff_sel:world 0"}));
  EXPECT_EQ(World(1), (Names{"eff_sel_ts:world 1", "eff_dof2:quad", "eff_sel2:world 1"}));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  Scene.FocusOld = 0;  // second = current: the ordinary tint
  EXPECT_EQ(World(1), (Names{"eff_sel_ts:world 1", "eff_dof2:quad", "eff_sel:world 1"}));
}

TEST_F(Highlights, TheHaloPulsesWithAFloor) {
  const struct {
    float ts, blend;
  } rows[] = {{0, 0.3f}, {0.2f, 0.3f}, {1.0f, sinf(1.0f)}, {(float)M_PI / 2, 1.0f}, {4.0f, 0.3f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ts);
    Ts = r.ts;
    World(0);
    EXPECT_FLOAT_EQ(Held(eff_dof, "BLEND").x, r.blend);
  }
}

TEST_F(Highlights, MultiTexturedAddedObjectsTakeTheirOwnTint) {
  TOGGLE_ADDED = 1;
  for (int n : {0, 1}) Scene.Added[n]->Faces[0].nT2 = 3;
  const struct {
    const char* name;
    int focus, second, marked, n;
    const char* effect;
    float grey;
  } rows[] = {
      {"current", 0, 0, 0, 0, "eff_selN", 0.75f},
      {"second", 0, 1, 0, 1, "eff_selN", 0.5f},
      {"second = current", 1, 1, 0, 1, "eff_selN", 0.75f},
      {"marked and current", 0, 0, 1, 0, "eff_sel2N", -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.Focus = r.focus;
    Scene.FocusOld = r.second;
    WorldObjectSelected[r.n] = r.marked;
    StartRecordingDraws();
    do_aff_sel_woadded2(r.n);
    EXPECT_EQ(Draws(), (Names{std::string(r.effect) + ":added " + std::to_string(r.n)}));
    if (r.grey > 0) {
      EXPECT_FLOAT_EQ(Held(eff_selN, "Color").y, r.grey);
    }
    WorldObjectSelected[r.n] = 0;
  }
  // The silhouette of a multi-textured object takes the N form.
  Scene.Focus = 0;
  StartRecordingDraws();
  do_aff_sel_woadded_select(0);
  EXPECT_EQ(Draws(), (Names{"eff_sel_tsN:added 0"}));
}

TEST_F(Highlights, SingleTexturedAddedObjectsTintLikeWorldObjects) {
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  EXPECT_EQ(Added(0), (Names{"eff_sel_ts:added 0", "eff_dof:quad", "eff_sel:added 0"}));
  EXPECT_EQ(Added(1), (Names{"eff_sel_ts:added 1", "eff_dof2:quad", "eff_sel2:added 1"}));
}

TEST_F(Highlights, AnImpostorGlowsWithBothSilhouettes) {
  TOGGLE_ADDED = 1;
  Scene.Focus = Scene.FocusOld = 0;
  const struct {
    const char* name;
    int impostor;
    Names drawn;
  } rows[] = {
      {"impostor 1", 1, {"eff_sel_ts:added 1", "eff_sel_ts:added 0", "eff_dof:quad", "eff_sel:added 0"}},
      {"none", -1, {"eff_sel_ts:added 0", "eff_dof:quad", "eff_sel:added 0"}},
      {"outside the table", 9, {"eff_sel_ts:added 0", "eff_dof:quad", "eff_sel:added 0"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.Added[0]->Impostor = r.impostor;
    EXPECT_EQ(Added(0), r.drawn);
  }
}

// The glow leaves the primary target current, the silhouette secondary target 8.
TEST_F(Highlights, TheGlowReturnsToThePrimaryTargetTheSilhouetteStays) {
  do_aff_sel_wo(0);
  EXPECT_EQ(Render.getState(74), RENDER_TARGET_WINDOW);
  do_aff_sel_wo_select(0);
  EXPECT_EQ(Render.getState(74), 50045);
  Render.SetParams(9, PRIMARY_RENDER);
}

TEST_F(Highlights, TheFrameSetsTheSilhouetteWhiteAndTheTintByFamily) {
  const float dt = LEVELEDIT_TIME_DT;
  LEVELEDIT_TIME_DT = 1;
  const struct {
    int family;
    float r, g, b;
  } rows[] = {{0, 1, 0.4f, 0}, {1, 0.3f, 0.8f, 0}, {2, 0.8f, 0.4f, 0.8f}, {3, 0.5f, 0.5f, 0.5f}, {-1, 0.5f, 0.5f, 0.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.family);
    params_icons_family = r.family;
    Ts = 2;
    ANIM_SELECTION();
    EXPECT_FLOAT_EQ(Ts, 2.05f);
    for (CVertexBuffer* fx : {eff_dof, eff_dof2}) {
      const CVector4 t = Held(fx, "TEINTE");
      EXPECT_FLOAT_EQ(t.x, r.r);
      EXPECT_FLOAT_EQ(t.y, r.g);
      EXPECT_FLOAT_EQ(t.z, r.b);
    }
    for (CVertexBuffer* fx : {eff_sel_ts, eff_sel_tsN}) EXPECT_FLOAT_EQ(Held(fx, "Color").y, 1);
  }
  params_icons_family = 0;
  LEVELEDIT_TIME_DT = dt;
}

}  // namespace

namespace {

std::vector<std::pair<int, int>> seen;
void Seen(int kind, int value) { seen.push_back({kind, value}); }

using States = std::vector<std::pair<int, int>>;

// Whether want appears in seen in order (the renderer sets states of its own
// around a draw).
bool InOrder(const States& seen, const States& want) {
  size_t k = 0;
  for (const auto& s : seen)
    if (k < want.size() && s == want[k]) ++k;
  return k == want.size();
}

// The render states the operations set, in order: the tint's additive blend
// under a depth bias, facing by attribute for world objects, the halo's blend and
// alpha test; an added object's tint sets its facing even when it is not selected.
TEST_F(Highlights, TheStatesAroundTheTintAndTheHalo) {
  const States tint = {{1, 1}, {1, 17}, {6, 104}, {21, 264}, {21, 16}, {11, 4}, {21, 265}, {11, 0}, {6, 0}, {1, 1}};
  States world = {{4, 4}};
  world.insert(world.end(), tint.begin(), tint.end());
  world.push_back({4, 4});
  const States halo = {{9, 13}, {6, 1}, {1, 0}, {21, 264}, {21, 16}, {21, 265}, {6, 0}, {1, 1}};
  const struct {
    const char* name;
    void (*draw)();
    States want;
  } rows[] = {
      {"world tint, attribute 1", [] { do_aff_sel_wo2(0); }, world},
      {"added tint, not selected", [] { Scene.Focus = Scene.FocusOld = 1; TOGGLE_ADDED = 1; do_aff_sel_woadded2(0); },
       {{4, 5}}},
      {"halo composite", [] { SelectionHaloComposite(eff_dof, false); }, halo},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    seen.clear();
    Render.paramsObserver = Seen;
    r.draw();
    Render.paramsObserver = nullptr;
    EXPECT_TRUE(InOrder(seen, r.want));
    if (r.want.size() == 1) {
      EXPECT_EQ(seen, r.want);
    }
    ResetModes();
  }
}

}  // namespace
