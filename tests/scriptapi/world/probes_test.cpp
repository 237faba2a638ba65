// Probes as scripts use them: the face views and their cameras, the probe
// buffer's sizes, surfaces placed into its cells, environment maps copied
// (and transposed) into a script's byte array within its size, the renderers'
// refusals and the environment switches.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/probes.h"     // Required for: probic, size_probic
#include "script/execute.h"   // Required for: function_in_execution
#include "scriptapi/world/probes.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Probes : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    script_free_probe(Args());  // a probe an earlier play left
    world::ThreeSurfaces();
    // Surface 4 (50041): 16 x 16.
    Render.secondaryCount = 4;
    Render.setupRenderTexture(3, 16, 16);
    kept = function_in_execution;
    bytes.assign(1024, 7);
    globals[0].name = const_cast<char*>("buf");
    globals[0].type = VAR_STRING;
    globals[0].text = reinterpret_cast<char*>(bytes.data());
    globals[0].size = int(bytes.size());
    globals[0].owns = 0;
    globals[1].name = const_cast<char*>("count");
    globals[1].type = VAR_INT;
    globals[1].owns = 0;
    f.globals = globals;
    f.nglobals = 2;
    function_in_execution = &f;
  }
  void TearDown() override {
    script_free_probe(Args());
    function_in_execution = kept;
    f.globals = nullptr;
    f.nglobals = 0;
    globals[0].name = globals[1].name = nullptr;
    globals[0].text = nullptr;
    WorldTest::TearDown();
  }
  // The probe's pixel (x, y).
  static const unsigned char* At(int x, int y) { return probic.data + 4 * (size_t(y) * probic.width + x); }
  static void FillCell(int cx, int cy, unsigned char r, unsigned char g, unsigned char b) {
    const int s = size_probic;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        unsigned char* p = probic.data + 4 * (size_t(cy * s + y) * probic.width + cx * s + x);
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
      }
  }
  std::vector<unsigned char> bytes;
  Variable globals[2];
  Fonction f;
  Fonction* kept = nullptr;
};

TEST_F(Probes, FaceViewsAndTheirCameras) {
  const struct {
    const char* orientation;
    CVector direction;
  } rows[] = {{"+Z", {0, 0, 1}}, {"-z", {0, 0, -1}}, {"+x", {1, 0, 0}}, {"-X", {-1, 0, 0}},
              {"+Y", {0, 1, 0}}, {"-y", {0, -1, 0}}, {"Q", {0, 0, 1}},  {"", {0, 0, 1}}};
  const CMatrix view = Render.view;
  const CVector camera = Camera;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.orientation);
    Args a;
    a.V(1, 2, 3).S(r.orientation).Out().Out(3).Out(3).I(0);
    EXPECT_EQ(script_set_view_with_probe(a), 0.0f);
    world::ExpectVector(a.Vec(3), {1, 2, 3}, "cam");
    world::ExpectVector(a.Vec(4), CVector{1, 2, 3} + r.direction, "targ");
    CMatrix want;
    want.Id();
    want.View(CVector{1, 2, 3}, r.direction, 0);
    CMatrix got;
    CMatrixFromScriptMatrix(&got, a.D(2));
    world::ExpectMatrix(got, want, "mv");
  }
  world::ExpectMatrix(Render.view, view, "the renderer's view, set 0");
  world::ExpectVector(Camera, camera, "the camera, set 0");
  const float focal = Render.focal;
  Args a;
  a.V(1, 2, 3).S("-y").Out().Out(3).Out(3).I(1);
  script_set_view_with_probe(a);
  world::ExpectVector(Target, {1, 1, 3}, "the play target, set 1");
  EXPECT_FLOAT_EQ(Render.focal, float(Render.GetHeight() / 2));
  Render.focal = focal;
  Camera = Target = CVector{0, 0, 0};
}

