// Where objects stand: the placement built-ins on the editor's scene, their
// known answers (index refusals, transform modes, matrices through the
// script's column order, Euler angles against numpy, scene ids) and every
// built-in's extremes.
#include <sstream>

#include "fixture.h"
#include "objects_fixture.h"
#include "scriptapi/objects/placement.h"

namespace objects_test {
namespace {

class Placement : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    world = Cube(1, 1, 2, 3);
    world->Rot.Init(10, 20, 30);
    AddWorld(world);
    added = Cube(1, 4, 5, 6);
    added->Rot.Init(40, 50, 60);
    AddAdded(added);
  }
  CObject3D* world = nullptr;
  CObject3D* added = nullptr;
};

typedef float (*FloatFn)(Variable*);
typedef int (*IntFn)(Variable*);

TEST_F(Placement, FloatGettersReadTheFieldsAndRefuseBadIndices) {
  const struct {
    FloatFn fn;
    const char* name;
    bool world;
    float want;
  } rows[] = {
      {script_get_object_x, "getX", true, 1},      {script_get_object_y, "getY", true, 2},
      {script_get_object_z, "getZ", true, 3},      {script_get_object_rx, "getRX", true, 10},
      {script_get_object_ry, "getRY", true, 20},   {script_get_object_rz, "getRZ", true, 30},
      {script_get_added_x, "getAddX", false, 4},   {script_get_added_y, "getAddY", false, 5},
      {script_get_added_z, "getAddZ", false, 6},   {script_get_added_rx, "getAddRX", false, 40},
      {script_get_added_ry, "getAddRY", false, 50}, {script_get_added_rz, "getAddRZ", false, 60},
  };
  for (const auto& r : rows) {
    ClearErrors();
    EXPECT_EQ(r.fn(Args().I(0).get()), r.want) << r.name;
    EXPECT_EQ(Error(), "") << r.name;
    for (int bad : BadIndices(1)) {
      ClearErrors();
      EXPECT_EQ(r.fn(Args().I(bad).get()), 0.0f) << r.name << " " << bad;
      EXPECT_EQ(Error(),
                r.world ? "Number of -World Objects- is overpassed." : "Number of -Additionnals- is overpassed.")
          << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
    }
  }
  // A second failure in the same run leaves the first message and name.
  ClearErrors();
  script_get_object_x(Args().I(1).get());
  script_get_added_rx(Args().I(7).get());
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "getX");
}

TEST_F(Placement, VectorGettersWriteTheCallersVector) {
  const struct {
    IntFn fn;
    const char* name;
    std::vector<float> want;
  } rows[] = {
      {script_get_object_xyz, "getWorldXYZ", {1, 2, 3}},
      {script_get_object_rxyz, "getWorldRXYZ", {10, 20, 30}},
      {script_get_added_xyz, "getAddedXYZ", {4, 5, 6}},
      {script_get_added_rxyz, "getAddedRXYZ", {40, 50, 60}},
  };
  for (const auto& r : rows) {
    ClearErrors();
    Args a;
    a.I(0).Vec(-1, -1, -1);
    EXPECT_EQ(r.fn(a.get()), 0) << r.name;
    EXPECT_EQ(std::vector<float>(a.Floats(1), a.Floats(1) + 3), r.want) << r.name;
    // Detached or short: refused, nothing written.
    for (int bytes : {8, 0}) {
      ClearErrors();
      Args b;
      b.I(0).V({-1, -1, -1}, bytes);
      r.fn(b.get());
      EXPECT_EQ(Error(), "Pointer is invalid.") << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
      EXPECT_EQ(b.Floats(1)[0], -1.0f) << r.name;
    }
  }
}

TEST_F(Placement, SettersKeepOrClearTheTransformMode) {
  world->Flags = 512;
  added->Flags = 512;
  script_set_object_xyz(Args().I(0).F(7).F(8).F(9).get());
  EXPECT_EQ(world->Flags, 512);
  EXPECT_EQ(world->Coo.x, 7);
  script_set_object_Rxyz(Args().I(0).F(1).F(2).F(3).get());
  EXPECT_EQ(world->Flags, 512);
  EXPECT_EQ(world->Rot.z, 3);
  script_move_object_xyz(Args().I(0).Vec(7, 8, 9).get());
  EXPECT_EQ(world->Flags, 0);
  EXPECT_EQ(world->Coo.z, 9);
  world->Flags = 512;
  script_move_object_rxyz(Args().I(0).Vec(4, 5, 6).get());
  EXPECT_EQ(world->Flags, 0);
  EXPECT_EQ(world->Rot.y, 5);
  script_set_Added_xyz(Args().I(0).F(1).F(1).F(1).get());
  EXPECT_EQ(added->Flags, 0);
  added->Flags = 512;
  script_set_Added_Rxyz(Args().I(0).F(1).F(1).F(1).get());
  EXPECT_EQ(added->Flags, 0);
  added->Flags = 512;
  script_move_added_xyz(Args().I(0).Vec(2, 2, 2).get());
  EXPECT_EQ(added->Flags, 0);
  EXPECT_EQ(added->Coo.y, 2);
  added->Flags = 512;
  script_move_added_rxyz(Args().I(0).Vec(3, 3, 3).get());
  EXPECT_EQ(added->Flags, 0);
  EXPECT_EQ(added->Rot.x, 3);
  EXPECT_EQ(Error(), "");
}

