// Small scenes for the collision built-ins: flat triangles at known heights in
// the editor scene's tables, and the shared state each case sets up and puts back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "mesh_helpers.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registryvars.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_collision.h"

namespace collision_test {

// The lines of a table of answers under scriptapi/collision (make_answers.py),
// comments left out, each split into its words.
inline std::vector<std::vector<std::string>> AnswerLines(const std::string& name) {
  std::ifstream f(FixturePath("scriptapi/collision/" + name));
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    lines.emplace_back();
    for (std::string w; words >> w;) lines.back().push_back(w);
  }
  return lines;
}

// One triangle of radius 1 about (dx, y, 0) for each y, in the plane y, facing
// up (normal (0, 1, 0)), its world and working positions its local ones.
inline CObject3D* Floors(const std::vector<float>& ys, float dx = 0) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (float y : ys) {
    const int first = (int)p.size();
    p.push_back({dx + 1, y, 0});
    p.push_back({dx - 0.5f, y, -0.866f});
    p.push_back({dx - 0.5f, y, 0.866f});
    t.push_back({first, first + 1, first + 2});
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Calc = o->Vertices[i].Stok0 = o->Vertices[i].Stok;
    o->Vertices[i].Norm = o->Vertices[i].NormCalc = {0, 1, 0};
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.Norm = f.NormCalc = {0, 1, 0};
    f.Center = {dx, ys[size_t(i)], 0};
    f.coef = 1;
  }
  return o;
}

// Appends o to the world (added) table; o.
inline CObject3D* PutWorld(CObject3D* o) {
  AddWorld(o);
  return o;
}
inline CObject3D* PutAdded(CObject3D* o) {
  AddAdded(o);
  return o;
}

// Arguments: ints first, then vectors, each vector a variable of its own.
struct Args {
  Variable v[12];
  float data[9][3] = {};
  Args() = default;
  Args(const std::vector<int>& ints, const std::vector<CVector>& vectors = {}) { Set(ints, vectors); }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  void Set(const std::vector<int>& ints, const std::vector<CVector>& vectors) {
    int at = 0;
    for (int i : ints) v[at++].ival = i;
    int k = 0;
    for (const CVector& c : vectors) {
      data[k][0] = c.x;
      data[k][1] = c.y;
      data[k][2] = c.z;
      v[at].size = SCRIPT_VECTOR_BYTES;
      v[at].fdata = data[k];
      ++at, ++k;
    }
  }
  CVector Out(int k) const { return {data[k][0], data[k][1], data[k][2]}; }
  // A float argument at place at, after the ints and vectors.
  Args& Float(int at, float f) {
    v[at].fval = f;
    return *this;
  }
};

// A built-in given a bad number: 0, with the table's message blamed on its
// name (none for an empty entry, which has nothing to hit).
struct Refusal {
  int (*fn)(Variable*);
  int n;
  const char* error;
  const char* name;
};

// Each case called from no pending error with the arguments fill makes for
// its number; then check, when given.
inline void ExpectRefusals(const std::vector<Refusal>& cases, const std::function<void(int, Args*)>& fill,
                           const std::function<void()>& check = nullptr) {
  for (const Refusal& c : cases) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a;
    fill(c.n, &a);
    EXPECT_EQ(c.fn(a.v), 0) << c.name << " " << c.n;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.n;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.name) << c.n;
    if (check) check();
  }
}

// What a play script emitted, checked by place: ints by their text, vectors
// within 1e-4.
struct EmittedInt {
  size_t at;
  int value;
};
struct EmittedVector {
  size_t at;
  CVector v;
};
inline void ExpectEmitted(const play::Run& run, size_t count, const std::vector<EmittedInt>& ints,
                          const std::vector<EmittedVector>& vectors) {
  const std::vector<play::Emitted> e = run.All();
  ASSERT_EQ(e.size(), count);
  for (const EmittedInt& i : ints) EXPECT_EQ(play::Text(e[i.at]), std::to_string(i.value)) << i.at;
  for (const EmittedVector& v : vectors) {
    ASSERT_EQ(e[v.at].kind, 'v') << v.at;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[v.at].f[size_t(k)], (&v.v.x)[k], 1e-4) << v.at;
  }
}

const CVector kDown = {0, -1, 0}, kUp = {0, 1, 0}, kZero = {0, 0, 0};

// Releases every bone tree of the editor scene.
inline void FreeWorldTrees() {
  for (int i = 0; i < SCENE_OBJECTS; ++i)
    if (CTree* t = Scene.WorldTrees[i]) {
      t->Free();
      t->FreeMatrices();
      delete t;
      Scene.WorldTrees[i] = nullptr;
    }
}

inline void ResetRecord() {
  script_vpointI = script_vnormalI = script_vresultI = {0, 0, 0};
  script_vfaceI = script_vworldI = script_vaddedI = -1;
  script_vtI = 0;
}

// The editor scene emptied and acting, its tags clear and every texture tested,
// the record, the error and the probe's tuning at their first values; all put
// back after.
class SceneCase : public ::testing::Test {
 protected:
  void SetUp() override {
    savedScene = ActualScene;
    savedMargin = RAYON_MINIMAL_COLLIDE;
    savedUp = INTERSECT_UP;
    savedDown = INTERSECT_DOWN;
    savedRunning = function_in_execution;
    function_in_execution = nullptr;  // no script function runs
    Clear();
    ActualScene = &Scene;
  }
  void TearDown() override {
    Clear();
    ActualScene = savedScene;
    RAYON_MINIMAL_COLLIDE = savedMargin;
    INTERSECT_UP = savedUp;
    INTERSECT_DOWN = savedDown;
    function_in_execution = savedRunning;
  }
  static void Clear() {
    FreeWorldTrees();
    EmptyScene();
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      Scene.WorldTags[i] = Scene.AddedTags[i] = 0;
      Scene.TextureCollisionTest[i] = 1;
    }
    ResetRecord();
    RAYON_MINIMAL_COLLIDE = 3;
    INTERSECT_UP = 1;
    INTERSECT_DOWN = 100;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  QEL* savedScene = nullptr;
  Fonction* savedRunning = nullptr;
  float savedMargin = 0, savedUp = 0, savedDown = 0;
};

}  // namespace collision_test
