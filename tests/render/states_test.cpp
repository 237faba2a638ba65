// Render states: the state stack, every row of the SetParams table with the exact
// back-end calls it makes and the states it leaves, and the small queries.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"
#include "interface_fixture.h"

namespace {

// A video-ready interface on an 800 x 600 window over the recording back end.
class StatesTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeVideo(); }
  // Video set up on an 800 x 600 window, log emptied.
  void MakeVideo() {
    Make();
    api->InitVideoWindowed(800, 600, 0);
    DuzodClearLog();
  }
};

// ---------------------------------------------------------------------------
// The stack.

TEST(StatementTest, UnsetEntriesStayInactiveThroughSaveAndRestore) {
  CStatement s;
  EXPECT_EQ(s.getState(200), RENDER_UNSET);
  s.set(200, 5);  // an inactive entry ignores set
  EXPECT_EQ(s.getState(200), RENDER_UNSET);

  s.add(10, 3);
  s.add(11);
  s.set(11, 4);
  EXPECT_EQ(s.getState(10), 3);
  EXPECT_EQ(s.getState(11), 4);
  s.save();
  s.set(10, 7);
  s.set(11, 8);
  s.restore();
  EXPECT_EQ(s.getState(10), 3);
  EXPECT_EQ(s.getState(11), 4);
  EXPECT_EQ(s.getState(200), RENDER_UNSET);
  EXPECT_EQ(s.states[200].active, 0);
  EXPECT_EQ(s.states[200].value, 0);
}

TEST_F(StatesTest, InitialStates) {
  Drop();
  DuzodInstallRecording();
  C3DAPI* fresh = new C3DAPI;
  EXPECT_EQ(fresh->getState(103), RENDER_UNSET);
  EXPECT_EQ(fresh->getState(200), RENDER_UNSET);
  EXPECT_EQ(fresh->getState(74), 13);
  EXPECT_EQ(fresh->getState(81), 1);
  EXPECT_EQ(fresh->getState(104), 20);
  EXPECT_EQ(fresh->getState(68), 256);
  EXPECT_EQ(fresh->getState(98), 0);
  EXPECT_EQ(C3DAPIBASE_ZBUFFER_TEST_STENCIL, 0);
  EXPECT_FALSE(fresh->CheckDevice(6));  // 256 is not above 256
  delete fresh;
  DuzodUninstallRecording();
  Make();
}

// ---------------------------------------------------------------------------
// The SetParams table.

struct Row {
  const char* name;
  void (*before)(C3DAPI*);  // brings the object into the row's starting state, or null
  int kind, value;
  const char* calls;                       // exact back-end calls
  std::vector<std::pair<int, int>> states;  // entries that change; every other stays
  void (*check)(C3DAPI*);                  // fields, or null
};

