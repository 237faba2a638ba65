// Every line the object family binds, called through the editor's table on the
// play scene with each argument in turn at its extremes: ints INT_MIN, -1, the
// tables' count, 1024 and INT_MAX; floats NaN and infinities; vector and
// matrix records without data, short or a literal's; texts a literal's,
// without room or null. A call that refuses leaves the scene, its trees, the
// rule-line state and its own records as they were.
#include <limits.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/prog/translate.h"
#include "extreme_call.h"
#include "modelling/bones/bonetree.h"
#include "objects_fixture.h"
#include "play_scene.h"
#include "script/registry.h"
#include "scriptapi/objects/rulelines.h"
#include "signature_bits.h"

namespace objects_test {
namespace {

void PutObject(std::vector<uint32_t>* out, const CObject3D* o) {
  out->push_back(uint32_t(reinterpret_cast<uintptr_t>(o)));
  if (!o) return;
  for (float f : Snapshot(o)) PutBits(out, f);
  for (int i = 0; i < o->nVertices; i++) {
    PutBits(out, o->Vertices[i].Calc);
    out->push_back(uint32_t(o->Vertices[i].tag));
  }
  for (int i = 0; i < o->nFaces; i++) {
    out->push_back(uint32_t(o->Faces[i].tag));
    out->push_back(uint32_t(o->Faces[i].tag2));
    out->push_back(o->Faces[i].ref);
  }
}

// The bits of everything a built-in of the family may change.
std::vector<uint32_t> State() {
  std::vector<uint32_t> s = {uint32_t(Scene.nbWorld), uint32_t(Scene.nbAdded), uint32_t(Scene.nbClones)};
  for (int i = 0; i < Scene.nbWorld; i++) PutObject(&s, Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; i++) PutObject(&s, Scene.Added[i]);
  for (int i = 0; i < Scene.nbWorld; i++) {
    CTree* t = Scene.WorldTrees[i];
    if (!t || !t->Root) continue;
    for (int id = 0; id < 8; id++) {
      CNode* n = nullptr;
      t->GetNodeById(t->Root, &n, id);
      if (!n) continue;
      PutBits(&s, n->Euler);
      PutBits(&s, n->Translate);
      PutBits(&s, n->Scale);
      PutBits(&s, n->Alteration);
      for (float q : {n->Quaternion.s, n->Quaternion.x, n->Quaternion.y, n->Quaternion.z}) PutBits(&s, q);
    }
  }
  const unsigned char* rules = reinterpret_cast<const unsigned char*>(&SCRIPT_RULES);
  for (size_t k = 0; k < sizeof SCRIPT_RULES; k += 4) {
    uint32_t w = 0;
    memcpy(&w, rules + k, sizeof SCRIPT_RULES - k < 4 ? sizeof SCRIPT_RULES - k : 4);
    s.push_back(w);
  }
  return s;
}

const std::vector<int> kInts = {INT_MIN, -1, 2, 1024, INT_MAX};

class Extremes : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    SCRIPT_RULES = RuleLineState();
  }
  void TearDown() override {
    SCRIPT_RULES = RuleLineState();
    ObjectsTest::TearDown();
  }
};

TEST_F(Extremes, ARefusalChangesNothing) {
  // bubbleSort's arrays, found by name in the running function.
  static char nname[] = "n", zname[] = "z", lname[] = "LOOP";
  int32_t ints[4] = {0, 1, 2, 3};
  float keys[4] = {3, 1, 2, 4};
  Variable vars[2];
  vars[0].name = nname, vars[0].type = VAR_INT_ARRAY, vars[0].idata = ints, vars[0].size = 4, vars[0].owns = 0;
  vars[1].name = zname, vars[1].type = VAR_FLOAT_ARRAY, vars[1].fdata = keys, vars[1].size = 4, vars[1].owns = 0;
  Fonction loop;
  loop.name = lname;
  loop.vars = vars;
  loop.nvars = 2;
  Program program;
  program.running = &loop;
  int refusals = 0, calls = 0;
  for (int entry : FamilyLines()) {
    const TranslationVars& row = Translate[entry];
    ASSERT_EQ(row.kind, TR_FUNCTION) << entry;
    const std::string types = SignatureTypes(row.text, true);
    EmptyScene();
    BuildPlayScene();
    Scene.Added[0]->AnimString = strdup("KEY NEAR : OPEN\n[start]\nINIT : CLOSE\n");
    SCRIPT_RULES = RuleLineState();
    for (int at = 0; at < int(types.size()); at++) {
      for (int which = 0;; which++) {
        ExtremeCall c;
        if (!c.Fill(types, at, which, kInts)) break;
        ClearErrors();
        function_in_execution = &loop;
        const std::vector<uint32_t> before = State(), records = c.Records(types);
        if (row.int_function) row.int_function(c.args);
        else if (row.float_function) row.float_function(c.args);
        else row.program_function(c.args, &program);
        calls++;
        if (!SCRIPT_RUNTIME_ERROR) continue;
        refusals++;
        const std::string what = std::string(row.text) + " argument " + std::to_string(at) + " extreme " +
                                 std::to_string(which) + ": " + Error();
        EXPECT_EQ(ErrorFn(), std::string(row.text).substr(std::string(row.text).find(' ') + 1,
                                                           std::string(row.text).find('(') -
                                                               std::string(row.text).find(' ') - 1))
            << what;
        EXPECT_TRUE(State() == before) << what << " changed the scene";
        EXPECT_TRUE(c.Records(types) == records) << what << " wrote into its records";
      }
    }
  }
  EXPECT_GT(calls, 500);
  EXPECT_GT(refusals, 300);
  function_in_execution = nullptr;
  program.running = nullptr;
  loop.name = nullptr;
  loop.vars = nullptr;
  loop.nvars = 0;
}

}  // namespace
}  // namespace objects_test
