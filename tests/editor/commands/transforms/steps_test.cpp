// The transform step commands: step sizes by key, what a step acts on in
// each state, the rotation of tagged vertices with key frames, and the group
// turn with and without the left Option key.
#include "commands_fixture.h"
#include "editor/tabs/vertexbuffers.h"  // Required for: SCALINGSPOS
#include "modelling/bones/bonetree.h"        // Required for: CNode

namespace {

using StepCommands = CommandTest;

const char kNanMessage[] = "Nan found in vertices, can not proceed. Clean the mesh.";

TEST_F(StepCommands, StepSizesByKey) {
  struct Case {
    const char* name;
    int id;
    int key;
    float position;  // x of the position afterwards (translations)
    float extent;    // largest local x afterwards (scalings)
  };
  // A box of side 2 at x = 1.
  const Case cases[] = {
      {"TPOSX", 40045, 0, 0.95f, 1},
      {"TPOSX with Space", 40045, KEY_SPACE, 0.0f, 1},
      {"TPOSX with left Option", 40045, KEY_LOPTION, -3.0f, 1},
      {"TPOSX with left Shift (halved)", 40045, KEY_LSHIFT, 0.975f, 1},
      {"TNEGX", 40051, 0, 1.05f, 1},
      {"SPOSX", 40075, 0, 1, 1.1f},
      {"SPOSX with Space", 40075, KEY_SPACE, 1, 2.0f},
      {"SNEGX", 40076, 0, 1, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("box", 2);
    o->Coo.Init(1, 0, 0);
    Scene.Focus = AddWorld(o);
    if (c.key) TabKeys[c.key] = 1;
    SCALINGSPOS = 0;
    Run(c.id);
    EXPECT_FLOAT_EQ(o->Coo.x, c.position);
    float largest = -1e9f;
    for (int i = 0; i < o->nVertices; ++i) largest = fmaxf(largest, o->Vertices[i].Stok.x);
    EXPECT_FLOAT_EQ(largest, c.extent);
    EXPECT_EQ(SCALINGSPOS, c.id >= 40075 ? 1 : 0);
    EXPECT_TRUE(Shown("infos").empty());
  }
}

TEST_F(StepCommands, WhatAStepActsOn) {
  struct Case {
    const char* name;
    int id;
    void (*state)();
    bool objectTurns;
  };
  const Case cases[] = {
      {"the object", 40062, [] {}, true},
      // Left Shift with bone nodes on the current world object: the nodes.
      {"bone nodes", 40062,
       [] {
         TabKeys[KEY_LSHIFT] = 1;
         Scene.WorldNodes[0][0] = new CNode(nullptr, 0);
         Scene.WorldNodesCount[0] = 1;
       },
       false},
      {"bone nodes need left Shift", 40062,
       [] {
         Scene.WorldNodes[0][0] = new CNode(nullptr, 0);
         Scene.WorldNodesCount[0] = 1;
       },
       true},
      {"the shaping path", 40064, [] { TOGGLE_SELECTSHAPE = 1; }, false},
      {"the animation paths", 40066, [] { TOGGLE_SELECTPATHS = 1; }, false},
      {"light editing", 40062, [] { TOGGLE_AMPOULES = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("box", 2);
    Scene.Focus = AddWorld(o);
    c.state();
    Run(c.id);
    const bool turned = o->Rot.x != 0 || o->Rot.y != 0 || o->Rot.z != 0;
    EXPECT_EQ(turned, c.objectTurns);
  }
}

// The signed angle of (y, z) about (cy, cz), in radians.
double Angle(const CVector& p, const CVector& c) { return atan2((double)p.z - c.z, (double)p.y - c.y); }

TEST_F(StepCommands, TaggedVertexRotationWithKeyFrames) {
  struct Case {
    const char* name;
    int shift;
  };
  const Case cases[] = {{"without Shift: every key turns", 0}, {"with Shift: the current key copies", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("box", 2);
    Scene.Focus = AddWorld(o);
    const std::vector<CVector> before = Positions(o);
    // The four corners at x = 1 are tagged (centre (1, 0, 0)); one tag is wide.
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.x > 0 ? 1 : 0;
    int wide = -1;
    for (int i = 0; i < o->nVertices && wide < 0; ++i)
      if (o->Vertices[i].tag) wide = i;
    o->Vertices[wide].tag = 65536;
    o->nKeys = 3;
    o->CurrentKey = 1;
    for (int k = 0; k < 3; ++k) {
      o->Keys[k] = new CShortVertex[o->nVertices]();
      for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i].Stok = before[i] + CVector{0, 0, (float)k};
    }
    Scene.VertexTagsMode = 1;
    TabKeys[KEY_SPACE] = 1;  // ten degrees
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(40063);
    const CVector centre = {1, 0, 0};
    double turn = 0;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Stok;
      if (!o->Vertices[i].tag) {
        ExpectNear(p, before[i]);
        continue;
      }
      EXPECT_FLOAT_EQ(p.x, before[i].x);
      double d = Angle(p, centre) - Angle(before[i], centre);
      if (d > M_PI) d -= 2 * M_PI;
      if (d < -M_PI) d += 2 * M_PI;
      EXPECT_NEAR(fabs(d), 10.0 * M_PI / 180.0, 1e-5);
      turn = d;
    }
    EXPECT_EQ(o->Vertices[wide].tag, 65536);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      for (int i = 0; i < o->nVertices; ++i) {
        CVector expected = before[i] + CVector{0, 0, (float)k};
        if (c.shift && k == 1) {
          expected = o->Vertices[i].Stok;  // the current key copies every vertex
        } else if (!c.shift && o->Vertices[i].tag) {
          // The key's own position turned by the same angle about the centre.
          const double y = expected.y - centre.y, z = expected.z - centre.z;
          expected.y = (float)(centre.y + y * cos(turn) - z * sin(turn));
          expected.z = (float)(centre.z + y * sin(turn) + z * cos(turn));
        }
        ExpectNear(o->Keys[k][i].Stok, expected, 1e-5f);
      }
    }
    EXPECT_EQ(o->Modified, 1);
  }
}

TEST_F(StepCommands, VertexStepsOnTheCurrentObject) {
  // Without a tagged vertex the rotation has no centre.
  CObject3D* o = Box("box", 2);
  Scene.Focus = AddWorld(o);
  Scene.VertexTagsMode = 1;
  const std::vector<CVector> before = Positions(o);
  o->Modified = 0;
  Run(40067);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNanMessage});
  for (int i = 0; i < o->nVertices; ++i) ExpectNear(o->Vertices[i].Stok, before[i]);
  EXPECT_EQ(o->Modified, 1);
  // A translation moves the tagged vertex a quarter of the step in the object's frame.
  ClearShown();
  o->Vertices[0].tag = 1;
  Run(40045);
  ExpectNear(o->Vertices[0].Stok, before[0] + CVector{-0.0125f, 0, 0});
  ExpectNear(o->Vertices[1].Stok, before[1]);
  ExpectNear(o->Coo, CVector{0, 0, 0});
  // No current object: nothing.
  Scene.Focus = 4;
  Run(40062);
  Run(40077);
  EXPECT_TRUE(Shown("infos").empty());
}