void Set(C3DAPI* a, int kind, int value) { a->SetParams(kind, value); }
void Surface2(C3DAPI* a) { a->setupRenderTexture(2, 256, 128); }
void NoStencil(C3DAPI* a) { a->stencilOn = 0; }

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // Depth.
      {"depth off", nullptr, 1, 0, "Flush; SetZBufferStencil 1 0", {{81, 0}}, nullptr},
      {"depth write off", nullptr, 1, 17, "Flush; SetZBufferStencil 1 17", {{81, 17}}, nullptr},
      {"depth less", nullptr, 1, 256, "Flush; SetZBufferStencil 1 256", {{81, 256}}, nullptr},
      {"depth never", nullptr, 1, 263, "Flush; SetZBufferStencil 1 263", {{81, 263}}, nullptr},
      {"depth on again", [](C3DAPI* a) { Set(a, 1, 0); }, 1, 1, "Flush; SetZBufferStencil 1 1", {{81, 1}}, nullptr},
      {"depth code outside the table", nullptr, 1, 5, "Flush; SetZBufferStencil 1 5", {{81, 5}},
       [](C3DAPI*) {
         EXPECT_EQ(DuzodCountApplied("MTLSetZBufferStencil"), 0) << "the back end ignores it";
         EXPECT_EQ(DuzodGetState()->depth_mode, 3) << "the depth test stays on";
       }},
      {"depth code 264", nullptr, 1, 264, "Flush; SetZBufferStencil 1 264", {{81, 264}}, nullptr},
      {"negative depth code", nullptr, 1, -666, "Flush; SetZBufferStencil 1 -666", {{81, -666}}, nullptr},
      // Culling.
      {"cull none", nullptr, 4, 0, "Flush; SetCull 0", {{80, -1}}, nullptr},
      {"cull code 1 records none", nullptr, 4, 1, "Flush; SetCull 1", {{80, -1}}, nullptr},
      {"facing 0 unchanged", [](C3DAPI* a) { Set(a, 4, 4); }, 4, 4, "Flush", {}, nullptr},
      {"facing 1", [](C3DAPI* a) { Set(a, 4, 4); }, 4, 5, "Flush; SetCull 4", {{80, 1}}, nullptr},
      {"facing 1 unchanged", [](C3DAPI* a) { Set(a, 4, 5); }, 4, 5, "Flush", {}, nullptr},
      {"facing 0 from 1", [](C3DAPI* a) { Set(a, 4, 5); }, 4, 4, "Flush; SetCull 5", {{80, 0}}, nullptr},
      {"facing 0 from none", [](C3DAPI* a) { Set(a, 4, 0); }, 4, 4, "Flush; SetCull 5", {{80, 0}}, nullptr},
      {"cull value 2", nullptr, 4, 2, "", {}, nullptr},
      // Multi-texture selectors.
      {"multi 1", nullptr, 5, 96, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->multiMode, 1); }},
      {"multi 0", [](C3DAPI* a) { Set(a, 5, 96); }, 5, 6, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->multiMode, 0); }},
      {"multi other", [](C3DAPI* a) { Set(a, 5, 96); }, 5, 7, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->multiMode, 1); }},
      {"multi2 1", nullptr, 14, 96, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->multiMode2, 1); }},
      {"multi2 0", [](C3DAPI* a) { Set(a, 14, 96); }, 14, 6, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->multiMode2, 0); }},
      // Blending.
      {"blend off unchanged", nullptr, 6, 0, "", {}, nullptr},
      {"blend on", nullptr, 6, 1, "Flush; SetAlphaBlending 1 3 4", {{78, 1}}, nullptr},
      {"blend on unchanged", [](C3DAPI* a) { Set(a, 6, 1); }, 6, 1, "", {}, nullptr},
      {"blend off", [](C3DAPI* a) { Set(a, 6, 1); }, 6, 0, "Flush; SetAlphaBlending 0 0 0", {{78, 0}}, nullptr},
      {"blend high", nullptr, 6, 18, "Flush; SetAlphaBlending 1 3 2", {{78, 2}}, nullptr},
      {"blend inverted", nullptr, 6, 71, "Flush; SetAlphaBlending 1 4 3", {{78, 3}}, nullptr},
      {"blend colour", nullptr, 6, 62, "Flush; SetAlphaBlending 1 9 1", {{78, 4}}, nullptr},
      {"blend add", nullptr, 6, 104, "Flush; SetAlphaBlending 1 2 2", {{78, 5}}, nullptr},
      {"blend add unchanged", [](C3DAPI* a) { Set(a, 6, 104); }, 6, 104, "", {}, nullptr},
      {"quad effect toggled", nullptr, 6, 106, "Flush", {{105, 1}}, nullptr},
      {"quad effect toggled back", [](C3DAPI* a) { Set(a, 6, 106); }, 6, 106, "Flush", {{105, 0}}, nullptr},
      {"blend value 2", nullptr, 6, 2, "", {}, nullptr},
      // Texture creation switches.
      {"option 4 on", nullptr, 7, 8, "", {{89, 1}}, nullptr},
      {"option 4 off", [](C3DAPI* a) { Set(a, 7, 8); }, 7, 9, "", {{89, 0}}, nullptr},
      {"switch 90 on", nullptr, 7, 11, "", {{90, 1}}, nullptr},
      {"switch 90 off", [](C3DAPI* a) { Set(a, 7, 11); }, 7, 12, "", {{90, 0}}, nullptr},
      {"mip-maps on", nullptr, 7, 15, "", {{88, 1}}, nullptr},
      {"mip-maps off", [](C3DAPI* a) { Set(a, 7, 15); }, 7, 16, "", {{88, 0}}, nullptr},
      {"16-bit textures", nullptr, 7, 79, "", {{87, 0}}, nullptr},
      {"32-bit textures", [](C3DAPI* a) { Set(a, 7, 79); }, 7, 80, "", {{87, 1}}, nullptr},
      // Off-screen surfaces at set-up.
      {"surfaces off", [](C3DAPI* a) { Set(a, 8, 1); }, 8, 0, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->secondaryOn, 0); }},
      {"one surface", nullptr, 8, 1, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->secondaryOn, 1);
         EXPECT_EQ(a->secondaryCount, 1);
       }},
      {"window aspect", [](C3DAPI* a) { Set(a, 8, 37); }, 8, 36, "", {{77, 1}}, nullptr},
      {"square aspect", nullptr, 8, 37, "", {{77, 0}}, nullptr},
      {"surface count 1", nullptr, 8, 50038, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->secondaryOn, 1);
         EXPECT_EQ(a->secondaryCount, 1);
       }},
      {"surface count 24", nullptr, 8, 50061, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->secondaryOn, 1);
         EXPECT_EQ(a->secondaryCount, 24);
       }},
      {"surface code past 23", nullptr, 8, 50062, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->secondaryOn, 0);
         EXPECT_EQ(a->secondaryCount, 0);
       }},
      {"surface code below 0", nullptr, 8, 50037, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->secondaryCount, 0); }},
      // Render targets.
      {"window while the window", nullptr, 9, 13, "Flush; SetZBufferStencil 1 1; SetViewport 0 0 800 600", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->surface, -1);
         EXPECT_FLOAT_EQ(a->screen.m[12], 400);
         EXPECT_FLOAT_EQ(a->proj2D.m[5], -2.0f / 600);
       }},
      {"surface 2", Surface2, 9, 50040, "Flush; SetZBufferStencil 1 1; SetRenderTarget 50040; SetViewport 0 0 256 128",
       {{74, 50040}},
       [](C3DAPI* a) {
         EXPECT_EQ(a->surface, 2);
         EXPECT_FLOAT_EQ(a->screen.m[0], 128);
         EXPECT_FLOAT_EQ(a->screen.m[13], 64);
         EXPECT_FLOAT_EQ(a->proj2D.m[0], 2.0f / 256);
         EXPECT_FLOAT_EQ(a->proj2D.m[5], -2.0f / 128);
       }},
      {"window from surface 2",
       [](C3DAPI* a) {
         Surface2(a);
         Set(a, 9, 50040);
       },
       9, 13, "Flush; SetZBufferStencil 1 1; SetRenderTarget 13; SetViewport 0 0 800 600", {{74, 13}},
       [](C3DAPI* a) {
         EXPECT_EQ(a->surface, -1);
         EXPECT_FLOAT_EQ(a->screen.m[12], 400);
         EXPECT_FLOAT_EQ(a->screen.m[13], 300);
         EXPECT_FLOAT_EQ(a->viewport[2], 800);
       }},
      {"surface code past 23", nullptr, 9, 50062, "Flush", {}, [](C3DAPI* a) { EXPECT_EQ(a->surface, 13); }},
      {"surface code -1", nullptr, 9, -1, "Flush", {}, nullptr},
      // Stencil passes.
      {"stencil pass", nullptr, 9, 19,
       "Flush; SetZBufferStencil 1 1; SetZBufferStencil 12 258; SetAlphaBlending 1 1 2; ColorMask 0 0 0 0",
       {{104, 19}}, [](C3DAPI*) { EXPECT_EQ(C3DAPIBASE_ZBUFFER_TEST_STENCIL, 0); }},
      {"stencil pass without stencil", NoStencil, 9, 19, "Flush; SetAlphaBlending 1 1 2; ColorMask 0 0 0 0", {},
       nullptr},
      {"render pass", [](C3DAPI* a) { Set(a, 6, 1); }, 9, 20,
       "Flush; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; SetZBufferStencil 12 258; SetZBufferStencil 12 265; "
       "ColorMask 1 1 1 1",
       {{78, 0}}, nullptr},
      {"render pass without stencil", NoStencil, 9, 20,
       "Flush; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; ColorMask 1 1 1 1", {}, nullptr},
      {"both", nullptr, 9, 21,
       "Flush; ColorMask 1 1 1 1; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; SetZBufferStencil 1 17; "
       "SetZBufferStencil 12 258",
       {{104, 21}}, nullptr},
      {"both without stencil", NoStencil, 9, 21,
       "Flush; ColorMask 1 1 1 1; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; SetZBufferStencil 1 17; "
       "SetAlphaBlending 1 1 2",
       {{104, 21}}, nullptr},
      {"stencil with depth test", nullptr, 9, 34,
       "Flush; ColorMask 0 0 0 0; SetZBufferStencil 1 0; SetAlphaBlending 1 1 2", {{104, 34}, {85, 1}},
       [](C3DAPI*) { EXPECT_EQ(C3DAPIBASE_ZBUFFER_TEST_STENCIL, 1); }},
      {"stencil with depth test without stencil", NoStencil, 9, 34, "Flush; ColorMask 0 0 0 0; SetAlphaBlending 1 1 2",
       {}, [](C3DAPI*) { EXPECT_EQ(C3DAPIBASE_ZBUFFER_TEST_STENCIL, 0); }},
      {"pass 35", nullptr, 9, 35,
       "Flush; SetAlphaBlending 1 1 2; SetZBufferStencil 12 258; SetZBufferStencil 1 1; ColorMask 0 0 0 0",
       {{104, 35}}, nullptr},
      {"both writing depth", nullptr, 9, 70,
       "Flush; ColorMask 0 0 0 0; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; SetZBufferStencil 12 258",
       {{104, 70}}, nullptr},
      {"both writing depth without stencil", NoStencil, 9, 70,
       "Flush; ColorMask 0 0 0 0; SetAlphaBlending 0 0 0; SetZBufferStencil 1 1; SetAlphaBlending 1 1 2",
       {{104, 70}}, nullptr},
      // Lighting, depth bias, stencil function.
      {"lighting on", nullptr, 10, 1, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->lighting, 1); }},
      {"lighting off for 2", [](C3DAPI* a) { Set(a, 10, 1); }, 10, 2, "", {},
       [](C3DAPI* a) { EXPECT_EQ(a->lighting, 0); }},
      {"depth bias", nullptr, 11, 3, "ZBias 3", {}, [](C3DAPI* a) { EXPECT_EQ(a->zBias, 3); }},
      {"depth bias unchanged", [](C3DAPI* a) { Set(a, 11, 3); }, 11, 3, "", {}, nullptr},
      {"stencil function", nullptr, 12, 26, "SetZBufferStencil 12 26", {}, nullptr},
      {"stencil off", nullptr, 12, 265, "SetZBufferStencil 12 265", {}, nullptr},
      {"stencil function without stencil", NoStencil, 12, 26, "", {}, nullptr},
      {"shadow-volume stencil set-up", nullptr, 12, 107, "SetZBufferStencil 12 107", {}, nullptr},
      {"unknown stencil code is passed on", nullptr, 12, 5, "SetZBufferStencil 12 5", {}, nullptr},
      // Specular, environment, projections, blending classes, environment source.
      {"specular off", nullptr, 15, 0, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->specularOn, 0); }},
      {"specular on", [](C3DAPI* a) { Set(a, 15, 0); }, 15, 1, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->specularOn, 1); }},
      {"specular and lighting", [](C3DAPI* a) { Set(a, 15, 0); }, 15, 67, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->specularOn, 1);
         EXPECT_EQ(a->lighting, 1);
       }},
      {"first environment map", nullptr, 16, 63, "", {{75, 0}}, nullptr},
      {"second environment map", [](C3DAPI* a) { Set(a, 16, 63); }, 16, 64, "", {{75, 1}}, nullptr},
      {"projections compute only", nullptr, 17, 66, "", {{69, 0}}, nullptr},
      {"projections draw", [](C3DAPI* a) { Set(a, 17, 66); }, 17, 65, "", {{69, 1}}, nullptr},
      {"all classes", [](C3DAPI* a) { Set(a, 18, 66); }, 18, 65, "", {{100, 1}}, nullptr},
      {"blended classes", nullptr, 18, 67, "", {{100, 2}}, nullptr},
      {"opaque class", nullptr, 18, 66, "", {{100, 0}}, nullptr},
      {"environment from stage 1", nullptr, 19, 0, "", {{101, 0}}, nullptr},
      {"environment from stage 0", [](C3DAPI* a) { Set(a, 19, 0); }, 19, 68, "", {{101, 1}}, nullptr},
      {"bump base", nullptr, 20, 7, "", {}, [](C3DAPI* a) { EXPECT_EQ(a->bumpBase, 7); }},
      // Alpha test.
      {"alpha test on", nullptr, 21, 264, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->alphaTest, 1);
         EXPECT_FLOAT_EQ(a->alphaRef, 0.0625f);
       }},
      {"alpha test off clears the reference", [](C3DAPI* a) { Set(a, 21, 264); }, 21, 265, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->alphaTest, 0);
         EXPECT_EQ(a->alphaRef, 0.0f);
       }},
      {"alpha reference", nullptr, 21, 128, "", {}, [](C3DAPI* a) { EXPECT_FLOAT_EQ(a->alphaRef, 128.0f / 255); }},
      {"alpha reference 255", nullptr, 21, 255, "", {}, [](C3DAPI* a) { EXPECT_FLOAT_EQ(a->alphaRef, 1.0f); }},
      {"alpha 257", nullptr, 21, 257, "", {},
       [](C3DAPI* a) {
         EXPECT_EQ(a->alphaTest, 0);
         EXPECT_FLOAT_EQ(a->alphaRef, 0.0625f);
       }},
      {"alpha 258", nullptr, 21, 258, "", {}, [](C3DAPI* a) { EXPECT_FLOAT_EQ(a->alphaRef, 0.0625f); }},
      {"alpha -1", nullptr, 21, -1, "", {}, [](C3DAPI* a) { EXPECT_FLOAT_EQ(a->alphaRef, 0.0625f); }},
      // Recorded switches and shadow-volume algorithm.
      {"switch 82 off", nullptr, 22, 0, "", {{82, 0}}, nullptr},
      {"switch 82 on", [](C3DAPI* a) { Set(a, 22, 0); }, 22, 1, "", {{82, 1}}, nullptr},
      {"algorithm 1", nullptr, 24, 76, "SetAlgo 1", {{70, 1}}, nullptr},
      {"algorithm 2", nullptr, 24, 77, "", {{70, 2}}, nullptr},
      {"algorithm 0", [](C3DAPI* a) { Set(a, 24, 105); }, 24, 88, "SetAlgo 0", {}, [](C3DAPI*) {
         EXPECT_EQ(G_VertexProgram_ShadowVolume, 0);
       }},
      {"vertex-program volumes", [](C3DAPI* a) { Set(a, 24, 77); }, 24, 105, "", {{70, 0}},
       [](C3DAPI*) { EXPECT_EQ(G_VertexProgram_ShadowVolume, 1); }},
      {"switch 72 on", [](C3DAPI* a) { Set(a, 24, 95); }, 24, 94, "", {{72, 1}}, nullptr},
      {"switch 72 off", nullptr, 24, 95, "", {{72, 0}}, nullptr},
      {"mode 76 = 0", nullptr, 28, 82, "", {{76, 0}}, nullptr},
      {"mode 76 = 1", [](C3DAPI* a) { Set(a, 28, 82); }, 28, 81, "", {{76, 1}}, nullptr},
      {"mode 76 = 2", nullptr, 28, 83, "", {{76, 2}}, nullptr},
      {"mode 76 = 3", nullptr, 28, 84, "", {{76, 3}}, nullptr},
      {"no light-map copies", nullptr, 29, 87, "", {{86, 0}}, nullptr},
      {"light-map copies", [](C3DAPI* a) { Set(a, 29, 87); }, 29, 86, "", {{86, 1}}, nullptr},
      {"switch 103 off", nullptr, 30, 0, "", {{103, 0}}, nullptr},
      {"switch 103 on", nullptr, 30, 1, "", {{103, 1}}, nullptr},
      {"surface scales on", nullptr, 33, 92, "", {{73, 1}}, nullptr},
      {"surface scales off", [](C3DAPI* a) { Set(a, 33, 92); }, 33, 93, "", {{73, 0}}, nullptr},
      // Light-map lanes.
      {"8 lanes", nullptr, 35, 8, "", {{66, 8}}, nullptr},
      {"15 lanes", nullptr, 35, 15, "", {{66, 15}}, nullptr},
      {"0 lanes stores 1", [](C3DAPI* a) { Set(a, 35, 8); }, 35, 0, "", {{66, 1}}, nullptr},
      {"16 lanes stores 1", [](C3DAPI* a) { Set(a, 35, 8); }, 35, 16, "", {{66, 1}}, nullptr},
      {"switch 102 off", nullptr, 36, 265, "", {{102, 0}}, nullptr},
      {"switch 102 on", [](C3DAPI* a) { Set(a, 36, 265); }, 36, 264, "", {{102, 1}}, nullptr},
      // Kinds without effect.
      {"kind 2", nullptr, 2, 1, "", {}, nullptr},
      {"kind 3", nullptr, 3, 1, "", {}, nullptr},
      {"kind 13", nullptr, 13, 1, "", {}, nullptr},
      {"kind 23", nullptr, 23, 1, "", {}, nullptr},
      {"kind 25", nullptr, 25, 1, "", {}, nullptr},
      {"kind 26", nullptr, 26, 1, "", {}, nullptr},
      {"kind 27", nullptr, 27, 1, "", {}, nullptr},
      {"kind 31", nullptr, 31, 1, "", {}, nullptr},
      {"kind 32", nullptr, 32, 1, "", {}, nullptr},
      {"kind 34", nullptr, 34, 1, "", {}, nullptr},
      {"kind 37", nullptr, 37, 1, "", {}, nullptr},
      {"kind 1000", nullptr, 1000, 1, "", {}, nullptr},
      {"kind -1", nullptr, -1, 1, "", {}, nullptr},
  };
  return rows;
}

