// The lines the editor's commands log, replayed: on a scene built from typed
// lines, a menu command runs, the scene is saved, the edit log replayed and
// the scene saved again. The two files are the same, the command logged one
// line with the parameters it used, and it changed the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/state/editlog.h"
#include "editor/state/interface.h"  // Required for: PGActif
#include "editor/textcommands/textcommands.h"
#include "scene/qel.h"

namespace {

// A scene of lines typed as the command line runs them: each logged, then run.
void Typed(const std::vector<const char*>& lines) {
  for (const char* line : lines) {
    ScriptEditLogAdd(line);
    script_command(line, &Scene);
  }
}

// Stairs: a shape whose vertices are spread unevenly over its box.
const char kStairs[] = "ADD STAIRS1 8.000 4.000 4.000 4.000 8 -1.000 0.000";
const char kSphere[] = "ADD SPHERE 4.000 12";
// A box of three pieces (a cube with two smaller ones appended).
const std::vector<const char*> kPieces = {"ADD CUBE 4.000 4.000 4.000", "ADD CUBE 1.000 1.000 1.000", "TPOSX SPACE",
                                          "ADDTOSELECTED", "ADD CUBE 2.000 2.000 2.000", "TPOSZ SPACE",
                                          "ADDTOSELECTED"};

// Where two saves part: "equal", or the first differing byte and the sizes.
std::string Parting(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  if (at == a.size() && at == b.size()) return "equal";
  std::string s = "byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
                  std::to_string(b.size()) + ":";
  for (size_t i = at < 8 ? 0 : at - 8; i < at + 8 && i < a.size() && i < b.size(); i++)
    s += " " + std::to_string(a[i]) + "/" + std::to_string(b[i]);
  return s;
}

class ReplayedCommands : public CommandFixture {
 protected:
  ParamGen saved = PGActif;
  void SetUp() override {
    CommandFixture::SetUp();
    PGActif = ParamGen{8, 4, 6, 2, 8, 0, 0, 0, 2};
  }
  void TearDown() override {
    PGActif = saved;
    CommandFixture::TearDown();
  }
};

TEST_F(ReplayedCommands, TheReplaySavesTheEditedFile) {
  const struct {
    const char* name;
    std::vector<const char*> scene;
    int id;
    const char* line;
    bool changes = true;  // false: the scene's file does not show what the command did
  } cases[] = {
      {"cone", {}, 626, "ADD CONE 6.000 4.000 8"},
      {"prism", {}, 40170, "ADD PRISM 4.000 6.000"},
      {"sphere enviro", {}, 15110, "ADD ENVIRO 4.000 8"},
      {"arc", {}, 40212, "ADD ARC 4.000 0.500 8"},
      {"flip x by its box side", {kStairs}, 246, "FLIP X SIDE"},
      {"flip y by its box side", {kStairs}, 247, "FLIP Y SIDE"},
      {"flip basic z", {kStairs}, 16268, "FLIP Z"},
      {"scale 3/4", {kStairs}, 40168, "SCALE MUL 0.75"},
      {"scale x3", {kStairs}, 16001, "SCALE MUL 3"},
      {"rotation 180", {kStairs}, 16067, "ROT X 180"},
      {"centre on the mean", {kStairs, "ROT Y 45"}, 40089, "CENTERED"},
      {"bounding centre", {kStairs, "ROT Y 45"}, 486, "BOUNDING CENTER"},
      {"horizontal bounding centre", {kStairs, "ROT Y 45"}, 16017, "BOUNDING CENTER HORIZONTAL"},
      {"apply", {kStairs, "ROT Y 45"}, 40150, "APPLY"},
      {"linear", {kSphere}, 40153, "LINEAR", false},
      {"rt patch", {"ADD CUBE 4.000 4.000 4.000"}, 704, "RTPATCH"},
      {"spherical mapping", {kStairs}, 40216, "MAPPER SPHERICAL"},
      {"cylindrical mapping", {kStairs}, 40220, "MAPPER CYLINDRICAL"},
      {"planar mapping", {kStairs}, 40217, "MAPPER PLANAR"},
      {"close mapping", {kStairs}, 15560, "MAPPER CLOSE"},
      {"bound mapping", {kStairs}, 40221, "MAPPER BOUND"},
      {"xz bounds", {kStairs}, 15500, "MAPPER XZ"},
      {"xy bounds", {kStairs}, 15502, "MAPPER XY"},
      {"relaxed mapping", {kSphere}, 15115, "MAPPER DORADOVE"},
      {"heavenly mapping", {kSphere}, 15771, "MAPPER DORADOVE HEAVENLY"},
      {"edges flattened", {kStairs}, 304, "OEF 7"},
      {"to the ground", {kStairs}, 15585, "GROUND"},
      {"to the top", {kStairs}, 15586, "TOP"},
      {"randomized", {kSphere}, 15689, "RANDOMIZE2"},
      {"optimized", {kStairs}, 40085, "OPTIMIZE"},
      {"tessellated by the mapping", {kStairs}, 46011, "TESSELATECOOMAP"},
      {"subdivided", {"ADD CUBE 4.000 4.000 4.000"}, 57011, "NURBS"},
      {"subdivided low", {"ADD CUBE 4.000 4.000 4.000"}, 57013, "NURBSLOW"},
      {"reduced", {kSphere}, 297, "REDUCE"},
      {"reduced more", {kSphere}, 15729, "REDUCE MORE"},
      {"reduced aggressively", {kSphere}, 15836, "REDUCE AGGRESSIVE"},
      {"reduced by edges", {kSphere}, 16045, "REDUCE EDGES MORE"},
      {"pieces moved", kPieces, 16273, "ALTER Y OBJECT"},
      {"pieces stretched", kPieces, 16278, "ALTER SCALE MUL", false},
      {"oriented upright", kPieces, 16363, "ORIENTATION VERTICAL"},
      {"rebuilt", {kStairs}, 305, "REBUILD", false},
      {"negative remeshing", {kStairs}, 16094, "NORMALIZE NEGATIVE"},
      {"linearized", {kSphere}, 16298, "LINEARIZE 9.99999975e-06 0.0799999982", false},
      {"merged", {"ADD CUBE 4.000 4.000 4.000", "ADD CUBE 2.000 2.000 2.000", "TPOSX SPACE"}, 40119, "MERGE"},
      {"tag", {kStairs, "TPOSX SPACE"}, 40215, "CREATETAG -1 0 0"},
      {"exterior selected", {kStairs, "SETEXTERIOR", "ADD CUBE 4.000 4.000 4.000"}, 639, "SELECTEXTERIOR", false},
      {"converted to added", {kStairs}, 261, "CONVERT TO ADDED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Scene.Focus = Scene.FocusOld = -1;  // as a new scene starts, and the replay
    Typed(c.scene);
    const std::vector<unsigned char> before = Save("before.qel");
    const int from = nScriptEdit_Log;
    Run(c.id);
    EXPECT_EQ(Log(from), (std::vector<std::string>{c.line}));
    const std::vector<unsigned char> edited = Save("edited.qel");
    if (c.changes) EXPECT_NE(Parting(edited, before), "equal");
    Run(40213);
    EXPECT_EQ(Parting(Save("replayed.qel"), edited), "equal");
  }
}

}  // namespace
