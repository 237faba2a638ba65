// The tag, alignment and selection lines: the face and vertex selection modes
// and tags, the side and ground alignments, the selections by name, texture,
// script and table, the exchange of two objects, the face tag generators and
// the randomising lines that wait for their operations; the round trips replay
// the lines the editor's own commands logged.
#include <gtest/gtest.h>
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup()

#include <set>
#include <string>
#include <vector>

#include "../commands/command_fixture.h"
#include "editor/state/editlog.h"  // Required for: ScriptEditLogAdd()
#include "foundation/random.h"
#include "platform/kit/log.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

std::set<int> TaggedFaces(const CObject3D* o) {
  std::set<int> out;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2) out.insert(f);
  return out;
}

std::set<int> TaggedVertices(const CObject3D* o) {
  std::set<int> out;
  for (int v = 0; v < o->nVertices; ++v)
    if (o->Vertices[v].tag) out.insert(v);
  return out;
}

std::vector<int> Flags(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(WorldObjectSelected[i]);
  return out;
}

// A strip of n triangles over n + 2 points in the x-z plane.
CObject3D* Strip(int n) {
  std::vector<CVector> points;
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < n + 2; ++i) points.push_back(CVector{(float)i, 0, (float)(i % 2)});
  for (int i = 0; i < n; ++i) faces.push_back(i % 2 ? std::vector<int>{i, i + 2, i + 1} : std::vector<int>{i, i + 1, i + 2});
  return Mesh("strip", points, faces);
}

void ClearTagsOf(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 0;
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 0;
}

void Name(CObject3D* o, const char* name) { snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name); }

const char* LastCommandLog() {
  const char* line = kit::LastLogLine("command");
  return line ? line : "";
}

class TagLines : public LinesTest {
 protected:
  CObject3D* o = nullptr;
  void SetUp() override {
    LinesTest::SetUp();
    MakeScene(2, 0);
    Scene.Focus = 1;
    o = Scene.World[1];
    ClearTagsOf(Scene.World[0]);
    ClearTagsOf(o);
  }
  void TagFaces(std::initializer_list<int> faces) {
    for (int f : faces) o->Faces[f].tag2 = 1;
  }
};

TEST_F(TagLines, SwitchingModesCarriesTheSelectionAcross) {
  Scene.FacesMode = 1;
  TagFaces({3, 7});
  std::set<int> corners;
  for (int f : {3, 7})
    for (int v : {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2}) corners.insert(v);
  o->Vertices[20].tag = 1;  // not a corner of them: cleared
  EXPECT_EQ(Run("VERTICES SELECT"), 1);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(TaggedVertices(o), corners);

  // Back: every face touching a tagged vertex.
  std::set<int> touching;
  for (int f = 0; f < o->nFaces; ++f)
    for (int v : {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2})
      if (corners.count(v)) touching.insert(f);
  o->Faces[0].tag2 = 1;
  EXPECT_EQ(Run("FACES SELECT"), 1);
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_EQ(TaggedFaces(o), touching);
  EXPECT_TRUE(touching.count(3) && touching.count(7));
}

TEST_F(TagLines, ModeSwitchesWithoutACarry) {
  const struct {
    const char* line;
    int faces, vertices, selection;  // modes before
    int facesAfter, verticesAfter;
  } cases[] = {
      {"VERTICES SELECT", 0, 0, 0, 0, 1}, {"VERTICES SELECT", 0, 1, 0, 0, 0}, {"VERTICES SELECT", 0, 2, 0, 0, 1},
      {"FACES SELECT", 0, 0, 0, 1, 0},    {"FACES SELECT", 1, 0, 0, 0, 0},
      // Multiple selection switches the mode and carries nothing.
      {"VERTICES SELECT", 1, 0, 1, 0, 1}, {"FACES SELECT", 0, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.faces) + std::to_string(c.vertices));
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    TOGGLE_SELECTION = c.selection;
    o->Faces[5].tag2 = 1;
    o->Vertices[2].tag = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Scene.FacesMode, c.facesAfter);
    EXPECT_EQ(Scene.VertexTagsMode, c.verticesAfter);
    const bool carried = !c.selection && (c.line[0] == 'V' ? c.faces : c.vertices);
    if (!carried) {
      EXPECT_EQ(TaggedFaces(o), (std::set<int>{5}));
      EXPECT_EQ(TaggedVertices(o), (std::set<int>{2}));
    }
  }
  // No current object: the modes switch, no tag changes.
  Scene.Focus = 7;
  Scene.FacesMode = 1;
  Scene.VertexTagsMode = 0;
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("VERTICES SELECT"), 1);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  EXPECT_EQ(TaggedVertices(o), (std::set<int>{2}));
}

