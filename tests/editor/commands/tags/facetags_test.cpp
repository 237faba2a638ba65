// The face tag commands: random subsets (checked against the random table's
// generator written out in python3), alpha, normal radius, the mapping view,
// under length, the growth and colour commands' refusals and the scene reset.
#include <stdio.h>

#include <set>

#include "editor/state/extra_drawing.h"  // Required for: vertexbuffer_edges_mapping_select
#include "foundation/random.h"           // Required for: pos_RAND
#include "scene_tables.h"                // Required for: PatternTexture(), FreeTextureSlots()
#include "tags_fixture.h"

namespace {

using FaceTagCommands = TagsTest;

// The faces the small-object draw tags, computed by python3 from the C
// library generator the random table holds (x = x * 214013 + 2531011 from 1,
// outputs (x >> 16) & 32767), starting at table position `start`.
std::set<int> ExpectedSubset(int start, int n, int fraction) {
  char command[1024];
  snprintf(command, sizeof command,
           "/usr/bin/python3 -c \""
           "x=1\nt=[]\n"
           "for i in range(65536):\n x=(x*214013+2531011)%%4294967296\n t.append((x>>16)&32767)\n"
           "p=%d\n"
           "def draw():\n global p\n r=t[p]\n p=(p+1)%%65536\n return r\n"
           "n=%d\nq=%d\na=list(range(n))\nb=[]\n"
           "for k in range(n,0,-1):\n r=draw()%%k\n b.append(a[r])\n a[r]=a[k-1]\n"
           "for i in range(n):\n for j in range(n):\n  if draw()&255>=129: b[i],b[j]=b[j],b[i]\n"
           "print(' '.join(str(v) for v in b[:n//q]))\"",
           start, n, fraction);
  FILE* p = popen(command, "r");
  std::set<int> faces;
  if (!p) {
    ADD_FAILURE() << "python3 is needed: apt-get install python3";
    return faces;
  }
  int f;
  while (fscanf(p, "%d", &f) == 1) faces.insert(f);
  EXPECT_EQ(pclose(p), 0) << "python3 is needed: apt-get install python3";
  return faces;
}

std::set<int> TaggedSet(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) s.insert(i);
  return s;
}

