// The fixed geometry of environments called directly: world and added objects
// gathered in world space (turned over when their status asks), impostor
// instances placed by their own matrices or skipped for a navigation proxy,
// the height fields' grids, heights and faces, their refusals, the voxel
// object kept and drawn as lines.
#include <math.h>

#include <string>
#include <vector>

#include "physics_fixture.h"
#include "play_harness.h"  // Required for: play::Open()
#include "render/api.h"
#include "scene_tables.h"
#include "scriptapi/physics/fixed.h"

namespace physics_test {
namespace {

class Fixed : public PhysicsTest {
 protected:
  const char* Functions() const override {
    return "char bytes[6];\nchar few[3];\nint notbytes;\n"
           "float height(float x, float z)\n{\nreturn x * 10.0 + z;\n}\n"
           "float single(float x)\n{\nreturn x;\n}\n";
  }
  void SetBytes(const char* name, std::vector<int> values) {
    Variable& v = Global(name);
    for (size_t k = 0; k < values.size(); ++k) v.text[k] = char(values[k]);
  }
  CVector Held(int k) const { return PhysicGEN.Vertices[k].Stok; }
};

void ExpectNear(const CVector& a, const CVector& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(Fixed, HeightFieldsHaveTheirGridsFacesAndHeights) {
  SetBytes("bytes", {0, 51, 255, 255, 0, 102});
  // Function grids: (dimx + 1) x (dimz + 1) vertices, heights 10 x + z; byte
  // grids: dimx x dimz, heights from the bytes over 255.
  struct Case {
    int (*call)(Variable*);
    const char* source;
    bool added;
    int vertices, faces, row;
    std::vector<float> heights;  // of the vertices in order
  };
  const std::vector<float> grid = {0, 1.5f, 3, 4.5f, 10, 11.5f, 13, 14.5f, 20, 21.5f, 23, 24.5f};
  const Case cases[] = {
      {script_add_voxel_object, "height", true, 12, 12, 4, grid},
      {script_voxel_object, "height", false, 12, 12, 4, grid},
      {script_add_voxel_array, "bytes", true, 6, 4, 3, {-1, 0, 4, 4, -1, 1}},
      {script_voxel_array, "bytes", false, 6, 4, 3, {-1, 0, 4, 4, -1, 1}},
  };
  for (const Case& c : cases) {
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    Args a;
    a.T(c.source).I(2).I(3).Vec(0, -1, 0).Vec(2, 4, 4.5f);
    EXPECT_EQ(c.call(a.get()), 0) << c.source;
    EXPECT_EQ(Error(), "") << c.source;
    const CObject3D* o = Scene.VoxelObject;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, c.vertices) << c.source;
    ASSERT_EQ(o->nFaces, c.faces) << c.source;
    EXPECT_EQ(PhysicGEN.nVertices, c.added ? c.vertices : 0) << c.source;
    EXPECT_EQ(PhysicGEN.nFaces, c.added ? c.faces : 0) << c.source;
    const int columns = c.row, rows = c.vertices / c.row;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        const CVector p = o->Vertices[i * columns + j].Stok;
        const float x = 2.0f * float(i) / float(rows - 1);
        const float z = 4.5f * float(j) / float(columns - 1);
        ExpectNear(p, CVector{x, c.heights[size_t(i * columns + j)], z}, c.source);
      }
    // The first cell's faces: (a, b, c) and (a, c, d).
    EXPECT_EQ(o->Faces[0].v0, 0);
    EXPECT_EQ(o->Faces[0].v1, 1);
    EXPECT_EQ(o->Faces[0].v2, columns + 1);
    EXPECT_EQ(o->Faces[1].v2, columns);
    // Each face's centre is the mean of its corners and its radius the farthest corner.
    for (int k = 0; k < o->nFaces; ++k) {
      const CFace& f = o->Faces[k];
      const CVector corners[3] = {o->Vertices[f.v0].Stok, o->Vertices[f.v1].Stok, o->Vertices[f.v2].Stok};
      const CVector m = (corners[0] + corners[1] + corners[2]) * 0.33333334f;
      ExpectNear(CVector{f.mp0.x, f.mp0.y, f.mp1.x}, m, "centre");
      float far = 0;
      for (const CVector& p : corners) far = fmaxf(far, sqrtf((p - m).Norme2()));
      EXPECT_NEAR(f.coef, far, 1e-4f) << c.source << " face " << k;
    }
  }
}

TEST_F(Fixed, AByteOf255IsTheTopAndAByteOf0TheBottom) {
  SetBytes("bytes", {255, 0, 255, 0});
  Args a;
  a.T("bytes").I(2).I(2).Vec(0, -2, 0).Vec(1, 7, 1);
  ASSERT_EQ(script_voxel_array(a.get()), 0);
  ASSERT_NE(Scene.VoxelObject, nullptr);
  EXPECT_FLOAT_EQ(Scene.VoxelObject->Vertices[0].Stok.y, 7);
  EXPECT_FLOAT_EQ(Scene.VoxelObject->Vertices[1].Stok.y, -2);
}

TEST_F(Fixed, BadHeightFieldsAreRefusedAndChangeNothing) {
  CObject3D* kept = Cube();
  Scene.VoxelObject = kept;
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  struct Case {
    int (*call)(Variable*);
    const char* source;
    int dimx, dimz;
    const char* error;
  } cases[] = {
      {script_add_voxel_object, "height", 0, 3, "Invalid parameter."},
      {script_add_voxel_object, "height", 3, -1, "Invalid parameter."},
      {script_add_voxel_object, "height", 1024, 1024, "Invalid parameter."},  // 1025 x 1025 vertices
      {script_add_voxel_object, "height", 2147483647, 1, "Invalid parameter."},
      {script_add_voxel_object, "single", 2, 2, "Invalid parameter."},  // one parameter
      {script_add_voxel_object, "nothing", 2, 2, ""},
      {script_add_voxel_array, "bytes", 1, 6, "Invalid parameter."},
      {script_add_voxel_array, "bytes", 6, 1, "Invalid parameter."},
      {script_add_voxel_array, "few", 2, 2, "Invalid parameter."},  // 3 bytes for 4
      {script_add_voxel_array, "bytes", 65536, 65536, "Invalid parameter."},
      {script_add_voxel_array, "notbytes", 2, 2, ""},
      {script_add_voxel_array, "nothing", 2, 2, ""},
  };
  for (const Case& c : cases) {
    ClearErrors();
    function_in_execution = program_.loop;
    Args a;
    a.T(c.source).I(c.dimx).I(c.dimz).Vec(0, 0, 0).Vec(1, 1, 1);
    EXPECT_EQ(c.call(a.get()), -1) << c.source << " " << c.dimx;
    EXPECT_EQ(Error(), c.error) << c.source << " " << c.dimx;
    EXPECT_EQ(Scene.VoxelObject, kept);
    EXPECT_EQ(PhysicGEN.nVertices, 0);
    EXPECT_EQ(PhysicGEN.nFaces, 0);
  }
}

TEST_F(Fixed, ANewHeightFieldReplacesTheVoxelObjectAndAddVoxelAddsIt) {
  EXPECT_EQ(script_add_voxel(Args().get()), 0);
  EXPECT_EQ(PhysicGEN.nVertices, 0) << "no voxel object, nothing added";
  Args a;
  a.T("height").I(1).I(1).Vec(0, 0, 0).Vec(1, 0, 1);
  ASSERT_EQ(script_voxel_object(a.get()), 0);
  const CObject3D* first = Scene.VoxelObject;
  ASSERT_EQ(script_voxel_object(a.get()), 0);
  EXPECT_NE(Scene.VoxelObject, first);  // the first is released (the leak checker sees it)
  EXPECT_EQ(script_add_voxel(Args().get()), 0);
  EXPECT_EQ(PhysicGEN.nVertices, 4);
  EXPECT_EQ(PhysicGEN.nFaces, 2);
  EXPECT_EQ(script_reset_fixed_objects(Args().get()), 0);
  EXPECT_EQ(PhysicGEN.nVertices, 0);
  EXPECT_EQ(PhysicGEN.nFaces, 0);
}

TEST_F(Fixed, ObjectsAreAddedInWorldSpace) {
  AddWorld(Cube(1, 1, 2, 3));
  AddWorld(Cube(2, -4, 0, 0));
  Scene.World[1]->Status = 1;  // turned over
  AddAdded(Cube(1, 0, 5, 0));
  const CObject3D* w = Scene.World[0];
  struct Case {
    int (*call)(Variable*);
    int n;
    CVector shift;
    float scale;
    bool turned;
  } cases[] = {{script_add_fixed_object, 0, {1, 2, 3}, 1, false},
               {script_add_fixed_object, 1, {-4, 0, 0}, 2, true},
               {script_add_fixed_objectadded, 0, {0, 5, 0}, 1, false},
               {script_add_fixed_objectaddedimp, 0, {0, 5, 0}, 1, false}};
  for (const Case& c : cases) {
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    EXPECT_EQ(c.call(Args().I(c.n).get()), 0);
    ASSERT_EQ(PhysicGEN.nVertices, w->nVertices) << c.n;
    ASSERT_EQ(PhysicGEN.nFaces, w->nFaces) << c.n;
    for (int k = 0; k < w->nVertices; ++k)
      ExpectNear(Held(k), w->Vertices[k].Stok * c.scale + c.shift, "vertex " + std::to_string(k));
    const CFace& held = PhysicGEN.Faces[0];
    const CFace& own = w->Faces[0];
    EXPECT_EQ(held.v1, c.turned ? own.v2 : own.v1) << c.n;
    EXPECT_EQ(held.v2, c.turned ? own.v1 : own.v2) << c.n;
    EXPECT_NEAR(held.Norm.y, c.turned ? -own.Norm.y : own.Norm.y, 1e-5f);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Fixed, ObjectNumbersOutsideTheTablesAreRefused) {
  AddWorld(Cube());
  AddAdded(Cube());
  struct Case {
    int (*call)(Variable*);
    int n;
    const char* error;
    const char* name;
  } cases[] = {
      {script_add_fixed_object, 1, "Number of -World Objects- is overpassed.", "addFixedObject"},
      {script_add_fixed_object, -1, "Number of -World Objects- is overpassed.", "addFixedObject"},
      {script_add_fixed_objectadded, 1, "Number of -Additionnals- is overpassed.", "addFixedObjectAdded"},
      {script_add_fixed_objectaddedimp, 8192, "Number of -Additionnals- is overpassed.",
       "addFixedObjectAddedImpostors"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    EXPECT_EQ(c.call(Args().I(c.n).get()), 0);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(PhysicGEN.nVertices, 0);
  }
}

// Added objects: 0 a unit cube at the origin, 1 a cube of side 2 standing for
// 0's proxy, 2 drawing 0's geometry at (3, 0, 0), 3 with a proxy of its own.
int Navigation(int n) { return n == 0 || n == 3 ? 1 : -1; }

TEST_F(Fixed, ImpostorsArePlacedByTheirOwnMatricesAndProxiesTakeTheirPlace) {
  AddAdded(Cube(1));
  AddAdded(Cube(2));
  AddAdded(Cube(1, 3, 0, 0));
  AddAdded(Cube(1, 9, 0, 0));
  CObject3D* impostor = Scene.Added[2];
  impostor->Impostor = 0;
  impostor->Coo.Init(100, 100, 100);  // the matrices place it, not its position
  const CObject3D* unit = Scene.Added[0];
  struct Case {
    bool proxies;
    int n;
    float scale;  // of the geometry added; 0: nothing added
  } cases[] = {{false, 2, 1}, {true, 2, 2}, {true, 3, 0}, {true, 0, 0}};
  for (const Case& c : cases) {
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    SCRIPT_PHYSICS_HOOKS.AddedNavigation = c.proxies ? Navigation : nullptr;
    EXPECT_EQ(script_add_fixed_objectaddedimp(Args().I(c.n).get()), 0);
    if (c.scale == 0) {
      EXPECT_EQ(PhysicGEN.nVertices, 0) << c.n;
      continue;
    }
    ASSERT_EQ(PhysicGEN.nVertices, unit->nVertices);
    for (int k = 0; k < unit->nVertices; ++k)
      ExpectNear(Held(k), unit->Vertices[k].Stok * c.scale + CVector{3, 0, 0}, "vertex " + std::to_string(k));
  }
}

TEST_F(Fixed, TheVoxelObjectIsDrawnAsWhiteLinesOfTheFacesInView) {
  play::Open();
  const CMatrix view = Render.view;
  const unsigned char on = Render.drawOn;
  Render.drawOn = 1;
  Render.view.Id();  // the depth is z
  SetBytes("bytes", {0, 0, 0, 0});
  struct Case {
    float z0, z1, y;
    int lines;
  } cases[] = {{-1, 1, 0, 12}, {-3, -1, 0, 0}, {-1, 1, 1000, 0}, {0, 0.5f, 999, 12}};
  for (const Case& c : cases) {
    Args a;
    a.T("bytes").I(2).I(2).Vec(0, c.y, c.z0).Vec(1, c.y, c.z1);
    ASSERT_EQ(script_voxel_array(a.get()), 0);
    Render.lines3DCount = 0;
    EXPECT_EQ(script_draw_stuffs_object(Args().get()), 0);
    EXPECT_EQ(Render.lines3DCount, c.lines) << c.z0 << " " << c.y;
  }
  DeleteObject(Scene.VoxelObject);
  Scene.VoxelObject = nullptr;
  Render.lines3DCount = 0;
  EXPECT_EQ(script_draw_stuffs_object(Args().get()), 0);
  EXPECT_EQ(Render.lines3DCount, 0) << "no voxel object";
  Render.view = view;
  Render.drawOn = on;
}

}  // namespace
}  // namespace physics_test
