// The editor's start-up and shutdown: the off-screen surface sizes, the default
// scene script, the state after start-up, the render settings and surfaces in
// their order before the video set-up, what the shutdown leaves, the threads of
// other tabs it ends, and a video set-up that fails.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor/viewport/seleffects.h"
#include "editor/frame/startup.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_startup.h"
#include "editor/state/queues.h"
#include "editor/tabs/scriptedit.h"
#include "editor/text/edit.h"
#include "fixture.h"
#include "platform/duzodkit/duzod_record.h"
#include "foundation/globals.h"
#include "foundation/runtime.h"  // Required for: INITTHREADSQELHook, KILLTHREADSQELHook
#include "mesh/object/object3d.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/startup.h"
#include "render/backend.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/envimages.h"
#include "scene/renderscene.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"
#include "scriptapi/data/threads.h"
#include "scriptapi/script_jobs.h"
#include "scriptapi/script_scenes.h"  // Required for: StartSecondaryCompile()
#include "startup_fixture.h"
#include "tests/scriptapi/data/threadcount.h"

namespace {

std::string ReadText(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    fclose(f);
  }
  return s;
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The surface 50044 follows the window: the first step of 512 (from 1024)
// above 1.2222222 x the width, and above the height; 50045 is 512 up to a
// width of 2048.
TEST(StartupSurfaces, SizesFollowTheWindow) {
  const struct {
    int window, width50044;
  } widths[] = {{1000, 1536}, {1257, 2048}, {5100, 1024}, {640, 1024}, {837, 1024}, {838, 1536}};
  for (const auto& c : widths) EXPECT_EQ(TemporarySurfaceWidth(c.window), c.width50044) << c.window;
  const struct {
    int window, height50044;
  } heights[] = {{480, 1024}, {1023, 1024}, {1024, 1536}, {6143, 6144}, {6144, 1024}};
  for (const auto& c : heights) EXPECT_EQ(TemporarySurfaceHeight(c.window), c.height50044) << c.window;
  EXPECT_EQ(Surface50045Size(2048), 512);
  EXPECT_EQ(Surface50045Size(2049), 1024);
}

// The text the python fixture builds with the same formats (13 and 10 as the
// two characters, 48 '#' ended by a lone line feed).
TEST(StartupScript, DefaultSceneScriptMatchesTheFixture) {
  const std::vector<unsigned char> want = ReadFixture("startup/default_scene_script.txt");
  ASSERT_FALSE(want.empty());
  ResetScriptAnimation();
  EXPECT_EQ(std::string(Text_script_anim), std::string(want.begin(), want.end()));
  // A buffer too small for the text gets what fits, terminated.
  char small[40];
  EXPECT_EQ(DefaultSceneScript(small, sizeof small), 39);
  EXPECT_EQ(std::string(small), std::string(want.begin(), want.begin() + 39));
}

// The panel font's variants: the z picture is the same glyphs, the grey one
// keeps the coverage (alpha) and the white and black of the glyphs, in grey.
TEST(StartupFont, VariantsKeepTheGlyphs) {
  int w = 0, h = 0, zw = 0, zh = 0, gw = 0, gh = 0;
  unsigned char* normal = CreateFontPanelsEtcBitmap(0, &w, &h);
  unsigned char* z = CreateFontPanelsEtcBitmapz(0, &zw, &zh);
  unsigned char* grey = CreateFontPanelsEtcBitmapzg(0, &gw, &gh);
  ASSERT_TRUE(normal && z && grey);
  ASSERT_GT(w * h, 0);
  EXPECT_EQ(zw, w);
  EXPECT_EQ(zh, h);
  EXPECT_EQ(gw, w);
  EXPECT_EQ(gh, h);
  EXPECT_EQ(memcmp(normal, z, (size_t)w * h * 4), 0);
  int wrong = 0;
  for (size_t i = 0; i < (size_t)w * h; i++) {
    const unsigned char* n = normal + 4 * i;
    const unsigned char* g = grey + 4 * i;
    const bool plain = n[0] == n[1] && n[1] == n[2];
    wrong += g[3] != n[3] || g[0] != g[1] || g[1] != g[2] || (plain && g[0] != n[0]);
  }
  EXPECT_EQ(wrong, 0);
  free(normal);
  free(z);
  free(grey);
}

TEST_F(EditorRun, StartLeavesTheQueuesEmptyAndTheCameraSet) {
  do_ID = 40172;
  ASSERT_TRUE(Start());
  EXPECT_EQ(do_ID, -1);
  EXPECT_EQ(command_act, -1);
  EXPECT_EQ(Scene.CamXDep, 512);
  EXPECT_EQ(Scene.CamYDep, -128);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 15.0f);
  EXPECT_STREQ(string_function, "x*x + y*y + z*z");
  EXPECT_STREQ(string_miscfunction, "float func(float x,float y,float z)\r\n{\r\n\treturn 1.0;\r\n}\r\n");
  EXPECT_EQ(Scene.Focus, -1);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(AddedDriver[0], -666);
  EXPECT_EQ(AddedDriver[ADDED_DRIVERS - 1], -666);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(std::string(ExecutablePath), UserFolder());
  EXPECT_EQ(WPRIMARY, EditorHarness::WIDTH);
  EXPECT_EQ(HPRIMARY, EditorHarness::HEIGHT);
  // The editor shows the default script; the effects and the view's buffers exist.
  const std::vector<unsigned char> script = ReadFixture("startup/default_scene_script.txt");
  EXPECT_EQ(std::string(Text_script_anim), std::string(script.begin(), script.end()));
  std::string lines(script.begin(), script.end());  // the editor keeps line feeds alone
  for (size_t at; (at = lines.find('\r')) != std::string::npos;) lines.erase(at, 1);
  EXPECT_EQ(std::string(TextEditor.getText()), lines);
  EXPECT_NE(eff_sel, nullptr);
  EXPECT_NE(vbEnv, nullptr);
  EXPECT_NE(vbArrow, nullptr);
  EXPECT_NE(objArrow, nullptr);
  struct stat st;
  EXPECT_EQ(stat((UserFolder() + "/bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(stat((UserFolder() + "/captures").c_str(), &st), 0);
  // Nothing runs at the first frame.
  Frames(1);
  EXPECT_EQ(do_ID, -1);
  EXPECT_EQ(command_act, -1);
}

// No script plays while the editor starts: the reset of play's state it runs
// waits for no script work, and the splash goes without a pause.
TEST_F(EditorRun, StartWaitsForNoScriptWork) {
  ASSERT_TRUE(Start());
  EXPECT_LT(h.sleptMilliseconds(), 100);
  Frames(1);
  EXPECT_LT(h.sleptMilliseconds(), 100);
}

std::vector<std::pair<int, int>>* seenParams = nullptr;
std::vector<int>* seenVideo = nullptr;

// A file the launch was asked to open (its open-file event) waits for the
// first frame.
TEST_F(EditorRun, StartKeepsTheOpenFileEvent) {
  ASSERT_TRUE(applicationOpenFile("/nowhere/scene.qel"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(command_act, 41);
  EXPECT_STREQ(command_str, "/nowhere/scene.qel");
  Frames(1);
  EXPECT_EQ(command_act, -1);
}

// The render settings in their order, each with whether the video surface was
// open when it came, and the surfaces as set up then.
TEST_F(EditorRun, SettingsAndSurfacesComeBeforeTheVideoSetUp) {
  std::vector<std::pair<int, int>> params;
  std::vector<int> video;
  seenParams = &params;
  seenVideo = &video;
  Render.paramsObserver = [](int kind, int value) {
    seenParams->push_back({kind, value});
    seenVideo->push_back(Render.videoReady);
  };
  ASSERT_TRUE(Start());
  Render.paramsObserver = nullptr;

  const std::vector<std::pair<int, int>> before = {{20, 448}, {25, 2496}, {26, 1120}, {27, 1}, {28, 81}};
  size_t at = 0;
  while (at < params.size() && params[at] != before[0]) at++;
  ASSERT_LE(at + before.size(), params.size());
  for (size_t i = 0; i < before.size(); i++) {
    EXPECT_EQ(params[at + i], before[i]) << i;
    EXPECT_EQ(video[at + i], 0) << i;
  }
  // The next setting comes with the video surface open.
  ASSERT_LT(at + before.size(), params.size());
  EXPECT_EQ(params[at + before.size()], std::make_pair(7, 80));
  EXPECT_EQ(video[at + before.size()], 1);

  // 50038 to 50058 in order (surface k = id - 50038); 50044 is the temporary one.
  const int sizes[SURFACES_AT_START] = {128, 256, 128, 1024, 1024, 1024, 1024, 512, 2048, 1024, 1024,
                                        1024, 1024, 512, 512, 512, 512, 128, 128, 128, 128};
  for (int k = 0; k < SURFACES_AT_START; k++) {
    EXPECT_EQ(Render.secondaryRequested[k], sizes[k]) << k;
    EXPECT_EQ(ResizeWidthHeightSecondarySurfaceBase[k][0], Render.secondaryWidth[k]) << k;
  }
  EXPECT_EQ(Render.secondaryHeight[6], 1024);
  EXPECT_EQ(Render.secondaryTemporary, 6);
  EXPECT_EQ(Render.secondaryCount, SURFACES_AT_START);
  EXPECT_FLOAT_EQ(Render.focal, 0.4f * EditorHarness::WIDTH);
}

// The shutdown releases what the start-up made and writes the settings last.
TEST_F(EditorRun, ShutdownReleasesAndWritesTheSettings) {
  ASSERT_TRUE(Start());
  Frames(2);
  const std::string cfg = UserFolder() + "/3d_velmora.cfg";
  remove(cfg.c_str());
  duzod::record::ClearLog();
  Stop();
  // The scene's, the textures' and the view's device objects went back.
  EXPECT_GT(duzod::record::CountCalls("releaseTexture"), 0);
  EXPECT_GT(duzod::record::CountCalls("releaseBuffer"), 0);
  EXPECT_EQ(duzod::record::CountCalls("presentDrawable"), 0);
  EXPECT_EQ(Render.videoReady, 0);
  EXPECT_EQ(vbEnv, nullptr);
  EXPECT_EQ(vbArrow, nullptr);
  EXPECT_EQ(objArrow, nullptr);
  EXPECT_EQ(eff_sel, nullptr);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(ptr_enviro, nullptr);
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(Lines(ReadText(cfg)), 35);
  // A second shutdown finds nothing to release.
  GAMES_PROGRAMME_PRINCIPAL_KILL();
  EXPECT_EQ(Render.videoReady, 0);
}

std::atomic<bool> jobDone{false}, compileDone{false};

// A job and a compile that take a while.
void SlowJob(SPA* job) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  delete job;
  jobDone = true;
}

// While another tab is current, its scripts' threads, an object job and a
// secondary scene's compile run on: the shutdown ends and joins them all
// before the scene and programs go.
TEST_F(EditorRun, ShutdownJoinsTheThreadsOfEveryTab) {
  ASSERT_TRUE(Start());
  InstallScriptThreadHooks();
  std::thread([] {}).join();
  const int before = data_test::ProcessThreads();
  Program* p = CompileAndVerifyErrorsScript(
      "int spin()\n{\n\tint n;\n\tn = 0;\n\twhile (1)\n\t{\n\t\tn = n + 1;\n\t}\n\treturn n;\n}\n"
      "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->functions, nullptr);
  long long current = 0, other = 0;
  SaveScriptThreadsTab(&current);
  LoadScriptThreadsTab(&other, 0);
  SaveScriptThreadsTab(&other);
  function_in_execution = p->functions;
  Variable name;
  name.text = const_cast<char*>("spin");
  EXPECT_EQ(script_create_thread(&name), 0);
  function_in_execution = nullptr;
  LoadScriptThreadsTab(&current, 1);

  jobDone = compileDone = false;
  void (*keptBody)(SPA*) = ScriptJobBody;
  ScriptJobBody = SlowJob;
  Scene.Added[0] = new CObject3D;
  Scene.nbAdded = 1;
  AddToProcess(&Scene, 0, SPA_SLEEP_ADDED);
  Program compiled;
  ASSERT_TRUE(StartSecondaryCompile(&compiled, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    compileDone = true;
  }));

  Stop();
  EXPECT_EQ(data_test::ProcessThreads(), before);
  EXPECT_TRUE(jobDone);
  EXPECT_TRUE(compileDone);

  ReleaseScriptThreadsTab(&other);
  ReleaseScriptThreadsTab(&current);
  WaitWorkTerminated();
  JoinSecondaryCompiles();
  ScriptJobBody = keptBody;
  INITTHREADSQELHook = KILLTHREADSQELHook = ENDTHREADSQELHook = nullptr;
  FreeScriptProgram(p);
}

// A video set-up that fails (a surface the device cannot draw into) stops the
// start-up before the splash goes: the shell then ends with status 1.
TEST_F(EditorRun, FailedVideoSetUpStopsBeforeTheSplashGoes) {
  static MTLFunctions refusing;
  refusing = DuzodFamily();
  refusing.SurfaceIncomplete = [](int) { return 1; };
  MTLInstall(&refusing);
  const bool splashGone = Start();
  DuzodInstallFamily();
  EXPECT_FALSE(splashGone);
  EXPECT_EQ(MainFrame, 0);
  EXPECT_EQ(Render.videoReady, 0);
  EXPECT_EQ(vbArrow, nullptr);  // nothing after the video set-up ran
}

}  // namespace
