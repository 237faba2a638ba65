// The clone being drawn, relative vectors and distances from added objects;
// and sorting a script's index array by its keys, against python's sort.
#include <sstream>

#include "fixture.h"
#include "objects_fixture.h"
#include "scene/anim.h"
#include "scriptapi/objects/actualclone.h"
#include "scriptapi/objects/sortkeys.h"

namespace objects_test {
namespace {

class ActualClone : public ObjectsTest {};

TEST_F(ActualClone, TheRecordOfTheCloneBeingDrawn) {
  Scene.actualCloneIndex = -1;
  EXPECT_EQ(script_get_actual_clone_index(Args().get()), -1);
  Scene.actualCloneIndex = 3;
  Scene.actualClonePosition.Init(1, 2, 3);
  Scene.actualCloneRotation.Init(0, 90, 0);
  EXPECT_EQ(script_get_actual_clone_index(Args().get()), 3);
  Args coo, rot;
  coo.Vec();
  rot.Vec();
  script_get_actual_clone_coo(coo.get());
  script_get_actual_clone_rot(rot.get());
  EXPECT_EQ(Floats3(coo.Floats(0)), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Floats3(rot.Floats(0)), (std::vector<float>{0, 90, 0}));
  Args shortv;
  shortv.V({7, 7}, 8);
  script_get_actual_clone_coo(shortv.get());
  EXPECT_EQ(Error(), "Pointer is invalid.");
  EXPECT_EQ(ErrorFn(), "getActualCloneCoo");
  Scene.actualCloneIndex = -1;
}

TEST_F(ActualClone, DistancesFromAddedObjects) {
  AddAdded(Cube(1, 1, 2, 3));
  AddAdded(Cube(1, 4, 6, 3));
  EXPECT_EQ(script_distance_to_added(Args().I(0).F(1).F(2).F(3).get()), 0.0f);
  EXPECT_EQ(script_distance_added_to_added(Args().I(1).I(1).get()), 0.0f);
  EXPECT_EQ(script_distance_added_to_added(Args().I(0).I(1).get()), 5.0f);
  EXPECT_TRUE(isnan(script_distance_to_added(Args().I(0).F(NAN).F(0).F(0).get())));
  EXPECT_EQ(script_distance_to_added(Args().I(0).F(INFINITY).F(0).F(0).get()), INFINITY);
  EXPECT_EQ(Error(), "");
  for (int bad : BadIndices(2)) {
    ClearErrors();
    EXPECT_EQ(script_distance_added_to_added(Args().I(0).I(bad).get()), 0.0f);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
    EXPECT_EQ(ErrorFn(), "distanceAddedToAdded");
    ClearErrors();
    EXPECT_EQ(script_distance_to_added(Args().I(bad).F(0).F(0).F(0).get()), 0.0f);
    EXPECT_EQ(ErrorFn(), "distanceToAdded");
  }
}

TEST_F(ActualClone, RelativeVectors) {
  CMatrix id;
  id.Id();
  const CVector v{1, 2, 3};
  CVector r = GetRelativeVectorR(v, id);
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.z, 3.0f);
  CMatrix t;
  t.Id();
  t.Translation(0.5f, -1, 2);
  r = GetRelativeVectorR(v, t);
  EXPECT_FLOAT_EQ(r.x, 0.5f);
  EXPECT_FLOAT_EQ(r.y, 3.0f);
  EXPECT_FLOAT_EQ(r.z, 1.0f);
  // Less the base position of world object n; none outside the world table.
  anim_class* saved = Scene.anim;
  static anim_class anim;
  Scene.anim = &anim;
  AddWorld(Cube());
  anim.startPosition[0].Init(1, 1, 1);
  r = GetRelativeVector(0, v, id);
  EXPECT_EQ(r.y, 1.0f);
  r = GetRelativeVector(5, v, id);
  EXPECT_EQ(r.y, 2.0f);
  r = GetRelativeVector(-1, v, id);
  EXPECT_EQ(r.y, 2.0f);
  Scene.anim = saved;
}

// A function with an int array n and a float array z, as bubbleSort finds them.
class Sort : public ObjectsTest {
 protected:
  void Arrays(const std::vector<int>& ni, const std::vector<float>& zf) {
    ints = ni;
    floats = zf;
    vars[0] = Variable();
    vars[1] = Variable();
    vars[0].name = nname;
    vars[0].type = VAR_INT_ARRAY;
    vars[0].idata = ints.data();
    vars[0].size = int(ints.size());
    vars[1].name = zname;
    vars[1].type = VAR_FLOAT_ARRAY;
    vars[1].fdata = floats.data();
    vars[1].size = int(floats.size());
    for (Variable& v : vars) v.owns = 0;
    fn.vars = vars;
    fn.nvars = 2;
    program.running = &fn;
  }
  void TearDown() override {
    fn.vars = nullptr;
    fn.nvars = 0;
    program.running = nullptr;
    ObjectsTest::TearDown();
  }
  int Run(const char* n, const char* z, int nb) { return script_bubble_sort(Args().T(n).T(z).I(nb).get(), &program); }
  char nname[2] = "n", zname[2] = "z";
  std::vector<int32_t> ints;
  std::vector<float> floats;
  Variable vars[2];
  Fonction fn;
  Program program;
};

TEST_F(Sort, KeysLargestFirstWithTheirIndices) {
  const struct {
    std::vector<float> z;
    int nb;
    std::vector<float> z_after;
    std::vector<int> n_after;
  } rows[] = {
      {{3, 1, 2}, 3, {3, 2, 1}, {0, 2, 1}},
      {{1, 2, 3, 4}, 4, {4, 3, 2, 1}, {3, 2, 1, 0}},
      {{1, 2, 3, 4}, 2, {2, 1, 3, 4}, {1, 0, 2, 3}},
      {{5, 5}, 2, {5, 5}, {0, 1}},
      {{1, 2}, 0, {1, 2}, {0, 1}},
      {{1, 2}, -5, {1, 2}, {0, 1}},
  };
  for (const auto& r : rows) {
    std::vector<int> n;
    for (size_t i = 0; i < r.z.size(); i++) n.push_back(int(i));
    Arrays(n, r.z);
    EXPECT_EQ(Run("n", "z", r.nb), 0);
    EXPECT_EQ(floats, r.z_after);
    EXPECT_EQ(ints, r.n_after);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Sort, TypesNamesAndCounts) {
  Arrays({0, 1}, {1, 2});
  EXPECT_EQ(Run("z", "n", 2), 0);  // swapped types: nothing, no error
  EXPECT_EQ(ints, (std::vector<int>{0, 1}));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Run("n", "missing", 2), -1);
  EXPECT_EQ(Error(), "Pointer to unreferenced variable.");
  EXPECT_EQ(ErrorFn(), "bubbleSort");
  ClearErrors();
  EXPECT_EQ(script_bubble_sort(Args().NullText().T("z").I(2).get(), &program), -1);
  ClearErrors();
  // A count past either array: Overbounds with the smaller count, nothing sorted.
  Arrays({0, 1, 2}, {1, 2});
  EXPECT_EQ(Run("n", "z", 3), -1);
  EXPECT_NE(Error().find("3 of [0..2]"), std::string::npos) << Error();
  EXPECT_EQ(floats, (std::vector<float>{1, 2}));
  ClearErrors();
  EXPECT_EQ(Run("n", "z", INT_MAX), -1);
  EXPECT_EQ(script_bubble_sort(Args().T("n").T("z").I(2).get(), nullptr), -1);  // no program running
}

TEST_F(Sort, TwoHundredKeysEndInPythonsOrder) {
  const std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/sort_keys.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<float> z(200);
  std::vector<int> want(200), n(200);
  for (float& v : z) {
    double d;
    in >> d;
    v = float(d);
  }
  for (int& i : want) in >> i;
  for (int i = 0; i < 200; i++) n[size_t(i)] = i;
  Arrays(n, z);
  EXPECT_EQ(Run("n", "z", 200), 0);
  EXPECT_EQ(ints, want);
}

}  // namespace
}  // namespace objects_test
