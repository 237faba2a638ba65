// "Options Viewer": the live texts, the secondary-scene list and its bounds,
// the functions of a script within the room given, and the handler's codes.
#include <math.h>

#include <string>
#include <vector>

#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/view.h"
#include "editor/text/variant.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "scene/secondaryscene.h"
#include "script/program.h"
#include "texts_fixture.h"

namespace {

class OptionsTexts : public PanelTextsTest {
 protected:
  SecondaryScene record;  // of Scene, no program
  Fonction f, g, builtin;
  Program* program = nullptr;

  void SetUp() override {
    PanelTextsTest::SetUp();
    record.scene = &Scene;
    // float f(int a,vector v), a built-in, then void g(); the names are the test's.
    f.name = (char*)"f";
    f.return_type = 2;  // as the compiler gives a float function
    f.returns_value = 1;
    f.nparams = 2;
    f.params[0].type = VAR_INT, f.params[0].name = (char*)"a";
    f.params[1].type = VAR_STRUCT, f.params[1].struct_type = 0, f.params[1].name = (char*)"v";
    builtin.name = (char*)"Print";
    builtin.builtin = 1;
    g.name = (char*)"g";
    f.next = &builtin;
    builtin.next = &g;
    program = new Program(16);
    program->functions = &f;
  }
  void TearDown() override {
    program->functions = nullptr;  // the functions are the test's
    for (Fonction* x : {&f, &g, &builtin}) x->name = nullptr, x->next = nullptr;
    for (Variable& p : f.params) p.name = nullptr;
    delete program;
    PanelTextsTest::TearDown();
  }
  // The list is rebuilt on the 65th call.
  static void Rebuild() {
    for (int i = 0; i < 65; i++) ManagePanel2();
  }
};

TEST_F(OptionsTexts, LiveTextsAndThreeSpacesWithoutSecondaryScenes) {
  Decalage = CVector{1, -2, 0.5f};
  const int glow = Scene.GlowTextures;
  Scene.GlowTextures = 0;
  ManagePanel2();
  EXPECT_STREQ(PANEL2_infodecalage, "Decal: (1.000,-2.000,0.500)");
  EXPECT_STREQ(PANEL2_infoacidulae, "No Overglow");
  EXPECT_STREQ(str_secondary_scene, "   ");
  Scene.GlowTextures = 1;
  Rebuild();
  EXPECT_STREQ(PANEL2_infoacidulae, "Full textures for Glow");
  EXPECT_STREQ(str_secondary_scene, "   ");
  Scene.GlowTextures = glow;
  Decalage = CVector{0, 0, 0};
}

TEST_F(OptionsTexts, EachSceneIsListedScriptLoadedOnesWithAt) {
  snprintf(Scene.SceneName, sizeof Scene.SceneName, "/data/scenes/town/a.qel");
  SCENES[3] = &record;
  SecondaryScene loaded;
  loaded.scene = &Scene;
  loaded.scriptLoaded = 1;
  SCENES[5] = &loaded;
  Rebuild();
  EXPECT_STREQ(str_secondary_scene, "3> \"...town/a.qel\" 0/0 0.0o/0.0o\n@5> \"...town/a.qel\" 0/0 0.0o/0.0o\n");
  // A last folder and file past 20 characters: the file alone.
  snprintf(Scene.SceneName, sizeof Scene.SceneName, "/data/a_rather_long_folder/a.qel");
  SCENES[5] = nullptr;
  Rebuild();
  EXPECT_STREQ(str_secondary_scene, "3> \"...a.qel\" 0/0 0.0o/0.0o\n");
}

TEST_F(OptionsTexts, ClassesAreDevelopedWhenTheSwitchSaysSo) {
  snprintf(Scene.SceneName, sizeof Scene.SceneName, "s.qel");
  record.program = program;
  SCENES[0] = &record;
  Rebuild();
  EXPECT_STREQ(str_secondary_scene, "0> \"...s.qel\" 0/0 0.0o/0.0o\n");
  Item("Options Viewer", 31)->value = 1;
  Rebuild();
  EXPECT_STREQ(str_secondary_scene, "0> \"...s.qel\" 0/0 0.0o/0.0o\n  float f(int,vector)\n  void g()\n\n");
  program->functions = &builtin;
  builtin.next = nullptr;
  Rebuild();
  EXPECT_STREQ(str_secondary_scene, "0> \"...s.qel\" 0/0 0.0o/0.0o\n(...)\n");
}

// 8,192 scenes of 1,000-character names need far more than the list's 65,536
// bytes: it keeps whole lines and ends with "...".
TEST_F(OptionsTexts, AFullListEndsWithDotsAfterItsLastWholeLine) {
  memset(Scene.SceneName, 'n', 1000);
  Scene.SceneName[1000] = 0;
  for (int s = 0; s < SECONDARY_SCENES; s++) SCENES[s] = &record;
  Rebuild();
  const std::string list = str_secondary_scene;
  ASSERT_LT(list.size(), (size_t)SECONDARY_SCENE_TEXT_SIZE);
  ASSERT_GT(list.size(), 60000u);
  EXPECT_EQ(list.substr(list.size() - 4), "\n...");
  // Whole lines of consecutive slots, then the dots.
  const std::string name(1000, 'n');
  size_t at = 0;
  int slot = 0;
  for (; at < list.size() - 3; slot++) {
    const std::string line = std::to_string(slot) + "> \"..." + name + "\" 0/0 0.0o/0.0o\n";
    ASSERT_EQ(list.compare(at, line.size(), line), 0) << slot;
    at += line.size();
  }
  EXPECT_EQ(at, list.size() - 3);
  const size_t next = std::to_string(slot).size() + 1024 + 14;
  EXPECT_GT(at + next + 4, (size_t)SECONDARY_SCENE_TEXT_SIZE);  // the next line would not fit
}

TEST_F(OptionsTexts, FunctionsAreWrittenWithinTheirRoom) {
  snprintf(Scene.SceneName, sizeof Scene.SceneName, "s.qel");
  record.program = program;
  SCENES[2] = &record;
  const struct {
    int size, count;
  } cases[] = {{64, 2}, {34, 2}, {33, 1}, {25, 1}, {24, 0}, {1, 0}};
  for (const auto& c : cases) {
    std::vector<char> buffer(c.size + 16, '#');
    EXPECT_EQ(FunctionsSecondaryScene(2, buffer.data(), c.size), c.count) << c.size;
    for (int i = c.size; i < c.size + 16; i++) EXPECT_EQ(buffer[i], '#') << c.size;
    if (c.count > 0) EXPECT_STREQ(buffer.data(), "float f(int a,vector v)");
    if (c.count > 1) EXPECT_STREQ(buffer.data() + 24, "void g()");
  }
  char out[8];
  EXPECT_EQ(FunctionsSecondaryScene(3, out, sizeof out), 0);
  EXPECT_EQ(FunctionsSecondaryScene(-1, out, sizeof out), 0);
  EXPECT_EQ(FunctionsSecondaryScene(9000, out, sizeof out), 0);
  EXPECT_EQ(FunctionsSecondaryScene(2, nullptr, 64), 0);
}

int clears = 0;
std::string shown;

TEST_F(OptionsTexts, HandlerCodes) {
  EditHooks hooks{};
  hooks.ClearSecondaryScenes = [] { clears++; };
  InstallEditHooks(&hooks);
  POK_INFOHook = [](const char* m) { shown = m; };

  Decalage = CVector{1, 1, 1};
  command_panel2(1792);
  EXPECT_FLOAT_EQ(Decalage.Norme(), 1.7320508f);  // no press: nothing
  Bouton[0] = 1;
  command_panel2(1792);
  EXPECT_FLOAT_EQ(Decalage.Norme(), 0);
  EXPECT_EQ(Bouton[0], 0);

  SKIP_RENDERSCENE = ZOBIOS = TAG_CAMERA = 1;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = 3;
  Bouton[0] = 1;
  command_panel2(3072);
  EXPECT_EQ(SKIP_RENDERSCENE + ZOBIOS + TAG_CAMERA, 0);
  EXPECT_EQ(TAG_ATTACH_CAMERA, -1);
  EXPECT_EQ(TAG_ATTACH_TARGET, -1);

  const int infos = TOGGLE_INFOS_USER_FRIENDLY;
  TOGGLE_INFOS_USER_FRIENDLY = 0;
  Bouton[0] = 1;
  command_panel2(7680);
  EXPECT_EQ(TOGGLE_INFOS_USER_FRIENDLY, 1);
  TOGGLE_INFOS_USER_FRIENDLY = infos;

  // During play the cache is kept, the press still taken.
  ANIM = 1;
  Bouton[0] = 1;
  command_panel2(3328);
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(Bouton[0], 0);
  ANIM = 0;
  Bouton[0] = 1;
  command_panel2(3328);
  EXPECT_EQ(clears, 1);

  const int raw = Scene.TextureRawDataOption;
  Item("Options Viewer", 16)->value = 1;
  Bouton[0] = 1;
  command_panel2(4096);
  EXPECT_EQ(Scene.TextureRawDataOption, 1);
  EXPECT_EQ(Bouton[0], 0);
  Scene.TextureRawDataOption = raw;

  // Cleaning with multiple selection and nothing selected: no message, and the
  // press is left in place; so is an unknown code's.
  TOGGLE_SELECTION = 1;
  Bouton[0] = 1;
  command_panel2(6400);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(Bouton[0], 1);
  command_panel2(9999);
  EXPECT_EQ(Bouton[0], 1);

  // A current object placed at not-a-number is repaired and reported.
  TOGGLE_SELECTION = 0;
  CObject3D o;
  o.Coo.x = NAN;
  Scene.nbWorld = 1;
  Scene.World[0] = &o;
  Scene.Focus = 0;
  command_panel2(6400);
  EXPECT_EQ(shown, "Found incorrect vertices.(Nan)");
  EXPECT_EQ(o.Coo.x, 0);
  Scene.World[0] = nullptr;

  POK_INFOHook = nullptr;
  InstallEditHooks(nullptr);
}

}  // namespace
