// 3D text and the light bracket: fonts only as plain names of the user data
// folder's Fonts, the missing name remembered, the scaled mesh, the released
// buffers, the new added object (and a full table), the edge buffer never left
// dangling, the glyph's aspect against FreeType's outline box, and the
// renderer's lights put back by nested brackets.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/toolkit/font3d.h"  // Required for: gen3d
#include "fixture.h"
#include "foundation/globals.h"     // Required for: parentdir
#include "script/refuse.h"
#include "scriptapi/script_lights.h"
#include "scriptapi/view.h"  // Required for: lights_save
#include "scriptapi/world/text3d.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Text3D : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    snprintf(saved, sizeof saved, "%s", parentdir);
    snprintf(parentdir, sizeof parentdir, "%s", dir.path.c_str());
    ASSERT_EQ(mkdir(dir.File("Fonts").c_str(), 0700), 0);
    WriteBytes(dir.File("Fonts/tahoma.ttf"), ReadBytes(std::string(VELMORA_RESOURCES) + "/Fonts/tahoma.ttf"));
    namefontactual[0] = 0;
    gen3dloaded = 0;
  }
  void TearDown() override {
    if (VB_3DTEXT) DELETEVERTEXBUFFER(VB_3DTEXT);
    VB_3DTEXT = VB_3DTEXTEDGES = nullptr;
    gen3d.clean();
    gen3dloaded = 0;
    namefontactual[0] = 0;
    snprintf(parentdir, sizeof parentdir, "%s", saved);
    WorldTest::TearDown();
  }
  // gen3DText's arguments: text, nt, env, border, frontlen, bonderlen, strength, details, scale.
  static void Text(Args& a, const char* s, int nt, float scale) {
    a.S(s).I(nt).I(0).I(0).I(15).I(100).I(800).I(2).F(scale);
  }
  std::string Fonts() const { return dir.path + "/Fonts/"; }
  TempDir dir;
  char saved[sizeof parentdir] = {};
};

TEST_F(Text3D, FontsArePlainNamesOfTheFontsFolder) {
  EXPECT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  EXPECT_EQ(gen3dloaded, 1);
  EXPECT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 0);  // already current
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_draw_3dtext_setfont(Args().S("missing.ttf")), -1);
  EXPECT_EQ(Error(), "Error file " + Fonts() + "missing.ttf not found.");
  EXPECT_EQ(ErrorFn(), "setFont3DText");
  Clear();
  EXPECT_EQ(script_draw_3dtext_setfont(Args().S("missing.ttf")), 0);  // remembered (kept)
  EXPECT_EQ(Error(), "");
  Args a;
  Text(a, "I", 1, 1);
  EXPECT_EQ(script_draw_3dtext(a), -1);
  EXPECT_EQ(Error(), "Wrong value.");
  EXPECT_EQ(ErrorFn(), "gen3DText");
  // Names that leave the folder, links and what is not a regular file.
  ASSERT_EQ(symlink(dir.File("Fonts/tahoma.ttf").c_str(), dir.File("Fonts/link.ttf").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("Fonts/fifo.ttf").c_str(), 0600), 0);
  WriteBytes(dir.File("above.ttf"), ReadBytes(dir.File("Fonts/tahoma.ttf")));
  for (const char* name : {"link.ttf", "fifo.ttf", "../above.ttf", "/etc/passwd", "sub/x.ttf", ""}) {
    Clear();
    EXPECT_EQ(script_draw_3dtext_setfont(Args().S(name)), -1) << name;
    EXPECT_EQ(Error(), "Error file " + Fonts() + name + " not found.") << name;
    EXPECT_EQ(gen3dloaded, 0) << name;
  }
}

