// Every line the modelling family binds, and every function of the mesh
// scripts' table, called with each argument in turn at its extremes: ints
// INT_MIN, -1, the slot and bank counts, the texture count, 1024, past the
// form capacity and INT_MAX; floats NaN and infinities; vector and matrix
// records without data, short or a literal's; texts a literal's, without room
// or null. A call that refuses leaves the scene, the volumes, the forms, the
// metaballs, the brush and its own records as they were.
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/prog/translate.h"
#include "extreme_call.h"
#include "modelling_fixture.h"
#include "play_harness.h"
#include "registry_lines.h"
#include "script/registry.h"
#include "scriptapi/modelling/brush.h"
#include "scriptapi/modelling/forms.h"
#include "scriptapi/modelling/metaballs.h"
#include "scriptapi/modelling/volumes.h"
#include "signature_bits.h"

namespace modelling_test {
namespace {

const std::vector<int> kInts = {INT_MIN, -1, 32, 64, 448, 1024, 4097, INT_MAX};

void PutObject(std::vector<uint32_t>* out, const CObject3D* o) {
  out->push_back(uint32_t(reinterpret_cast<uintptr_t>(o)));
  if (!o) return;
  for (float f : objects_test::Snapshot(o)) PutBits(out, f);
  for (int i = 0; i < o->nFaces; i++) {
    out->push_back(uint32_t(o->Faces[i].v0));
    out->push_back(uint32_t(o->Faces[i].v1));
    out->push_back(uint32_t(o->Faces[i].v2));
    out->push_back(o->Faces[i].ref);
  }
}

// The bits of everything a built-in of the family may change.
std::vector<uint32_t> State() {
  std::vector<uint32_t> s = {uint32_t(Scene.nbWorld), uint32_t(Scene.nbAdded)};
  for (int i = 0; i < Scene.nbWorld; i++) PutObject(&s, Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; i++) PutObject(&s, Scene.Added[i]);
  for (const VolumSlot& v : erls) {
    s.push_back(uint32_t(v.rez));
    PutBits(&s, v.mini);
    PutBits(&s, v.maxi);
    s.push_back(uint32_t(reinterpret_cast<uintptr_t>(v.data)));
    uint32_t sum = 0;
    for (long long k = 0; v.data && k < (long long)v.rez * v.rez * v.rez; k++) sum = sum * 31 + v.data[k];
    s.push_back(sum);
  }
  s.push_back(uint32_t(VolumBufferBytes()));
  s.push_back(uint32_t(Formes.Count()));
  for (CElement<CLForm>* l = Formes.First; l; l = l->next) {
    s.push_back(uint32_t(l->data.Count()));
    for (CElement<CForm>* f = l->data.First; f; f = f->next) {
      s.push_back(uint32_t(f->data.count));
      for (int k = 0; k < f->data.count; k++) {
        PutBits(&s, f->data.points[k].x);
        PutBits(&s, f->data.points[k].y);
      }
    }
  }
  s.push_back(uint32_t(reinterpret_cast<uintptr_t>(SelectedCF)));
  s.push_back(uint32_t(META.nBalls));
  s.push_back(uint32_t(META.nTubes));
  PutBits(&s, RadiusENV);
  s.push_back(uint32_t(BRUSH_OBJECT_IN_PROCESS));
  PutBits(&s, ForceBrushMania);
  PutBits(&s, ScaleBrushMania);
  s.push_back(uint32_t(reinterpret_cast<uintptr_t>(OBJECT_MESH_SCRIPT)));
  return s;
}

const TranslationVars& Named(const char* name) {
  const std::string want = std::string(" ") + name + "(";
  for (const TranslationVars& row : Translate)
    if (row.kind == TR_FUNCTION && row.text && strstr(row.text, want.c_str())) return row;
  ADD_FAILURE() << name;
  return Translate[0];
}

// Two world and two added cubes, volume slots 0 and 1 of 8^3 with a ball in
// slot 0, a closed circle selected in the workspace, one metaball, the brush on
// added object 0, and the mesh script's current object a third world cube.
void ExtremesScene() {
  MeshScriptDropCurrent();  // as a run's end: the key arrays it made go
  EmptyScene();
  for (int k = 0; k < 2; ++k) {
    AddWorld(objects_test::Cube(1, float(k), 0, 0));
    AddAdded(objects_test::Cube(1, 0, float(k), 0));
  }
  VolumReset();
  for (int n = 0; n < 2; n++) Named("volumCreate").int_function(Args().I(n).I(8).Vec(-1, -1, -1).Vec(1, 1, 1).get());
  Named("volumSphere").int_function(Args().I(0).Vec(4, 4, 4).I(2).I(200).get());
  FormsReset();
  Named("formCreateCircle").int_function(Args().get());
  Named("formSelect").int_function(Args().I(0).I(0).get());
  META.Free();
  META.nBalls = META.nTubes = 0;
  Named("metaballReset").int_function(Args().F(0).F(0).F(0).F(10).get());
  Named("metaballAdd").int_function(Args().F(0).F(0).F(0).F(1).get());
  InitBrushManiaScripts();
  Named("brushSet").int_function(Args().I(0).get());
  script_mesh_cube(Args().F(1).F(1).F(1).get());
  ClearErrors();
}

class Extremes : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    play::Open();
  }
  void TearDown() override {
    VolumReset();
    FormsReset();
    META.Free();
    META.nBalls = META.nTubes = 0;
    RadiusENV = 10.0f;
    InitBrushManiaScripts();
    MeshScriptDropCurrent();
    ModellingTest::TearDown();
  }
  void Sweep(const TranslationVars& row) {
    SweepExtremes(row, kInts, &program_, ExtremesScene, State, &calls_, &refusals_);
  }
  Program program_;
  int calls_ = 0, refusals_ = 0;
};

TEST_F(Extremes, EveryLineRefusesWithoutChangingAnything) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/../scriptapi/modelling/lines.txt";
  for (int entry : registry_lines::Lines(path)) {
    ASSERT_EQ(Translate[entry].kind, TR_FUNCTION) << entry;
    Sweep(Translate[entry]);
  }
  EXPECT_GT(calls_, 500);
  EXPECT_GT(refusals_, 200);
}

TEST_F(Extremes, EveryMeshScriptFunctionRefusesWithoutChangingAnything) {
  for (const TranslationVars& row : TranslateMesh)
    if (row.kind == TR_FUNCTION) Sweep(row);
  EXPECT_GT(calls_, 100);
  EXPECT_GT(refusals_, 30);
}

}  // namespace
}  // namespace modelling_test
