// The replication dialogs and their operations: copies on a grid, over a
// shuffled lattice, as a fractal tree and along the shaping path; the template
// rule, the registration of each copy, the logged lines and the bounds.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log
#include "editor/core/undo/undo.h"     // Required for: InsertUndo(), nb_Undo
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/fractal.h"
#include "editor/dialogs/replication.h"
#include "editor/dialogs/shaped.h"
#include "editor/state/banks.h"          // Required for: Bank_Object
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, LOCAL_CREATE_OBJECT, SHAPING
#include "editor/state/messages.h"       // Required for: str_Attention
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "foundation/random.h"           // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "platform/kit/drive.h"  // Required for: ControlTree()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

// A template whose radius is exactly r: three vertices on the axes, one face.
CObject3D* Tripod(float r) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(r, 0, 0);
  o->Vertices[1].Stok.Init(0, r, 0);
  o->Vertices[2].Stok.Init(0, 0, r);
  o->Faces[0].Init(0, 1, 2);
  return o;
}

CObject3D* Box(float side) {
  CObject3D* o = new CObject3D;
  o->Cube2i(side, side, side);
  return o;
}

float Dist(const CVector& a, const CVector& b) { return (a - b).Norme(); }

class ReplicationTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = {POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed, FRACTAL_DEPTH,
              FRACTAL_NUMBERS, FRACTAL_PERCENT,   FRACTAL_SEED,      BANK_OBJ_NUMBER};
    savedBase_ = LOCAL_CREATE_OBJECT;
    Empty();
    LOCAL_CREATE_OBJECT = kBase;
    BANK_OBJ_NUMBER = -1;
    TOGGLE_ADDED = 0;
    initrandom();
  }
  void TearDown() override {
    Empty();
    POPULATED_scale = saved_[0], POPULATED_numbers = saved_[1], POPULATED_density = saved_[2];
    POPULATED_seed = saved_[3], FRACTAL_DEPTH = saved_[4], FRACTAL_NUMBERS = saved_[5];
    FRACTAL_PERCENT = saved_[6], FRACTAL_SEED = saved_[7], BANK_OBJ_NUMBER = saved_[8];
    LOCAL_CREATE_OBJECT = savedBase_;
    DialogTest::TearDown();
  }
  static void Empty() {
    for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    for (CObject3D*& b : Bank_Object) DeleteObject(b), b = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = 0;
    SHAPING.Free();
  }
  // A world object made current: the selection template.
  static CObject3D* Select(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    Scene.Focus = Scene.nbWorld++;
    BANK_OBJ_NUMBER = -1;
    return o;
  }
  static std::string LastLine(int back = 0) {
    const int i = nScriptEdit_Log - 1 - back;
    return i >= 0 ? ScriptEdit_Log[i] : "";
  }
  kit::TextField* Field(const char* outlet, const char* name) const { return Get<kit::TextField>(outlet, name); }
  // The line ControlTree writes for a control of the shown windows.
  static std::string TreeLine(const char* kind, const char* outlet) {
    static char tree[65536];
    kit::ControlTree(tree, sizeof tree);
    const std::string all = tree, key = std::string("  ") + kind + " " + outlet + " ";
    const size_t at = all.find(key);
    if (at == std::string::npos) return "";
    return all.substr(at + 2, all.find('\n', at) - at - 2);
  }

  const CVector kBase{1, 2, 3};
  std::vector<int> saved_;
  CVector savedBase_{0, 0, 0};
};

}  // namespace

