// Scene switches, visibility and object queries: each switch's stored value,
// the toggles refused past their table, the boxes, the mouse rectangle, the
// faces drawn from a buffer, the sequences of the text records, the grid
// positions against a transcription of the shuffle, and the arithmetic edges.
#include <limits.h>
#include <math.h>

#include <vector>

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse
#include "foundation/globals.h"
#include "foundation/random.h"  // Required for: pos_RAND
#include "mesh_helpers.h"
#include "scene/anim.h"  // Required for: Anim
#include "script/execute.h"  // Required for: function_in_execution
#include "script/refuse.h"
#include "scriptapi/world/sceneswitches.h"
#include "scriptapi/world/textlist.h"
#include "world_fixture.h"

namespace {

using world::Args;

class SceneSwitches : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    shadowLength = SHADOW_LENGTH_VALUE;
    multi = VECTOR_MULTI;
    glow = SHADOWS_GLOW;
    mania = STENCILSHADOW_MANIA;
    low = LOWRENDERBOOL;
    mouse[0] = xMouse;
    mouse[1] = yMouse;
  }
  void TearDown() override {
    SHADOW_LENGTH_VALUE = shadowLength;
    VECTOR_MULTI = multi;
    SHADOWS_GLOW = glow;
    STENCILSHADOW_MANIA = mania;
    LOWRENDERBOOL = low;
    xMouse = mouse[0];
    yMouse = mouse[1];
    for (TextRecord& r : list_text) r = TextRecord{};
    WorldTest::TearDown();
  }
  // An added object of nf faces drawn from an indexed buffer of one range record.
  static int Faces(int nf, CObject3D* lod = nullptr, int lodFaces = 0) {
    CObject3D* o = new CObject3D;
    o->Init(3, nf);
    o->child = lod;
    const int n = AddAdded(o);
    Scene.AddedVB[n] = Indexed(nf);
    if (lod) Scene.AddedVB[n]->lod_buffer = Indexed(lodFaces), Scene.AddedVB[n]->lod_owned = 1;
    return n;
  }
  static CVertexBuffer* Indexed(int nf) {
    CVertexBuffer* b = new CVertexBuffer;
    b->Init(3, 3 * nf);
    CIndicesSE* r = b->groups.InsertLast();
    r->IndexStart = 0;
    r->IndexEnd = 3 * nf;
    return b;
  }
  static CIndicesSE& Range(CVertexBuffer* b) { return b->groups.First->data; }
  float shadowLength = 0;
  CVector multi = {0, 0, 0};
  int glow = 0, mania = 0, mouse[2] = {0, 0};
  unsigned char low = 0;
};

