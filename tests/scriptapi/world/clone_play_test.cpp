// The clone family's play scripts (tests/fixtures/scriptapi/world/clone*.qes)
// played in the three executors on a scene of one world object and one added
// object: they agree, emit the values computed by hand, and stop on the
// refusals they end with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "world_fixture.h"

namespace cloneplay {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/scriptapi/world/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CloneScene() {
  Scene.resetClones();
  CObject3D* w = new CObject3D;
  w->Radius = 1;
  AddWorld(w);
  CObject3D* a = new CObject3D;
  a->Radius = 1;
  a->Maxi = CVector{1, 1.5f, 1};
  AddAdded(a);
}

play::Run Play(const std::string& name, int loops = 1) {
  std::string differences;
  const play::Run run = play::RunAllModes(Fixture(name), CloneScene, loops, &differences);
  EXPECT_EQ(differences, "") << name;
  EXPECT_TRUE(run.compiled) << run.messages;
  Scene.resetClones();
  return run;
}

TEST(ClonePlay, TheCloneTableScript) {
  const play::Run run = Play("clones.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "~1,~2,~3", "~0,~30,~0", "~2,~2,~2", "~10,~20,~30", "~4,~5,~6",
                                              "~1,~2,~3", "~0.5,~0.5,~0.5", "~4,~5,~6", "~5", "~13", "~3,~12,~4",
                                              "42", "0", "~1.5", "7", "-1", "0", "0", "~0", "1", "0", "-1", "-1",
                                              "0", "-1"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Overbounds (setClonePosition in LOOP) 0 of [0..0]");
  EXPECT_EQ(run.phases[2].error, "");
}

}  // namespace cloneplay