TEST_F(ReplicationTest, DialogsShowTheirDefaults) {
  GridC();
  PopulatedC();
  FractalC();
  ShapedC();
  WarpC();
  const struct {
    const char* kind;
    const char* outlet;
    const char* starts;  // the line up to its text
    const char* ends;    // its state, for boxes
  } cases[] = {
      {"field", "value_x", "field value_x \"4\"", ""},   {"field", "value_y", "field value_y \"4\"", ""},
      {"field", "value_z", "field value_z \"4\"", ""},   {"field", "scale", "field scale \"66\"", ""},
      {"field", "numbers", "field numbers \"8\"", ""},   {"field", "density", "field density \"10\"", ""},
      {"field", "depth", "field depth \"3\"", ""},       {"check", "rayon", "check rayon \"Spread", " 0"},
  };
  for (const auto& c : cases) {
    const std::string l = TreeLine(c.kind, c.outlet);
    EXPECT_EQ(l.rfind(c.starts, 0), 0u) << l;
    EXPECT_EQ(l.substr(l.size() - strlen(c.ends)), c.ends) << l;
  }
  // Outlets of the same name in several windows: read them directly.
  EXPECT_STREQ(Field("grid", "percent")->value, "50");
  EXPECT_STREQ(Field("populated", "seed")->value, "0");
  EXPECT_STREQ(Field("fractal", "numbers")->value, "10");
  EXPECT_STREQ(Field("fractal", "percent")->value, "66");
  EXPECT_STREQ(Field("shaped", "percent")->value, "50");
  const struct {
    const char* window;
    int x, y, z;
  } boxes[] = {{"shaped", 1, 0, 0}, {"warp", 0, 1, 0}};
  for (const auto& b : boxes) {
    EXPECT_EQ(Get<kit::CheckBox>(b.window, "sX")->state, b.x) << b.window;
    EXPECT_EQ(Get<kit::CheckBox>(b.window, "sY")->state, b.y) << b.window;
    EXPECT_EQ(Get<kit::CheckBox>(b.window, "sZ")->state, b.z) << b.window;
  }
  EXPECT_EQ(orientationnement, 0);
  EXPECT_EQ(orientationnementwarp, 1);
  EXPECT_EQ(orientationnementfractal, 0);
  for (const char* w : {"grid", "populated", "fractal", "shaped", "warp"}) EXPECT_TRUE(Window(w)->visible) << w;
}

TEST_F(ReplicationTest, GridLaysCopiesOnTheLattice) {
  const struct {
    int nx, ny, nz, percent, copies;
    float stepX;  // of a template 2 wide
  } cases[] = {
      {0, 0, 0, 50, 1, 0},
      {4, 4, 4, 50, 729, 3},
      {1, 0, 0, 0, 3, 2},  // touching copies
      {1, 2, 0, 100, 15, 4},
  };
  for (const auto& c : cases) {
    Empty();
    Bank_Object[1] = Box(2);
    Bank_Object[1]->Status = 2;
    BANK_OBJ_NUMBER = 1;
    ASSERT_EQ(GRID(c.nx, c.ny, c.nz, c.percent), c.copies) << c.copies;
    ASSERT_EQ(Scene.nbWorld, c.copies);
    // The first copy is at (-nx, -ny, -nz) steps, the last at (nx, ny, nz); the middle one at the base.
    const float step = c.stepX;
    const CVector first{kBase.x - c.nx * step, kBase.y - c.ny * step, kBase.z - c.nz * step};
    EXPECT_LT(Dist(Scene.World[0]->Coo, first), 1e-4f) << c.copies;
    EXPECT_LT(Dist(Scene.World[c.copies / 2]->Coo, kBase), 1e-4f) << c.copies;
    for (int i = 0; i < c.copies; ++i) {
      ASSERT_STREQ(Scene.World[i]->Name, "GRID");
      ASSERT_EQ(Scene.World[i]->Status, 0);  // a bank copy comes out empty
    }
    if (c.copies > 1) {
      EXPECT_NEAR(Dist(Scene.World[c.copies - 1]->Coo, kBase), Dist(first, kBase), 1e-4f);
    }
    EXPECT_EQ(Scene.Focus, c.copies - 1);
    EXPECT_FLOAT_EQ(Scene.CamZoom, 10.0f);
    EXPECT_NE(Bank_Object[1], nullptr);  // the bank keeps its object
    EXPECT_EQ(Bank_Object[1]->Status, 2);
  }
  // Metaballs keep their kind.
  Empty();
  Bank_Object[0] = Box(1);
  Bank_Object[0]->Status = 666;
  BANK_OBJ_NUMBER = 0;
  ASSERT_EQ(GRID(0, 0, 0, 0), 1);
  EXPECT_EQ(Scene.World[0]->Status, 666);
}

