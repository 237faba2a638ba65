// The keyed edits of the mapping edition on a fixed box: the projections and
// alignments against the python transcription in the fixtures, the average,
// save, restore and collapse with their commits, the picked-face highlight, the
// selection keys, the divisions by zero, and the edits taking no undo record.
#include <math.h>
#include <string.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../support/fixture.h"
#include "editor/selection/mapperedit.h"
#include "editor/selection/mapperkeys.h"
#include "editor/state/extra_input.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "view_fixture.h"

namespace mapperkeys_test {

enum { SHIFT = 329, COMMAND = 338, UP = 256, DOWN = 257, LEFT = 258, RIGHT = 259, SLOT = 3 };

// The box of make_mapping.py: vertex 7 untagged, face 4 selected as 2, face 5
// not selected.
const float POSITIONS[8][3] = {{-1, 0, -0.5f}, {3, 0, -0.5f}, {-1, 2, -0.5f}, {3, 1.1f, -0.2f},
                               {-1, 0, 0.5f},  {2.2f, 0.4f, 0.5f}, {-0.3f, 1.5f, 0.1f}, {3, 2, 0.5f}};
const float MAPPING[8][2] = {{0.31f, 0.3f}, {-0.25f, 0.7f}, {0.3f, -0.6f}, {1.73f, 0.05f},
                             {-1.41f, 2.22f}, {0.9f, 0.125f}, {0.55f, -0.93f}, {0.2f, 0.4f}};
const int FACES[6][3] = {{1, 3, 7}, {0, 1, 5}, {4, 5, 7}, {2, 3, 6}, {0, 2, 4}, {0, 4, 6}};
const float NORMALS[6][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0.6f, 0.6f, 0.2f}, {-0.2f, 0.7f, -0.7f}, {-1, 0, 0}};
const short SELECTED[6] = {1, 1, 1, 1, 2, 0};
// Average mapping of the tagged vertices 0 to 6.
const float AVERAGE[2] = {2.13f / 7, 1.865f / 7};

CObject3D* Box() {
  CObject3D* o = new CObject3D;
  o->Init(8, 6);
  for (int i = 0; i < 8; ++i) {
    o->Vertices[i].Stok = CVector{POSITIONS[i][0], POSITIONS[i][1], POSITIONS[i][2]};
    o->Vertices[i].Map = CVector2{MAPPING[i][0], MAPPING[i][1]};
  }
  for (int f = 0; f < 6; ++f) {
    o->Faces[f].Init(FACES[f][0], FACES[f][1], FACES[f][2]);
    o->Faces[f].Norm = CVector{NORMALS[f][0], NORMALS[f][1], NORMALS[f][2]};
    o->Faces[f].tag2 = SELECTED[f];
    o->Faces[f].nT = SLOT;
  }
  o->SetFaces();
  o->SetF012();
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  return o;
}

// Case name to the eight mappings of a fixture file.
std::map<std::string, std::vector<CVector2>> ReadCases(const char* file) {
  std::map<std::string, std::vector<CVector2>> cases;
  std::ifstream in(FixturePath(std::string("painting/mapping/") + file));
  std::string name;
  int vertex;
  float u, v;
  while (in >> name >> vertex >> u >> v) {
    std::vector<CVector2>& m = cases[name];
    if (vertex >= 0 && vertex < 8 && (int)m.size() == vertex) m.push_back(CVector2{u, v});
  }
  return cases;
}

void ExpectMapping(const CObject3D* o, const std::vector<CVector2>& want, const char* what) {
  ASSERT_EQ(want.size(), (size_t)o->nVertices) << what;
  for (int i = 0; i < o->nVertices; ++i) {
    EXPECT_NEAR(o->Vertices[i].Map.u, want[i].u, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(o->Vertices[i].Map.v, want[i].v, 1e-5) << what << " vertex " << i;
  }
}

std::vector<CVector2> Original() {
  std::vector<CVector2> m;
  for (const float* p : MAPPING) m.push_back(CVector2{p[0], p[1]});
  return m;
}

std::set<int> TaggedVertices(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) s.insert(i);
  return s;
}