TEST_F(TagLines, TagAndUntagByNumber) {
  const struct {
    int faces, vertices;
    const char* line;
    std::set<int> tagged, taggedVertices;
  } cases[] = {
      {1, 0, "TAG 4 9 11", {4, 9, 11}, {}},
      {0, 0, "TAG 4 9 11", {}, {}},
      {0, 1, "TAG 4 9 23", {}, {4, 9, 23}},
      {1, 1, "TAG 4 9", {4, 9}, {4, 9}},
      // Numbers outside the object and words that are no numbers are passed over.
      {1, 1, "TAG 12 -1 x 2147483647 3 24", {3}, {3, 12}},
      {1, 0, "TAG", {}, {}},
      {1, 0, "UNTAG 5", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    ClearTagsOf(o);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TaggedFaces(o), c.tagged);
    EXPECT_EQ(TaggedVertices(o), c.taggedVertices);
  }
  const struct {
    int faces, vertices;
    const char* line;
    std::set<int> tagged;
  } untag[] = {
      {1, 0, "UNTAG 5 1 99 -3", {2, 9}}, {0, 1, "UNTAG 5", {1, 2, 5, 9}}, {0, 0, "UNTAG 5", {1, 2, 5, 9}},
  };
  for (const auto& c : untag) {
    SCOPED_TRACE(c.line);
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    ClearTagsOf(o);
    TagFaces({1, 2, 5, 9});
    o->Vertices[5].tag = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TaggedFaces(o), c.tagged);
    EXPECT_EQ(TaggedVertices(o), (std::set<int>{5}));  // no vertex form
  }
  // Without a current object nothing is tagged.
  for (int focus : {-1, 2, 99999}) {
    Scene.Focus = focus;
    Scene.FacesMode = 1;
    ClearTagsOf(o);
    EXPECT_EQ(Run("TAG 0 1"), 1);
    EXPECT_EQ(Run("TAGALL"), 1);
    EXPECT_TRUE(TaggedFaces(Scene.World[0]).empty());
    EXPECT_TRUE(TaggedFaces(o).empty());
  }
}

TEST_F(TagLines, TagAllInEachMode) {
  const struct {
    int faces, vertices;
    size_t tagged, taggedVertices;
  } cases[] = {{1, 0, 12, 0}, {0, 1, 0, 24}, {1, 1, 12, 24}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    ClearTagsOf(o);
    EXPECT_EQ(Run("TAGALL"), 1);
    EXPECT_EQ(TaggedFaces(o).size(), c.tagged);
    EXPECT_EQ(TaggedVertices(o).size(), c.taggedVertices);
    EXPECT_TRUE(TaggedFaces(Scene.World[0]).empty());
  }
}

TEST_F(TagLines, ResetClearsEveryTagOfBothTables) {
  Empty();
  MakeScene(2, 2);
  for (CObject3D* p : {Scene.World[0], Scene.World[1], Scene.Added[0], Scene.Added[1]}) {
    p->Faces[3].tag2 = 1;
    p->Faces[4].tag = 7;
    p->Vertices[6].tag = 1;
  }
  EXPECT_EQ(Run("TAGS RESET"), 1);
  for (CObject3D* p : {Scene.World[0], Scene.World[1], Scene.Added[0], Scene.Added[1]}) {
    EXPECT_TRUE(TaggedFaces(p).empty());
    EXPECT_TRUE(TaggedVertices(p).empty());
    EXPECT_EQ(p->Faces[4].tag, 0);
  }
  EXPECT_EQ(Run("TAGS OTHER"), 0);  // other words are not this line
}

TEST_F(TagLines, ConnectedPartsJoinTheFaceSelection) {
  // The cube's sides have vertices of their own: by index one side is
  // connected, by position the whole cube.
  std::set<int> all;
  for (int f = 0; f < o->nFaces; ++f) all.insert(f);
  const struct {
    const char* line;
    std::set<int> faces;
  } cases[] = {{"TAGCLOSE 0", {0, 1}},  {"TAGCLOSE 5", {4, 5}}, {"FULLTAGCLOSE 0", all},
               {"TAGCLOSE 99999", {}},  {"TAGCLOSE -1", {}},    {"TAGCLOSE", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ClearTagsOf(o);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TaggedFaces(o), c.faces);
    EXPECT_TRUE(TaggedFaces(Scene.World[0]).empty());
  }
}

// ---- Alignments ---------------------------------------------------------------

class AlignLines : public LinesTest {
 protected:
  // A at x in [0, 2] placed at x = 10 (current), B at x in [-1, 1] (previous).
  void SetUp() override {
    LinesTest::SetUp();
    Scene.World[0] = Mesh("A", {{0, 0, 0}, {2, 1, 3}, {1, 4, -2}}, {{0, 1, 2}});
    Scene.World[1] = Mesh("B", {{-1, 2, 0}, {1, 0, 1}, {0, -1, 5}}, {{0, 1, 2}});
    Scene.World[0]->Coo = CVector{10, 1, 0};
    Scene.nbWorld = 2;
    Scene.Focus = 0;
    Scene.FocusOld = 1;
  }
  static std::vector<float> Axis(int a) {
    std::vector<float> out;
    for (int i = 0; i < 3; ++i) {
      const CVector& p = Scene.World[1]->Vertices[i].Stok;
      out.push_back(a == 0 ? p.x : a == 1 ? p.y : p.z);
    }
    return out;
  }
};

