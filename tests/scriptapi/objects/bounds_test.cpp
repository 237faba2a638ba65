// What objects measure: boxes in world, local and key-frame positions (an
// impostor measured through its source), heights with and without key frames,
// and world objects' planes; the refusals of bad objects, keys and planes.
#include "objects_fixture.h"
#include "scriptapi/objects/bounds.h"

namespace objects_test {
namespace {

typedef int (*IntFn)(Variable*);
typedef float (*FloatFn)(Variable*);

class Bounds : public ObjectsTest {};

std::vector<float> Box(IntFn fn, Args& a, int first) {
  fn(a.get());
  std::vector<float> b = Floats3(a.Floats(first));
  const std::vector<float> m = Floats3(a.Floats(first + 1));
  b.insert(b.end(), m.begin(), m.end());
  return b;
}

TEST_F(Bounds, BoxesOfWorldAndLocalPositions) {
  AddWorld(Points({{1, 2, 3}}, 10, 0, 0));
  Args w;
  w.I(0).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_world, w, 1), (std::vector<float>{11, 2, 3, 11, 2, 3}));
  Args s;
  s.I(0).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_world_stok, s, 1), (std::vector<float>{1, 2, 3, 1, 2, 3}));
  // No vertices: the starting values.
  AddWorld(Points({}));
  AddAdded(Points({}));
  const std::vector<float> empty = {10000, 10000, 10000, -10000, -10000, -10000};
  for (IntFn fn : {script_bounds_world, script_bounds_world_stok}) {
    Args e;
    e.I(1).Vec().Vec();
    EXPECT_EQ(Box(fn, e, 1), empty);
  }
  for (IntFn fn : {script_bounds_added, script_bounds_added_stok}) {
    Args e;
    e.I(0).Vec().Vec();
    EXPECT_EQ(Box(fn, e, 1), empty);
  }
  EXPECT_EQ(script_get_object_size_y(Args().I(1).get()), -10000.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Bounds, AnImpostorIsMeasuredThroughItsSource) {
  CObject3D* a = Points({{0, 0, 0}}, 5, 0, 0);
  a->Rot.Init(0, 0, 90);
  CObject3D* b = Points({{1, 0, 0}, {-1, 2, 0}});
  AddAdded(a);
  AddAdded(b);
  a->Impostor = 1;
  Args w;
  w.I(0).Vec().Vec();
  const std::vector<float> box = Box(script_bounds_added, w, 1);
  // B turned a quarter about z and moved to A's position.
  CMatrix M, R;
  M.Id();
  M.RotationDegre(0, 0, 90);
  R = M;
  M.Translation(5, 0, 0);
  CObject3D check;
  check.Init(2, 0);
  check.Vertices[0].Stok = b->Vertices[0].Stok;
  check.Vertices[1].Stok = b->Vertices[1].Stok;
  check.Calculate(&M, &R);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(b->Vertices[i].Calc.x, check.Vertices[i].Calc.x);
    EXPECT_EQ(b->Vertices[i].Calc.y, check.Vertices[i].Calc.y);
  }
  EXPECT_NEAR(box[0], std::min(check.Vertices[0].Calc.x, check.Vertices[1].Calc.x), 1e-6);
  EXPECT_NEAR(box[4], std::max(check.Vertices[0].Calc.y, check.Vertices[1].Calc.y), 1e-6);
  check.Free();
  Args s;
  s.I(0).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_added_stok, s, 1), (std::vector<float>{-1, 0, 0, 1, 2, 0}));
  // An impostor source outside the table: A's own mesh.
  a->Impostor = 7;
  Args own;
  own.I(0).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_added_stok, own, 1), (std::vector<float>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Error(), "");
}