class MapperKeys : public ViewTest {
 protected:
  CObject3D* o = nullptr;

  void SetUp() override {
    ViewTest::SetUp();
    SaveCoo[0] = SaveCoo[1] = 0;
    activated = 0;
    str_Attention[0] = 0;
    o = Box();
    AddWorld(o);
    MapperEditOpen(o);
    o->Vertices[7].tag = 0;
  }

  void TearDown() override {
    memset(&Scene.Textures[SLOT], 0, sizeof Scene.Textures[SLOT]);
    MAPPEREDIT_MANIA = 0;
    ViewTest::TearDown();
  }

  // The slot as loaded, of the given size, without pixels.
  static void Texture(int w, int h) {
    Scene.Textures[SLOT].Present = 1;
    Scene.Textures[SLOT].Width = w;
    Scene.Textures[SLOT].Height = h;
  }

  // The committed copy equals the mapping on every vertex.
  void ExpectCommitted(const char* what) {
    const CVector2* saved = MapperEditSaved(o);
    ASSERT_NE(saved, nullptr);
    for (int i = 0; i < o->nVertices; ++i) {
      EXPECT_EQ(saved[i].u, o->Vertices[i].Map.u) << what << " vertex " << i;
      EXPECT_EQ(saved[i].v, o->Vertices[i].Map.v) << what << " vertex " << i;
    }
  }
};

// P per face, Shift+P from the view and O around the view axis, and the keys 1
// to 6 on a 256 x 64 texture, as the python transcription gives them.
TEST_F(MapperKeys, ProjectionsAndAlignmentsMatchTheFixtures) {
  auto cases = ReadCases("projected.txt");
  for (auto& c : ReadCases("aligned.txt")) cases.insert(c);
  ASSERT_EQ(cases.size(), 17u);
  const std::map<std::string, CVector> views = {{"x", {-2, 0.5f, 0.25f}}, {"y", {0.3f, 1.5f, -0.2f}},
                                                {"z", {0.1f, -0.2f, 1}},  {"zx", {0.3f, 0.1f, -1}},
                                                {"tie", {1, -1, 1}}};
  Texture(256, 64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    for (int i = 0; i < 8; ++i) o->Vertices[i].Map = CVector2{MAPPING[i][0], MAPPING[i][1]};
    MapperEditCommit(o);
    const std::string name = c.first, kind = name.substr(0, name.find('_')), arg = name.substr(name.find('_') + 1);
    int key = 0;
    if (kind == "planar") {
      key = 'p';
    } else if (kind == "view" || kind == "around") {
      key = kind == "view" ? 'P' : 'o';
      TabKeys[SHIFT] = kind == "view";
      Camera = CVector{0, 0, 0};
      Target = views.at(arg);
    } else if (kind == "align") {
      key = arg == "4" ? '1' : arg == "8" ? '2' : arg == "16" ? '3' : '4';
    } else {
      key = arg == "2" ? '5' : '6';
    }
    TabKeys[key] = 1;
    activated = 0;
    MapperEditKeys(o);
    EXPECT_EQ(TabKeys[key], 0);
    EXPECT_EQ(activated, 1);
    TabKeys[SHIFT] = 0;
    ExpectMapping(o, c.second, name.c_str());
    ExpectCommitted(name.c_str());
  }
  // Aligning by 4 on 256 texels: 79.36 texels to 76.36, 76.8 and -0.25 (192) stay.
  EXPECT_FLOAT_EQ(cases["align_4"][0].u, 76.36f / 256);
  EXPECT_FLOAT_EQ(cases["align_4"][1].u, -0.25f);
  EXPECT_FLOAT_EQ(cases["align_4"][2].u, 0.3f);
}