TEST_F(AlignLines, PreviousObjectMeetsTheSideOfTheCurrent) {
  const struct {
    const char* line;
    int axis;
    float d;
  } cases[] = {
      {"ALIGNX", 0, 11},   // minima 10 and -1
      {"ALIGNMX", 0, 11},  // maxima 12 and 1
      {"ALIGNY", 1, 2},    // minima 1 and -1
      {"ALIGNMY", 1, 3},   // maxima 5 and 2
      {"ALIGNZ", 2, -2},   // minima -2 and 0
      {"ALIGNMZ", 2, -2},  // maxima 3 and 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<float> before = Axis(c.axis);
    const CVector coo = Scene.World[1]->Coo;
    ClearChanged();
    EXPECT_EQ(Run(c.line), 1);
    const std::vector<float> after = Axis(c.axis);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(after[i], before[i] + c.d) << i;
    EXPECT_EQ(Scene.World[1]->Coo.x, coo.x);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
    EXPECT_EQ(Scene.World[1]->Modified, 1);
    // Undone for the next case.
    for (int i = 0; i < 3; ++i) {
      CVector& p = Scene.World[1]->Vertices[i].Stok;
      (c.axis == 0 ? p.x : c.axis == 1 ? p.y : p.z) = before[i];
    }
  }
}

TEST_F(AlignLines, NothingWithoutTwoWorldObjectsInSingleSelection) {
  const std::vector<float> before = Axis(0);
  const struct {
    int selection, added, focus, previous;
  } cases[] = {{1, 0, 0, 1}, {0, 0, 0, -1}, {0, 0, 2, 1}, {0, 0, -1, 1}, {0, 0, 0, 8191}};
  for (const auto& c : cases) {
    TOGGLE_SELECTION = c.selection;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    for (const char* line : {"ALIGNX", "ALIGNMY"}) {
      EXPECT_EQ(Run(line), 1);
      EXPECT_EQ(Axis(0), before);
    }
  }
  // Added objects active: still the world objects.
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  EXPECT_EQ(Run("ALIGNX"), 1);
  EXPECT_FLOAT_EQ(Axis(0)[0], before[0] + 11);
}

TEST_F(AlignLines, AnObjectWithoutVerticesHasNoSide) {
  CObject3D* empty = new CObject3D;
  Scene.World[2] = empty;
  Scene.nbWorld = 3;
  Scene.Focus = 2;
  const std::vector<float> before = Axis(0);
  EXPECT_EQ(Run("ALIGNX"), 1);
  EXPECT_EQ(Axis(0), before);
}

class AlignGround : public LinesTest {
 protected:
  CObject3D* o = nullptr;
  // Four keys of three vertices; vertex 1 is the highest of key 0.
  void SetUp() override {
    LinesTest::SetUp();
    o = Mesh("keys", {{0, 0, 0}, {1, 5, 0}, {0, 1, 1}}, {{0, 1, 2}});
    o->nKeys = 4;
    for (int k = 0; k < 4; ++k) {
      o->Keys[k] = new CShortVertex[3]();
      for (int i = 0; i < 3; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok;
    }
    Scene.World[0] = Cube(1);
    Scene.World[1] = o;
    Scene.nbWorld = 2;
    Scene.Focus = 1;
  }
};

TEST_F(AlignGround, KeysArePinnedAtTheHighestVertex) {
  // Key 3 shifted by (0, 2, 0) and wobbled; key 2 agrees with key 0 at vertex 1.
  for (int i = 0; i < 3; ++i) o->Keys[3][i].Stok.y += 2;
  o->Keys[3][0].Stok.x += 0.5f;
  o->Keys[2][0].Stok.z = 9;
  o->Keys[1][1].Stok = CVector{3, 3, 3};  // vertex 1 at (3, 3, 3): back by (-2, 2, -3)
  o->Keys[1][1].Norm = CVector{0, 0, 1};
  o->CurrentKey = 3;
  o->Modified = 0;
  EXPECT_EQ(Run("ALIGNGROUND"), 1);
  const CVector k3[] = {{0.5f, 0, 0}, {1, 5, 0}, {0, 1, 1}};
  const CVector k2[] = {{0, 0, 9}, {1, 5, 0}, {0, 1, 1}};
  const CVector k1[] = {{-2, 2, -3}, {1, 5, 0}, {-2, 3, -2}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(o->Keys[3][i].Stok.x, k3[i].x);
    EXPECT_FLOAT_EQ(o->Keys[3][i].Stok.y, k3[i].y);
    EXPECT_FLOAT_EQ(o->Keys[2][i].Stok.z, k2[i].z);
    EXPECT_FLOAT_EQ(o->Keys[1][i].Stok.x, k1[i].x);
    EXPECT_FLOAT_EQ(o->Keys[1][i].Stok.y, k1[i].y);
    EXPECT_FLOAT_EQ(o->Keys[1][i].Stok.z, k1[i].z);
    // The shown vertices are those of the current key.
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.x, k3[i].x);
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.y, k3[i].y);
  }
  EXPECT_FLOAT_EQ(o->Keys[0][1].Stok.y, 5);
  EXPECT_EQ(o->Keys[1][1].Norm.z, 1);  // normals stay
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(AlignGround, NothingWithoutKeysOrReferenceVertex) {
  for (int i = 0; i < 3; ++i) o->Keys[2][i].Stok.y += 2;
  // Every height of key 0 at or below -10^7: no reference vertex.
  for (int i = 0; i < 3; ++i) o->Keys[0][i].Stok.y = -20000000.0f;
  EXPECT_EQ(Run("ALIGNGROUND"), 1);
  EXPECT_FLOAT_EQ(o->Keys[2][0].Stok.y, 2);
  for (int i = 0; i < 3; ++i) o->Keys[0][i].Stok.y = o->Vertices[i].Stok.y;
  // Not the current world object; the cube has no keys.
  for (int focus : {0, -1, 2}) {
    Scene.Focus = focus;
    EXPECT_EQ(Run("ALIGNGROUND"), 1);
    EXPECT_FLOAT_EQ(o->Keys[2][0].Stok.y, 2);
  }
  // Added objects active: still the world object.
  Scene.Focus = 1;
  TOGGLE_ADDED = 1;
  EXPECT_EQ(Run("ALIGNGROUND"), 1);
  EXPECT_FLOAT_EQ(o->Keys[2][0].Stok.y, 0);
}