TEST_F(ReplicationTest, ASelectionTemplateGoesOnlyWhenCopiesAreMade) {
  // Negative counts, an empty lattice, a zero radius, no spacing: the selection stays.
  const struct {
    const char* name;
    int (*run)();
  } refused[] = {
      {"grid -1", [] { return GRID(-1, 0, 0, 50); }},
      {"populate 2 x 2 x 2 at 10%", [] {
         POPULATED_numbers = 2, POPULATED_density = 10;
         return POPULATED();
       }},
      {"populate side 11", [] {
         POPULATED_numbers = 11, POPULATED_density = 100;
         return POPULATED();
       }},
      {"populate side -3", [] {
         POPULATED_numbers = -3, POPULATED_density = 100;
         return POPULATED();
       }},
      {"fractal depth 0", [] {
         FRACTAL_DEPTH = 0;
         return FRACTALIZED(0);
       }},
      {"shaped at -100%", [] { return SHAPED(0, -100); }},
      {"shaped at -250%", [] { return SHAPED(0, -250); }},
  };
  for (const auto& c : refused) {
    Empty();
    SHAPING.Add(CVector{0, 0, 0});
    SHAPING.Add(CVector{10, 0, 0});
    CObject3D* o = Select(Box(2));
    EXPECT_EQ(c.run(), 0) << c.name;
    ASSERT_EQ(Scene.nbWorld, 1) << c.name;
    EXPECT_EQ(Scene.World[0], o) << c.name;
  }
  // A radius-0 template makes no fractal (the copies divide by the radius).
  Empty();
  CObject3D* flat = new CObject3D;
  flat->Init(3, 1);
  Select(flat);
  FRACTAL_DEPTH = 2;
  EXPECT_EQ(FRACTALIZED(0), 0);
  EXPECT_EQ(Scene.nbWorld, 1);

  // Copies made: the selected object is replaced by them.
  Empty();
  Select(Box(2))->Status = 2;
  ASSERT_EQ(GRID(1, 0, 0, 0), 3);
  ASSERT_EQ(Scene.nbWorld, 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(Scene.World[i]->Name, "GRID");
  EXPECT_EQ(Scene.World[0]->Status, 2);  // not a bank copy: the kind stays

  // A bank template leaves the current object where it is.
  Empty();
  CObject3D* kept = Select(Box(1));
  Bank_Object[2] = Tripod(1);
  BANK_OBJ_NUMBER = 2;
  FRACTAL_DEPTH = 1;
  ASSERT_EQ(FRACTALIZED(0), 1);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], kept);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(Scene.Focus, 1);
}

TEST_F(ReplicationTest, CopiesAreRegisteredInTheWorldTable) {
  // The left Shift key resets the copies' texture fields; the current group is theirs.
  const struct {
    int shift, group, texture;
  } cases[] = {{0, 2, 7}, {1, 3, 0}};
  for (const auto& c : cases) {
    Empty();
    Bank_Object[0] = Box(1);
    Bank_Object[0]->Faces[0].nT = 7;
    BANK_OBJ_NUMBER = 0;
    TabKeys[329] = c.shift;
    Scene.CurrentGroup = c.group;
    Scene.CamZoom = 3;
    ASSERT_EQ(GRID(0, 1, 0, 0), 3);
    TabKeys[329] = 0;
    Scene.CurrentGroup = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Scene.World[i]->Faces[0].nT, c.texture) << c.shift;
      EXPECT_EQ(Scene.World[i]->Layer, c.group);
    }
    EXPECT_EQ(Bank_Object[0]->Faces[0].nT, 7);
    EXPECT_EQ(Scene.Focus, 2);
    EXPECT_EQ(Scene.FocusOld, 1);
    EXPECT_FLOAT_EQ(Scene.CamZoom, 10.0f);
  }
  // An added object is the template while the added table is active; the copies are world objects.
  Empty();
  Scene.Added[0] = Box(2);
  Scene.Added[1] = Box(4);
  Scene.nbAdded = 2;
  Scene.Focus = 1;
  TOGGLE_ADDED = 1;
  BANK_OBJ_NUMBER = -1;
  ASSERT_EQ(GRID(1, 0, 0, 0), 3);
  TOGGLE_ADDED = 0;
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_NEAR(Scene.World[2]->Coo.x - Scene.World[1]->Coo.x, 4.0f, 1e-5f);
  // A full table takes no more copies.
  Empty();
  Bank_Object[0] = Box(1);
  BANK_OBJ_NUMBER = 0;
  Scene.nbWorld = REPLICATION_WORLD_MAX - 2;
  EXPECT_EQ(GRID(2, 2, 2, 0), 2);
  EXPECT_EQ(Scene.nbWorld, REPLICATION_WORLD_MAX);
  EXPECT_EQ(GRID(0, 0, 0, 0), 0);
  EXPECT_EQ(Scene.nbWorld, REPLICATION_WORLD_MAX);
}