TEST_F(FaceTagCommands, RandomSubsetsOfSmallObjectsMatchTheTableGenerator) {
  struct Case {
    const char* name;
    int id, faces, fraction;
    const char* keyword;  // null: no line
    int tagged;
  };
  const Case cases[] = {
      {"1/5 of 20", 57220, 20, 5, "SETTAG15", 4},
      {"1/5 of 4 clears and tags none", 57220, 4, 5, "SETTAG15", 0},
      {"1/10 of 30", 57221, 30, 10, "SETTAG110", 3},
      {"1/25 of 50 logs nothing", 16466, 50, 25, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("random", c.faces);
    AddWorld(o);
    for (int i = 0; i < c.faces; ++i) o->Faces[i].tag2 = i % 2;
    Run(c.id);
    EXPECT_EQ(Tagged(o), c.tagged);
    EXPECT_EQ(Scene.FacesMode, 1);
    int logged = -1;
    if (c.keyword) {
      ASSERT_EQ(Log().size(), 1u);
      const std::string line = Log()[0];
      const std::string head = std::string(c.keyword) + " ";
      ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
      logged = atoi(line.c_str() + head.size());
      EXPECT_GE(logged, 0);
      EXPECT_LE(logged, 65535);
      // The line holds the table position after the shuffle's n draws.
      const int start = ((logged - c.faces) % 65536 + 65536) % 65536;
      EXPECT_EQ(TaggedSet(o), ExpectedSubset(start, c.faces, c.fraction));
    } else {
      EXPECT_TRUE(Log().empty());
    }
  }
}

TEST_F(FaceTagCommands, OneTwentyFifthOfALargeObjectRepeatsEveryTenThousandFaces) {
  CObject3D* o = Strip("large", 20000);
  AddWorld(o);
  Run(16466);
  EXPECT_EQ(Tagged(o), 800);
  int same = 0;
  for (int i = 0; i < 10000; ++i) same += o->Faces[i].tag2 == o->Faces[i + 10000].tag2;
  EXPECT_EQ(same, 10000);
  EXPECT_TRUE(Log().empty());
}

TEST_F(FaceTagCommands, AlphaTagsByTheKeysHeld) {
  struct Case {
    const char* name;
    int id;
    bool control;
    std::vector<int> tags, groups;
    const char* line;
  };
  // Face 0 on a clear texture, face 1 on an opaque one, face 2 on a texture
  // clear in its left half only.
  const Case cases[] = {
      {"Full Alpha sets group values, not tags", 15774, false, {1, 1, 0}, {1, 0, 0}, "SETTAGFULLALPHA"},
      {"Alpha: any clear texel", 57211, false, {1, 0, 1}, {5, 5, 5}, "SETTAGALPHA"},
      {"Alpha with Control: more than 60 % clear", 57211, true, {1, 0, 0}, {5, 5, 5}, "SETTAGALPHA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    FreeTextureSlots();
    PatternTexture(0, 8, 8, 0);
    PatternTexture(1, 8, 8, 255);
    PatternTexture(2, 8, 8, 255);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 4; ++x) Scene.Textures[2].Pixels[(y * 8 + x) * 4 + 3] = 0;
    CObject3D* o = Strip("alpha", 3);
    AddWorld(o);
    for (int f = 0; f < 3; ++f) {
      o->Faces[f].nT = (short)f;
      o->Faces[f].tag2 = f < 2 ? 1 : 0;
      o->Faces[f].tag = 5;
      CVertex* v = &o->Vertices[3 * f];
      v[0].Map.Init(0.01f, 0.01f), v[1].Map.Init(0.99f, 0.01f), v[2].Map.Init(0.01f, 0.99f);
      if (f == 2) v[0].Map.Init(0.99f, 0.99f);  // the upper right half: a quarter of it clear
    }
    TabKeys[KEY_LCONTROL] = c.control;
    Run(c.id);
    EXPECT_EQ(FaceTags(o), c.tags);
    EXPECT_EQ(FaceGroups(o), c.groups);
    EXPECT_EQ(LastLog(), c.line);
    EXPECT_EQ(Scene.FacesMode, 1);
  }
  FreeTextureSlots();
}

TEST_F(FaceTagCommands, NormalRadiusTagsFacesFacingAwayFromTheOrigin) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Reset();
    CObject3D* o = Box("cube", 2, kind);
    AddWorld(o);
    Run(57276);
    EXPECT_EQ(Tagged(o), kind ? 0 : o->nFaces);
    EXPECT_EQ(LastLog(), "SETTAGNORMALRADIUS");
  }
}

TEST_F(FaceTagCommands, TagCommandTestRefusals) {
  struct Case {
    const char* name;
    int id;
    bool objects;
    const char* info;
  };
  const Case cases[] = {
      {"Full Alpha in multiple selection", 15774, true,
       "You can not apply this without overpassing face and vertex limitation."},
      {"1/5 in multiple selection", 57220, true, kNothing},
      {"Normal Radius in multiple selection", 57276, true, kNothing},
      {"1/10 on an empty scene", 57221, false, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.objects) AddWorld(Strip("o", 20));
    TOGGLE_SELECTION = c.objects;
    Run(c.id);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.info});
    EXPECT_TRUE(Log().empty());
    if (c.objects) EXPECT_EQ(Tagged(Scene.World[0]), 0);
  }
}

TEST_F(FaceTagCommands, MappingViewToggles) {
  CObject3D* o = Strip("map", 2);
  AddWorld(o);
  SELECT_FACES_MAPPING_COO = 0;
  Run(15859);
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 1);
  EXPECT_EQ(Scene.FacesMode, 0);
  Run(15859);
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  EXPECT_EQ(Scene.FacesMode, 1);
  o->Faces[1].nT = 3;
  Run(15859);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{"Multi-textured object can not be edited like this."});
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  Scene.Focus = 4;
  Run(15859);
  EXPECT_EQ(Message(), kNothing);
}

