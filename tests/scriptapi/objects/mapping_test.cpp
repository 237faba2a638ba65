// Mapping and mesh rework of added objects: mirrors, reflection marks, welds
// that replace the slot's object, a matrix baked into local and key-frame
// positions, and the refusal of an index outside the table.
#include "objects_fixture.h"
#include "scriptapi/objects/mapping.h"

namespace objects_test {
namespace {

typedef int (*IntFn)(Variable*);

// Two triangles sharing an edge through duplicated vertices (six vertices),
// the duplicates' mapping equal or not.
CObject3D* TwoTriangles(bool same_mapping) {
  CObject3D* o = new CObject3D;
  o->Init(6, 2);
  const CVector p[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const CVector2 m[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 6; i++) {
    o->Vertices[i].Stok = p[i];
    o->Vertices[i].Map = m[i];
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  if (!same_mapping) o->Vertices[3].Map.Init(0.5f, 0.5f);
  o->Faces[0].v0 = 0, o->Faces[0].v1 = 1, o->Faces[0].v2 = 2;
  o->Faces[1].v0 = 3, o->Faces[1].v1 = 4, o->Faces[1].v2 = 5;
  for (int f = 0; f < 2; f++) {
    CFace& face = o->Faces[f];
    face.mp0 = o->Vertices[face.v0].Map;
    face.mp1 = o->Vertices[face.v1].Map;
    face.mp2 = o->Vertices[face.v2].Map;
    face.tag2 = 1;  // selected in the editor
  }
  o->SetFaces();
  o->Coo.Init(3, 4, 5);
  o->Rot.Init(0, 90, 0);
  return o;
}

class Mapping : public ObjectsTest {};

TEST_F(Mapping, MirrorsMirrorOnlyTheAxesAskedAndMarkTheObject) {
  CObject3D* o = TwoTriangles(true);
  AddAdded(o);
  o->Modified = 0;
  std::vector<float> u, v;
  for (int i = 0; i < o->nVertices; i++) u.push_back(o->Vertices[i].Map.x), v.push_back(o->Vertices[i].Map.y);
  script_mapping_invert(Args().I(0).I(1).I(0).get());
  EXPECT_EQ(o->Modified, 1);
  bool u_changed = false;
  for (int i = 0; i < o->nVertices; i++) {
    if (o->Vertices[i].Map.x != u[size_t(i)]) u_changed = true;
    EXPECT_EQ(o->Vertices[i].Map.y, v[size_t(i)]) << i;
  }
  EXPECT_TRUE(u_changed);
  for (int f = 0; f < o->nFaces; f++) EXPECT_EQ(o->Faces[f].tag2, 0);
  // (0, 2): nothing mirrored, the marks still cleared and the object marked.
  const std::vector<float> before = Snapshot(o);
  o->Modified = 0;
  o->Faces[0].tag2 = 1;
  script_mapping_invert(Args().I(0).I(0).I(2).get());
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(o->Faces[0].tag2, 0);
  EXPECT_EQ(Snapshot(o), before);
  EXPECT_EQ(Error(), "");
}

TEST_F(Mapping, ReflectionMarksTakeTheLowByte) {
  CObject3D* o = TwoTriangles(true);
  AddAdded(o);
  script_mesh_setref(Args().I(0).I(257).get());
  for (int f = 0; f < o->nFaces; f++) EXPECT_EQ(o->Faces[f].ref, 1);
  script_mesh_setref(Args().I(0).I(0).get());
  for (int f = 0; f < o->nFaces; f++) EXPECT_EQ(o->Faces[f].ref, 0);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(Mapping, WeldsReplaceTheSlotsObjectKeepingItsPlacement) {
  for (bool same : {true, false}) {
    for (IntFn fn : {script_mesh_linear, script_mesh_linear_full}) {
      EmptyScene();
      CObject3D* o = TwoTriangles(same);
      AddAdded(o);
      fn(Args().I(0).get());
      CObject3D* r = Scene.Added[0];
      ASSERT_NE(r, nullptr);
      const bool merges = same || fn == script_mesh_linear_full;
      EXPECT_EQ(r->nVertices, merges ? 4 : 5) << same;
      EXPECT_EQ(r->Coo.x, 3.0f);
      EXPECT_EQ(r->Rot.y, 90.0f);
      EXPECT_EQ(r->Modified, 1);
      for (int f = 0; f < r->nFaces; f++) EXPECT_EQ(r->Faces[f].tag2, 0);
      EXPECT_EQ(Scene.nbAdded, 1);
    }
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Mapping, AMatrixIsBakedIntoLocalAndKeyFramePositions) {
  CObject3D* o = TwoTriangles(true);
  AddKeys(o, {{0, 0, 0}, {0, 2, 0}});
  AddAdded(o);
  std::vector<CVector> local, key1;
  for (int i = 0; i < o->nVertices; i++) local.push_back(o->Vertices[i].Stok), key1.push_back(o->Keys[1][i].Stok);
  float m[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // a41 = 1: a translation along x
  script_mesh_applyx(Args().I(0).Mat(m).get());
  for (int i = 0; i < o->nVertices; i++) {
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.x, local[size_t(i)].x + 1) << i;
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.y, local[size_t(i)].y) << i;
    EXPECT_FLOAT_EQ(o->Keys[1][i].Stok.x, key1[size_t(i)].x + 1) << i;
    EXPECT_FLOAT_EQ(o->Keys[1][i].Stok.y, key1[size_t(i)].y) << i;
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Mapping, EveryBuiltinRefusesABadIndexAndChangesNothing) {
  CObject3D* o = TwoTriangles(true);
  AddAdded(o);
  const struct {
    IntFn fn;
    const char* name;
    char shape;  // '-' index alone, 'i' two ints, 'f' two floats, 'v' two vectors, 'm' a matrix
  } rows[] = {
      {script_mapping_doradove, "mappingDoradove", '-'},
      {script_mapping_planar, "mappingPlanar", '-'},
      {script_mapping_bounds, "mappingPlanarBounds", '-'},
      {script_mapping_bounds_ortho, "mappingPlanarBoundsOrtho", '-'},
      {script_mapping_bounds_xyz, "mappingPlanarBoundsXYZ", 'v'},
      {script_mapping_spherical, "mappingSpherical", '-'},
      {script_mapping_cylindrical, "mappingCylindrical", '-'},
      {script_mesh_linear, "meshLinear", '-'},
      {script_mesh_linear_full, "meshLinearFull", '-'},
      {script_mesh_applyx, "meshApply", 'm'},
      {script_mesh_setref, "meshSetRef", 'i'},
      {script_mapping_invert, "mappingInvert", 'i'},
      {script_mapping_left, "mappingRotateLeft", '-'},
      {script_mapping_right, "mappingRotateRight", '-'},
      {script_mapping_scale, "mappingScale", 'f'},
  };
  auto args = [](Args& a, int index, char shape, int bytes) {
    a.I(index);
    if (shape == 'i') a.I(INT_MAX).I(INT_MIN);
    if (shape == 'f') a.F(NAN).F(INFINITY);
    if (shape == 'v') a.V({0, 0, 0}, bytes).V({1, 1, 1}, bytes);
    if (shape == 'm') a.V(std::vector<float>(16, 1.0f), bytes < 0 ? -1 : bytes);
  };
  for (const auto& r : rows) {
    const std::vector<float> before = Snapshot(Scene.Added[0]);
    for (int bad : BadIndices(1)) {
      ClearErrors();
      Args a;
      args(a, bad, r.shape, -1);
      EXPECT_EQ(r.fn(a.get()), 0);
      EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.") << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
    }
    if (r.shape == 'v' || r.shape == 'm') {
      ClearErrors();
      Args a;
      args(a, 0, r.shape, 8);
      r.fn(a.get());
      EXPECT_EQ(Error(), "Pointer is invalid.") << r.name;
    }
    EXPECT_EQ(Snapshot(Scene.Added[0]), before) << r.name;
  }
}

}  // namespace
}  // namespace objects_test