TEST_F(SceneSwitches, EachSwitchStoresItsValue) {
  script_draw_extreflocc(Args().F(0.25f));
  EXPECT_FLOAT_EQ(Scene.exteriorReflectionOcclusion, 0.25f);
  const struct {
    int (*call)(Variable*);
    int arg;
    const int* value;
    int want;
  } rows[] = {
      {script_draw_extrefl, 0, &Scene.noExteriorReflections, 1},
      {script_draw_extrefl, 1, &Scene.noExteriorReflections, 0},
      {script_calc_extshadows, 0, &Scene.exteriorShadowsFrozen, 1},
      {script_calc_extshadows, 7, &Scene.exteriorShadowsFrozen, 0},
      {script_set_shadows_glow, 3, &SHADOWS_GLOW, 3},
      {script_set_shadows, 2, &STENCILSHADOW_MANIA, 2},
      {script_set_shadowmapping_precision, 0, &Scene.shadowMappingPrecision, 1},
      {script_set_shadowmapping_precision, 1, &Scene.shadowMappingPrecision, 0},
      {script_set_shadowmapping_precision, -1, &Scene.shadowMappingPrecision, 2},
      {script_set_shadowmapping_precision, 5, &Scene.shadowMappingPrecision, 2},  // left as it was
      {script_set_scene_id, 5, &Scene.SceneID, 4},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.call(Args().I(r.arg)), 0);
    EXPECT_EQ(*r.value, r.want) << r.arg;
  }
  EXPECT_EQ(script_get_scene_id(Args()), 5);
  // The ends of int keep to the ends: no wrap through the stored id minus one.
  script_set_scene_id(Args().I(INT_MIN));
  EXPECT_EQ(Scene.SceneID, INT_MIN);
  EXPECT_EQ(script_get_scene_id(Args()), INT_MIN);
  Scene.SceneID = INT_MAX;
  EXPECT_EQ(script_get_scene_id(Args()), INT_MAX);
  script_set_scene_id(Args().I(5));
  for (int toggle : {1, 2, 0}) {
    script_set_occlusion(Args().I(toggle));
    EXPECT_EQ(Scene.aggressiveOcclusion, toggle == 1);
  }
  for (int onoff : {4, 0}) {
    script_set_shadowmapping_lowrender(Args().I(onoff));
    EXPECT_EQ(LOWRENDERBOOL, onoff != 0);
  }
  Anim.loops = 3;
  EXPECT_EQ(script_get_loop(Args()), 3);
  Anim.loops = 0;
  EXPECT_EQ(script_reset_shaders(Args().I(1)), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(SceneSwitches, ShadowLengthAndPenumbrae) {
  Scene.shadowVolumeLength = 15;
  script_set_shadows_length(Args().F(30));
  EXPECT_FLOAT_EQ(SHADOW_LENGTH_VALUE, 30);
  EXPECT_FLOAT_EQ(Scene.shadowVolumeLength, 15);  // the scene shown keeps its length
  script_set_shadows_penumbra(Args().F(2.5f));
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 1.0f);
  // The editor scene's next frame runs its passes with it, for each shadow method
  // (scaled by 2,048 inside the frame at precision 0).
  std::vector<QEL::DrawPassNote> notes;
  const int method = Scene.shadowsMethod, precision = Scene.shadowMappingPrecision;
  Scene.shadowMappingPrecision = 0;
  for (int m : {0, 1, 2, 3}) {
    notes.clear();
    Scene.shadowsMethod = m;
    Scene.drawPassLog = &notes;
    ASSERT_TRUE(Render.BEGIN());
    Scene.Draw(CVector{0, 0, -10}, CVector{0, 0, 0}, 640, 480, 0, false, false, false, false, 0, false);
    Render.END();
    Scene.drawPassLog = nullptr;
    ASSERT_FALSE(notes.empty()) << m;
    for (const QEL::DrawPassNote& n : notes) EXPECT_FLOAT_EQ(n.multiY, 1.0f * 2048) << m << " " << n.pass;
  }
  Scene.shadowsMethod = method;
  Scene.shadowMappingPrecision = precision;
  script_set_shadows_soft_penumbra(Args().I(3).F(0.5f));
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[3], 0.5f);
  script_set_shadows_soft_penumbra(Args().I(1023).F(0.75f));
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[1023], 0.75f);
  EXPECT_EQ(Error(), "");
  for (int nl : {1024, -1, INT_MIN}) {
    Clear();
    script_set_shadows_soft_penumbra(Args().I(nl).F(9));
    EXPECT_EQ(ErrorFn(), "setShadowsInteriorPenumbra") << nl;
    EXPECT_NE(Error().find("Overbounds"), std::string::npos) << nl;
  }
}

TEST_F(SceneSwitches, TogglesRefusedPastTheirTable) {
  AddWorld(Placed({0, 0, 0}, {0, 0, 0}));
  AddAdded(Placed({0, 0, 0}, {0, 0, 0}));
  const struct {
    int (*call)(Variable*);
    bool added;
    unsigned char* bytes;
    const char* name;
  } rows[] = {
      {script_toggle_added_visible, true, Scene.AddedVisible, "toggleAddedVisible"},
      {script_toggle_world_visible, false, Scene.WorldVisible, "toggleWorldVisible"},
      {script_toggle_added_shadows, true, Scene.AddedOnlyShadows, "toggleAddedShadows"},
      {script_toggle_world_shadows, false, Scene.WorldOnlyShadows, "toggleWorldShadows"},
      {script_toggle_anim_on_added, true, Scene.AddedAnimated, "toggleAddedAnim"},
      {script_toggle_anim_on_world, false, Scene.WorldAnimated, "toggleWorldAnim"},
  };
  for (const auto& r : rows) {
    Clear();
    EXPECT_EQ(r.call(Args().I(0).I(0x105)), 0);
    EXPECT_EQ(r.bytes[0], 5) << r.name;  // the low byte
    r.bytes[1] = 9;
    EXPECT_EQ(r.call(Args().I(1).I(0)), 0);  // n equal to the count
    EXPECT_EQ(r.bytes[1], 9) << r.name;
    EXPECT_EQ(Error(), r.added ? kScriptAddedOverpassed : kScriptWorldOverpassed) << r.name;
    EXPECT_EQ(ErrorFn(), r.name);
    r.call(Args().I(-1).I(0));
    EXPECT_EQ(ErrorFn(), r.name);
    // A pending message is kept.
    Clear();
    ScriptRefuse("earlier", kScriptNotInitialized);
    r.call(Args().I(1).I(0));
    EXPECT_EQ(ErrorFn(), "earlier") << r.name;
    r.bytes[1] = 0;
  }
}