// M, S, R, A and W with the arrows on the tagged vertices 0 to 6; each clears
// its keys and commits what it wrote.
TEST_F(MapperKeys, KeyedEditsWriteAndCommit) {
  const float sx = 0.4f, sy = 0.6f, e = 0.05f;
  const CVector2 first{sx, sy - e}, second{sx + e, sy + e}, third{sx - e, sy + e};
  struct Row {
    const char* name;
    std::vector<int> keys;
    bool untagAll;
    std::vector<CVector2> want;  // empty: unchanged
    float saveCoo[2];
    const char* message;
  };
  std::vector<CVector2> average(7, CVector2{AVERAGE[0], AVERAGE[1]}), saved(7, CVector2{sx, sy});
  average.push_back(CVector2{0.2f, 0.4f});
  saved.push_back(CVector2{0.2f, 0.4f});
  std::vector<CVector2> left, down;
  for (int i = 0; i < 8; ++i) {
    left.push_back(CVector2{i < 7 ? 0 : MAPPING[i][0], MAPPING[i][1]});
    down.push_back(CVector2{MAPPING[i][0], i < 7 ? 1 : MAPPING[i][1]});
  }
  const Row rows[] = {
      {"average", {'m'}, false, average, {sx, sy}, ""},
      {"save", {'S'}, false, {}, {AVERAGE[0], AVERAGE[1]}, ""},
      {"save with none tagged", {'s'}, true, {}, {sx, sy}, ""},
      {"average with none tagged", {'M'}, true, {}, {sx, sy}, ""},
      {"restore", {'r'}, false, saved, {sx, sy}, ""},
      // The last selected face writing a corner wins; face 5 is not selected.
      {"collapse", {'a'}, false, {first, second, second, second, third, second, third, third}, {sx, sy}, ""},
      {"edges", {'w', LEFT}, false, left, {sx, sy}, ""},
      {"edges", {'W', DOWN}, false, down, {sx, sy}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (int i = 0; i < 8; ++i) {
      o->Vertices[i].Map = CVector2{MAPPING[i][0], MAPPING[i][1]};
      o->Vertices[i].tag = !r.untagAll && i < 7;
    }
    MapperEditCommit(o);
    SaveCoo[0] = sx, SaveCoo[1] = sy;
    str_Attention[0] = 0;
    for (int k : r.keys) TabKeys[k] = 1;
    MapperEditKeys(o);
    EXPECT_EQ(TabKeys[r.keys.back()], 0);
    TabKeys[r.keys[0]] = 0;
    ExpectMapping(o, r.want.empty() ? Original() : r.want, r.name);
    ExpectCommitted(r.name);
    EXPECT_FLOAT_EQ(SaveCoo[0], r.saveCoo[0]);
    EXPECT_FLOAT_EQ(SaveCoo[1], r.saveCoo[1]);
    EXPECT_STREQ(str_Attention, r.message);
  }
}

// D detaches the faces whose three corners are tagged: the current object is
// replaced by one where they have vertices of their own; the keys after D act
// on it.
TEST_F(MapperKeys, DetachGivesTheTaggedFacesVerticesOfTheirOwn) {
  for (int i = 0; i < 8; ++i) o->Vertices[i].tag = i < 7;
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  ASSERT_EQ(Scene.World[0], o);
  const int vertices = o->nVertices, faces = o->nFaces;
  str_Attention[0] = 0;
  TabKeys['d'] = 1;
  MapperEditKeys(o);
  EXPECT_EQ(TabKeys['d'], 0);
  CObject3D* made = Scene.World[0];
  ASSERT_NE(made, o) << "the result took the object's place";
  o = made;
  EXPECT_EQ(made->nFaces, faces);
  EXPECT_GT(made->nVertices, vertices) << "the detached faces' corners are new vertices";
  EXPECT_EQ(activated, 1);
  EXPECT_STREQ(str_Attention, "");
}

// Ctrl+A tags the whole edited set (without collapsing), and 1 then aligns it:
// vertex 7 too.
TEST_F(MapperKeys, SelectAllThenAlignTakesTheEditedSet) {
  Texture(256, 64);
  for (int i = 1; i < 8; ++i) o->Vertices[i].tag = 0;
  TabKeys[COMMAND] = TabKeys['a'] = 1;
  MapperEditKeys(o);
  EXPECT_EQ(TabKeys['a'] + TabKeys[COMMAND], 0);
  EXPECT_EQ(TaggedVertices(o), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  ExpectMapping(o, Original(), "not collapsed");
  TabKeys['1'] = 1;
  MapperEditKeys(o);
  std::vector<CVector2> want = ReadCases("aligned.txt")["align_4"];
  ASSERT_EQ(want.size(), 8u);
  // 51.2 texels to 48.2 and 25.6 rows to 24.6.
  want[7] = CVector2{0.2f - 3.0f / 256, 0.4f - 1.0f / 64};
  ExpectMapping(o, want, "aligned");
}

// Without a loaded slot the alignment and the halving change nothing but are handled.
TEST_F(MapperKeys, AlignmentWithoutTextureChangesNothing) {
  for (int key : {'1', '4', '5', '6'}) {
    TabKeys[key] = 1;
    activated = 0;
    MapperEditKeys(o);
    EXPECT_EQ(TabKeys[key], 0) << (char)key;
    EXPECT_EQ(activated, 1) << (char)key;
    ExpectMapping(o, Original(), "no texture");
  }
}

// A box flat in z: P and O give 0 across the flat side, 0 / 0 gives r = 0
// (u 0.5) and 1 / 0 gives u 1.
TEST_F(MapperKeys, FlatSidesAndZeroRatios) {
  CObject3D* flat = PixelMesh({{100, 100}, {612, 100}, {100, 484}}, {{0, 1, 2}});
  flat->Faces[0].tag2 = 1;
  AddWorld(flat);
  MapperEditOpen(flat);
  struct Row {
    int key;
    CVector normal, view;
    float want[3][2];
  } rows[] = {
      {'p', {1, 0, 0}, {0, 0, 1}, {{0, 0}, {0, 0}, {0, 1}}},
      {'p', {0, -1, 0}, {0, 0, 1}, {{0, 0}, {0, 1}, {0, 0}}},
      {'o', {0, 0, -1}, {0, 0, 1}, {{0.5f, 0}, {0.5f, 0}, {0.5f, 1}}},
      {'o', {0, 0, -1}, {0, 1, 0.5f}, {{0.5f, 0}, {0.5f, 0}, {1, 1}}},
  };
  for (const Row& r : rows) {
    flat->Faces[0].Norm = r.normal;
    Camera = CVector{0, 0, 0};
    Target = r.view;
    TabKeys[r.key] = 1;
    MapperEditKeys(flat);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(flat->Vertices[i].Map.u, r.want[i][0], 1e-6) << (char)r.key << " vertex " << i;
      EXPECT_NEAR(flat->Vertices[i].Map.v, r.want[i][1], 1e-6) << (char)r.key << " vertex " << i;
    }
  }
}

// F or the left button over the picked faces toggles their highlight and tags
// their corners; with Shift the whole parallel region connected to the first
// picked face. Over no picked face nothing happens.
TEST_F(MapperKeys, PickedFacesToggleTheirHighlight) {
  // Faces 0 to 2 parallel in a strip, 3 turned and joined to 2, 4 parallel but apart.
  CObject3D* strip = PixelMesh({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 20}, {10, 20}, {50, 50}, {60, 50}, {50, 60}},
                               {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}, {6, 7, 8}});
  strip->Faces[3].Norm = CVector{1, 0, 0};
  for (int f = 0; f < 5; ++f) strip->Faces[f].tag2 = 1;
  AddWorld(strip);
  MapperEditOpen(strip);
  struct Row {
    const char* name;
    int picked;  // -1 none
    bool shift, button;
    short before;  // every face's highlight
    std::set<int> toggled;
    std::set<int> tagged;
  } rows[] = {
      {"F over none", -1, false, false, 0, {}, {}},
      {"Shift+F over none", -1, true, false, 0, {}, {}},
      {"F", 1, false, false, 0, {1}, {1, 2, 3}},
      {"button", 1, false, true, 1, {1}, {1, 2, 3}},
      {"Shift+F", 1, true, false, 2, {0, 1, 2}, {0, 1, 2, 3, 4}},
      {"Shift+button", 3, true, true, -1, {3}, {3, 4, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (int f = 0; f < 5; ++f) {
      strip->Faces[f].flags = r.before;
      strip->Faces[f].tag3 = f == r.picked;
    }
    for (int i = 0; i < strip->nVertices; ++i) strip->Vertices[i].tag = 0;
    memset(MapperEditEdited(strip), 0, strip->nVertices);
    TabKeys['f'] = !r.button;
    TabKeys[SHIFT] = r.shift;
    Bouton[0] = r.button;
    MapperEditKeys(strip);
    const short flipped = (r.before & 1) == 0 ? 1 : 0;
    for (int f = 0; f < 5; ++f) EXPECT_EQ(strip->Faces[f].flags, r.toggled.count(f) ? flipped : r.before) << f;
    EXPECT_EQ(TaggedVertices(strip), r.tagged);
    const unsigned char* edited = MapperEditEdited(strip);
    for (int i = 0; i < strip->nVertices; ++i) EXPECT_EQ(edited[i], r.tagged.count(i) ? 1 : 0) << i;
    const bool used = r.picked >= 0;
    EXPECT_EQ(TabKeys['f'], used ? 0 : !r.button);
    EXPECT_EQ(Bouton[0], used ? 0 : (int)r.button);
    EXPECT_EQ(TabKeys[SHIFT], used ? 0 : (int)r.shift);
    TabKeys['f'] = TabKeys[SHIFT] = Bouton[0] = 0;
  }
  // Ctrl+F over a picked face selects only its corners and leaves its highlight.
  for (int f = 0; f < 5; ++f) strip->Faces[f].flags = 0, strip->Faces[f].tag3 = f == 1;
  for (int i = 0; i < strip->nVertices; ++i) strip->Vertices[i].tag = i == 6;
  TabKeys['f'] = TabKeys[338] = 1;
  MapperEditKeys(strip);
  EXPECT_EQ(TaggedVertices(strip), (std::set<int>{1, 2, 3}));
  for (int f = 0; f < 5; ++f) EXPECT_EQ(strip->Faces[f].flags, 0) << f;
  EXPECT_EQ(TabKeys['f'] + TabKeys[338], 0);
}

// Through the mode's frame: the keys take no undo record, and a restore after
// a move to the edge gives the saved scene back byte for byte.
TEST_F(MapperKeys, FrameEditsTakeNoUndoRecord) {
  MAPPEREDIT_MANIA = 1;
  mappereditmania[0] = mappereditmania[1] = 0;
  Scene.Focus = 0;
  TempDir dir;
  auto frame = [&](std::vector<int> keys) {
    for (int k : keys) TabKeys[k] = 1;
    Mappermania();
    for (int k : keys) TabKeys[k] = 0;
  };
  const int undos = nb_Undo;
  frame({'m'});
  EXPECT_EQ(activated, 1);
  const std::vector<unsigned char> s0 = SavedScene(dir, "s0.qel");
  frame({'s'});
  frame({'w', RIGHT});
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.u, 1);
  EXPECT_NE(SavedScene(dir, "s1.qel"), s0);
  frame({'r'});
  EXPECT_EQ(SavedScene(dir, "s2.qel"), s0);
  EXPECT_EQ(nb_Undo, undos);
}

}  // namespace mapperkeys_test
