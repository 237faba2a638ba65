// The quarter height grid: its interpolation on and between the thresholds,
// the warped form, the rows set from floats, a global and into a shader, a
// point bent by it, and the probe against a tile bent by it.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"  // Required for: the effect's parameters
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/tiles.h"
#include "scriptapi/script_anim.h"

namespace collision_test {
namespace {

const CVector4 kRows[4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};

void SetRows(const CVector4 (&r)[4]) {
  quarter_raw0 = r[0];
  quarter_raw1 = r[1];
  quarter_raw2 = r[2];
  quarter_raw3 = r[3];
}
void SetFlat(float h) { SetRows({{h, h, h, h}, {h, h, h, h}, {h, h, h, h}, {h, h, h, h}}); }

bool SameRow(const CVector4& a, const CVector4& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The scene case with the quarter rows and the running function put back.
class Quarters : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    for (int r = 0; r < 4; ++r) saved[r] = *rows[r];
    SetFlat(0);
  }
  void TearDown() override {
    for (int r = 0; r < 4; ++r) *rows[r] = saved[r];
    Scene.ScriptShaders[5] = nullptr;
    SceneCase::TearDown();
  }
  CVector4* rows[4] = {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3};
  CVector4 saved[4] = {};
};

TEST_F(Quarters, HeightsOnAndBetweenTheThresholds) {
  const float nan = NAN, inf = INFINITY;
  const struct {
    const char* name;
    CVector p, size;
    float k, want;
  } cases[] = {
      // float32 answers of the interpolation by hand (and by numpy's float32)
      {"first cell", {0.5f, 0, 0.5f}, {3, 0, 3}, 0, 2.5025024f},
      {"middle cell", {1.5f, 0, 1.5f}, {3, 0, 3}, 0, 7.5075073f},
      {"near a corner", {2.9f, 0, 0.1f}, {3, 0, 3}, 0, 3.3033032f},
      {"before the tile", {-1, 0, -1}, {3, 0, 3}, 0, 0},
      {"past the tile", {4, 0, 4}, {3, 0, 3}, 0, 15},
      {"u on 0.333: middle pair, a = 0", {0.333f, 0, 0}, {1, 0, 1}, 0, 1},
      {"u on 0.666: last pair, a = 0", {0.666f, 0, 0}, {1, 0, 1}, 0, 2},
      {"v on 0.333: middle pair, b = 0", {0, 0, 0.333f}, {1, 0, 1}, 0, 4},
      {"warp 0 is the plain grid", {0.5f, 0, 0.5f}, {3, 0, 3}, 0, 2.5025024f},
      {"warp at a quarter cell", {0.25f / 3.003003f, 0, 0}, {1, 0, 1}, 0.1f, 0.15f},
      {"warp at half a cell: no change", {0.5f / 3.003003f, 0, 0}, {1, 0, 1}, 0.1f, 0.5f},
      {"zero size", {0.5f, 0, 0.5f}, {0, 0, 3}, 0, 0},
      {"size no number", {0.5f, 0, 0.5f}, {3, 0, nan}, 0, 0},
      {"infinite size", {0.5f, 0, 0.5f}, {inf, 0, 3}, 0, 0},
      {"point no number", {nan, 0, 0.5f}, {3, 0, 3}, 0, 0},
  };
  const CVector corner = {0, 0, 0}, unread = {nan, nan, nan};
  for (const auto& c : cases) {
    const float plain = height_translates(c.p, corner, unread, c.size, kRows[0], kRows[1], kRows[2], kRows[3]);
    const float warped =
        height_translates_sin(c.p, c.k, corner, unread, c.size, kRows[0], kRows[1], kRows[2], kRows[3]);
    EXPECT_NEAR(warped, c.want, 2e-3) << c.name;  // the fast sine
    if (c.k == 0) {
      EXPECT_FLOAT_EQ(plain, c.want) << c.name;
      EXPECT_FLOAT_EQ(warped, plain) << c.name;
    }
  }
  // Rows all h: h everywhere, in and out of the tile.
  const CVector4 h = {2.5f, 2.5f, 2.5f, 2.5f};
  for (float x : {-5.0f, 0.0f, 0.333f, 0.7f, 1.0f, 9.0f})
    EXPECT_FLOAT_EQ(height_translates({x, 0, x * 0.5f}, corner, corner, {1, 0, 1}, h, h, h, h), 2.5f) << x;
}

// numpy's float32 steps of the grid height (make_answers.py) on the thresholds,
// inside, near them and outside tiles placed anywhere: the same float.
TEST_F(Quarters, HeightsAgreeWithTheFloat32Steps) {
  const auto lines = AnswerLines("heights.txt");
  ASSERT_EQ(lines.size(), 165u);
  const CVector unread = {NAN, NAN, NAN};
  for (const auto& w : lines) {
    ASSERT_EQ(w.size(), 23u);
    float n[23];
    for (int i = 0; i < 23; ++i) n[i] = strtof(w[i].c_str(), nullptr);
    const CVector4 r[4] = {{n[6], n[7], n[8], n[9]},
                           {n[10], n[11], n[12], n[13]},
                           {n[14], n[15], n[16], n[17]},
                           {n[18], n[19], n[20], n[21]}};
    const float h =
        height_translates({n[0], 0, n[1]}, {n[2], 0, n[3]}, unread, {n[4], 0, n[5]}, r[0], r[1], r[2], r[3]);
    EXPECT_FLOAT_EQ(h, n[22]) << w[0] << " " << w[1] << " on " << w[2] << " " << w[3] << ", size " << w[4] << " "
                              << w[5];
  }
}

TEST_F(Quarters, RowsFromFloatsAndFromAGlobal) {
  for (int raw : {0, 1, 2, 3}) {
    Args a({raw});
    for (int k = 1; k <= 4; ++k) a.Float(k, float(10 * raw + k));
    EXPECT_EQ(script_set_quarter_raw(a.v), 0);
    EXPECT_TRUE(SameRow(*rows[raw], CVector4{10.0f * raw + 1, 10.0f * raw + 2, 10.0f * raw + 3, 10.0f * raw + 4}));
  }
  const CVector4 before[4] = {quarter_raw0, quarter_raw1, quarter_raw2, quarter_raw3};
  for (int raw : {4, -1, INT_MIN, INT_MAX}) {
    Args a({raw});
    a.Float(1, 99);
    EXPECT_EQ(script_set_quarter_raw(a.v), 0) << raw;
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(SameRow(*rows[r], before[r])) << raw;
  }

  // Globals of the running function: 16 floats, a matrix, and a vector too short.
  float sixteen[16], matrix[16], three[3] = {7, 7, 7};
  for (int i = 0; i < 16; ++i) sixteen[i] = float(i), matrix[i] = float(100 + i);
  Variable globals[3];
  globals[0].type = VAR_FLOAT_ARRAY, globals[0].size = 16, globals[0].fdata = sixteen, globals[0].owns = 0;
  globals[1].type = VAR_STRUCT, globals[1].size = SCRIPT_MATRIX_BYTES, globals[1].fdata = matrix;
  globals[2].type = VAR_STRUCT, globals[2].size = SCRIPT_VECTOR_BYTES, globals[2].fdata = three;
  for (Variable& g : globals) g.owns = 0;
  Fonction loop;
  char name[] = "LOOP";
  loop.name = name;
  loop.globals = globals;
  loop.nglobals = 3;
  function_in_execution = &loop;
  Args zero({0});
  EXPECT_EQ(script_set_quarters_raw(zero.v), 0);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(SameRow(*rows[r], kRows[r])) << r;
  Args one({1});
  EXPECT_EQ(script_set_quarters_raw(one.v), 0);
  EXPECT_TRUE(SameRow(quarter_raw3, CVector4{112, 113, 114, 115}));
  SetRows(kRows);
  const struct {
    int qs;
    const char* error;
  } bad[] = {{3, "Overbounds (setQuartersRaw in LOOP) 3 of [0..3]"},
             {-1, "Overbounds (setQuartersRaw in LOOP) -1 of [0..3]"},
             {INT_MIN, "Overbounds (setQuartersRaw in LOOP) -2147483648 of [0..3]"},
             {2, "Pointer is invalid."}};
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({b.qs});
    EXPECT_EQ(script_set_quarters_raw(a.v), 0) << b.qs;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error) << b.qs;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "setQuartersRaw") << b.qs;
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(SameRow(*rows[r], kRows[r])) << b.qs;
  }
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = nullptr;  // no function runs: no globals
  EXPECT_EQ(script_set_quarters_raw(zero.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Overbounds (setQuartersRaw in ) 0 of [0..0]");
}

const Env* Parameter(const CVertexBuffer* fx, const char* name) {
  if (!fx || !fx->effect) return nullptr;
  for (const CElement<Env>* e = fx->effect->parameters.First; e; e = e->next)
    if (strncmp(e->data.name, name, sizeof e->data.name) == 0) return &e->data;
  return nullptr;
}

TEST_F(Quarters, AShaderTakesTheRowsOfAGlobal) {
  play::Open();  // the effect compiler, as the play runs keep it
  CVertexBuffer fx;
  char text[] =
      "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nVECTOR raw0;\nVECTOR raw1;\nVECTOR raw2;\nVECTOR raw3;\n[TECHNIQUE]\n"
      "[PASS0]\n[POSITION]\noPos = iPos;\n";
  const char* message = fx.SetVertexProgram(text);
  ASSERT_EQ(message, nullptr) << message;
  float sixteen[16], three[3] = {};
  for (int i = 0; i < 16; ++i) sixteen[i] = float(i) + 0.5f;
  Variable globals[2];
  globals[0].type = VAR_FLOAT_ARRAY, globals[0].size = 16, globals[0].fdata = sixteen;
  globals[1].type = VAR_STRUCT, globals[1].size = SCRIPT_VECTOR_BYTES, globals[1].fdata = three;
  for (Variable& g : globals) g.owns = 0;
  Fonction loop;
  loop.globals = globals;
  loop.nglobals = 2;
  function_in_execution = &loop;
  Scene.ScriptShaders[5] = &fx;
  Args a({5, 0});
  EXPECT_EQ(script_set_vactors_quarters_raw(a.v), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  const char* names[4] = {"raw0", "raw1", "raw2", "raw3"};
  for (int r = 0; r < 4; ++r) {
    const Env* e = Parameter(&fx, names[r]);
    ASSERT_NE(e, nullptr) << names[r];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e->value_vector[k], float(4 * r + k) + 0.5f) << names[r];
    EXPECT_TRUE(SameRow(*rows[r], CVector4{0, 0, 0, 0}));  // the rows stay
  }
  const struct {
    int ns, qs;
    const char* error;
  } bad[] = {{64, 0, "Error not a shader."},
             {-1, 0, "Error not a shader."},
             {INT_MIN, 0, "Error not a shader."},
             {6, 0, "Error shader not loaded."},
             {5, 2, "Overbounds (setVectorQuartersRaw in ) 2 of [0..2]"},
             {5, 1, "Pointer is invalid."}};
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args c({b.ns, b.qs});
    EXPECT_EQ(script_set_vactors_quarters_raw(c.v), -1) << b.ns;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error) << b.ns;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "setVectorQuartersRaw") << b.ns;
  }
  const char* pending = "pending";
  SCRIPT_RUNTIME_ERROR = pending;
  sixteen[0] = 99;
  EXPECT_EQ(script_set_vactors_quarters_raw(a.v), -1);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, pending);
  EXPECT_EQ(Parameter(&fx, "raw0")->value_vector[0], 0.5f);
  Scene.ScriptShaders[5] = nullptr;
  fx.Release();
}

