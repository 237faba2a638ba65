// Both bone panels' values against their command groups: on a scene without a
// world object, each value is claimed by exactly the groups its handler's
// routing table names (none for the handlers' own commands and the per-frame
// items), and no group makes anything.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bone_panel_scene.h"
#include "modelling/scene/bonepanelcloth.h"
#include "modelling/scene/bonepanelfiles.h"
#include "modelling/scene/bonepanelforms.h"
#include "modelling/scene/bonepanelkeys.h"
#include "modelling/scene/bonepanelmotion.h"
#include "modelling/scene/bonepanelpivots.h"
#include "modelling/scene/bonepanelprops.h"
#include "modelling/scene/bonepanelreduce.h"
#include "modelling/scene/bonepanels.h"
#include "modelling/scene/bonepaneltemps.h"
#include "modelling/scene/bonepanelweights.h"

namespace bonepanelgroups_test {

struct Group {
  const char* name;
  bool (*run)(unsigned int code);
};

bool NodesEdit(unsigned int code) { return NodeStepCommand(code, true); }
bool NodesProps(unsigned int code) { return NodeStepCommand(code, false); }

const Group kGroups[] = {
    {"posing", BonePosingCommand},   {"naming", BoneNamingCommand},   {"ground", VirtualGroundCommand},
    {"morph", MorphCompileCommand},  {"keys", BoneKeyCommand},        {"temps", TempNodeCommand},
    {"tempstep", TempNodeStepFour},  {"nodes", NodesEdit},            {"reduction", ReductionCommand},
    {"weights", WeightCommand},      {"pivots", LimbPivotCommand},    {"files", BoneFileCommand},
    {"layout", LayoutCommand},       {"programmed", ProgrammedCommand}, {"proptree", PropTreeCommand},
    {"cloth", ClothCommand},         {"stick", StickCommand},         {"getbank", GetBankCommand},
};

// The group names of a "Bones Edit" route's group and of a "Bones and Props" one.
const char* EditGroupName(int g) {
  static const char* names[] = {nullptr, "posing", "naming", "ground",    "morph",   "keys",  "temps",
                                "tempstep", "nodes", "reduction", "weights", "pivots", "files"};
  return g > 0 && g <= BONES_EDIT_FILE ? names[g] : nullptr;
}
const char* PropsGroupName(int g) {
  static const char* names[] = {nullptr, "layout", "programmed", "proptree", "cloth", "stick", "getbank", "nodes"};
  return g > 0 && g <= PROPS_GROUP_NODESTEP ? names[g] : nullptr;
}

std::string Claims(unsigned int code) {
  std::set<std::string> hit;
  for (const Group& g : kGroups)
    if (g.run(code)) hit.insert(g.name);
  // The "Nodes" buttons' two forms claim alike.
  if (NodesProps(code) != (hit.count("nodes") == 1)) hit.insert("nodes-forms-differ");
  std::string s;
  for (const std::string& h : hit) s += (s.empty() ? "" : " ") + h;
  return s;
}

class BonePanelGroups : public ::testing::Test {
 protected:
  BonePanelEditor e;
  void SetUp() override { e.Install(); }
  void TearDown() override { e.Remove(); }
};

TEST_F(BonePanelGroups, EachValueIsClaimedByItsRoutedGroupsAlone) {
  int rows = 0;
  const BonesEditRoute* routes = BonesEditRoutes(&rows);
  std::set<unsigned int> values;
  for (int r = 0; r < rows; ++r)
    for (unsigned int v = routes[r].first; v <= routes[r].last; ++v) values.insert(v);
  for (unsigned int v : values) {
    std::set<std::string> want;
    for (int r = 0; r < rows; ++r)
      if (v >= routes[r].first && v <= routes[r].last && EditGroupName(routes[r].group))
        want.insert(EditGroupName(routes[r].group));
    std::string w;
    for (const std::string& h : want) w += (w.empty() ? "" : " ") + h;
    EXPECT_EQ(Claims(v), w) << "Bones Edit " << v;
  }
  for (int k = 0; k < BonesPropsRouteCount(); ++k) {
    const unsigned int v = BonesPropsRouteValue(k);
    int stage = 0, group = 0, mouse = 0;
    ASSERT_TRUE(BonesPropsRouteFind(v, &stage, &group, &mouse));
    const char* name = PropsGroupName(group);
    if (values.count(v)) continue;  // the "Nodes" buttons, shared with "Bones Edit"
    EXPECT_EQ(Claims(v), name ? name : "") << "Bones and Props " << v;
  }
  // No world object: nothing was made (the later stages' checks may still speak).
  EXPECT_EQ(Scene.nbWorld, 0);
}

}  // namespace bonepanelgroups_test
