// The attribute commands: the interior kind and the faces it turns, the
// added-only settings with their "TAG" skip, shadows and full normals, the
// display subdivision, the smooth flag, the group and the flat-drawing line.
#include "commands_fixture.h"
#include "modelling/scene/drawflat.h"

namespace {

using AttributeCommands = CommandTest;

// The first face's corners, to see whether its winding turned.
std::vector<int> FirstFace(const CObject3D* o) { return {o->Faces[0].v0, o->Faces[0].v1, o->Faces[0].v2}; }

TEST_F(AttributeCommands, InteriorKindOfWorldObjectsTurnsFacesAcrossZero) {
  struct Case {
    const char* name;
    int id;
    int selection;
    std::vector<int> values, expected;
    std::vector<bool> turned;
    const char* tooltip;
  };
  const Case cases[] = {
      {"Plain on 2 only sets 1", 558, 0, {2}, {1}, {false}, "SET PLAIN"},
      {"Plain on 0 turns the faces", 558, 0, {0}, {1}, {true}, "SET PLAIN"},
      {"Exterior on 1", 559, 0, {1}, {2}, {false}, "SET EXTERIOR"},
      {"Empty on three selected", 557, 1, {0, 1, 2}, {0, 0, 0}, {false, true, true}, "SET EMPTY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::vector<std::vector<int>> faces;
    for (size_t i = 0; i < c.values.size(); ++i) {
      CObject3D* o = Box("box", 1);
      o->Status = c.values[i];
      o->Modified = 0;
      faces.push_back(FirstFace(o));
      WorldObjectSelected[AddWorld(o)] = 1;
    }
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = 0;
    Run(c.id);
    for (size_t i = 0; i < c.values.size(); ++i) {
      const CObject3D* o = Scene.World[i];
      EXPECT_EQ(o->Status, c.expected[i]) << i;
      EXPECT_EQ(FirstFace(o) != faces[i], c.turned[i]) << i;
      EXPECT_EQ(o->Modified, c.turned[i] ? 1 : 0) << i;
    }
    EXPECT_EQ(Tooltip(), c.tooltip);
  }
  // No current world object: nothing, not even the tooltip.
  Reset();
  Scene.Focus = 2;
  Run(559);
  EXPECT_EQ(Tooltip(), "");
}

TEST_F(AttributeCommands, InteriorKindOfAddedObjectsSetsTheStatusBits) {
  CObject3D* o = Box("box", 1);
  o->Status2 = 8 + 16 + 1;
  o->Modified = 0;
  Scene.Focus = AddAdded(o);
  TOGGLE_ADDED = 1;
  Run(559);
  EXPECT_EQ(o->Status2, 8 + 2);  // the shadow bit stays, full normals go
  EXPECT_EQ(o->Modified, 0);
  EXPECT_EQ(Tooltip(), "SET EXTERIOR");
}

TEST_F(AttributeCommands, AddedOnlySettingsSkipTagMarkers) {
  struct Field {
    int status, status2, env, shape;
  };
  struct Case {
    int id;
    Field start, expected, expectedTag;  // an ordinary object and a "TAG" one
    const char* tooltip;
  };
  const Case cases[] = {
      {46000, {2, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, "SET EMPTY"},
      {46002, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, "SET EXTERIOR"},
      {57019, {1, 0, 1, 0}, {4, 0, 0, 0}, {1, 0, 1, 0}, "SET GLASS"},
      {57216, {5, 0, 0, 0}, {1, 0, 0, 0}, {5, 0, 0, 0}, "SET NON GLASS"},
      {46004, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, "SET TO ENV MAPPING"},
      {46008, {0, 0, 0, 0}, {0, 0, 0, 6}, {0, 0, 0, 0}, "SET TO FULLMESH"},
      {46009, {0, 0, 0, 5}, {0, 0, 0, 4}, {0, 0, 0, 5}, "SET TO SPHERE"},
      // Shadows have no tag skip; casting one clears full normals too.
      {46020, {0, 16 + 8 + 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, "SET CAST SHADOWS"},
      {46021, {0, 16 + 2, 0, 0}, {0, 8 + 2, 0, 0}, {0, 8 + 2, 0, 0}, "SET NO CAST SHADOWS"},
      // Full normals in multiple selection also end environment mapping.
      {57218, {0, 2, 1, 0}, {0, 16 + 2, 0, 0}, {0, 2, 1, 0}, "SET TO FULL NORMALS"},
      {57219, {0, 16 + 2, 1, 0}, {0, 2, 0, 0}, {0, 16 + 2, 1, 0}, "SET OFF FULL NORMALS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    for (const char* name : {"crate", "TAG", "other"}) {
      CObject3D* o = Box(name, 1);
      o->Status = c.start.status;
      o->Status2 = c.start.status2;
      o->Env = (unsigned char)c.start.env;
      const int i = AddAdded(o);
      Scene.AddedProps[i] = (unsigned char)c.start.shape;
    }
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Run(c.id);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const CObject3D* o = Scene.Added[i];
      const Field& e = i == 0 ? c.expected : i == 1 ? c.expectedTag : c.start;  // object 2 is not selected
      EXPECT_EQ(o->Status, e.status);
      EXPECT_EQ(o->Status2, e.status2);
      EXPECT_EQ(o->Env, e.env);
      EXPECT_EQ(Scene.AddedProps[i], e.shape);
    }
    EXPECT_EQ(Tooltip(), c.tooltip);
  }
  // In world mode, or without added objects: the nothing-to-do message.
  Reset();
  AddAdded(Box("crate", 1));
  Run(46006);
  TOGGLE_ADDED = 1;
  Scene.nbAdded = 0;
  Run(46006);
  Scene.nbAdded = 1;
  EXPECT_EQ(Shown("infos"), (std::vector<std::string>{kNothingToDo, kNothingToDo}));
  EXPECT_EQ(Scene.AddedProps[0], 0);
}

TEST_F(AttributeCommands, SubdivisionModes) {
  CObject3D* o = Box("box", 1);
  Scene.Focus = AddWorld(o);
  const int ids[] = {57108, 57109, 57109, 57108, 57108};
  const int modes[] = {1, 2, 0, 1, 0};
  for (int k = 0; k < 5; ++k) {
    o->Modified = 0;
    Run(ids[k]);
    EXPECT_EQ(o->NurbsLevel, modes[k]) << k;
    EXPECT_EQ(o->Modified, 1);
  }
  // Not in multiple selection nor on added objects.
  TOGGLE_SELECTION = 1;
  Run(57108);
  EXPECT_EQ(o->NurbsLevel, 0);
}

TEST_F(AttributeCommands, SmoothFlagAndGroup) {
  for (int i = 0; i < 3; ++i) AddWorld(Box("box", 1));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Run(665);
  EXPECT_EQ(Scene.WorldAttribute[0], 1);
  EXPECT_EQ(Scene.WorldAttribute[1], 0);
  EXPECT_EQ(Scene.WorldAttribute[2], 1);
  TOGGLE_SELECTION = 0;
  Scene.Focus = 2;
  Run(666);
  EXPECT_EQ(Scene.WorldAttribute[2], 0);
  Scene.CurrentGroup = 3;
  Run(57018);
  EXPECT_EQ(Scene.World[2]->Layer, 3);
  EXPECT_EQ(Scene.World[0]->Layer, 0);
  EXPECT_EQ(Tooltip(), "SET TO SCENE");
  // The smooth flag is for world objects only.
  TOGGLE_ADDED = 1;
  AddAdded(Box("crate", 1));
  Scene.Focus = 0;
  Run(665);
  EXPECT_EQ(Scene.WorldAttribute[0], 1);
  EXPECT_EQ(Scene.WorldAttribute[1], 0);
}

TEST_F(AttributeCommands, DrawFlatToggleOfThePropertyText) {
  struct Case {
    const char* name;
    const char* text;  // null: no text
    const char* once;
    const char* twice;
  };
  const Case cases[] = {
      {"no text", nullptr, "DRAWFLAT\n", ""},
      {"a text ending its line", "LIFE:3\n", "LIFE:3\nDRAWFLAT\n", "LIFE:3\n"},
      // The keyword keeps a line of its own.
      {"a last line without its line feed", "LIFE:3", "LIFE:3\nDRAWFLAT\n", "LIFE:3\n"},
      {"the line inside", "A:1\nDRAWFLAT\nB:2\n", "A:1\nB:2\n", "A:1\nB:2\nDRAWFLAT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("box", 1);
    o->AnimString = c.text ? strdup(c.text) : nullptr;
    Scene.Focus = AddWorld(o);
    Run(16299);
    ASSERT_NE(o->AnimString, nullptr);
    EXPECT_STREQ(o->AnimString, c.once);
    EXPECT_EQ(Tooltip(), "TOGGLE DRAW FLAT");
    Run(16299);
    EXPECT_STREQ(o->AnimString, c.twice);
  }
  // No current object: no tooltip.
  Reset();
  Run(16299);
  EXPECT_EQ(Tooltip(), "");
  EXPECT_FALSE(ToggleDrawFlat(nullptr));
}

}  // namespace
