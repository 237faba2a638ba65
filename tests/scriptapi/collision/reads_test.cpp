// Reads of object geometry: every datum through its vector and scalar getters,
// counts and face corners, an added object read through its geometry source,
// morph keys, and the refusals of bad numbers.
#include <gtest/gtest.h>

#include <limits.h>

#include <string>

#include "collision_fixture.h"
#include "play_harness.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

enum Datum { kStok, kCalc, kNorm, kNormCalc, kFaceNorm, kFaceNormCalc, kKeyStok, kKeyNorm };

// The value every datum holds at index i (base b tells objects apart).
CVector Value(Datum d, int i, float b = 0) {
  const float k = float(i) + b;
  return {k + 10.0f * float(d), k + 10.0f * float(d) + 0.25f, k + 10.0f * float(d) + 0.5f};
}

// 8 vertices and 2 faces, every datum its Value; keyed keys of its own.
CObject3D* Marked(float b, int keyed = 0) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p(8, {0, 0, 0});
  Build(*o, p, {{0, 1, 2}, {5, 6, 7}});
  for (int i = 0; i < 8; ++i) {
    o->Vertices[i].Stok = Value(kStok, i, b);
    o->Vertices[i].Calc = Value(kCalc, i, b);
    o->Vertices[i].Norm = Value(kNorm, i, b);
    o->Vertices[i].NormCalc = Value(kNormCalc, i, b);
  }
  for (int i = 0; i < 2; ++i) {
    o->Faces[i].Norm = Value(kFaceNorm, i, b);
    o->Faces[i].NormCalc = Value(kFaceNormCalc, i, b);
  }
  for (int k = 0; k < keyed; ++k) {
    o->Keys[k] = new CShortVertex[8];
    for (int i = 0; i < 8; ++i) {
      o->Keys[k][i].Stok = Value(kKeyStok, i, b + 100.0f * float(k));
      o->Keys[k][i].Norm = Value(kKeyNorm, i, b + 100.0f * float(k));
    }
  }
  o->nKeys = keyed;
  return o;
}

void ExpectVector(const CVector& got, const CVector& want, const std::string& what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

// World 0 and added 0 marked (added 0 at base 1000), added 1 drawing added 0's
// geometry, added 2 an empty entry; LOOP runs.
class Reads : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    PutWorld(Marked(0, 2));
    PutAdded(Marked(1000, 2));
    PutAdded(Marked(5000))->Impostor = 0;
    Scene.Added[Scene.nbAdded++] = nullptr;
    loop.name = name;
    function_in_execution = &loop;
  }
  Fonction loop;
  char name[5] = "LOOP";
};

using Fn = int (*)(Variable*);
using FloatFn = float (*)(Variable*);

struct VectorRow {
  Fn fn;
  const char* name;
  bool added;
  Datum datum;
};
const VectorRow kVectorRows[] = {
    {script_get_object_wn, "getObjectWn", false, kStok},
    {script_get_object_wan, "getObjectWAddn", true, kStok},
    {script_get_object_wn_C, "getObjectCalcWn", false, kCalc},
    {script_get_object_wan_C, "getObjectCalcWAddn", true, kCalc},
    {script_get_object_key_wn, "getObjectWn", false, kKeyStok},
    {script_get_object_key_wan, "getObjectWAddn", true, kKeyStok},
    {script_get_object_key_normal_wn, "getObjectWn", false, kKeyNorm},
    {script_get_object_key_normal_wan, "getObjectWAddn", true, kKeyNorm},
    {script_get_object_normal_wn, "getObjectNormalWn", false, kNorm},
    {script_get_object_normal_wan, "getObjectNormalWAddn", true, kNorm},
    {script_get_object_normal_wn_C, "getObjectNormalCalcWn", false, kNormCalc},
    {script_get_object_normal_wan_C, "getObjectNormalCalcWAddn", true, kNormCalc},
    {script_get_object_normal_wn_F, "getObjectFaceNormalWn", false, kFaceNorm},
    {script_get_object_normal_wan_F, "getObjectFaceNormalWAddn", true, kFaceNorm},
    {script_get_object_normal_wn_CF, "getObjectFaceNormalCalcWn", false, kFaceNormCalc},
    {script_get_object_normal_wan_CF, "getObjectFaceNormalCalcWAddn", true, kFaceNormCalc},
};

