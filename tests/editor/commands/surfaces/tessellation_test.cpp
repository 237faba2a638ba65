// The tessellation, reduction and partial-edit commands: the subdivisions'
// replacing frame, the length and round dialogs, the bevel, the coplanar merge
// in face mode, the reductions' percentages, the doubled-face tags and the
// partial scalings.
#include <stdlib.h>  // Required for: abs()

#include "surfaces_fixture.h"
#include "editor/core/interface/toolbar.h"  // Required for: buttons
#include "editor/dialogs/displacement.h"    // Required for: pv_var, pv_var_scale

namespace {

// A cube of side 2 split four ways `levels` times: 12 x 4^levels faces.
CObject3D* FineBox(const char* name, int levels) {
  CObject3D* o = Box(name, 2, 0);
  for (int k = 0; k < levels; ++k) {
    CObject3D* t = o->Tesselate2();
    DeleteObject(o);
    o = t;
  }
  return o;
}

TEST_F(SurfaceCommands, SubdivisionsReplaceTheObjectKeepingItsPlacement) {
  struct Case {
    const char* name;
    int id;
    int tagged;  // faces tagged before
    bool multiple;
    int faces;  // of the result: a four-way split makes 4 of each face split
    const char* tooltip;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"Tesselate, nothing tagged: the whole cube", 40151, 0, false, 48, "TESSELATE", {"TESSELATE"}},
      {"Tesselate, one face tagged: only that one", 40151, 1, false, 15, "TESSELATE", {}},
      {"Tesselate 2x", 15861, 0, false, 192, "TESSELATE 2X", {}},
      {"Tesselate 2x, one face tagged", 15861, 1, false, 27, "TESSELATE 2X", {}},
      {"Tesselate, multiple selection: tags not read", 40151, 1, true, 48, "TESSELATE", {"TESSELATE"}},
      // The patch writes its own line after the frame's.
      {"RTPatch", 704, 0, false, 48, "RTPATCH", {"RTPATCH"}},
      {"Tesselate Map Coord", 46011, 0, false, -1, "TESSELATE", {"TESSELATECOOMAP"}},
      {"Quick Nurbs: nine of each face", 57011, 0, false, 108, "NURBS", {"NURBS"}},
      {"Quick Nurbs Simple: four of each face", 57013, 0, false, 48, "NURBS", {"NURBSLOW"}},
      {"Quick Nurbs, multiple selection", 57011, 0, true, 108, "NURBS", {"NURBS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = Box(i == 1 ? "middle" : "side", 2, 1);
      o->Coo.Init(3.0f * i, 1, 2);
      o->Rot.Init(0, 30, 0);
      for (int f = 0; f < c.tagged; ++f) o->Faces[f].tag2 = 1;
      AddWorld(o);
    }
    CObject3D* untouched = Scene.World[0];
    Scene.Focus = 1;
    if (c.multiple) {
      TOGGLE_SELECTION = 1;
      WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
    }
    Run(c.id);
    for (int i = 1; i < (c.multiple ? 3 : 2); ++i) {
      const CObject3D* r = Scene.World[i];
      if (c.faces >= 0) EXPECT_EQ(r->nFaces, c.faces);
      EXPECT_NE(r->nFaces, 12);
      ExpectNear(r->Coo, CVector{3.0f * i, 1, 2});
      ExpectNear(r->Rot, CVector{0, 30, 0});
      EXPECT_EQ(r->Status, 1);
      if (!c.multiple) EXPECT_EQ(Tagged(r), 0);
    }
    EXPECT_EQ(Scene.World[0], untouched);
    EXPECT_EQ(Scene.World[0]->nFaces, 12);
    if (!c.multiple) EXPECT_EQ(Scene.World[2]->nFaces, 12);
    EXPECT_EQ(Scene.nbWorld, 3);
    EXPECT_EQ(Tooltip(), c.tooltip);
    if (!c.log.empty()) EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(SurfaceCommands, AFailedSubdivisionKeepsTheObject) {
  for (int id : {40151, 15861, 704}) {
    SCOPED_TRACE(id);
    Reset();
    CObject3D* o = Box("broken", 2, 0);
    o->Faces[3].v1 = 99;  // a corner outside the vertex array: the operations refuse
    Scene.Focus = AddWorld(o);
    Run(id);
    EXPECT_EQ(Scene.World[0], o);
    EXPECT_EQ(o->nFaces, 12);
  }
}

TEST_F(SurfaceCommands, TesselateLengthTakesItsLengthFromTheDialog) {
  Scene.Focus = AddWorld(Box("box", 2, 0));
  CObject3D* before = Scene.World[0];
  ASSERT_TRUE(DialogAnswerCancel());
  Run(46010);
  EXPECT_EQ(Scene.World[0], before);
  EXPECT_TRUE(Log().empty());

  ASSERT_TRUE(DialogAnswerValue(0.5f));
  Run(46010);
  EXPECT_EQ(Log(), std::vector<std::string>{"TESSELATELENGTH 0.500"});
  EXPECT_GT(Scene.World[0]->nFaces, 12);
  EXPECT_EQ(Tooltip(), "TESSELATE LENGTH");
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"LenghtC", "LenghtC"}));
}