// ---- Selections -------------------------------------------------------------

class SelectionLines : public LinesTest {};

TEST_F(SelectionLines, WorldObjectsByName) {
  MakeScene(4, 0);
  Name(Scene.World[0], "tree01");
  Name(Scene.World[1], "tree02");
  Name(Scene.World[2], "rock");
  Name(Scene.World[3], "tre");
  const struct {
    const char* line;
    std::vector<int> flags;
  } cases[] = {
      {"SELECTBYNAMES tree", {1, 1, 0, 0, 1}}, {"SELECTBYNAMES ree0", {1, 1, 0, 0, 1}},
      {"SELECTBYNAMES Tree", {0, 0, 0, 0, 1}}, {"SELECTBYNAMES", {1, 1, 1, 1, 1}},
      {"SELECTBYNAMES rock2", {0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TOGGLE_SELECTION = 0;
    WorldObjectSelected[4] = 1;  // past the table: kept
    ClearChanged();
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(Flags(5), c.flags);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene.World[i]->Modified, 1);
  }
}

TEST_F(SelectionLines, WorldAndAddedObjectsByTexture) {
  MakeScene(3, 3);
  for (CObject3D* o : {Scene.World[1], Scene.Added[2]}) o->Faces[7].nT = 5;
  Scene.World[2]->Faces[0].nT = -3;
  Scene.Added[0]->Faces[11].nT = -3;
  const struct {
    const char* line;
    std::vector<int> flags;
    int selection;
  } cases[] = {
      {"SELECTBYTEXTURE 5", {0, 1, 0}, 1},        {"SELECTBYTEXTURE -3", {0, 0, 1}, 1},
      {"SELECTADDEDBYTEXTURE 5", {0, 0, 1}, 1},   {"SELECTADDEDBYTEXTURE -3", {1, 0, 0}, 1},
      {"SELECTBYTEXTURE 65541", {0, 0, 0}, 1},    // slots are compared whole, not cut to 16 bits
      {"SELECTBYTEXTURE", {1, 1, 1}, 0},          // no number: nothing changes
      {"SELECTADDEDBYTEXTURE x", {1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TOGGLE_SELECTION = 0;
    for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TOGGLE_SELECTION, c.selection);
    EXPECT_EQ(Flags(3), c.flags);
  }
}

TEST_F(SelectionLines, AddedBaseFollowsTheMeshReference) {
  MakeScene(3, 3);
  Scene.Added[0]->Impostor = 2;
  Scene.Added[1]->Impostor = -1;
  Scene.Added[2]->Impostor = 7;  // past the table
  const struct {
    int added, focus;
    int result, focusAfter;
  } cases[] = {{1, 0, 1, 2}, {1, 1, 0, 1}, {1, 2, 0, 2}, {0, 0, 0, 0}, {1, -1, 0, -1}, {1, 5, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.added) + " " + std::to_string(c.focus));
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run("SELECTADDEDBASE"), c.result);
    EXPECT_EQ(Scene.Focus, c.focusAfter);
  }
}