bool Keyed(Datum d) { return d == kKeyStok || d == kKeyNorm; }
bool OfFaces(Datum d) { return d == kFaceNorm || d == kFaceNormCalc; }

// n, then key when keyed, then the index, then v.
void VectorArgs(Args* a, Datum d, int n, int i, int key = 1) {
  if (Keyed(d)) a->Set({n, key, i}, {{-7, -7, -7}});
  else a->Set({n, i}, {{-7, -7, -7}});
}

TEST_F(Reads, EveryVectorGetterReadsItsDatum) {
  for (const VectorRow& r : kVectorRows) {
    const int i = OfFaces(r.datum) ? 1 : 3;
    const float base = (r.added ? 1000.0f : 0.0f) + (Keyed(r.datum) ? 100.0f : 0.0f);
    for (int n : r.added ? std::vector<int>{0, 1} : std::vector<int>{0}) {  // added 1 reads added 0's arrays
      Args a;
      VectorArgs(&a, r.datum, n, i);
      EXPECT_EQ(r.fn(a.v), 0) << r.name;
      ExpectVector(a.Out(0), Value(r.datum, i, base), std::string(r.name) + " " + std::to_string(n));
    }
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << r.name;
  }
}

TEST_F(Reads, VectorGettersRefuseBadNumbersAndLeaveV) {
  for (const VectorRow& r : kVectorRows) {
    const int count = OfFaces(r.datum) ? 2 : 8;
    const std::string prefix = std::string("Overbounds (") + r.name + " in LOOP) ";
    const struct {
      int n, i, key, result;
      std::string error;
    } bad[] = {
        {0, count, 1, -1, prefix + std::to_string(count) + " of [0.." + std::to_string(count) + "]"},
        {0, -1, 1, -1, prefix + "-1 of [0.." + std::to_string(count) + "]"},
        {0, INT_MAX, 1, -1, prefix + "2147483647 of [0.." + std::to_string(count) + "]"},
        {r.added ? 3 : 1, 0, 1, 0,
         r.added ? "Number of -Additionnals- is overpassed." : "Number of -World Objects- is overpassed."},
        {INT_MIN, 0, 1, 0,
         r.added ? "Number of -Additionnals- is overpassed." : "Number of -World Objects- is overpassed."},
    };
    for (const auto& b : bad) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a;
      VectorArgs(&a, r.datum, b.n, b.i, b.key);
      EXPECT_EQ(r.fn(a.v), b.result) << r.name << " " << b.error;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error.c_str()) << r.name;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, r.name);
      ExpectVector(a.Out(0), {-7, -7, -7}, r.name);
    }
    if (r.added) {  // an empty entry has no vertices and no faces
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a;
      VectorArgs(&a, r.datum, 2, 0, 0);
      EXPECT_EQ(r.fn(a.v), -1) << r.name;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, (prefix + "0 of [0..0]").c_str()) << r.name;
    }
    // An error pending stays; the failure value is still given.
    const char* pending = "pending";
    SCRIPT_RUNTIME_ERROR = pending;
    Args a;
    VectorArgs(&a, r.datum, 0, count);
    EXPECT_EQ(r.fn(a.v), -1) << r.name;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR, pending);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
}

TEST_F(Reads, MorphKeysOutsideTheKeysAreRefused) {
  const struct {
    int key;
    std::string error;
  } bad[] = {{2, "Overbounds (getObjectWn in LOOP) 2 of [0..2]"},
             {-1, "Overbounds (getObjectWn in LOOP) -1 of [0..2]"},
             {1024, "Overbounds (getObjectWn in LOOP) 1024 of [0..2]"},
             {INT_MIN, "Overbounds (getObjectWn in LOOP) -2147483648 of [0..2]"}};
  for (Fn fn : {script_get_object_key_wn, script_get_object_key_normal_wn})
    for (const auto& b : bad) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a;
      VectorArgs(&a, kKeyStok, 0, 0, b.key);
      EXPECT_EQ(fn(a.v), -1) << b.key;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error.c_str());
      ExpectVector(a.Out(0), {-7, -7, -7}, b.error);
    }
  // A key counted but without its array.
  CObject3D* o = Scene.World[0];
  delete[] o->Keys[1];
  o->Keys[1] = nullptr;
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Args a;
  VectorArgs(&a, kKeyStok, 0, 0, 1);
  EXPECT_EQ(script_get_object_key_wn(a.v), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Overbounds (getObjectWn in LOOP) 1 of [0..2]");
}