TEST_F(Quarters, APointBentByTheGrid) {
  SetRows(kRows);
  const struct {
    CVector pos, dec, want;
  } cases[] = {{{0.5f, 0, 0.5f}, {0, 1, 0}, {0.5f, 2.5025024f, 0.5f}},
               {{0.5f, 1, 0.5f}, {0, 2, 0}, {0.5f, 1 + 2 * 2.5025024f, 0.5f}},
               {{4, 0, 4}, {1, 0, 0}, {19, 0, 4}},
               {{-1, 0, -1}, {0, 1, 0}, {-1, 0, -1}}};
  for (const auto& c : cases) {
    Args a({}, {c.pos, c.dec, kZero, {NAN, NAN, NAN}, {3, 0, 3}});
    EXPECT_EQ(script_vertex_quarter(a.v), 0);
    EXPECT_FLOAT_EQ(a.Out(0).x, c.want.x);
    EXPECT_FLOAT_EQ(a.Out(0).y, c.want.y);
    EXPECT_FLOAT_EQ(a.Out(0).z, c.want.z);
  }
  Args literal({}, {{1, 1, 1}, kUp, kZero, kZero, {3, 0, 3}});
  literal.v[0].literal = 1;
  EXPECT_EQ(script_vertex_quarter(literal.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
  EXPECT_FLOAT_EQ(literal.Out(0).y, 1);
}

using Fn = int (*)(Variable*);

// The arguments of a bent-tile probe: add, O, dir, dec, mini, maxi, bound, coo
// (and rot), then the warp.
void TileArgs(Args* a, int add, const CVector& o, const CVector& dir, const CVector& coo, const CVector& rot,
              bool rotated, float k = 0) {
  std::vector<CVector> v = {o, dir, {0, 1, 0}, {-1, 0, -1}, {NAN, NAN, NAN}, {2, 0, 2}, coo};
  if (rotated) v.push_back(rot);
  a->Set({add}, v);
  a->Float(8, k);
}

TEST_F(Quarters, TheProbeAgainstABentTile) {
  // One triangle about the origin at local y 0 (working normal down), bent to 2.
  CObject3D* o = PutAdded(Floors({0}));
  SetFlat(2);
  const struct {
    const char* name;
    Fn fn;
    bool rotated;
    CVector o, dir, coo, rot;
    int hit;
    CVector point, normal;
  } cases[] = {
      {"from below", script_collide_added_quarter, true, {0, -5, 0}, kUp, kZero, kZero, 1, {0, 2, 0}, kDown},
      {"from above: turned away", script_collide_added_quarter, true, {0, 5, 0}, kDown, kZero, kZero, 0, {}, {}},
      {"moved", script_collide_added_quarter, true, {10, -5, 0}, kUp, {10, 0, 0}, kZero, 1, {10, 2, 0}, kDown},
      {"turned over", script_collide_added_quarter, true, {0, 5, 0}, kDown, kZero, {180, 0, 0}, 1, {0, -2, 0}, kUp},
      {"position form", script_collide_added_quarter2, false, {3, -5, 1}, kUp, {3, 0, 1}, kZero, 1, {3, 2, 1},
       kDown},
      {"position form, warp 0", script_collide_added_quarter2_sin, false, {3, -5, 1}, kUp, {3, 0, 1}, kZero, 1,
       {3, 2, 1}, kDown},
      {"no low detail: itself", script_collide_added_quarter_lod, true, {0, -5, 0}, kUp, kZero, kZero, 1, {0, 2, 0},
       kDown},
      {"outside half the bound", script_collide_added_quarter, true, {1.5f, -5, 0}, kUp, kZero, kZero, 0, {}, {}},
      {"outside in z", script_collide_added_quarter2, false, {0, -5, -1.5f}, kUp, kZero, kZero, 0, {}, {}},
  };
  for (const auto& c : cases) {
    ResetRecord();
    script_vfaceI = 9;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok0 = {7, 7, 7};
    Args a;
    TileArgs(&a, 0, c.o, c.dir, c.coo, c.rot, c.rotated);
    EXPECT_EQ(c.fn(a.v), c.hit) << c.name;
    EXPECT_EQ(script_vfaceI, c.hit ? 0 : 9) << c.name;
    if (!c.hit) continue;
    EXPECT_NEAR(script_vpointI.x, c.point.x, 1e-5) << c.name;
    EXPECT_NEAR(script_vpointI.y, c.point.y, 1e-5) << c.name;
    EXPECT_NEAR(script_vpointI.z, c.point.z, 1e-5) << c.name;
    EXPECT_NEAR(script_vnormalI.y, c.normal.y, 1e-6) << c.name;  // the unit normal
    EXPECT_NEAR(script_vtI, (c.point.y * c.dir.y + 1 - c.o.y * c.dir.y) / 101, 1e-6) << c.name;
    EXPECT_EQ(script_vaddedI, 0) << c.name;
    EXPECT_EQ(script_vworldI, -1) << c.name;
  }
  // Outside the reach nothing is placed.
  Args far;
  TileArgs(&far, 0, {1.5f, -5, 0}, kUp, kZero, kZero, true);
  EXPECT_EQ(script_collide_added_quarter(far.v), 0);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok0.x, 7);

  // The low-detail object of the LOD forms, its own faces for the others.
  o->child = Floors({3});
  for (Fn fn : {script_collide_added_quarter_lod, script_collide_added_quarter_lod2,
                script_collide_added_quarter_lod2_sin, script_collide_added_quarter, script_collide_added_quarter2}) {
    const bool lod = fn != script_collide_added_quarter && fn != script_collide_added_quarter2;
    Args a;
    TileArgs(&a, 0, {0, -5, 0}, kUp, kZero, kZero, fn == script_collide_added_quarter_lod ||
                                                         fn == script_collide_added_quarter);
    EXPECT_EQ(fn(a.v), 1);
    EXPECT_NEAR(script_vpointI.y, lod ? 5 : 2, 1e-5);
  }

  // The texture filter.
  o->Faces[0].nT = 3;
  Scene.TextureCollisionTest[3] = 0;
  Args a;
  TileArgs(&a, 0, {0, -5, 0}, kUp, kZero, kZero, true);
  EXPECT_EQ(script_collide_added_quarter(a.v), 0);
}

TEST_F(Quarters, ThePositionFormsWarpTheGrid) {
  // A tile whose heights rise along x: the warp moves the hit.
  CObject3D* o = PutAdded(Floors({0}));
  (void)o;
  SetRows({{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}});
  Args plain, warped;
  TileArgs(&plain, 0, {0, -5, 0}, kUp, kZero, kZero, false, 0);
  TileArgs(&warped, 0, {0, -5, 0}, kUp, kZero, kZero, false, 0.1f);
  ASSERT_EQ(script_collide_added_quarter2_sin(plain.v), 1);
  const float flat = script_vpointI.y;
  EXPECT_EQ(script_collide_added_quarter2(plain.v), 1);
  EXPECT_FLOAT_EQ(script_vpointI.y, flat);
  ASSERT_EQ(script_collide_added_quarter2_sin(warped.v), 1);
  EXPECT_GT(fabsf(script_vpointI.y - flat), 1e-3f);
}

TEST_F(Quarters, BadNumbersAndVectorsAreRefused) {
  PutAdded(Floors({0}));
  Scene.Added[Scene.nbAdded++] = nullptr;
  SetFlat(2);
  const struct {
    Fn fn;
    const char* name;
    bool rotated;
  } forms[] = {{script_collide_added_quarter, "collideAddedQuarter", true},
               {script_collide_added_quarter_lod, "collideAddedQuarterLOD", true},
               {script_collide_added_quarter2, "collideAddedQuarterPosition", false},
               {script_collide_added_quarter_lod2, "collideAddedQuarterLODPosition", false},
               {script_collide_added_quarter2_sin, "collideAddedQuarterPositionSin", false},
               {script_collide_added_quarter_lod2_sin, "collideAddedQuarterLODPositionSin", false}};
  for (const auto& f : forms) {
    for (int add : {-1, 2, INT_MIN, INT_MAX}) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a;
      TileArgs(&a, add, {0, -5, 0}, kUp, kZero, kZero, f.rotated);
      EXPECT_EQ(f.fn(a.v), 0) << f.name << add;
      EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""),
                std::string("Quarter ") + f.name + " with Additionnal (" + std::to_string(add) + ") in error.");
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, f.name);
    }
    const char* pending = "pending";
    SCRIPT_RUNTIME_ERROR = pending;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a;
    TileArgs(&a, 5, {0, -5, 0}, kUp, kZero, kZero, f.rotated);
    EXPECT_EQ(f.fn(a.v), 0);
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR, pending);
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN, nullptr);
    SCRIPT_RUNTIME_ERROR = nullptr;
    TileArgs(&a, 1, {0, -5, 0}, kUp, kZero, kZero, f.rotated);  // an empty entry: nothing to hit
    EXPECT_EQ(f.fn(a.v), 0) << f.name;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
    TileArgs(&a, 0, {0, -5, 0}, kUp, kZero, kZero, f.rotated);
    a.v[6].literal = 1;  // bound
    EXPECT_EQ(f.fn(a.v), 0) << f.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args unread;
    TileArgs(&unread, 0, {0, -5, 0}, kUp, kZero, kZero, f.rotated);
    unread.v[5].fdata = nullptr;  // maxi is not read
    EXPECT_EQ(f.fn(unread.v), 1) << f.name;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  }
}

TEST_F(Quarters, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/quarters.qes", [] {
    SetFlat(0);
    AddAdded(Floors({0}));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "~2.5025", "1", "1", "1", "1", "1", "1", "~2", "-1"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Error not a shader.");
}

}  // namespace
}  // namespace collision_test