TEST_F(Probes, TheBufferSizesAndItsCells) {
  const struct {
    int s;
    const char* error;
  } sizes[] = {{0, "Overbounds (initProbe in ) 0 of [0..2048]"}, {2049, "Overbounds (initProbe in ) 2049 of [0..2048]"}};
  for (const auto& r : sizes) {
    Clear();
    script_init_probe(Args().I(r.s));
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(probic.data, nullptr);
  }
  Clear();
  script_init_probe(Args().I(8));
  script_init_probe(Args().I(16));  // the first buffer is freed
  EXPECT_EQ((std::vector<int>{probic.width, probic.height, size_probic}), (std::vector<int>{48, 64, 16}));
  // Surface 1 (256 x 128) is not 16 x 16; surface 4 is.
  EXPECT_EQ(script_set_data_secondary_to_probe(Args().I(50038).I(1).I(1).I(0).I(0)), 0);
  for (int y = 0; y < 64; ++y) ASSERT_EQ(At(20, y)[3], 0);
  EXPECT_EQ(script_set_data_secondary_to_probe(Args().I(50037).I(1).I(1).I(0).I(0)), 0);
  EXPECT_EQ(script_set_data_secondary_to_probe(Args().I(50041).I(1).I(1).I(1).I(0)), 1);
  EXPECT_EQ(At(16, 16)[3], 255);
  EXPECT_EQ(At(31, 31)[3], 255);
  EXPECT_EQ(At(15, 16)[3], 0);
  EXPECT_EQ(Error(), "");
  const struct {
    int x, y;
    const char* error;
  } cells[] = {{3, 0, "Overbounds (setDataSecondaryToProbe in ) 3 of [0..2]"},
               {0, 4, "Overbounds (setDataSecondaryToProbe in ) 4 of [0..3]"},
               {-1, 0, "Overbounds (setDataSecondaryToProbe in ) -1 of [0..2]"}};
  for (const auto& r : cells) {
    Clear();
    EXPECT_EQ(script_set_data_secondary_to_probe(Args().I(50041).I(r.x).I(r.y).I(0).I(0)), 0);
    EXPECT_EQ(Error(), r.error);
  }
}

TEST_F(Probes, SurfacesCopyIntoByteArraysThatHoldThem) {
  // Surface 4 needs 1024 bytes: the array holds them.
  EXPECT_EQ(script_get_data_secondary(Args().I(50041).S("buf")), 1);
  EXPECT_NE(bytes[0], 7);
  bytes.assign(bytes.size(), 7);
  EXPECT_EQ(script_get_data_secondary(Args().I(50038).S("buf")), 0);  // 256 x 128 x 4 bytes
  EXPECT_EQ(Error(), "Overbounds (getDataSecondary in ) 131072 of [0..1024]");
  Clear();
  EXPECT_EQ(script_get_data_secondary(Args().I(50041).S("count")), 0);
  EXPECT_EQ(script_get_data_secondary(Args().I(50041).S("missing")), 0);
  EXPECT_EQ(script_get_data_secondary(Args().I(50062).S("buf")), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(bytes, std::vector<unsigned char>(1024, 7));
}

// Six coloured cells; a 9 x 9 map: the first row is the north pole (cell 0, 1);
// row 4 is at latitude pi/18: column 0 looks along +x (cell 1, 1), column 2 at
// longitude pi/2 along +z (cell 1, 0). The flipped map is its transpose.
TEST_F(Probes, EnvironmentMapsFromTheCells) {
  const struct {
    int size;
    const char* name;
    const char* error;
  } refused[] = {{5, "count", ""}, {5, "missing", ""}, {0, "buf", "Overbounds (createEnvMapFromProbe in ) 0 of [0..4096]"},
                 {4097, "buf", "Overbounds (createEnvMapFromProbe in ) 4097 of [0..4096]"},
                 {9, "buf", ""},  // no probe yet
                 {17, "buf", "Overbounds (createEnvMapFromProbe in ) 1156 of [0..1024]"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.size) + r.name);
    Clear();
    if (r.size == 17) script_init_probe(Args().I(4));
    EXPECT_EQ(script_create_envmap_from_probe(Args().I(r.size).S(r.name)), 0);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(bytes, std::vector<unsigned char>(1024, 7));
  }
  Clear();
  script_init_probe(Args().I(4));
  const unsigned char colours[6][3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {60, 0, 0}};
  const int cells[6][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {1, 3}};
  for (int k = 0; k < 6; ++k) FillCell(cells[k][0], cells[k][1], colours[k][0], colours[k][1], colours[k][2]);
  EXPECT_EQ(script_create_envmap_from_probe(Args().I(9).S("buf")), 9);
  auto red = [&](int col, int row) { return int(bytes[4 * (size_t(row) * 9 + col)]); };
  for (int col = 0; col < 9; ++col) EXPECT_EQ(red(col, 0), 20) << col;
  EXPECT_EQ(red(0, 4), 30);
  EXPECT_EQ(red(2, 4), 10);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(bytes[4 * 81], 7);  // nothing past the map
  EXPECT_EQ(script_create_envmap_from_probe_flip(Args().I(9).S("buf")), 9);
  for (int row = 0; row < 9; ++row) EXPECT_EQ(red(0, row), 20) << row;
  EXPECT_EQ(red(4, 0), 30);
  EXPECT_EQ(red(4, 2), 10);
  EXPECT_EQ(Error(), "");
}