TEST_F(SceneSwitches, AnimationWithoutRotation) {
  AddAdded(Placed({0, 0, 0}, {0, 0, 0}));
  const struct {
    unsigned char byte;
    int on;
    unsigned char want;
  } rows[] = {{1, 0, 111}, {1, 1, 1}, {0, 0, 0}, {7, 0, 111}};
  for (const auto& r : rows) {
    Scene.AddedAnimated[0] = r.byte;
    script_toggle_anim_on_added_rot(Args().I(0).I(r.on));
    EXPECT_EQ(Scene.AddedAnimated[0], r.want) << int(r.byte) << " " << r.on;
  }
  script_toggle_anim_on_added_rot(Args().I(1).I(0));
  EXPECT_EQ(ErrorFn(), "toggleAddedAnimRotation");
}

TEST_F(SceneSwitches, GroupsSkipEmptyEntries) {
  for (int k = 0; k < 4; ++k) {
    CObject3D* a = Placed({0, 0, 0}, {0, 0, 0});
    CObject3D* w = Placed({0, 0, 0}, {0, 0, 0});
    a->Layer = w->Layer = k % 2 ? 2 : 1;
    AddAdded(a);
    AddWorld(w);
  }
  delete Scene.Added[3];
  Scene.Added[3] = nullptr;
  memset(Scene.AddedVisible, 1, 4);
  memset(Scene.WorldVisible, 1, 4);
  script_toggle_added_visible_group(Args().I(2).I(0));
  script_toggle_world_visible_group(Args().I(1).I(0));
  EXPECT_EQ(std::vector<int>(Scene.AddedVisible, Scene.AddedVisible + 4), (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(std::vector<int>(Scene.WorldVisible, Scene.WorldVisible + 4), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(SceneSwitches, ObjectFactsAndBoxes) {
  CObject3D* cube = PlacedBox("cube", {4, -1, -1}, {6, 1, 1}, 0, 0);
  AddWorld(cube);
  CObject3D* a = PlacedBox("a", {4, -1, -1}, {6, 1, 1}, 0, 0);
  a->Impostor = 0;
  AddAdded(a);
  CObject3D* b = Placed({0, 0, 0}, {0, 0, 0});
  b->Impostor = -1;
  b->child = new CObject3D;
  AddAdded(b);
  EXPECT_EQ(script_is_added_morph(Args().I(0)), a->nKeys);
  EXPECT_EQ(script_is_added_impostor(Args().I(0)), 0);
  EXPECT_EQ(script_is_added_impostor(Args().I(1)), -1);
  EXPECT_EQ(script_has_added_lod(Args().I(0)), 0);
  EXPECT_EQ(script_has_added_lod(Args().I(1)), 1);
  const struct {
    int (*call)(Variable*);
    CVector mini, maxi;
  } rows[] = {
      {script_mini_maxi_bound_world, {-1, -1, -1}, {1, 1, 1}},
      {script_mini_maxi_bound_world_calc, {4, -1, -1}, {6, 1, 1}},
      {script_mini_maxi_bound_added, {-1, -1, -1}, {1, 1, 1}},
      {script_mini_maxi_bound_added_calc, {4, -1, -1}, {6, 1, 1}},
  };
  for (const auto& r : rows) {
    Args args;
    args.I(0).Out(3).Out(3).Out(3);
    EXPECT_EQ(r.call(args), 0);
    world::ExpectVector(args.Vec(1), r.mini, "mini");
    world::ExpectVector(args.Vec(2), r.maxi, "maxi");
    world::ExpectVector(args.Vec(3), {2, 2, 2}, "bound");
  }
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    int n;
    const char* message;
    const char* name;
  } refused[] = {
      {script_is_added_morph, 2, kScriptAddedOverpassed, "isAddedMorph"},
      {script_is_added_impostor, -1, kScriptAddedOverpassed, "isAddedImpostor"},
      {script_has_added_lod, 2, kScriptAddedOverpassed, "hasAddedLOD"},
      {script_mini_maxi_bound_world, 1, kScriptWorldOverpassed, "boundingsWorld"},
      {script_mini_maxi_bound_added_calc, 2, kScriptAddedOverpassed, "boundingsAddedCalc"},
  };
  for (const auto& r : refused) {
    Clear();
    Args args;
    args.I(r.n).Out(3).Out(3).Out(3);
    EXPECT_EQ(r.call(args), 0) << r.name;
    EXPECT_EQ(Error(), r.message) << r.name;
    EXPECT_EQ(ErrorFn(), r.name);
  }
}

TEST_F(SceneSwitches, TheMouseOverAnAddedObject) {
  // Identity view and projection: the square's corners are its pixels.
  Render.view.Id();
  Render.proj.Id();
  Render.screen.Id();
  CObject3D* square = new CObject3D;
  square->Init(4, 0);
  const CVector corners[4] = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}};
  for (int k = 0; k < 4; ++k) square->Vertices[k].Stok = corners[k];
  AddAdded(square);
  AddAdded(new CObject3D);  // no vertices
  const struct {
    int n, x, y, want;
  } rows[] = {{0, 150, 150, 1}, {0, 100, 150, 0}, {0, 199, 199, 1}, {0, 200, 150, 0}, {0, 150, 99, 0}, {1, 150, 150, 0}};
  for (const auto& r : rows) {
    xMouse = r.x;
    yMouse = r.y;
    EXPECT_EQ(script_mouse_on_added(Args().I(r.n)), r.want) << r.n << " " << r.x << "," << r.y;
  }
  // A vertex on the eye plane (w = 0) lowers the minimum to INT_MIN.
  Render.proj.m[11] = 1;  // w = z
  Render.proj.m[15] = 0;
  for (int k = 0; k < 4; ++k) square->Vertices[k].Stok.z = 1;
  square->Vertices[0].Stok = {-50, -50, 0};
  xMouse = yMouse = -40;
  EXPECT_EQ(script_mouse_on_added(Args().I(0)), 1);
  Render.proj.Id();
}

TEST_F(SceneSwitches, FacesDrawnFromTheBuffer) {
  CObject3D* lod = new CObject3D;
  lod->Init(3, 10);
  const int n = Faces(100, lod, 10);
  CVertexBuffer* b = Scene.AddedVB[n];
  EXPECT_EQ(script_limit_nfaces(Args().I(n).F(0.5f)), 1);
  EXPECT_EQ(Range(b).IndexStart, 0);
  EXPECT_EQ(Range(b).IndexEnd, 150);
  EXPECT_EQ(Range(b->lod_buffer).IndexEnd, 15);
  EXPECT_EQ(script_limit_nfaces(Args().I(n).F(0.25f)), 1);  // from the saved full range
  EXPECT_EQ(Range(b).IndexEnd, 75);
  EXPECT_EQ(script_limit_nfaces_reset(Args()), 1);
  EXPECT_EQ(Range(b).IndexEnd, 300);
  EXPECT_EQ(Range(b->lod_buffer).IndexEnd, 30);
  EXPECT_EQ(script_start_nfaces(Args().I(n).F(0.5f)), 1);
  EXPECT_EQ(Range(b).IndexStart, 150);
  EXPECT_EQ(Range(b).IndexEnd, 300);
  script_limit_nfaces_reset(Args());
  const struct {
    float limit;
    int end;
  } rows[] = {{2.0f, 300}, {-0.5f, 300}, {NAN, 300}, {INFINITY, 300}, {1e10f, 300}, {0.0f, 0}, {0.015f, 3}};
  for (const auto& r : rows) {
    script_limit_nfaces_reset(Args());
    EXPECT_EQ(script_limit_nfaces(Args().I(n).F(r.limit)), 1);
    EXPECT_EQ(Range(b).IndexEnd, r.end) << r.limit;
  }
  // The start is lowered below a smaller limit.
  script_limit_nfaces_reset(Args());
  script_start_nfaces(Args().I(n).F(0.5f));
  script_limit_nfaces(Args().I(n).F(0.25f));
  EXPECT_EQ(Range(b).IndexStart, 75);
  EXPECT_EQ(Range(b).IndexEnd, 75);
  // A range that is not the full one, an object without buffer, or one past the table.
  script_limit_nfaces_reset(Args());
  Range(b).reserved2 = 150;
  EXPECT_EQ(script_limit_nfaces(Args().I(n).F(0.5f)), 0);
  const int bare = AddAdded(Placed({0, 0, 0}, {0, 0, 0}));
  EXPECT_EQ(script_limit_nfaces(Args().I(bare).F(0.5f)), 0);
  EXPECT_EQ(script_start_nfaces(Args().I(bare).F(0.5f)), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_start_nfaces(Args().I(bare + 1).F(0.5f)), 0);
  EXPECT_EQ(ErrorFn(), "startFacesVertexBuffer");
}

TEST_F(SceneSwitches, SequencesOfTheTextRecords) {
  for (const char* name : {"a", "b", "Walker", "c", "d", "Walker2"}) AddWorld(PlacedBox(name, {0, 0, 0}, {1, 1, 1}, 0, 0));
  AddAdded(PlacedBox("Blob", {0, 0, 0}, {1, 1, 1}, 0, 0));
  EXPECT_EQ(script_reset_bones_anim(Args().I(4).S("Walker").F(1)), 0);
  TextRecord& r = list_text[4];
  EXPECT_EQ(r.target, 5);  // the last name holding "Walker"
  EXPECT_EQ(r.flags, TEXT_BONES_SEQUENCE);
  EXPECT_EQ(r.segments, 0);
  EXPECT_FLOAT_EQ(r.position_speed, 1);
  for (int k = 0; k < TEXT_SEGMENTS; ++k)
    ASSERT_TRUE(r.segment_start[k] == -1 && r.segment_end[k] == -1 && r.zoom_start[k] == -1 && r.zoom_end[k] == -1);
  script_set_bones_anim(Args().I(4).I(0).I(10).I(3).I(7).I(1));
  script_set_bones_anim(Args().I(4).I(10).I(20).I(7).I(9).I(0));
  EXPECT_EQ(r.segments, 2);
  EXPECT_EQ(r.flags, TEXT_BONES_SEQUENCE);
  EXPECT_EQ(std::vector<int>({r.segment_start[0], r.segment_end[0], r.zoom_start[0], r.zoom_end[0]}),
            (std::vector<int>{0, 10, 3, 7}));
  EXPECT_FLOAT_EQ(r.zoom_from[0], 1.0f);
  EXPECT_FLOAT_EQ(r.zoom_from[1], -1.0f);
  script_reset_morph_anim(Args().I(4).S("nothing").F(2));
  EXPECT_EQ(r.target, -1);
  EXPECT_EQ(r.flags, TEXT_MORPH_SEQUENCE);
  script_reset_morph_anim(Args().I(4).S("lob").F(2));
  EXPECT_EQ(r.target, 0);
  for (int k = 0; k < TEXT_SEGMENTS; ++k) script_set_morph_anim(Args().I(4).I(k).I(k + 1).I(0).I(1).I(1));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(r.segments, TEXT_SEGMENTS);
  script_set_morph_anim(Args().I(4).I(0).I(1).I(0).I(1).I(1));  // a 65th segment
  EXPECT_EQ(r.segments, TEXT_SEGMENTS);
  EXPECT_EQ(ErrorFn(), "setMorphAnim");
  EXPECT_NE(Error().find("Overbounds"), std::string::npos);
  const struct {
    int (*call)(Variable*);
    const char* name;
  } rows[] = {{script_reset_bones_anim, "resetBonesAnim"},
              {script_reset_morph_anim, "resetMorphAnim"},
              {script_set_bones_anim, "setBonesAnim"},
              {script_set_morph_anim, "setMorphAnim"}};
  for (const auto& row : rows)
    for (int n : {128, -1}) {
      Clear();
      Args args;
      args.I(n);
      if (row.call == script_reset_bones_anim || row.call == script_reset_morph_anim)
        args.S("Walker").F(1);
      else
        args.I(0).I(1).I(0).I(1).I(1);
      EXPECT_EQ(row.call(args), 0);
      EXPECT_EQ(ErrorFn(), row.name) << n;
    }
}

TEST_F(SceneSwitches, ArithmeticEdges) {
  const struct {
    int n, m, want;
  } mods[] = {{-7, 3, -1}, {7, 3, 1}, {5, 0, 0}, {7, -3, 1}, {INT_MIN, -1, 0}, {INT_MIN, 1, 0}, {INT_MAX, -1, 0}};
  for (const auto& r : mods) EXPECT_EQ(script_modi(Args().I(r.n).I(r.m)), r.want) << r.n << " % " << r.m;
  const struct {
    float x, want;
  } frcs[] = {{2.25f, 0.25f}, {-2.25f, 0.75f}, {0.0f, 1.0f}, {-3.0f, 1.0f}, {0.5f, 0.5f}};
  for (const auto& r : frcs) EXPECT_FLOAT_EQ(script_fmodun(Args().F(r.x)), r.want) << r.x;
  const struct {
    float f;
    int want;
  } truncs[] = {{2.9f, 2},      {-2.9f, -2},       {NAN, INT_MIN},   {INFINITY, INT_MIN},
                {-INFINITY, INT_MIN}, {3e9f, INT_MIN}, {-3e9f, INT_MIN}, {-2147483648.0f, INT_MIN}};
  for (const auto& r : truncs) EXPECT_EQ(TruncToInt(r.f), r.want) << r.f;
}

// hasardPositions through a played script, which owns the array variable.
// The play start sets pos_RAND to 0.
struct Grid {
  const char* call;
  std::vector<std::string> want;
};

class GridPositions : public ::testing::TestWithParam<Grid> {};

TEST_P(GridPositions, MatchTheShuffleTranscription) {
  const Grid& g = GetParam();
  std::string open = std::string("emit(") + g.call + ");\n";
  for (int k = 0; k < 6; ++k) open += "v.x = tab[" + std::to_string(3 * k) + "]; v.y = tab[" +
                                       std::to_string(3 * k + 1) + "]; v.z = tab[" + std::to_string(3 * k + 2) +
                                       "]; emitv(v);\n";
  std::string differences;
  const play::Run run = play::RunAllModes(play::Script(open, "", "", "float tab[18];\nint itab[18];\nvector v;\n"),
                                          [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> got;
  for (const play::Emitted& e : run.phases[0].emitted) got.push_back(play::Text(e));
  world::ExpectTexts(got, g.want);
}

// Expected points from a python transcription of the shuffle over the classic
// generator (seed 1); unwritten points stay 0.
INSTANTIATE_TEST_SUITE_P(
    SceneSwitches, GridPositions,
    ::testing::Values(
        Grid{"hasardPositions(\"tab\", 2, 1, 0, 0)",
             {"0", "~0.5,~0,~0", "~-0.5,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0"}},
        Grid{"hasardPositions(\"tab\", 6, 2, 1, 0)",
             {"0", "~0,~-0.5,~0", "~1,~-0.5,~0", "~0,~0.5,~0", "~1,~0.5,~0", "~-1,~-0.5,~0", "~-1,~0.5,~0"}},
        Grid{"hasardPositions(\"tab\", 4, 1, 1, 1)",
             {"0", "~-0.5,~-0.5,~0.5", "~-0.5,~-0.5,~-0.5", "~-0.5,~0.5,~0.5", "~0.5,~0.5,~0.5", "~0,~0,~0",
              "~0,~0,~0"}},
        // Refused before any random value: no float array, too many points, a grid too large.
        Grid{"hasardPositions(\"itab\", 2, 1, 0, 0)",
             {"-1", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0"}},
        Grid{"hasardPositions(\"none\", 2, 1, 0, 0)",
             {"-1", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0", "~0,~0,~0"}}));

TEST(SceneSwitchesGrid, RefusalsDrawNoRandomValue) {
  const struct {
    const char* call;
    bool overbounds;
  } rows[] = {{"hasardPositions(\"tab\", 3, 1, 0, 0)", true},      // above the grid's points
              {"hasardPositions(\"tab\", 7, 3, 1, 0)", true},      // above a third of the elements
              {"hasardPositions(\"tab\", 1, 127, 127, 1)", true},  // more than 16,384 points
              {"hasardPositions(\"tab\", 0, -1, 0, 0)", false}};   // no point: nothing drawn
  // The position a call leaves is kept.
  play::RunScript(play::Script("g = hasardPositions(\"tab\", 2, 1, 0, 0);", "", "", "float tab[18];\nint g;"), [] {}, 0, 1);
  EXPECT_EQ(pos_RAND, 4);
  for (const auto& r : rows) {
    const play::Run run = play::RunScript(play::Script(std::string("g = ") + r.call + ";", "", "", "float tab[18];\nint g;"),
                                          [] {}, 0, 1);
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error.find("Overbounds") != std::string::npos, r.overbounds) << r.call;
    if (r.overbounds) {
      EXPECT_EQ(run.phases[0].error_fn, "hasardPositions");
    }
    EXPECT_EQ(pos_RAND, 0) << r.call;
  }
}

// The read position wraps at the end of the random table: with grid (1, 0, 0)
// only the second and third of the four tests can swap the two points, and
// they read the entries after the start (entries 65535, 0, 1 are 25725, 41 and
// 18467, tests/fixtures/make_random.py's generator).
TEST(SceneSwitchesGrid, TheReadPositionWrapsAtTheTableEnd) {
  const struct {
    int start, end;
    float first;
  } rows[] = {{65535, 3, 0.5f},    // reads 25725, 41, 18467 (swap), 6334
              {65534, 2, -0.5f},   // reads 9637, 25725, 41, 18467: no swap
              {0, 4, 0.5f}};       // reads 41, 18467 (swap), 6334, 26500
  static char fname[] = "LOOP", tname[] = "tab";
  for (const auto& r : rows) {
    float tab[6] = {9, 9, 9, 9, 9, 9};
    Variable var;
    var.name = tname, var.type = VAR_FLOAT_ARRAY, var.fdata = tab, var.size = 6, var.owns = 0;
    Fonction loop;
    loop.name = fname, loop.vars = &var, loop.nvars = 1;
    Fonction* const previous = function_in_execution;
    function_in_execution = &loop;
    pos_RAND = r.start;
    world::Args a;
    EXPECT_EQ(script_hasard_positions(a.S("tab").I(2).I(1).I(0).I(0)), 0) << r.start;
    function_in_execution = previous;
    loop.name = nullptr, loop.vars = nullptr, loop.nvars = 0;
    EXPECT_EQ(pos_RAND, r.end) << r.start;
    const float want[6] = {r.first, 0, 0, -r.first, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(tab[k], want[k]) << r.start << " element " << k;
  }
  pos_RAND = 0;
}

// The family's play script on a cube named Walker (world 0), a cube Blob drawn
// from an indexed buffer (added 0) and an empty object of group 2 (added 1).
void SwitchesScene() {
  AddWorld(PlacedBox("Walker", {4, -1, -1}, {6, 1, 1}, 0, 0));
  CObject3D* blob = PlacedBox("Blob", {4, -1, -1}, {6, 1, 1}, 0, 0);
  const int n = AddAdded(blob);
  Scene.AddedVB[n] = new CVertexBuffer;
  Scene.AddedVB[n]->Init(blob->nVertices, 3 * blob->nFaces);
  CIndicesSE* r = Scene.AddedVB[n]->groups.InsertLast();
  r->IndexEnd = 3 * blob->nFaces;
  CObject3D* empty = new CObject3D;
  empty->Layer = 2;
  empty->Impostor = -1;
  AddAdded(empty);
  memset(Scene.AddedVisible, 1, 2);
}

TEST(SceneSwitchesPlay, TheFamilyScript) {
  const float length = SHADOW_LENGTH_VALUE;
  const play::Run run = play::PlayFixture("scriptapi/world/sceneswitches.qes", SwitchesScene);
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run),
                     {"5", "0", "-1", "0", "~0.75", "~1", "0", "~0.5", "~-0.5",  // OPEN
                      "0", "-1", "0", "~-1,~-1,~-1", "~2,~2,~2", "~4,~-1,~-1", "~6,~1,~1", "~1,~1,~1", "~6,~1,~1",
                      "0", "1", "1", "1"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptAddedOverpassed);
  EXPECT_EQ(run.phases[2].error_fn, "toggleAddedVisible");
  EXPECT_FLOAT_EQ(SHADOW_LENGTH_VALUE, 30);
  EXPECT_EQ(list_text[3].target, 0);
  EXPECT_EQ(list_text[3].segments, 1);
  EXPECT_EQ(list_text[4].flags, TEXT_MORPH_SEQUENCE);
  EXPECT_FLOAT_EQ(list_text[4].zoom_from[0], -1.0f);
  SHADOW_LENGTH_VALUE = length;
  for (TextRecord& t : list_text) t = TextRecord{};
}

}  // namespace