TEST_F(Bounds, KeyFrameBoxesRefuseAKeyOutsideTheObjectsKeys) {
  CObject3D* o = Points({{0, 1, 0}});
  AddKeys(o, {{0, 0, 0}, {0, 1, 0}});
  AddWorld(o);
  CObject3D* d = Points({{0, 1, 0}});
  AddKeys(d, {{0, 0, 0}, {2, 0, 0}});
  AddAdded(d);
  Args k;
  k.I(0).I(1).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_world_morph, k, 2), (std::vector<float>{0, 2, 0, 0, 2, 0}));
  Args k2;
  k2.I(0).I(1).Vec().Vec();
  EXPECT_EQ(Box(script_bounds_added_morph, k2, 2), (std::vector<float>{2, 1, 0, 2, 1, 0}));
  for (IntFn fn : {script_bounds_world_morph, script_bounds_added_morph}) {
    for (int key : {-1, 2, 1024, INT_MAX, INT_MIN}) {
      ClearErrors();
      Args bad;
      bad.I(0).I(key).Vec(7, 7, 7).Vec(7, 7, 7);
      fn(bad.get());
      EXPECT_EQ(Error().find("Overbounds ("), 0u) << key;
      EXPECT_NE(Error().find(std::to_string(key) + " of [0..2]"), std::string::npos) << Error();
      EXPECT_EQ(bad.Floats(2)[0], 7.0f);
      EXPECT_EQ(bad.Floats(3)[0], 7.0f);
    }
  }
}

TEST_F(Bounds, HeightsBetweenKeysExtrapolateAndRefuseSilently) {
  CObject3D* one = Points({{0, 1, 0}});
  AddKeys(one, {{0, 0, 0}});
  AddWorld(one);
  CObject3D* two = Points({{0, 1, 0}});
  AddKeys(two, {{0, 0, 0}, {0, 1, 0}});
  AddWorld(two);
  AddAdded(Points({{0, 3, 0}, {0, -1, 0}}));
  EXPECT_EQ(script_get_object_key_size_y(Args().I(0).I(0).I(1).F(0.5f).get()), -10000.0f);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_get_object_key_size_y(Args().I(1).I(0).I(1).F(2.0f).get()), 3.0f);
  EXPECT_EQ(script_get_object_key_size_y(Args().I(1).I(0).I(1).F(0.5f).get()), 1.5f);
  EXPECT_EQ(script_get_object_size_y(Args().I(1).get()), 1.0f);
  EXPECT_EQ(script_get_added_size_y(Args().I(0).get()), 3.0f);
  EXPECT_EQ(script_get_added_key_size_y(Args().I(0).I(0).I(0).F(1).get()), -10000.0f);  // no keys
  for (int key : {-1, 2, INT_MAX, INT_MIN})
    EXPECT_EQ(script_get_object_key_size_y(Args().I(1).I(key).I(0).F(1).get()), -10000.0f) << key;
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_get_object_key_size_y(Args().I(1).I(0).I(1).F(NAN).get()), -10000.0f);  // NaN is never larger
  for (FloatFn fn : {script_get_object_size_y, script_get_object_key_size_y}) {
    ClearErrors();
    EXPECT_EQ(fn(Args().I(2).I(0).I(1).F(1).get()), 0.0f);
    EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
    EXPECT_EQ(ErrorFn(), "getWorldMaxY");
  }
  for (FloatFn fn : {script_get_added_size_y, script_get_added_key_size_y}) {
    ClearErrors();
    EXPECT_EQ(fn(Args().I(-1).I(0).I(1).F(1).get()), 0.0f);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
    EXPECT_EQ(ErrorFn(), "getAddedMaxY");
  }
}