TEST_F(Probes, TheRenderersRefuseSlotsAndSurfacesOutsideTheirTables) {
  const struct {
    int (*call)(Variable*);
    const char* error;
  } rows[] = {
      {script_modify_texture_with_probe, "Overbounds (modifyTextureWithProbe in ) 448 of [0..447]"},
      {script_modify_texture_with_probe_own, "Overbounds (modifyTextureWithProbeOwner in ) 448 of [0..447]"},
      {script_modify_texture_with_refl, "Overbounds (modifyTextureWithReflection in ) 448 of [0..447]"},
      {script_modify_texture_with_refl_own, "Overbounds (modifyTextureWithReflectionOwner in ) 448 of [0..447]"},
      {script_realtime_secondary_with_probe, "Overbounds (realtimeSecondaryProbe in ) -49590 of [0..23]"},
      {script_realtime_secondary_with_probe_owner, "Overbounds (realtimeSecondaryProbeOwner in ) -49590 of [0..23]"},
      {script_realtime_secondary_with_probe4, "Overbounds (realtimeSecondaryTetraProbe in ) -49590 of [0..23]"},
      {script_realtime_secondary_with_probe_owner4,
       "Overbounds (realtimeSecondaryTetraProbeOwner in ) -49590 of [0..23]"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.error);
    Clear();
    EXPECT_EQ(r.call(Args().I(448).I(50039).V(0, 0, 0).V(0, 1, 0).S("none")), 0);
    EXPECT_EQ(Error(), r.error);
  }
  Clear();
  script_activate_fourty_probe(Args().I(-3));
  EXPECT_EQ(Scene.fourtyProbeTarget, 0);
  script_activate_fourty_probe(Args().I(2));
  EXPECT_EQ(Scene.fourtyProbeTarget, 2);
  Scene.fourtyProbeTarget = 0;
  script_drawing_enviro(Args().I(1));
  EXPECT_EQ(Scene.DrawEachEnviro, 1);
  script_drawing_enviro(Args().I(2));
  EXPECT_EQ(Scene.DrawEachEnviro, 0);
  Scene.environmentSurfaceTexture = -5;
  script_setenviroprecalc(Args().I(-1));
  EXPECT_EQ(Scene.environmentTexture, -5);
  script_setenviroprecalc(Args().I(12));
  EXPECT_EQ(Scene.environmentTexture, 12);
  script_set_texture_enviro(Args().I(0));
  EXPECT_EQ(Render.textures[0], 12);
}

}  // namespace