// Each row is its own test (a fresh video set-up apiece), so that CTest runs them
// side by side.
class StatesRowTest : public StatesTest, public ::testing::WithParamInterface<size_t> {};

std::string RowName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (const char* c = Rows()[info.param].name; *c; ++c) name += isalnum((unsigned char)*c) ? *c : '_';
  return name + "_" + std::to_string(info.param);
}

TEST_P(StatesRowTest, ExactCallsAndStates) {
  const Row& row = Rows()[GetParam()];
  SCOPED_TRACE(row.name);
  if (row.before) row.before(api);
  CState before[256];
  memcpy(before, api->states, sizeof before);
  DuzodClearLog();

  api->SetParams(row.kind, row.value);

  EXPECT_EQ(Calls(), row.calls);
  for (int n = 0; n < 256; ++n) {
    bool listed = false;
    for (const auto& s : row.states) {
      if (s.first != n) continue;
      listed = true;
      EXPECT_EQ(api->getState((unsigned char)n), s.second) << "state " << n;
      EXPECT_EQ(api->states[n].saved, before[n].saved) << "saved value of state " << n;
    }
    if (!listed) {
      EXPECT_EQ(api->states[n].active, before[n].active) << "state " << n;
      EXPECT_EQ(api->states[n].value, before[n].value) << "state " << n;
    }
  }
  if (row.check) row.check(api);
}