TEST_F(SurfaceCommands, TesselateRoundAmountFromTheSlider) {
  struct Case {
    const char* name;
    int ok, slider;
    bool multiple;
    std::vector<std::string> log;
    int faces;
  };
  const Case cases[] = {
      {"slider at 1000: amount 0", 1, 1000, false, {"TESSELATEROUND 0.000"}, 48},
      {"slider at 3000: (3000 - 1000) x 0.0005", 1, 3000, false, {"TESSELATEROUND 1.000"}, 48},
      {"dismissed", 0, 3000, false, {}, 12},
      {"multiple selection: nothing at all", 1, 1000, true, {}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Scene.Focus = AddWorld(Box("box", 2, 1));
    if (c.multiple) TOGGLE_SELECTION = WorldObjectSelected[0] = 1;
    pv_var = c.ok;
    pv_var_scale = c.slider;
    Run(40210);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(Scene.World[0]->nFaces, c.faces);
    EXPECT_EQ(Scene.World[0]->Status, 1);
    EXPECT_EQ(Dialogs().size(), c.multiple ? 0u : 1u);
  }
  pv_var = 0;
}

TEST_F(SurfaceCommands, BevelKeepsTheObjectsAttributes) {
  CObject3D* o = Box("crate", 2, 1);
  o->Coo.Init(1, 2, 3);
  o->Status2 = 8;
  o->Layer = 2;
  o->Env = 1;
  Scene.Focus = AddWorld(o);
  Run(519);
  const CObject3D* r = Scene.World[0];
  ASSERT_NE(r, o);
  // A bevelled cube: each of the 6 sides, 12 edges and 8 corners gets faces.
  EXPECT_GT(r->nFaces, 12);
  EXPECT_STREQ(r->Name, "crate");
  ExpectNear(r->Coo, CVector{1, 2, 3});
  EXPECT_EQ(r->Status, 1);
  EXPECT_EQ(r->Status2, 8);
  EXPECT_EQ(r->Layer, 2);
  EXPECT_EQ(r->Env, 1);
  EXPECT_EQ(Tagged(r), 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"BEVEL"});
  EXPECT_EQ(Tooltip(), "BEVEL");
}

TEST_F(SurfaceCommands, CoplanarMergeInFaceMode) {
  // The cube of 48 faces: its 6 sides are flat, so a side's 8 faces merge to 2.
  struct Case {
    const char* name;
    int id;
    int tagged;  // faces of one side tagged (1; negative: tagged 2)
    int faces;
    const char* message;
  };
  const Case cases[] = {
      {"Optimize, no face tagged", 40085, 0, 48, "You must selct faces in order to optimize."},
      {"Coplanars, no face tagged", 16062, 0, 48, "You must selct faces in order to optimize."},
      // One side's 8 faces tagged: they become 2, the other 40 stay.
      {"Optimize, one side tagged", 40085, 8, 42, ""},
      // Faces tagged 2 are in neither part: nothing is merged and nothing lost.
      {"Optimize, faces tagged 2", 40085, -8, 48, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = FineBox("fine", 1);
    // The faces of one side: those whose normal is +x.
    const int tag = c.tagged < 0 ? 2 : 1;
    for (int f = 0, n = 0; f < o->nFaces && n < abs(c.tagged); ++f)
      if (o->Faces[f].Norm.x > 0.9f) o->Faces[f].tag2 = (short)tag, ++n;
    Scene.Focus = AddWorld(o);
    Scene.FacesMode = 1;
    Run(c.id);
    EXPECT_EQ(Scene.World[0]->nFaces, c.faces);
    EXPECT_EQ(Message(), c.message);
    EXPECT_STREQ(Scene.World[0]->Name, "fine");
  }
}

TEST_F(SurfaceCommands, ReductionPercentages) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    int percent;
    const char* text;
  };
  const Case cases[] = {
      {"Reduce", 297, false, 85, "REDUCE"},
      {"Reduce with Shift", 297, true, 95, "REDUCE"},
      {"Reduce More", 15729, false, 50, "REDUCE MORE"},
      {"Reduce Edges", 16093, false, 85, "REDUCE EDGES"},
      {"Reduce More Aggressive", 15836, false, 50, "REDUCE MORE AGGRESSIVE"},
  };
  for (const Case& c : cases) {
    for (int multiple = 0; multiple < 2; ++multiple) {
      SCOPED_TRACE(std::string(c.name) + (multiple ? ", multiple selection" : ""));
      Reset();
      Scene.Focus = AddWorld(FineBox("fine", 3));
      const int faces = Scene.World[0]->nFaces;
      if (multiple) TOGGLE_SELECTION = WorldObjectSelected[0] = 1;
      TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
      Run(c.id);
      TabKeys[KEY_LSHIFT] = 0;
      EXPECT_NEAR(Scene.World[0]->nFaces, faces * c.percent / 100, faces / 100 + 2);
      // Both modes log the line that reduces as the command did: the share
      // kept when it is not the form's own.
      const std::string line = c.id == 15836 ? "REDUCE AGGRESSIVE" : c.shift ? "REDUCE 95" : c.text;
      EXPECT_EQ(Log(), std::vector<std::string>{line});
      if (!multiple) EXPECT_EQ(Tooltip(), c.text);
    }
  }
}