TEST_F(ReplicationTest, PopulateCountsAndRepeats) {
  const struct {
    int side, density, copies;
  } cases[] = {{8, 10, 51}, {2, 10, 0}, {2, 150, 8}, {3, 100, 27}, {1, 100, 1}, {0, 100, 0}};
  for (const auto& c : cases) {
    Empty();
    Bank_Object[2] = Box(1);
    BANK_OBJ_NUMBER = 2;
    POPULATED_numbers = c.side, POPULATED_density = c.density, POPULATED_scale = 66, POPULATED_seed = 0;
    initrandom();
    EXPECT_EQ(POPULATED(), c.copies) << c.side << " " << c.density;
    EXPECT_EQ(Scene.nbWorld, c.copies);
  }
  // Same table position and seed: the same copies; another seed: others.
  auto run = [&](int seed) {
    Empty();
    Bank_Object[2] = Box(1);
    BANK_OBJ_NUMBER = 2;
    POPULATED_numbers = 4, POPULATED_density = 25, POPULATED_seed = seed;
    initrandom();
    EXPECT_EQ(POPULATED(), 16);
    std::vector<float> v;
    for (int i = 0; i < Scene.nbWorld; ++i) {
      const CObject3D* o = Scene.World[i];
      EXPECT_STREQ(o->Name, "POPULATED");
      for (const CVector& p : {o->Coo, o->Rot, o->Vertices[0].Stok}) v.insert(v.end(), {p.x, p.y, p.z});
      for (const float r : {o->Rot.x, o->Rot.y, o->Rot.z}) EXPECT_TRUE(r >= 0 && r < 360);
    }
    return v;
  };
  const std::vector<float> a = run(5), b = run(5), c = run(6);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Each copy is the template scaled by 1 to 1.495, within the lattice around the base.
  CObject3D* unit = Box(1);
  const float half = unit->CalculateRadius();
  DeleteObject(unit);
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const float f = Scene.World[i]->CalculateRadius() / half;
    EXPECT_TRUE(f >= 0.999f && f <= 1.496f) << f;
    const CVector d = Scene.World[i]->Coo - kBase;
    const float reach = 2 * half * 0.01f * 166;
    for (const float x : {d.x, d.y, d.z}) EXPECT_TRUE(x >= -reach - 1e-4f && x <= reach * 0.5f + 1e-4f) << x;
  }
}

TEST_F(ReplicationTest, RandomValuesAreDrawnInTheirOrder) {
  // One cell (no shuffle draws) and a one-node tree: the seed's values skipped,
  // then the populate scale and three turns, or the node's three turns.
  for (const int seed : {0, 5, 65536 + 3}) {
    const int* r = FILE_RAND + seed % 65536;
    Empty();
    Bank_Object[0] = Tripod(1);
    BANK_OBJ_NUMBER = 0;
    POPULATED_numbers = 1, POPULATED_density = 100, POPULATED_seed = seed;
    initrandom();
    ASSERT_EQ(POPULATED(), 1);
    const CObject3D* o = Scene.World[0];
    EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, (float)(r[0] % 100) * 0.005f + 1.0f) << seed;
    EXPECT_EQ(o->Rot.x, (float)(r[1] % 360)) << seed;
    EXPECT_EQ(o->Rot.y, (float)(r[2] % 360)) << seed;
    EXPECT_EQ(o->Rot.z, (float)(r[3] % 360)) << seed;
    FRACTAL_DEPTH = 1, FRACTAL_SEED = seed;
    initrandom();
    ASSERT_EQ(FRACTALIZED(0), 1);
    o = Scene.World[1];
    EXPECT_EQ(o->Rot.x, (float)(r[0] % 360)) << seed;
    EXPECT_EQ(o->Rot.z, (float)(r[2] % 360)) << seed;
  }
}