INSTANTIATE_TEST_SUITE_P(Table, StatesRowTest, ::testing::Range<size_t>(0, Rows().size()), RowName);

// ---------------------------------------------------------------------------
// Around the table.

TEST_F(StatesTest, SettingsFlushPendingQuadsOnceAndDrawLinesFirst) {
  api->SetViewport(0, 0, 800, 600);
  api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1);
  DuzodClearLog();
  api->SetParams(6, 1);
  api->SetParams(6, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLFlush"), 1);
  EXPECT_EQ(api->quadCount, 0);

  // Any kind draws the pending lines first, even one without effect.
  api->Line(0, 0, 5, 5, 1, 1, 1);
  DuzodClearLog();
  api->SetParams(2, 0);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 1);
  EXPECT_EQ(api->lines2DCount, 0);
}

TEST_F(StatesTest, AlphaTestAfterDisableComparesWithZero) {
  api->SetParams(21, 128);
  api->SetParams(21, 265);
  api->SetParams(21, 264);
  EXPECT_EQ(api->alphaTest, 1);
  EXPECT_EQ(api->alphaRef, 0.0f);
}

// Every change of the alpha test reaches the back end with the reference it compares with.
TEST_F(StatesTest, AlphaTestChangesReachTheBackEnd) {
  static std::vector<std::pair<int, float>> seen;
  seen.clear();
  const int flavour = RenderFlavour;
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
  const MTLFunctions kept = MTLInstalled();
  MTLFunctions watched = kept;
  watched.SetAlphaTest = [](int on, float reference) { seen.emplace_back(on, reference); };
  MTLInstall(&watched);
  api->SetParams(21, 128);
  api->SetParams(21, 264);
  api->SetParams(21, 265);
  MTLInstall(&kept);
  RenderFlavour = flavour;
  const float half = 128 * (1.0f / 255.0f);
  const std::vector<std::pair<int, float>> expected = {{0, half}, {1, half}, {0, 0.0f}};
  EXPECT_EQ(seen, expected);
}

TEST_F(StatesTest, DeviceQueriesAndSavedTextures) {
  struct {
    int what;
    bool expected;
  } const rows[] = {{1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {6, true}, {0, false}, {7, false}};
  G_Dot3 = G_PS = 0;
  for (const auto& r : rows) EXPECT_EQ(api->CheckDevice(r.what), r.expected) << r.what;
  api->stencilOn = 0;
  api->SetParams(8, 1);
  EXPECT_FALSE(api->CheckDevice(1));
  EXPECT_TRUE(api->CheckDevice(3));

  for (int i = 0; i < 8; ++i) api->textures[i] = i + 3;
  api->SaveStates();
  for (int i = 0; i < 8; ++i) api->textures[i] = -555;
  api->ReloadStates();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(api->textures[i], i + 3);
}

}  // namespace