TEST_F(Text3D, TheMeshScaledAndTheBuffersReleased) {
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  Args one, two;
  Text(one, "Ab", 1, 1);
  Text(two, "Ab", 1, 2);
  ASSERT_EQ(script_draw_3dtext(one), 0);
  ASSERT_NE(VB_3DTEXT, nullptr);
  EXPECT_EQ(VB_3DTEXTEDGES, gen3d.stringEdges);
  ASSERT_GT(VB_3DTEXT->vertex_count, 0);
  const std::vector<float> unit(VB_3DTEXT->positions, VB_3DTEXT->positions + 3 * VB_3DTEXT->vertex_count);
  ASSERT_EQ(script_draw_3dtext(two), 0);
  ASSERT_EQ(size_t(3 * VB_3DTEXT->vertex_count), unit.size());
  float extent = 0;
  for (size_t k = 0; k < unit.size(); ++k) {
    ASSERT_NEAR(VB_3DTEXT->positions[k], 2 * unit[k], 1e-5f) << k;
    extent = std::max(extent, fabsf(unit[k]));
  }
  EXPECT_GT(extent, 0);
  // Without a font the previous buffer is released once, and not again.
  gen3dloaded = 0;
  EXPECT_EQ(script_draw_3dtext(one), -1);
  EXPECT_EQ(VB_3DTEXT, nullptr);
  EXPECT_EQ(script_draw_3dtext(one), -1);
  // The manager's edge buffer is forgotten whenever the manager releases it.
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("missing.ttf")), -1);
  Clear();
  namefontactual[0] = 0;
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  ASSERT_EQ(script_draw_3dtext(one), 0);
  ASSERT_NE(VB_3DTEXTEDGES, nullptr);
  namefontactual[0] = 0;
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  EXPECT_EQ(VB_3DTEXTEDGES, nullptr);
  ASSERT_EQ(script_draw_3dtext(one), 0);
  Args added;
  Text(added, "I", 1, 1);
  ASSERT_GE(script_draw_3dtext_added(added), 0);
  EXPECT_EQ(VB_3DTEXTEDGES, nullptr);
}

// The centred mesh of "I" against the glyph's outline box as FreeType reads it
// from the same font (tests/fixtures/make_font3d.py): width over height within 2 %.
TEST_F(Text3D, TheGlyphKeepsItsOutlineAspect) {
  const std::vector<unsigned char> bytes = ReadFixture("font3d/dejavu_sans_I_box.txt");
  int box[4] = {};
  ASSERT_EQ(sscanf(std::string(bytes.begin(), bytes.end()).c_str(), "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]),
            4);
  const double want = double(box[1] - box[0]) / double(box[3] - box[2]);
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  Args a;
  Text(a, "I", 1, 1);
  ASSERT_EQ(script_draw_3dtext(a), 0);
  ASSERT_NE(VB_3DTEXT, nullptr);
  ASSERT_GT(VB_3DTEXT->vertex_count, 0);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int v = 0; v < VB_3DTEXT->vertex_count; ++v)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], VB_3DTEXT->positions[3 * v + c]);
      hi[c] = std::max(hi[c], VB_3DTEXT->positions[3 * v + c]);
    }
  // The glyph lies in x (across) and z (up), extruded along y.
  for (int c : {0, 2}) EXPECT_NEAR(lo[c] + hi[c], 0, 1e-3f * (hi[c] - lo[c])) << "centred along " << c;
  ASSERT_GT(hi[2] - lo[2], 0);
  EXPECT_NEAR((hi[0] - lo[0]) / (hi[2] - lo[2]), want, 0.02 * want);
}

TEST_F(Text3D, TheTextAsANewAddedObject) {
  ASSERT_EQ(script_draw_3dtext_setfont(Args().S("tahoma.ttf")), 1);
  for (int k = 0; k < 5; ++k) Added({float(k), 0, 0});
  Args a;
  Text(a, "I", 300, 1);
  EXPECT_EQ(script_draw_3dtext_added(a), 5);
  ASSERT_EQ(Scene.nbAdded, 6);
  CObject3D* o = Scene.Added[5];
  ASSERT_NE(o, nullptr);
  EXPECT_GT(o->nFaces, 0);
  EXPECT_EQ(Scene.AddedVisible[5], 1);
  EXPECT_EQ(Scene.AddedAnimated[5], 0);
  EXPECT_EQ(Scene.AddedTags[5], 300 & 255);
  EXPECT_EQ(o->Status2, 10);
  EXPECT_EQ(o->Faces[0].nT, 300);
  EXPECT_EQ(Error(), "");
  // A full table: its message, -1, and the mesh freed.
  const int count = Scene.nbAdded;
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(script_draw_3dtext_added(a), -1);
  EXPECT_EQ(Error(), kScriptAddedOverpassed);
  EXPECT_EQ(ErrorFn(), "gen3DTextToAdded");
  Scene.nbAdded = count;
  Clear();
  gen3dloaded = 0;
  EXPECT_EQ(script_draw_3dtext_added(a), -1);
  EXPECT_EQ(Error(), "Wrong value.");
  EXPECT_EQ(ErrorFn(), "gen3DTextToAdded");
}