struct ScalarRow {
  FloatFn fn;
  const char* name;
  bool added;
  Datum datum;
  int axis;
};
#define ROWS(prefix, suffix, name, added, datum)                                                          \
  {prefix##x##suffix, name "X", added, datum, 0}, {prefix##y##suffix, name "Y", added, datum, 1},         \
      {prefix##z##suffix, name "Z", added, datum, 2}
const ScalarRow kScalarRows[] = {
    ROWS(script_get_object_wn_, , "getObjectWn", false, kStok),
    ROWS(script_get_object_wan_, , "getObjectWAddn", true, kStok),
    ROWS(script_get_object_wn_, C, "getObjectCalcWn", false, kCalc),
    ROWS(script_get_object_wan_, C, "getObjectCalcWAddn", true, kCalc),
    ROWS(script_get_object_normal_wn_, , "getObjectNormalWn", false, kNorm),
    ROWS(script_get_object_normal_wan_, , "getObjectNormalWAddn", true, kNorm),
    ROWS(script_get_object_normal_wn_, C, "getObjectNormalCalcWn", false, kNormCalc),
    ROWS(script_get_object_normal_wan_, C, "getObjectNormalCalcWAddn", true, kNormCalc),
    ROWS(script_get_object_normal_wn_, F, "getObjectFaceNormalWn", false, kFaceNorm),
    ROWS(script_get_object_normal_wan_, F, "getObjectFaceNormalWAddn", true, kFaceNorm),
    ROWS(script_get_object_normal_wn_, CF, "getObjectFaceNormalCalcWn", false, kFaceNormCalc),
    ROWS(script_get_object_normal_wan_, CF, "getObjectFaceNormalCalcWAddn", true, kFaceNormCalc),
};
#undef ROWS

TEST_F(Reads, EveryScalarGetterReadsItsComponent) {
  for (const ScalarRow& r : kScalarRows) {
    const int i = OfFaces(r.datum) ? 1 : 6;
    const CVector want = Value(r.datum, i, r.added ? 1000.0f : 0.0f);
    for (int n : r.added ? std::vector<int>{0, 1} : std::vector<int>{0}) {
      Args a({n, i});
      EXPECT_FLOAT_EQ(r.fn(a.v), (&want.x)[r.axis]) << r.name << " " << n;
    }
  }
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(Reads, ScalarGettersRefuseBadNumbers) {
  for (const ScalarRow& r : kScalarRows) {
    const int count = OfFaces(r.datum) ? 2 : 8;
    const bool silent = r.fn == script_get_object_wn_x || r.fn == script_get_object_wn_y;
    for (int i : {count, -1, INT_MIN, INT_MAX}) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a({0, i});
      EXPECT_FLOAT_EQ(r.fn(a.v), silent ? 0.0f : -1.0f) << r.name << " " << i;
      if (silent) {
        EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << r.name;
        continue;
      }
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, OfFaces(r.datum) ? "Faces index error." : "Vertices index error.");
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, r.name);
    }
    for (int n : {r.added ? 3 : 1, -1, INT_MAX}) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a({n, 0});
      EXPECT_FLOAT_EQ(r.fn(a.v), 0.0f) << r.name;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, r.added ? "Number of -Additionnals- is overpassed."
                                                 : "Number of -World Objects- is overpassed.");
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, r.name);
    }
  }
}

