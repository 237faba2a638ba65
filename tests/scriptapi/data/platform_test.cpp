// Platform queries, settings and traces: a scene script in each executor with
// the settings read straight after it, and the traces captured from the
// standard output with the log switch on and off.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "play_harness.h"
#include "scene_tables.h"
#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "render/api.h"             // Required for: LOGING
#include "scene/qel.h"              // Required for: ActualScene
#include "script/program.h"
#include "script/registryvars.h"    // Required for: NITER_ENVPHYSIC
#include "scriptapi/data/platform.h"

namespace data_platform {

// The standard output of a call, through a temporary file (the harness takes
// gtest's own capture).
std::string Printed(const std::function<void()>& call) {
  fflush(stdout);
  FILE* file = tmpfile();
  if (!file) return "no temporary file";
  const int saved = dup(1);
  dup2(fileno(file), 1);
  call();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  rewind(file);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) out.append(buffer, n);
  fclose(file);
  return out;
}

class DataPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    depth_ = NITER_ENVPHYSIC;
    log_ = LOGING;
    dt_ = LEVELEDIT_TIME_DT;
    ResetScriptDebugLines();
  }
  void TearDown() override {
    for (auto& list : Scene.WorldLightList) list[0] = list[1] = list[2] = -1;
    NITER_ENVPHYSIC = depth_;
    LOGING = log_;
    LEVELEDIT_TIME_DT = dt_;
    ResetScriptDebugLines();
  }
  int depth_ = 1;
  unsigned char log_ = 0;
  float dt_ = 1;
};

TEST_F(DataPlatform, AScenePlaysTheAnswersAndSettings) {
  std::string differences;
  int depth = 0, same = 0;
  float dt = 0;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/platform.qes"), [] {
    NITER_ENVPHYSIC = 1;
    ResetScriptDebugLines();
    LEVELEDIT_TIME_DT = 3;
  }, 1, &differences, [&](Program*) {
    depth = NITER_ENVPHYSIC;
    same = ActualScene ? ActualScene->SameShaderForLOD : -1;
    dt = LEVELEDIT_TIME_DT;
  });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"1", "0", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0",
                                      "0", "0", "0", "0", "1"}));
  EXPECT_EQ(depth, 5);
  EXPECT_EQ(same, 1);
  EXPECT_EQ(dt, 1.0f);
}

// The light lists: a world object's entries as its last light choice left
// them, an added object's through the world object it stands in, as the play
// frame finds it from the positions (-666 in none), and the refusals of an object
// or entry outside its table.
TEST_F(DataPlatform, LightListsOfWorldAndAddedObjects) {
  std::string differences;
  const auto build = [] {
    for (const float x : {0.0f, 10.0f}) {  // unit cubes about (x, 0, 0)
      CObject3D* o = new CObject3D;
      o->Cube(1, 1, 1);
      for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok.x += x;
      AddWorld(o);
    }
    for (const CVector at : {CVector{10, 0, 0}, CVector{50, 0, 50}, CVector{0, 0, 0}}) {
      CObject3D* o = new CObject3D;
      o->Cube(1, 1, 1);
      o->Coo = at;
      AddAdded(o);
    }
    const int lists[2][3] = {{-666, 2, -1}, {4, 0, 1}};
    memcpy(Scene.WorldLightList, lists, sizeof lists);
  };
  const std::string script = play::FixtureScript("scriptapi/data/lightlists.qes");
  const play::Run run = play::RunAllModes(script, build, 2, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"-666", "2", "-1", "4", "1", "-1", "4", "1", "-666",
                                                               "-666", "-1", "-1"}));
  ASSERT_EQ(run.phases.size(), 4u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(run.phases[2].error, "Overbounds (getLightAdded in LOOP) 3 of [0..3]");
  // Added objects outside the table: the table's message.
  const play::Run outside = play::RunAllModes(play::Script("emit(getLightAdded(3, 0)); emit(0);", ""), build);
  EXPECT_EQ(play::EmittedTexts(outside), (std::vector<std::string>{"-1"}));
  EXPECT_EQ(outside.phases[0].error, "Number of -Additionnals- is overpassed.");
}

Variable Int(int n) {
  Variable v;
  v.type = VAR_INT;
  v.ival = n;
  return v;
}

Variable Text(const char* t) {
  Variable v;
  v.type = VAR_STRING;
  v.text = const_cast<char*>(t);
  v.literal = 1;
  return v;
}

// The traces on the standard output: debug lines numbered from 0, the log
// lines only with the log switch on, LOG and its siblings nothing.
TEST_F(DataPlatform, TracesPrintTheirLines) {
  for (const unsigned char log : {1, 0}) {
    LOGING = log;
    ResetScriptDebugLines();
    const std::string out = Printed([] {
      Variable first[1] = {Text("first")}, second[1] = {Text("second")};
      script_logstrX(first);
      script_logstrX(second);
      script_logstr(first);
      Variable n[1] = {Int(3)};
      script_logstri(n);
      script_logstrf(n);
      script_fn_log(first);
      Variable m[1] = {Int(-4)};
      script_fn_logi(m);
      Variable row[8] = {Int(1), Int(-1), Int(0), Int(0), Int(0), Int(0), Int(0), Int(1)};
      script_fn_logi8(row);
      Variable extremes[8] = {Int(2), Int(-2), Int(-2147483647 - 1), Int(2147483647), Int(1), Int(1), Int(-1), Int(0)};
      script_fn_logi8(extremes);
    });
    EXPECT_EQ(out, std::string("0: first\n1: second\n") + (log ? "first\n(-4)\n|ox.....o|\n|....oox.|\n" : ""));
    EXPECT_EQ(ScriptDebugLines(), 2);
  }
}

}  // namespace data_platform