TEST_F(SelectionLines, AddedObjectsByName) {
  MakeScene(1, 4);
  Name(Scene.Added[0], "door1");
  Name(Scene.Added[1], "door2");
  Name(Scene.Added[2], "wall");
  Name(Scene.Added[3], "wall2");
  EXPECT_EQ(Run("SELECTADDEDBYNAMES door"), 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Flags(4), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(Run("SELECTADDEDBYNAMES Door"), 1);
  EXPECT_EQ(Flags(4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(SelectionLines, AddedObjectsByExactName) {
  MakeScene(0, 4);
  Name(Scene.Added[0], "wall");
  Name(Scene.Added[1], "walls");
  Name(Scene.Added[2], "door");
  Name(Scene.Added[3], "wal");
  const struct {
    int selection;
    const char* second;  // name of object 2
    const char* line;
    std::vector<int> flags;
    int focus, selectionAfter;
  } cases[] = {
      {0, "door", "SELECTADDEDSTRICT wall", {0, 0, 0, 0}, 0, 0},  // one match: the current object only
      {1, "door", "SELECTADDEDSTRICT wall", {0, 0, 0, 0}, 0, 1},
      {0, "wall", "SELECTADDEDSTRICT wall", {1, 0, 1, 0}, 2, 1},  // two: the last is current
      {0, "door", "SELECTADDEDSTRICT Wall", {0, 0, 0, 0}, 3, 0},  // none
      {0, "door", "SELECTADDEDSTRICT", {0, 0, 0, 0}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Name(Scene.Added[2], c.second);
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = 3;
    for (int i = 0; i < 4; ++i) WorldObjectSelected[i] = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Flags(4), c.flags);
    EXPECT_EQ(Scene.Focus, c.focus);
    EXPECT_EQ(TOGGLE_SELECTION, c.selectionAfter);
    EXPECT_EQ(TOGGLE_ADDED, 0);
  }
}

TEST_F(SelectionLines, AddedObjectsByScript) {
  MakeScene(2, 4);
  const char* scripts[] = {"OPEN door", nullptr, "LOOP spin", nullptr};
  for (int i = 0; i < 4; ++i) Scene.Added[i]->AnimString = scripts[i] ? strdup(scripts[i]) : nullptr;
  const struct {
    const char* line;
    std::vector<int> flags;
    int focus;  // -1: no match, modes kept
  } cases[] = {
      {"SELECTADDEDBYSCRIPT door", {1, 0, 0, 0}, 0},   {"SELECTADDEDBYSCRIPT", {1, 0, 1, 0}, 2},
      {"SELECTADDEDBYSCRIPTLESS door", {0, 0, 1, 0}, 2}, {"SELECTADDEDWITHOUTSCRIPT anything", {0, 1, 0, 1}, 3},
      {"SELECTADDEDBYSCRIPT walk", {0, 0, 0, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    Scene.Focus = 1;
    for (int i = 0; i < 4; ++i) WorldObjectSelected[i] = 1;
    ClearChanged();
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Flags(4), c.flags);
    EXPECT_EQ(Scene.Focus, c.focus < 0 ? 1 : c.focus);
    EXPECT_EQ(TOGGLE_ADDED, c.focus < 0 ? 0 : 1);
    EXPECT_EQ(TOGGLE_SELECTION, c.focus < 0 ? 0 : 1);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
    EXPECT_EQ(Scene.Added[3]->Modified, 1);
  }
  // Every added object scripted: both modes kept, the flags cleared.
  Scene.Added[1]->AnimString = strdup("x");
  Scene.Added[3]->AnimString = strdup("y");
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("SELECTADDEDWITHOUTSCRIPT"), 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Flags(4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(SelectionLines, InteriorWorldObjects) {
  MakeScene(4, 2);
  Scene.World[1]->Status = 2;
  Scene.World[3]->Status = 1;
  TOGGLE_ADDED = 1;
  EXPECT_EQ(Run("ALLINTERIOR"), 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(Flags(4), (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(SelectionLines, InversionTwiceRestores) {
  MakeScene(5, 0);
  const std::vector<int> start = {0, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) WorldObjectSelected[i] = start[i];
  EXPECT_EQ(Run("INVSELECTION"), 1);
  EXPECT_EQ(Flags(5), (std::vector<int>{1, 0, 0, 1, 0}));
  EXPECT_EQ(Run("INVSELECTION"), 1);
  EXPECT_EQ(Flags(5), start);
}

TEST_F(SelectionLines, ExchangeOfCurrentAndPrevious) {
  MakeScene(6, 3);
  CObject3D* two = Scene.World[2];
  CObject3D* five = Scene.World[5];
  Scene.Focus = 2;
  Scene.FocusOld = 5;
  ClearChanged();
  EXPECT_EQ(Run("XCHG"), 1);  // acted: the line is accepted
  EXPECT_EQ(Scene.World[2], five);
  EXPECT_EQ(Scene.World[5], two);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, 5);
  EXPECT_EQ(two->Modified, 1);
  EXPECT_EQ(five->Modified, 1);

  const std::vector<CObject3D*> world(Scene.World, Scene.World + 6);
  const struct {
    int selection, added, focus, previous;
  } refused[] = {{1, 0, 2, 5}, {0, 0, 2, 6}, {0, 0, -1, 5}, {0, 1, 2, 5}};
  for (const auto& c : refused) {
    TOGGLE_SELECTION = c.selection;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    EXPECT_EQ(Run("XCHG"), 0);
    EXPECT_EQ(std::vector<CObject3D*>(Scene.World, Scene.World + 6), world);
  }
  // In the added table.
  CObject3D* a0 = Scene.Added[0];
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = 1;
  Scene.Focus = 2;
  Scene.FocusOld = 0;
  EXPECT_EQ(Run("XCHG"), 1);
  EXPECT_EQ(Scene.Added[2], a0);
}

// ---- Face tag generators ------------------------------------------------------

class TagGenerators : public LinesTest {
 protected:
  CObject3D* Current(int faces) {
    CObject3D* o = Strip(faces);
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    return o;
  }
};

TEST_F(TagGenerators, RandomPartsOfTheFaces) {
  const struct {
    const char* line;
    int faces;
    size_t tagged;
    int draws;
  } cases[] = {
      {"SETTAG15 100", 7, 1, 56},  {"SETTAG110 100", 25, 2, 25 + 625}, {"SETTAG110 3", 9, 0, 90},
      {"SETTAG15 0", 4, 0, 20},    {"SETTAG15 65000", 50, 10, 2550},   {"SETTAG15 7", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = Current(c.faces);
    for (int f = 0; f < c.faces; ++f) o->Faces[f].tag2 = 1;
    pos_RAND = 4242;
    EXPECT_EQ(Run(c.line), 1);
    int seed = 0;
    sscanf(c.line + 9, "%d", &seed);
    EXPECT_EQ(pos_RAND, (seed + c.draws) % 65536);
    EXPECT_EQ(TaggedFaces(o).size(), c.tagged);
    EXPECT_EQ(o->Modified, 1);
  }
}

TEST_F(TagGenerators, KnownFacesOfASeed) {
  // Worked out apart from the code, from the classic generator's outputs (41, 18467, 6334 ...):
  // the pool order, the n x n stir on low bytes of 129 or more, the first n/q.
  const struct {
    const char* line;
    int faces;
    std::set<int> tagged;
  } cases[] = {
      {"SETTAG110 0", 25, {11, 20}},
      {"SETTAG15 100", 7, {6}},
      {"SETTAG15 1234", 60, {6, 7, 8, 16, 23, 25, 28, 30, 34, 50, 51, 55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = Current(c.faces);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TaggedFaces(o), c.tagged);
  }
}

TEST_F(TagGenerators, SameSeedSameFaces) {
  CObject3D* o = Current(60);
  EXPECT_EQ(Run("SETTAG15 1234"), 1);
  const std::set<int> first = TaggedFaces(o);
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(Run("SETTAG15 999"), 1);
  EXPECT_NE(TaggedFaces(o), first);
  EXPECT_EQ(Run("SETTAG15 1234"), 1);
  EXPECT_EQ(TaggedFaces(o), first);
  // Seeds outside the table are taken modulo 65,536.
  const struct {
    const char* line;
    const char* same;
  } seeds[] = {{"SETTAG15 66770", "SETTAG15 1234"},
               {"SETTAG15 -64302", "SETTAG15 1234"},
               {"SETTAG110 -1", "SETTAG110 65535"},
               {"SETTAG110 2147483647", "SETTAG110 65535"}};
  for (const auto& s : seeds) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(Run(s.same), 1);
    const std::set<int> expected = TaggedFaces(o);
    const int end = pos_RAND;
    EXPECT_EQ(Run(s.line), 1);
    EXPECT_EQ(TaggedFaces(o), expected);
    EXPECT_EQ(pos_RAND, end);
  }
}

TEST_F(TagGenerators, NoTargetNoTags) {
  CObject3D* o = Current(20);
  o->Faces[3].tag2 = 1;
  const struct {
    int selection, focus;
  } cases[] = {{1, 0}, {0, -1}, {0, 1}};
  for (const auto& c : cases) {
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    for (const char* line : {"SETTAG15 5", "SETTAG110 5", "SETTAGNORMALRADIUS"}) {
      SCOPED_TRACE(line);
      pos_RAND = 17;
      EXPECT_EQ(Run(line), 0);
      EXPECT_EQ(pos_RAND, 17);
      EXPECT_EQ(TaggedFaces(o), (std::set<int>{3}));
    }
  }
  Empty();
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(Run("SETTAG15 5"), 0);
  EXPECT_STREQ(POK_INFO_Text, "There is nothing to do with your selection.");
}

TEST_F(TagGenerators, FacesTurnedAwayFromTheCentre) {
  const struct {
    bool added;
    int kind;
    bool all;  // every face tagged, else none
  } cases[] = {{true, 2, true}, {true, 0, true}, {false, 2, false}, {false, 1, false}, {false, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.added) + " " + std::to_string(c.kind));
    Empty();
    CObject3D* sphere = new CObject3D;
    sphere->Sphere(2, 16);
    sphere->Status = c.kind;
    if (c.added) {
      Scene.World[0] = Cube(1);
      Scene.Added[0] = sphere;
      Scene.nbAdded = 1;
    } else {
      Scene.World[0] = sphere;
    }
    Scene.nbWorld = 1;
    TOGGLE_ADDED = c.added ? 1 : 0;
    Scene.Focus = 0;
    ASSERT_GT(sphere->nFaces, 0);
    sphere->Faces[0].tag2 = c.all ? 0 : 1;
    EXPECT_EQ(Run("SETTAGNORMALRADIUS"), 1);
    EXPECT_EQ(TaggedFaces(sphere).size(), c.all ? (size_t)sphere->nFaces : 0u);
  }
}

TEST_F(TagGenerators, FacesOnOneSlot) {
  CObject3D* o = Current(6);
  const short slots[] = {3, 0, 3, -1, 7, 0};
  for (int f = 0; f < 6; ++f) o->Faces[f].nT = slots[f], o->Faces[f].tag2 = f == 4;
  const struct {
    const char* line;
    int selection;
    std::set<int> tagged;
  } cases[] = {{"FACES SETTAGTEX 3", 0, {0, 2}},
               {"FACES SETTAGTEX 3", 1, {0, 2}},  // the current object, whatever the mode
               {"FACES SETTAGTEX -1", 0, {3}},
               {"FACES SETTAGTEX", 0, {1, 5}},
               {"FACES SETTAGTEX 9", 0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TOGGLE_SELECTION = c.selection;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TaggedFaces(o), c.tagged);
  }
  Scene.Focus = 3;
  EXPECT_EQ(Run("FACES SETTAGTEX 7"), 1);
  EXPECT_TRUE(TaggedFaces(o).empty());
}

// Faces 0 and 3 on a 4 x 4 texture with one clear texel, 1 on one whose texel
// has alpha 16 (not clear), 2 on a slot outside the table, 4 on an empty slot.
TEST_F(TagGenerators, FacesWhoseTextureShowsTransparency) {
  struct SlotPixels {
    int slot, alpha;
  } slots[] = {{1, 15}, {2, 16}};
  for (const SlotPixels& s : slots) {
    TextureSlot& t = Scene.Textures[s.slot];
    t.Pixels = (unsigned char*)calloc(4 * 4 * 4, 1);
    for (int i = 0; i < 16; ++i) t.Pixels[4 * i + 3] = (unsigned char)(i == 5 ? s.alpha : 255);
    t.Width = t.Height = 4, t.Present = 1;
  }
  CObject3D* o = Current(5);
  const short nt[] = {1, 2, 448, 1, 4};
  for (int f = 0; f < 5; ++f) o->Faces[f].nT = nt[f], o->Faces[f].tag2 = 1;
  // Every three consecutive points map to the same large triangle, which
  // covers texel (1, 1).
  const CVector2 corners[3] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}};
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Map = corners[v % 3];
  o->Modified = 0;
  EXPECT_EQ(Run("SETTAGALPHA"), 1);
  EXPECT_EQ(TaggedFaces(o), (std::set<int>{0, 3}));
  EXPECT_EQ(o->Modified, 1);
  // Multiple selection and an empty scene refuse, the latter with the message.
  ClearTagsOf(o);
  TOGGLE_SELECTION = 1;
  EXPECT_EQ(Run("SETTAGALPHA"), 0);
  EXPECT_TRUE(TaggedFaces(o).empty());
  TOGGLE_SELECTION = 0;
  for (const SlotPixels& s : slots) {
    free(Scene.Textures[s.slot].Pixels);
    Scene.Textures[s.slot] = TextureSlot{};
  }
  Empty();
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(Run("SETTAGALPHA"), 0);
  EXPECT_STREQ(POK_INFO_Text, "There is nothing to do with your selection.");
}

// ---- Randomising, alpha tessellation, vertical orientation ----

// RANDOMIZE forms jitter from the rewound random table: twice the same result,
// wherever the table stood; the stronger forms move the vertices further.
TEST_F(TagGenerators, RandomizeRepeatsItself) {
  const char* const lines[] = {"RANDOMIZE05", "RANDOMIZE", "RANDOMIZE2", "RANDOMIZE4"};
  float last = 0;
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::string first;
    float moved = 0;
    for (int pass = 0; pass < 2; ++pass) {
      Empty();
      CObject3D* o = Current(8);
      CObject3D* copy = o->Duplicate2();
      pos_RAND = pass ? 999 : 3;
      EXPECT_EQ(Run(line), 1);
      if (pass)
        EXPECT_EQ(SceneTablesText(Scene), first);
      else
        first = SceneTablesText(Scene);
      for (int i = 0; i < o->nVertices; ++i) moved += (o->Vertices[i].Stok - copy->Vertices[i].Stok).Norme();
      DeleteObject(copy);
    }
    EXPECT_GT(moved, last);
    last = moved;
  }
}

TEST_F(TagGenerators, AlphaTessKeepsThePlacementAndClearsTheMarks) {
  for (const char* line : {"ALPHATESS", "ALPHATESSHIGH"}) {
    SCOPED_TRACE(line);
    Empty();
    CObject3D* o = Current(8);
    o->Coo = CVector{1, 2, 3};
    o->Faces[2].tag2 = 1;
    kit::ClearLog();
    EXPECT_EQ(Run(line), 1);
    EXPECT_STREQ(LastCommandLog(), "");
    const CObject3D* n = Scene.World[Scene.Focus];
    EXPECT_EQ(n->Coo.x + 10 * n->Coo.y + 100 * n->Coo.z, 321.0f);
    for (int f = 0; f < n->nFaces; ++f) EXPECT_EQ(n->Faces[f].tag + n->Faces[f].tag2, 0) << f;
  }
}

// ---- Round trips ---------------------------------------------------------------

class SelectionRoundTrip : public CommandFixture {
 protected:
  // The scene the logged lines build, through the replay.
  void Build(std::initializer_list<const char*> lines) {
    for (const char* line : lines) ASSERT_TRUE(ScriptEditLogAdd(line)) << line;
    CommandHelpers::Run(40213);
  }
  // The scene after the editor's commands, against the one their log rebuilds.
  void ExpectReplaySame(const std::string& after) {
    CommandHelpers::Run(40213);
    EXPECT_EQ(SceneTablesText(Scene), after);
  }
};

TEST_F(SelectionRoundTrip, Alignments) {
  const struct {
    int id;
    const char* line;
  } cases[] = {{40225, "ALIGNX"}, {40226, "ALIGNY"}, {40227, "ALIGNZ"}, {347, "ALIGNMX"}, {348, "ALIGNMY"}, {349, "ALIGNMZ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reset();
    Build({"ADD CUBE 1.000 2.000 3.000", "ADD CUBE 4.000 1.000 2.000", "SELECTED 0"});
    ASSERT_EQ(Scene.nbWorld, 2);
    ASSERT_EQ(Scene.Focus, 0);
    ASSERT_EQ(Scene.FocusOld, 1);
    const std::string before = SceneTablesText(Scene);
    CommandHelpers::Run(c.id);
    EXPECT_EQ(LastLog(), c.line);
    const std::string after = SceneTablesText(Scene);
    EXPECT_NE(after, before);
    ExpectReplaySame(after);
  }
}

TEST_F(SelectionRoundTrip, ExchangeAndSelectionModes) {
  Build({"ADD CUBE 1.000 1.000 1.000", "ADD CUBE 2.000 2.000 2.000", "ADD CUBE 3.000 3.000 3.000", "SELECTED 2",
         "SELECTED 0"});
  ASSERT_EQ(Scene.nbWorld, 3);
  CommandHelpers::Run(40096);
  EXPECT_EQ(LastLog(), "FACES SELECT");
  ASSERT_EQ(Scene.FacesMode, 1);
  // The faces the picking would log.
  ASSERT_TRUE(ScriptEditLogAdd("TAG 3 7 11"));
  script_command("TAG 3 7 11", &Scene);
  ASSERT_EQ(TaggedFaces(Scene.World[0]), (std::set<int>{3, 7, 11}));
  CommandHelpers::Run(40202);  // the tagged faces' corners become the vertex selection
  EXPECT_EQ(LastLog(), "VERTICES SELECT");
  ASSERT_EQ(Scene.VertexTagsMode, 1);
  CommandHelpers::Run(57278);
  EXPECT_EQ(LastLog(), "XCHG");
  ASSERT_EQ(TaggedVertices(Scene.World[2]).size(), 9u);
  ExpectReplaySame(SceneTablesText(Scene));
}

TEST_F(SelectionRoundTrip, WholeTableSelectionsFeedAnEdit) {
  // The menu's selections, then object 1's flag turned, then the faces of the
  // selected objects turned over.
  const struct {
    std::vector<int> ids;
    std::vector<std::string> lines;
    std::vector<int> turned;
  } cases[] = {
      {{516}, {"ALLWORLD"}, {1, 0, 1}},                    // every world object
      {{640}, {"ALLINTERIOR"}, {1, 0, 0}},                 // not the grid, whose kind is 2
      {{516, 628}, {"ALLWORLD", "INVSELECTION"}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Reset();
    Build({"ADD CUBE 1.000 1.000 1.000", "ADD CUBE 2.000 2.000 2.000", "ADD GRID 8 6 4"});
    ASSERT_EQ(Scene.nbWorld, 3);
    std::vector<int> before;
    for (int i = 0; i < 3; ++i) before.push_back(Scene.World[i]->Faces[0].v1);
    const int from = (int)Log().size();
    for (int id : c.ids) CommandHelpers::Run(id);
    EXPECT_EQ(Log(from), c.lines);
    ASSERT_TRUE(ScriptEditLogAdd("WOS 1"));
    script_command("WOS 1", &Scene);
    ASSERT_TRUE(ScriptEditLogAdd("INVNORMALS"));
    script_command("INVNORMALS", &Scene);
    std::vector<int> turned;
    for (int i = 0; i < 3; ++i) turned.push_back(Scene.World[i]->Faces[0].v1 != before[i]);
    EXPECT_EQ(turned, c.turned);
    ExpectReplaySame(SceneTablesText(Scene));
  }
}

}  // namespace