// The renderer's table as each light is sent and switched off.
void SendLights(int count, float base) {
  for (int i = 0; i < count; ++i) {
    Render.SetLightPoint(i, CVector{base + i, 1, 2}, 0.5f, 0.25f, base, 1, 100 + base);
    Render.DisableLight(i);
  }
  Render.lightCount = count;
}

// The table's lights (the records below its count) and its count.
std::vector<unsigned char> Table() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Render.lights);
  std::vector<unsigned char> bytes(p, p + sizeof(CLight3D) * size_t(Render.lightCount));
  bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&Render.lightCount),
               reinterpret_cast<const unsigned char*>(&Render.lightCount) + sizeof Render.lightCount);
  return bytes;
}

void SceneLights(QEL* q, int count, float base) {
  q->nbLights = count;
  for (int i = 0; i < count; ++i) q->LightCopies[i] = SceneLight{{base, float(i), 0}, {1, 1, 1}, 1, 50, 0};
}

TEST_F(Text3D, NestedLightBracketsPutEachTableBack) {
  const int count = Render.lightCount;
  SendLights(3, 0);
  const std::vector<unsigned char> main = Table();
  QEL* secondary = new QEL;
  SceneLights(secondary, 2, 10);
  SceneLights(&Scene, 4, 20);
  PUSH_LIGHTS(secondary);
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_FLOAT_EQ(Render.lights[1].pos[1], 1);
  EXPECT_EQ(Render.lights[1].enabled, 0);
  const std::vector<unsigned char> inner = Table();
  PUSH_LIGHTS(&Scene);  // a callback's bracket inside the first
  EXPECT_EQ(Render.lightCount, 4);
  POP_LIGHTS();
  EXPECT_EQ(Table(), inner);
  POP_LIGHTS();
  EXPECT_EQ(Table(), main);  // the main table, not the secondary scene's
  // Past eight levels nothing is saved or installed; pushes and pops stay paired.
  for (int k = 0; k < LIGHT_BRACKET_LEVELS; ++k) PUSH_LIGHTS(k % 2 ? secondary : &Scene);
  const std::vector<unsigned char> eighth = Table();
  PUSH_LIGHTS(secondary);
  EXPECT_EQ(Table(), eighth);
  EXPECT_EQ(LightBracketDepth(), LIGHT_BRACKET_LEVELS + 1);
  POP_LIGHTS();
  EXPECT_EQ(Table(), eighth);
  for (int k = 0; k < LIGHT_BRACKET_LEVELS; ++k) POP_LIGHTS();
  EXPECT_EQ(Table(), main);
  EXPECT_EQ(LightBracketDepth(), 0);
  POP_LIGHTS();  // without a push: nothing
  EXPECT_EQ(Table(), main);
  // A scene count past the tables is clamped.
  secondary->nbLights = 5000;
  PUSH_LIGHTS(secondary);
  EXPECT_EQ(Render.lightCount, RENDER_LIGHTS);
  POP_LIGHTS();
  EXPECT_EQ(Table(), main);
  delete secondary;
  Scene.nbLights = 0;
  Render.lightCount = count;
}

// The family's play script on a scene of one added object.
TEST_F(Text3D, TheFamilyScript) {
  const play::Run run = play::PlayFixture("scriptapi/world/text3d.qes", [] {
    namefontactual[0] = 0;
    gen3dloaded = 0;
    AddAdded(new CObject3D);
  });
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"1", "0", "0", "1"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error file " + Fonts() + "missing.ttf not found.");
  EXPECT_EQ(run.phases[2].error_fn, "setFont3DText");
}

}  // namespace
