// Every line the mesh family binds, called with each argument in turn at its
// extremes: ints INT_MIN, -1, the cube's vertex and face counts, the texture
// count, 1024 and INT_MAX; floats NaN and infinities; vector and matrix
// records without data, short or a literal's; texts a literal's, without room
// or null. A call that refuses leaves the scene, the banks, the stored
// placements, the current object and its own records as they were.
#include <limits.h>

#include <string>
#include <vector>

#include "editor/prog/translate.h"
#include "extreme_call.h"
#include "meshes_fixture.h"
#include "play_harness.h"
#include "registry_lines.h"
#include "script/registry.h"
#include "scriptapi/meshes/current.h"
#include "scriptapi/sceneobjects.h"
#include "signature_bits.h"

namespace meshes_test {
namespace extremes {
namespace {

const std::vector<int> kInts = {INT_MIN, -1, 8, 12, 448, 1024, INT_MAX};
// Pass counts are run in full: the relaxations take every extreme but INT_MAX.
const std::vector<int> kPasses = {INT_MIN, -1, 8, 12, 448, 1024};

void PutObject(std::vector<uint32_t>* out, const CObject3D* o) {
  out->push_back(uint32_t(reinterpret_cast<uintptr_t>(o)));
  if (!o) return;
  for (float f : objects_test::Snapshot(o)) PutBits(out, f);
  out->push_back(uint32_t(o->nKeys));
  for (int i = 0; i < o->nFaces; i++) {
    out->push_back(uint32_t(o->Faces[i].v0));
    out->push_back(uint32_t(o->Faces[i].v1));
    out->push_back(uint32_t(o->Faces[i].v2));
    out->push_back(uint32_t(o->Faces[i].tag));
    out->push_back(o->Faces[i].ref);
  }
}

// The bits of everything a built-in of the family may change.
std::vector<uint32_t> State() {
  std::vector<uint32_t> s = {uint32_t(Scene.nbWorld), uint32_t(Scene.nbAdded)};
  for (int i = 0; i < Scene.nbWorld; i++) PutObject(&s, Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; i++) {
    PutObject(&s, Scene.Added[i]);
    for (const AddedPlacement* p : Scene.AddedPlacements[i]) {
      s.push_back(p ? 1 : 0);
      if (!p) continue;
      PutBits(&s, p->Position);
      PutBits(&s, p->Rotation);
      PutBits(&s, p->Scaling);
    }
  }
  for (const CObject3D* b : mesh_banks) PutObject(&s, b);
  s.push_back(uint32_t(reinterpret_cast<uintptr_t>(ScriptCurrentObject())));
  return s;
}

// The play scripts' scene, a bank copy of a cube, and added object 0 current.
void ExtremesScene() {
  ScriptSetCurrentObject(nullptr, 0, -1);
  EmptyScene();
  BuildMeshesScene();
  mesh_banks[0] = objects_test::Cube(1);
  ScriptSetCurrentObject(Scene.Added[0], SCRIPT_ADDED_TABLE, 0);
  ClearErrors();
}

class Extremes : public MeshesTest {
 protected:
  void SetUp() override {
    MeshesTest::SetUp();
    play::Open();
    RegisterCurrentObjectDrop();
    loop_.name = name_;
    program_.running = &loop_;
  }
  void TearDown() override {
    ScriptSetCurrentObject(nullptr, 0, -1);
    EmptyScene();
    FreeMeshBanks();
    SCRIPT_MESHES_HOOKS.BankSlot = nullptr;
    function_in_execution = nullptr;
    program_.running = nullptr;
    loop_.name = nullptr;
    MeshesTest::TearDown();
  }
  char name_[5] = "LOOP";
  Fonction loop_;
  Program program_;
};

TEST_F(Extremes, EveryLineRefusesWithoutChangingAnything) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/../scriptapi/meshes/lines.txt";
  int refusals = 0, calls = 0;
  for (int entry : registry_lines::Lines(path)) {
    const TranslationVars& row = Translate[entry];
    ASSERT_EQ(row.kind, TR_FUNCTION) << entry;
    const std::string text = row.text;
    const bool passes = text.find(" relaxation") != std::string::npos;
    SweepExtremes(
        row, passes ? kPasses : kInts, &program_,
        [this] {
          ExtremesScene();
          function_in_execution = &loop_;
        },
        State, &calls, &refusals);
  }
  EXPECT_GT(calls, 300);
  EXPECT_GT(refusals, 100);
}

}  // namespace
}  // namespace extremes
}  // namespace meshes_test