TEST_F(Placement, MatricesPassThroughTheScriptsColumnOrder) {
  float script[16];
  for (int k = 0; k < 16; k++) script[k] = float(k + 1);
  script[3] = 1;  // a41, a42, a43
  script[7] = 2;
  script[11] = 3;
  const CVector coo = world->Coo;
  EXPECT_EQ(script_set_world_M(Args().I(0).Mat(script).get()), 0);
  for (int k = 12; k < 15; k++) EXPECT_EQ(world->MR.m[k], 0.0f) << k;
  EXPECT_EQ(world->MR.m[0], world->M.m[0]);
  EXPECT_EQ(world->Coo.x, coo.x);
  EXPECT_EQ(world->M.m[12], 1.0f);
  Args out;
  out.I(0).Mat();
  script_get_world_M(out.get());
  for (int k = 0; k < 16; k++) EXPECT_EQ(out.Floats(1)[k], script[k]) << k;
  Args xyz;
  xyz.I(0).Vec();
  script_get_world_M_coo(xyz.get());
  EXPECT_EQ(std::vector<float>(xyz.Floats(1), xyz.Floats(1) + 3), (std::vector<float>{1, 2, 3}));
  // The same for added objects.
  script_set_added_M(Args().I(0).Mat(script).get());
  Args out2;
  out2.I(0).Mat();
  script_get_added_M(out2.get());
  for (int k = 0; k < 16; k++) EXPECT_EQ(out2.Floats(1)[k], script[k]) << k;
  Args xyz2;
  xyz2.I(0).Vec();
  script_get_added_M_coo(xyz2.get());
  EXPECT_EQ(xyz2.Floats(1)[2], 3.0f);
  // A vector record stands in for no matrix.
  ClearErrors();
  Args shortm;
  shortm.I(0).Vec(9, 9, 9);
  const std::vector<float> before = Snapshot(world);
  script_set_world_M(shortm.get());
  EXPECT_EQ(Error(), "Pointer is invalid.");
  EXPECT_EQ(Snapshot(world), before);
  EXPECT_EQ(Error(), "Pointer is invalid.");
}

TEST_F(Placement, EulerAnglesOfAMatrixComeBackAsNumpyMadeThem) {
  world->M.Id();
  world->M.RotationDegre(10, 20, 30);
  Args rot;
  rot.I(0).Vec();
  script_get_world_M_rot(rot.get());
  EXPECT_NEAR(rot.Floats(1)[0], 10, 1e-3);
  EXPECT_NEAR(rot.Floats(1)[1], 20, 1e-3);
  EXPECT_NEAR(rot.Floats(1)[2], 30, 1e-3);
  std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/rotations.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  int rows = 0;
  double v[35];
  while (in >> v[0]) {
    for (int i = 1; i < 35; i++) in >> v[i];
    rows++;
    CMatrix m;
    m.Id();
    m.RotationDegre(float(v[0]), float(v[1]), float(v[2]));
    for (int k = 0; k < 16; k++) EXPECT_NEAR(m.m[k], v[3 + k], 2e-6) << rows << " " << k;
    // The script storage is numpy's transpose.
    Args out;
    world->M = m;
    out.I(0).Mat();
    script_get_world_M(out.get());
    for (int k = 0; k < 16; k++) EXPECT_NEAR(out.Floats(1)[k], v[19 + k], 2e-6) << rows << " " << k;
    // The round trip of the angles through the added table's matrix.
    float script[16];
    for (int k = 0; k < 16; k++) script[k] = float(v[19 + k]);
    script_set_added_M(Args().I(0).Mat(script).get());
    Args angles;
    angles.I(0).Vec();
    script_get_added_M_rot(angles.get());
    for (int a = 0; a < 3; a++) EXPECT_NEAR(angles.Floats(1)[a], v[a], 2e-3) << rows << " axis " << a;
  }
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(Error(), "");
}