TEST_F(Reads, CountsCornersAndTheGeometrySource) {
  CObject3D* own = Scene.Added[1];
  const struct {
    const char* name;
    Fn fn;
    int n, i, want;
  } cases[] = {
      {"world vertices", script_get_object_nv, 0, 0, 8},
      {"world faces", script_get_object_nf, 0, 0, 2},
      {"added vertices", script_get_objectadd_nv, 0, 0, 8},
      {"source's vertices", script_get_objectadd_nv, 1, 0, 8},
      {"source's faces", script_get_objectadd_nf, 1, 0, 2},
      {"empty entry, vertices", script_get_objectadd_nv, 2, 0, 0},
      {"empty entry, faces", script_get_objectadd_nf, 2, 0, 0},
      {"world corner 0", script_get_face_indice0, 0, 1, 5},
      {"world corner 1", script_get_face_indice1, 0, 1, 6},
      {"world corner 2", script_get_face_indice2, 0, 0, 2},
      {"added corner 0", script_get_add_face_indice0, 0, 1, 5},
      {"source's corner 1", script_get_add_face_indice1, 1, 1, 6},
      {"source's corner 2", script_get_add_face_indice2, 1, 0, 2},
      {"its own number", script_object_added_impostor, 0, 0, 0},
      {"the source's number", script_object_added_impostor, 1, 0, 0},
      {"an empty entry's own", script_object_added_impostor, 2, 0, 2},
  };
  for (const auto& c : cases) {
    Args a({c.n, c.i});
    EXPECT_EQ(c.fn(a.v), c.want) << c.name;
  }
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // Its own faces differ: the source read, not its own.
  own->Faces[1].v0 = 7;
  Args corner({1, 1});
  EXPECT_EQ(script_get_add_face_indice0(corner.v), 5);
  // A source naming no live object other than itself: its own geometry.
  for (int source : {1, 2, 3, 8192, INT_MAX}) {
    own->Impostor = source;
    Args a({1, 1});
    EXPECT_EQ(script_get_add_face_indice0(a.v), 7) << source;
    Args v({1, 3}, {kZero});
    EXPECT_EQ(script_get_object_wan(v.v), 0);
    ExpectVector(v.Out(0), Value(kStok, 3, 5000), std::to_string(source));
    EXPECT_EQ(script_object_added_impostor(a.v), 1) << source;
  }
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  const struct {
    Fn fn;
    int n, i;
    const char* error;
    const char* name;
    int want;
  } bad[] = {
      {script_get_object_nv, 1, 0, "Number of -World Objects- is overpassed.", "getObjectWnv", 0},
      {script_get_object_nf, -1, 0, "Number of -World Objects- is overpassed.", "getObjectWnf", 0},
      {script_get_objectadd_nv, 3, 0, "Number of -Additionnals- is overpassed.", "getObjectAnv", 0},
      {script_get_objectadd_nf, INT_MIN, 0, "Number of -Additionnals- is overpassed.", "getObjectAnf", 0},
      {script_get_face_indice0, 0, 2, "Faces index error.", "getWFaceIndices0", -1},
      {script_get_face_indice1, 0, -1, "Faces index error.", "getWFaceIndices1", -1},
      {script_get_face_indice2, 1, 0, "Number of -World Objects- is overpassed.", "getWFaceIndices2", 0},
      {script_get_add_face_indice0, 2, 0, "Faces index error.", "getWAddFaceIndices0", -1},
      {script_get_add_face_indice1, 0, INT_MAX, "Faces index error.", "getWAddFaceIndices1", -1},
      {script_get_add_face_indice2, 3, 0, "Number of -Additionnals- is overpassed.", "getWAddFaceIndices2", 0},
      {script_object_added_impostor, 3, 0, "Number of -Additionnals- is overpassed.", "addedImpostor", 0},
  };
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({b.n, b.i});
    EXPECT_EQ(b.fn(a.v), b.want) << b.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error) << b.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, b.name);
  }
}

TEST_F(Reads, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/reads.qes", [] {
    AddWorld(Marked(0, 2));
    AddAdded(Marked(1000, 2));
    AddAdded(Marked(5000));  // the play start clears sources the properties do not give
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Overbounds (getObjectWn in LOOP) 8 of [0..8]");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<std::string> head(texts.begin(), texts.begin() + 10);
  EXPECT_EQ(head, (std::vector<std::string>{"8", "2", "8", "2", "8", "2", "8", "2", "0", "1"}));
  EXPECT_EQ(texts.back(), "-1");
}

}  // namespace
}  // namespace collision_test