TEST_F(StepCommands, GroupTurnWithAndWithoutOption) {
  struct Case {
    const char* name;
    int option;
    CVector a, b;  // positions afterwards
  };
  // Boxes at (0, 0, 0) and (0, 4, 0), group centre (0, 2, 0); RPOSX with Space
  // turns by -10 degrees about x.
  const float c10 = cosf(10.0f * 0.017453292f) * 2, s10 = sinf(10.0f * 0.017453292f) * 2;
  const Case cases[] = {
      {"left Option: each about its own centre", 1, {0, 0, 0}, {0, 4, 0}},
      {"the group turns as one", 0, {0, 2 - c10, -s10}, {0, 2 + c10, s10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* a = Box("a", 2);
    CObject3D* b = Box("b", 2);
    b->Coo.Init(0, 4, 0);
    AddWorld(a);
    AddWorld(b);
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Scene.Focus = 1;
    TabKeys[KEY_SPACE] = 1;
    TabKeys[KEY_LOPTION] = c.option;
    Run(40062);
    ExpectNear(a->Rot, CVector{-10, 0, 0});
    ExpectNear(b->Rot, CVector{-10, 0, 0});
    // Either sense of the turn: the offsets keep their length and swap sides alike.
    ExpectNear(CVector{a->Coo.x, a->Coo.y, fabsf(a->Coo.z)}, CVector{c.a.x, c.a.y, fabsf(c.a.z)}, 1e-4f);
    ExpectNear(CVector{b->Coo.x, b->Coo.y, fabsf(b->Coo.z)}, CVector{c.b.x, c.b.y, fabsf(c.b.z)}, 1e-4f);
    EXPECT_NEAR(a->Coo.z, -b->Coo.z, 1e-5f);
    EXPECT_EQ(Scene.Focus, 1);
  }
}

TEST_F(StepCommands, SelectionTranslationRestoresTheCurrentIndex) {
  for (int i = 0; i < 3; ++i) {
    CObject3D* o = Box("box", 1);
    o->Coo.Init((float)i, 0, 0);
    AddWorld(o);
  }
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Scene.Focus = 1;
  Run(40049);  // TPOSZ
  EXPECT_FLOAT_EQ(Scene.World[0]->Coo.z, -0.05f);
  EXPECT_FLOAT_EQ(Scene.World[1]->Coo.z, 0.0f);
  EXPECT_FLOAT_EQ(Scene.World[2]->Coo.z, -0.05f);
  EXPECT_EQ(Scene.Focus, 1);
}

TEST_F(StepCommands, ScaleOptionFormRefusesUntilItExists) {
  CObject3D* o = Box("box", 2);
  Scene.Focus = AddWorld(o);
  TabKeys[KEY_LOPTION] = 1;
  SCALINGSPOS = 0;
  Run(40077);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothingToDo});
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y * o->Vertices[0].Stok.y, 1.0f);
  EXPECT_EQ(SCALINGSPOS, 0);
}

}  // namespace