// One triangle twice, on texture slot 1, mapped over the whole texture: with
// the second copy wound the same way or the other way.
CObject3D* Pair(bool opposite) {
  CObject3D* o = Mesh("pair", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}, opposite ? std::vector<int>{0, 1, 2}
                                                                                         : std::vector<int>{0, 2, 1}});
  o->Vertices[1].Map.x = 1;
  o->Vertices[2].Map.y = 1;
  for (int f = 0; f < 2; ++f) o->Faces[f].nT = 1;
  return o;
}

TEST_F(SurfaceCommands, DoubledFacesTagAndSwitchToFaceMode) {
  struct Case {
    const char* name;
    int id;
    bool opposite;
    int alpha;  // of texture slot 1; -1: no texture
    int tagged;
  };
  const Case cases[] = {
      {"Up/Down: the pair of opposite windings, one face", 16362, true, -1, 1},
      {"Up/Down: a pair of one winding is not one", 16362, false, -1, 0},
      {"Alpha: the later face of the pair, over clear texels", 16008, false, 0, 1},
      {"Alpha: untagged over opaque texels", 16008, false, 255, 0},
      {"Alpha: untagged without a texture", 16008, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.alpha >= 0) PatternTexture(1, 4, 4, (unsigned char)c.alpha);
    Scene.Focus = AddWorld(Pair(c.opposite));
    Scene.VertexTagsMode = 1;
    TOGGLE_SELECTSHAPE = 1;
    Run(c.id);
    EXPECT_EQ(Tagged(Scene.World[0]), c.tagged);
    if (c.id == 16362 && c.tagged) {
      for (int f = 0; f < 2; ++f)
        if (Scene.World[0]->Faces[f].tag2) EXPECT_GE(Scene.World[0]->Faces[f].Norm.y, 0);
    }
    EXPECT_EQ(Scene.FacesMode, 1);
    EXPECT_EQ(Scene.VertexTagsMode, 0);
    EXPECT_EQ(TOGGLE_SELECTSHAPE, 0);
    FreeTextureSlots();
  }

  // Set Tag Doublons finds nothing without a selected face: the message, and face mode all the same.
  Reset();
  Scene.Focus = AddWorld(Pair(false));
  Run(16007);
  EXPECT_EQ(Message(), kNothing);
  EXPECT_EQ(Scene.FacesMode, 1);

  TOGGLE_SELECTION = 1;
  for (int id : {16007, 16008, 16362}) {
    SCOPED_TRACE(id);
    ClearShown();
    Run(id);
    EXPECT_EQ(Message(), kNothing);
  }
}

TEST_F(SurfaceCommands, PartialScalings) {
  struct Case {
    int id;
    CVector scale;
  };
  const Case cases[] = {
      {16065, {1, 0.5f, 1}},     {16066, {1, 2, 1}},     {16084, {2, 1, 2}},
      {16085, {1.5f, 1, 1.5f}},  {16086, {0.5f, 1, 0.5f}}, {16282, {0.75f, 1, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    for (int i = 0; i < 3; ++i) AddWorld(Box("box", 2, 0));
    Scene.Focus = 0;
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Run(c.id);
    for (int i = 0; i < 3; ++i) {
      CVector mx = {-1e9f, -1e9f, -1e9f};
      for (const CVector& p : WorldPositions(Scene.World[i])) {
        mx.x = fmaxf(mx.x, p.x), mx.y = fmaxf(mx.y, p.y), mx.z = fmaxf(mx.z, p.z);
      }
      ExpectNear(mx, i < 2 ? c.scale : CVector{1, 1, 1});
    }
    EXPECT_EQ(Scene.Focus, 1);  // the last selected object
  }
}

}  // namespace