TEST_F(FaceTagCommands, UnderLengthIsStrict) {
  struct Case {
    float length;
    int tagged;  // of the strip's right triangles: sides 1, 1 and sqrt 2
  };
  const Case cases[] = {{1.5f, 3}, {1.4f, 0}, {1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reset();
    CObject3D* o = Strip("len", 3);
    AddWorld(o);
    o->Faces[0].tag = 9;
    o->Faces[1].tag2 = 1;
    DialogAnswerValue(c.length);
    Run(16038);
    EXPECT_EQ(Tagged(o), c.tagged);
    EXPECT_EQ(FaceGroups(o), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(Log().empty());
  }
  // A cancelled dialog leaves the tags.
  Reset();
  CObject3D* o = Strip("len", 3);
  AddWorld(o);
  o->Faces[1].tag2 = 1;
  DialogAnswerCancel();
  Run(16038);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 1, 0}));
}

TEST_F(FaceTagCommands, GrowthAndColourRefusals) {
  struct Case {
    const char* name;
    int id;
    bool selection, faces;
    const char* info;
  };
  const Case cases[] = {
      {"closing faces outside face mode", 15766, false, false, kNothing},
      {"closing groups outside face mode", 16425, false, false, kNothing},
      {"colour outside face mode", 15882, false, false, kNothing},
      {"colour in multiple selection", 16031, true, true, kNothing},
      {"depth in multiple selection", 16487, true, true, kNothing},
      {"depth outside face mode", 16488, false, false, "You must select base faces."},
      {"under length in multiple selection", 16038, true, true, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("o", 3);
    AddWorld(o);
    o->Faces[0].tag2 = 1;
    TOGGLE_SELECTION = c.selection;
    Scene.FacesMode = c.faces;
    Run(c.id);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.info});
    EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0, 0}));
  }
}

TEST_F(FaceTagCommands, ClosingFacesAddsOneRing) {
  // A fan of four faces around vertex 0: 0-1, 1-2, 2-3 share edges.
  CObject3D* o = Mesh("ring",
                      {CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{1, 0, 1}, CVector{0, 0, 1}, CVector{-1, 0, 1},
                       CVector{-1, 0, 0}},
                      {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 5, 4}});
  AddWorld(o);
  o->Faces[0].tag2 = 1;
  Scene.FacesMode = 1;
  Run(15766);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 0, 0}));
  Run(15766);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(FaceTagCommands, DepthSelectionGrowsAwayFromTheBaseFaces) {
  // A strip of five faces in a row, each sharing an edge with the next.
  CObject3D* o = Mesh("row", {CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{1, 0, 0}, CVector{1, 0, 1}, CVector{2, 0, 0},
                              CVector{2, 0, 1}, CVector{3, 0, 0}},
                      {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}});
  AddWorld(o);
  o->Faces[0].tag2 = 1;
  Scene.FacesMode = 1;
  Run(16487);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0, 0, 0, 0}));
  Run(16488);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(FaceTagCommands, TextureTagOpensItsDialog) {
  AddWorld(Strip("o", 2));
  Run(46015);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"TextureTagC"});
}

TEST_F(FaceTagCommands, ResetTagsClearsEveryMarkOfTheScene) {
  CObject3D* w = Strip("w", 2);
  CObject3D* a = Strip("a", 2);
  AddWorld(w);
  AddAdded(a);
  for (CObject3D* o : {w, a}) {
    o->Faces[1].tag = 3, o->Faces[1].tag2 = 1;
    o->Vertices[2].tag = 1, o->Vertices[4].tag2 = 1;
  }
  TOGGLE_SELECTION = 1;
  Run(40120);
  EXPECT_EQ(FaceTags(w), (std::vector<int>{0, 1}));
  TOGGLE_SELECTION = 0;
  Run(40120);
  for (CObject3D* o : {w, a}) {
    EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 0}));
    EXPECT_EQ(FaceGroups(o), (std::vector<int>{0, 0}));
    EXPECT_EQ(VertexTags(o), std::vector<int>(6, 0));
    EXPECT_EQ(o->Vertices[4].tag2, 0);
  }
  EXPECT_EQ(LastLog(), "TAGS RESET");
  EXPECT_TRUE(Shown("infos").empty());
}

}  // namespace
