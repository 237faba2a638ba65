// Shared set-up of the object built-in tests: the editor's scene acting and
// emptied around each test, the error globals clear, argument records built
// from values, and objects made in code.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "scene_tables.h"

namespace objects_test {

// Argument records of one call; structure and text arguments point into
// storage the record set owns.
class Args {
 public:
  Args& I(int v) {
    Next().ival = v;
    return *this;
  }
  Args& F(float v) {
    Next().fval = v;
    return *this;
  }
  // A vector (3 floats) or matrix (16) of the given values; bytes below the
  // full size make a short record; null data a detached one.
  Args& V(std::vector<float> values, int bytes = -1, bool detached = false) {
    Variable& v = Next();
    floats_.push_back(values);
    v.fdata = detached ? nullptr : floats_.back().data();
    v.idata = reinterpret_cast<int32_t*>(v.fdata);
    v.size = bytes >= 0 ? bytes : int(values.size() * 4);
    v.type = VAR_STRUCT;
    return *this;
  }
  Args& Vec(float x = 0, float y = 0, float z = 0) { return V({x, y, z}); }
  Args& Mat(const float* m = nullptr) {
    std::vector<float> values(16, 0.0f);
    if (m) values.assign(m, m + 16);
    return V(values);
  }
  // A text of the given capacity holding text (a literal when literal is set).
  Args& T(const std::string& text, int capacity = 256, bool literal = false) {
    Variable& v = Next();
    texts_.push_back(std::vector<char>(size_t(capacity > 0 ? capacity : 1), 0));
    memcpy(texts_.back().data(), text.c_str(), std::min(text.size() + 1, texts_.back().size()));
    texts_.back().back() = 0;
    v.text = texts_.back().data();
    v.size = capacity;
    v.literal = literal ? 1 : 0;
    v.type = VAR_STRING;
    return *this;
  }
  Args& NullText() {
    Next().type = VAR_STRING;
    return *this;
  }
  Variable* get() { return records_; }
  float* Floats(int i) { return records_[i].fdata; }
  std::string Text(int i) const { return records_[i].text ? records_[i].text : ""; }

 private:
  Variable& Next() {
    Variable& v = records_[n_++];
    v.owns = 0;
    return v;
  }
  Variable records_[MAX_PARAMETERS];
  int n_ = 0;
  std::vector<std::vector<float>> floats_;
  std::vector<std::vector<char>> texts_;
};

inline void ClearErrors() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = nullptr;  // called directly: no function runs
}
inline std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
inline std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }

// A cube of side s at position (x, y, z), its matrix derived.
inline CObject3D* Cube(float s = 1, float x = 0, float y = 0, float z = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  o->Coo.Init(x, y, z);
  o->Rot.Init(0, 0, 0);
  o->M.Id();
  o->M.Translation(x, y, z);
  o->MR.Id();
  return o;
}

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
  }
  void TearDown() override {
    EmptyScene();
    ClearErrors();
  }
};

// The placement and shape of an object, to show that a refusal changed nothing.
inline std::vector<float> Snapshot(const CObject3D* o) {
  std::vector<float> s = {o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z, float(o->Flags),
                          float(o->nVertices), float(o->nFaces), float(o->Modified)};
  s.insert(s.end(), o->M.m, o->M.m + 16);
  s.insert(s.end(), o->MR.m, o->MR.m + 16);
  for (int i = 0; i < o->nVertices; i++) {
    s.push_back(o->Vertices[i].Stok.x);
    s.push_back(o->Vertices[i].Stok.y);
    s.push_back(o->Vertices[i].Stok.z);
    s.push_back(o->Vertices[i].Map.x);
    s.push_back(o->Vertices[i].Map.y);
  }
  return s;
}

// The index extremes a built-in's index must refuse: INT_MIN, -1, the count, INT_MAX.
inline std::vector<int> BadIndices(int count) { return {INT_MIN, -1, count, INT_MAX}; }

}  // namespace objects_test

namespace objects_test {

// An object of n vertices at the given local positions, no faces.
inline CObject3D* Points(const std::vector<CVector>& points, float x = 0, float y = 0, float z = 0) {
  CObject3D* o = new CObject3D;
  o->Init(int(points.size()), 0);
  for (size_t i = 0; i < points.size(); i++) o->Vertices[i].Stok = points[i];
  o->Coo.Init(x, y, z);
  o->Rot.Init(0, 0, 0);
  return o;
}

// Key frames of o: key k holds each vertex at its local position moved by
// offsets[k].
inline void AddKeys(CObject3D* o, const std::vector<CVector>& offsets) {
  for (size_t k = 0; k < offsets.size(); k++) {
    o->Keys[k] = new CShortVertex[size_t(o->nVertices > 0 ? o->nVertices : 1)];
    for (int i = 0; i < o->nVertices; i++) {
      const CVector& p = o->Vertices[i].Stok;
      o->Keys[k][i].Stok.Init(p.x + offsets[k].x, p.y + offsets[k].y, p.z + offsets[k].z);
      o->Keys[k][i].Norm.Init(0, 1, 0);
    }
  }
  o->nKeys = int(offsets.size());
}

inline std::vector<float> Floats3(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace objects_test