TEST_F(Placement, SceneIdsAreTheObjectsOwn) {
  world->SceneID = 4;  // made after setSceneID(5)
  EXPECT_EQ(script_world_scene_id(Args().I(0).get()), 4);
  EXPECT_EQ(script_added_scene_id(Args().I(0).get()), 0);  // made with no id set
  CObject3D fresh;
  EXPECT_EQ(fresh.SceneID, 0);
}

TEST_F(Placement, EveryBuiltinRefusesItsExtremesAndChangesNothing) {
  const struct {
    IntFn fn;
    const char* name;
    bool world;
    char shape;  // 'f' three floats, 'v' vector, 'm' matrix, '-' index alone
  } rows[] = {
      {script_get_object_xyz, "getWorldXYZ", true, 'v'},
      {script_get_object_rxyz, "getWorldRXYZ", true, 'v'},
      {script_get_added_xyz, "getAddedXYZ", false, 'v'},
      {script_get_added_rxyz, "getAddedRXYZ", false, 'v'},
      {script_set_object_xyz, "setXYZ", true, 'f'},
      {script_set_object_Rxyz, "setRXYZ", true, 'f'},
      {script_set_Added_xyz, "setAddedXYZ", false, 'f'},
      {script_set_Added_Rxyz, "setAddedRXYZ", false, 'f'},
      {script_move_object_xyz, "setWorldVectorXYZ", true, 'v'},
      {script_move_object_rxyz, "setWorldVectorRXYZ", true, 'v'},
      {script_move_added_xyz, "setAddedVectorXYZ", false, 'v'},
      {script_move_added_rxyz, "setAddedVectorRXYZ", false, 'v'},
      {script_set_world_M, "setWorldMatrix", true, 'm'},
      {script_set_added_M, "setAddedMatrix", false, 'm'},
      {script_get_world_M, "getWorldMatrix", true, 'm'},
      {script_get_added_M, "getAddedMatrix", false, 'm'},
      {script_get_world_M_coo, "getWorldMatrixXYZ", true, 'v'},
      {script_get_world_M_rot, "getWorldMatrixRXYZ", true, 'v'},
      {script_get_added_M_coo, "getAddedMatrixXYZ", false, 'v'},
      {script_get_added_M_rot, "getAddedMatrixRXYZ", false, 'v'},
      {script_world_scene_id, "sceneIdWorld", true, '-'},
      {script_added_scene_id, "sceneIdAdded", false, '-'},
  };
  auto args = [](Args& a, int index, char shape, int bytes) {
    a.I(index);
    if (shape == 'f') a.F(NAN).F(INFINITY).F(-INFINITY);
    if (shape == 'v') a.V({7, 7, 7}, bytes);
    if (shape == 'm') a.V(std::vector<float>(16, 7.0f), bytes < 0 ? -1 : bytes * 16 / 12);
  };
  for (const auto& r : rows) {
    const std::vector<float> w = Snapshot(world), d = Snapshot(added);
    for (int bad : BadIndices(1)) {
      ClearErrors();
      Args a;
      args(a, bad, r.shape, -1);
      EXPECT_EQ(r.fn(a.get()), 0) << r.name << " " << bad;
      EXPECT_EQ(Error(),
                r.world ? "Number of -World Objects- is overpassed." : "Number of -Additionnals- is overpassed.")
          << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
      if (r.shape == 'v' || r.shape == 'm') EXPECT_EQ(a.Floats(1)[0], 7.0f) << r.name;
    }
    if (r.shape == 'v' || r.shape == 'm') {
      for (int bytes : {0, 8}) {
        ClearErrors();
        Args a;
        args(a, 0, r.shape, bytes);
        r.fn(a.get());
        EXPECT_EQ(Error(), "Pointer is invalid.") << r.name << " " << bytes;
        EXPECT_EQ(a.Floats(1)[0], 7.0f) << r.name;
      }
    }
    EXPECT_EQ(Snapshot(world), w) << r.name;
    EXPECT_EQ(Snapshot(added), d) << r.name;
  }
  // NaN and infinities are stored as given.
  ClearErrors();
  script_set_object_xyz(Args().I(0).F(NAN).F(INFINITY).F(-INFINITY).get());
  EXPECT_TRUE(isnan(world->Coo.x));
  EXPECT_EQ(world->Coo.y, INFINITY);
  EXPECT_EQ(Error(), "");
}

}  // namespace
}  // namespace objects_test