TEST_F(Bounds, PlanesOfAWorldObject) {
  CObject3D* o = Points({{0, 0, 0}});
  const float planes[8] = {0, 0, 2, -4, 1, 0, 0, 3};
  memcpy(o->Params, planes, sizeof planes);
  o->nPlanes = 2;
  AddWorld(o);
  EXPECT_EQ(script_get_object_nb_plane(Args().I(0).get()), 2);
  Args pn;
  pn.I(0).I(0).Vec().Vec();
  EXPECT_EQ(script_get_object_plane_n(pn.get()), 0);
  EXPECT_EQ(Floats3(pn.Floats(2)), (std::vector<float>{0, 0, 2}));  // P
  EXPECT_EQ(Floats3(pn.Floats(3)), (std::vector<float>{0, 0, 2}));  // N
  // c = 0: IEEE's -d / 0, kept.
  Args inf;
  inf.I(0).I(1).Vec().Vec();
  script_get_object_plane_n(inf.get());
  EXPECT_EQ(inf.Floats(2)[2], -INFINITY);
  EXPECT_EQ(script_get_object_plane_n_a(Args().I(0).I(1).get()), 1.0f);
  EXPECT_EQ(script_get_object_plane_n_b(Args().I(0).I(0).get()), 0.0f);
  EXPECT_EQ(script_get_object_plane_n_c(Args().I(0).I(0).get()), 2.0f);
  EXPECT_EQ(script_get_object_plane_n_d(Args().I(0).I(1).get()), 3.0f);
  EXPECT_EQ(Error(), "");
  // A plane number outside the planes in use: Overbounds with their count.
  const struct {
    FloatFn fn;
    const char* name;
  } getters[] = {{script_get_object_plane_n_a, "getAPlane"},
                 {script_get_object_plane_n_b, "getBPlane"},
                 {script_get_object_plane_n_c, "getCPlane"},
                 {script_get_object_plane_n_d, "getDPlane"}};
  for (const auto& g : getters) {
    for (int np : {-1, 2, 6, INT_MAX, INT_MIN}) {
      ClearErrors();
      EXPECT_EQ(g.fn(Args().I(0).I(np).get()), 0.0f);
      EXPECT_NE(Error().find("Overbounds (" + std::string(g.name)), std::string::npos) << Error();
      EXPECT_NE(Error().find(" of [0..2]"), std::string::npos) << Error();
      EXPECT_EQ(ErrorFn(), g.name);
    }
    ClearErrors();
    EXPECT_EQ(g.fn(Args().I(1).I(0).get()), 0.0f);
    EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
    EXPECT_EQ(ErrorFn(), g.name);
  }
  // More planes counted than the six slots: only six are read.
  o->nPlanes = 40;
  ClearErrors();
  script_get_object_plane_n_a(Args().I(0).I(6).get());
  EXPECT_NE(Error().find("6 of [0..6]"), std::string::npos) << Error();
  ClearErrors();
  Args bad;
  bad.I(0).I(9).Vec(7, 7, 7).Vec(7, 7, 7);
  EXPECT_EQ(script_get_object_plane_n(bad.get()), 0);
  EXPECT_EQ(bad.Floats(2)[0], 7.0f);
  ClearErrors();
  EXPECT_EQ(script_get_object_nb_plane(Args().I(INT_MIN).get()), 0);
  EXPECT_EQ(ErrorFn(), "getNbPlanesWorldObject");
}

TEST_F(Bounds, EveryBoxRefusesBadObjectsAndRecordsAndChangesNothing) {
  AddWorld(Points({{1, 1, 1}}));
  AddAdded(Points({{1, 1, 1}}));
  const struct {
    IntFn fn;
    const char* name;
    bool world;
    bool key;
  } rows[] = {
      {script_bounds_world, "worldGetBounds", true, false},
      {script_bounds_added, "addedGetBounds", false, false},
      {script_bounds_world_stok, "worldGetBaseBounds", true, false},
      {script_bounds_added_stok, "addedGetBaseBounds", false, false},
      {script_bounds_world_morph, "worldGetBaseKeyBounds", true, true},
      {script_bounds_added_morph, "addedGetBaseKeyBounds", false, true},
  };
  for (const auto& r : rows) {
    const std::vector<float> w = Snapshot(Scene.World[0]), d = Snapshot(Scene.Added[0]);
    for (int bad : BadIndices(1)) {
      ClearErrors();
      Args a;
      a.I(bad);
      if (r.key) a.I(0);
      a.Vec(7, 7, 7).Vec(7, 7, 7);
      EXPECT_EQ(r.fn(a.get()), 0);
      EXPECT_EQ(Error(),
                r.world ? "Number of -World Objects- is overpassed." : "Number of -Additionnals- is overpassed.")
          << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
      EXPECT_EQ(a.Floats(r.key ? 2 : 1)[0], 7.0f);
    }
    for (int bytes : {0, 8}) {
      ClearErrors();
      Args a;
      a.I(0);
      if (r.key) a.I(0);
      a.Vec(7, 7, 7).V({7, 7, 7}, bytes);
      r.fn(a.get());
      EXPECT_EQ(Error(), "Pointer is invalid.") << r.name;
      EXPECT_EQ(a.Floats(r.key ? 2 : 1)[0], 7.0f) << r.name;
    }
    EXPECT_EQ(Snapshot(Scene.World[0]), w) << r.name;
    EXPECT_EQ(Snapshot(Scene.Added[0]), d) << r.name;
  }
}

}  // namespace
}  // namespace objects_test