TEST_F(ReplicationTest, FractalTreeSizesAndBounds) {
  const struct {
    int depth, numbers, percent, spread, copies;
    float childDistance;  // in root radii
  } cases[] = {
      {1, 10, 66, 0, 1, 0},
      {2, 3, 50, 0, 4, 1.5f},
      {2, 3, 50, 1, 4, 2.0f},
      {3, 10, 66, 0, 111, 1.66f},
      {2, 500, 10, 0, 129, 1.1f},  // at most 128 branches
  };
  for (const auto& c : cases) {
    Empty();
    Bank_Object[3] = Tripod(2);
    BANK_OBJ_NUMBER = 3;
    FRACTAL_DEPTH = c.depth, FRACTAL_NUMBERS = c.numbers, FRACTAL_PERCENT = c.percent, FRACTAL_SEED = 0;
    initrandom();
    ASSERT_EQ(FRACTALIZED(c.spread), c.copies) << c.copies;
    ASSERT_EQ(Scene.nbWorld, c.copies);
    CObject3D* root = Scene.World[0];
    EXPECT_STREQ(root->Name, "FRACTAL");
    EXPECT_LT(Dist(root->Coo, kBase), 1e-5f);
    EXPECT_NEAR(root->CalculateRadius(), 2.0f, 1e-5f);
    EXPECT_EQ(Scene.Focus, c.copies - 1);  // the selection ends on the last leaf
    if (c.depth != 2) continue;
    for (int i = 1; i < c.copies; ++i) {
      EXPECT_NEAR(Scene.World[i]->CalculateRadius(), 2.0f * c.percent / 100, 1e-4f);
      EXPECT_NEAR(Dist(Scene.World[i]->Coo, kBase), 2.0f * c.childDistance, 1e-4f);
    }
  }
  // A full table bounds the tree as well as the copies.
  Empty();
  Bank_Object[3] = Tripod(1);
  FRACTAL_DEPTH = 50, FRACTAL_NUMBERS = 128;
  Scene.nbWorld = REPLICATION_WORLD_MAX - 3;
  node* tree = genere_fractal(0, CVector{0, 0, 0}, 1);
  int nodes = 0;
  std::vector<node*> todo{tree};
  while (!todo.empty()) {
    node* n = todo.back();
    todo.pop_back();
    if (!n) continue;
    ++nodes;
    for (node* ch : n->children) todo.push_back(ch);
  }
  EXPECT_EQ(nodes, 3);
  EXPECT_EQ(ObjectsFractal(tree, Bank_Object[3]), 3);
  EXPECT_EQ(Scene.nbWorld, REPLICATION_WORLD_MAX);
  EXPECT_EQ(ObjectsFractal(tree, Bank_Object[3]), 0);
  free_fractal(tree);
  for (int i = REPLICATION_WORLD_MAX - 3; i < REPLICATION_WORLD_MAX; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
  EXPECT_EQ(genere_fractal(FRACTAL_DEPTH, CVector{0, 0, 0}, 1), nullptr);
}

TEST_F(ReplicationTest, PathFindsItsSegments) {
  float d = 0, s = -1;
  EXPECT_EQ(posShape(&d, &s), -1);  // no path
  SHAPING.Add(CVector{0, 0, 0});
  SHAPING.Add(CVector{1, 0, 0});
  SHAPING.Add(CVector{1, 0, 2});
  const struct {
    float d;
    int segment;
    float start;
  } cases[] = {{0, 0, 0}, {0.5f, 0, 0}, {1, 1, 1}, {2.5f, 1, 1}, {3, -1, 3}, {-1, -1, 3}};
  for (const auto& c : cases) {
    d = c.d;
    EXPECT_EQ(posShape(&d, &s), c.segment) << c.d;
    EXPECT_FLOAT_EQ(s, c.start) << c.d;
  }
}

TEST_F(ReplicationTest, ShapedSpacesCopiesAlongThePath) {
  const struct {
    float length;
    int percent, copies;
    float spacing;
  } cases[] = {{10, 0, 10, 1}, {15, 50, 10, 1.5f}, {10, 50, 6, 10.0f / 6}, {0.5f, 0, 0, 0}};
  for (const auto& c : cases) {
    Empty();
    SHAPING.Add(CVector{0, 0, 0});
    SHAPING.Add(CVector{c.length * 0.6f, 0, 0});  // two segments in line
    SHAPING.Add(CVector{c.length, 0, 0});
    Bank_Object[0] = Tripod(1);
    BANK_OBJ_NUMBER = 0;
    ASSERT_EQ(SHAPED(0, c.percent), c.copies) << c.length;
    for (int i = 0; i < c.copies; ++i) {
      EXPECT_STREQ(Scene.World[i]->Name, "SHAPED");
      EXPECT_NEAR(Scene.World[i]->Coo.x, i * c.spacing, 1e-4f) << c.length << " " << i;
      EXPECT_EQ(Scene.World[i]->Coo.y, 0.0f);
    }
  }
  // Orientation: none for 0; codes 1, 2, 3 turn the copy's Z, Z, X axis across the path (0, 0, -1).
  const struct {
    int code;
    int vertex;      // of the tripod: 0 on X, 2 on Z
    float along;     // its image on the across direction
    bool sign;       // whether the sign is fixed
  } turns[] = {{0, 2, -1, true}, {1, 2, 1, false}, {2, 2, 1, true}, {3, 0, 1, false}};
  for (const auto& t : turns) {
    Empty();
    SHAPING.Add(CVector{0, 0, 0});
    SHAPING.Add(CVector{4, 0, 0});
    Bank_Object[0] = Tripod(1);
    BANK_OBJ_NUMBER = 0;
    ASSERT_EQ(SHAPED(t.code, 0), 4);
    const CVector v = Scene.World[3]->Vertices[t.vertex].Stok;
    const float a = -v.z;  // across is (0, 0, -4)
    EXPECT_NEAR(t.sign ? a : fabsf(a), t.along, 1e-4f) << t.code;
    EXPECT_NEAR(v.Norme(), 1.0f, 1e-4f) << t.code;
  }
}

TEST_F(ReplicationTest, DialogsLogTheirLinesAndRun) {
  // Grid from the selection.
  Select(Box(2));
  GridC();
  for (const char* f : {"value_x", "value_z"}) Field("grid", f)->SetString("1");
  Field("grid", "value_y")->SetString("0");
  ASSERT_TRUE(Press("grid", "doOk"));
  EXPECT_EQ(LastLine(), "GRID XYZ 1 0 1 PC 50 -1");
  EXPECT_EQ(Scene.nbWorld, 9);
  EXPECT_FALSE(Window("grid")->visible);

  // Populate: a side above 10 is refused with the message.
  Empty();
  Bank_Object[1] = Box(1);
  BANK_OBJ_NUMBER = 1;
  PopulatedC();
  Field("populated", "numbers")->SetString("11");
  const int lines = nScriptEdit_Log;
  ASSERT_TRUE(Press("populated", "doOk"));
  EXPECT_STREQ(str_Attention, "You cannot apply those parameters.");
  EXPECT_EQ(nScriptEdit_Log, lines);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(POPULATED_numbers, 11);
  PopulatedC();
  EXPECT_STREQ(Field("populated", "numbers")->value, "11");  // the values last typed stay
  Field("populated", "numbers")->SetString("3");
  Field("populated", "density")->SetString("50");
  Field("populated", "seed")->SetString("7");
  ASSERT_TRUE(Press("populated", "doOk"));
  EXPECT_EQ(LastLine(), "POPULATED 66 3 50 7 1");
  EXPECT_EQ(Scene.nbWorld, 13);

  // Fractal with the spread option.
  Empty();
  Bank_Object[2] = Tripod(1);
  BANK_OBJ_NUMBER = 2;
  FractalC();
  Field("fractal", "depth")->SetString("2");
  Field("fractal", "numbers")->SetString("3");
  Field("fractal", "percent")->SetString("50");
  ASSERT_TRUE(Press("fractal", "rayon"));
  EXPECT_EQ(orientationnementfractal, 1);
  EXPECT_EQ(Get<kit::CheckBox>("fractal", "rayon")->state, 1);
  ASSERT_TRUE(Press("fractal", "doOk"));
  EXPECT_EQ(LastLine(), "FRACTAL 2 3 50 0 1 2");
  ASSERT_EQ(Scene.nbWorld, 4);
  EXPECT_NEAR(Dist(Scene.World[1]->Coo, kBase), 2.0f, 1e-4f);

  // Shaped: the path, the line, the path back.
  Empty();
  SHAPING.Add(CVector{0, 0, 0});
  SHAPING.Add(CVector{4, 0.5f, -1.25f});
  Bank_Object[0] = Tripod(1);
  BANK_OBJ_NUMBER = 0;
  ShapedC();
  ASSERT_TRUE(Press("shaped", "sZ"));
  EXPECT_EQ(orientationnement, 2);
  EXPECT_EQ(Get<kit::CheckBox>("shaped", "sX")->state, 0);
  EXPECT_EQ(Get<kit::CheckBox>("shaped", "sZ")->state, 1);
  Field("shaped", "percent")->SetString("0");
  ASSERT_TRUE(Press("shaped", "doOk"));
  const char* const shaped[] = {"BACKUPSHAPE",  "RESETSHAPE", "SHAPE 0 0 0", "SHAPE 4 0.5 -1.25",
                                "SHAPED 0 0 2", "RESTORESHAPE"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LastLine(5 - i), shaped[i]) << i;
  EXPECT_EQ(Scene.nbWorld, 4);
  EXPECT_EQ(SHAPING.Count(), 2);

  // Warp: the path, the line, the path back; the current world object bent
  // along the path by its x extent.
  Scene.Focus = 1;
  CObject3D* bent = Scene.World[1];
  std::vector<CVector> before;
  for (int v = 0; v < bent->nVertices; ++v) before.push_back(bent->Vertices[v].Stok);
  WarpC();
  ASSERT_TRUE(Press("warp", "sX"));
  EXPECT_EQ(orientationnementwarp, 0);
  EXPECT_EQ(Get<kit::CheckBox>("warp", "sY")->state, 0);
  str_Attention[0] = 0;
  ASSERT_TRUE(Press("warp", "doOk"));
  EXPECT_STREQ(str_Attention, "");
  const char* const warp[] = {"BACKUPSHAPE", "RESETSHAPE", "SHAPE 0 0 0", "SHAPE 4 0.5 -1.25",
                              "WARP X",      "RESTORESHAPE"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LastLine(5 - i), warp[i]) << i;
  EXPECT_EQ(Scene.nbWorld, 4);
  ASSERT_EQ(Scene.World[1], bent);
  bool moved = false;
  for (int v = 0; v < bent->nVertices; ++v) moved = moved || Dist(bent->Vertices[v].Stok, before[(size_t)v]) > 1e-3f;
  EXPECT_TRUE(moved) << "the object follows the path";
  EXPECT_FALSE(Window("warp")->visible);
}

TEST_F(ReplicationTest, CancelDropsTheCommandsUndoRecord) {
  Select(Box(1));
  const struct {
    const char* outlet;
    void (*open)();
  } cases[] = {{"grid", GridC}, {"populated", PopulatedC}, {"fractal", FractalC}, {"shaped", ShapedC},
               {"warp", WarpC}};
  for (const auto& c : cases) {
    InsertUndo();
    const int undo = nb_Undo, lines = nScriptEdit_Log;
    c.open();
    ASSERT_TRUE(Press(c.outlet, "doForget")) << c.outlet;
    EXPECT_EQ(nb_Undo, undo - 1) << c.outlet;
    EXPECT_EQ(nScriptEdit_Log, lines) << c.outlet;
    EXPECT_FALSE(Window(c.outlet)->visible) << c.outlet;
  }
  EXPECT_EQ(Scene.nbWorld, 1);
}
