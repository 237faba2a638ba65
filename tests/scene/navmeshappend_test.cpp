// The scene's side of the navigation meshes: the names, status, layer and
// modified flag a finished mesh takes, a full added-object table, and the hook
// the scene installs at start-up.
#include "scene/navmeshappend.h"

#include <gtest/gtest.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "physics/navmesh.h"
#include "scene/qel.h"

namespace {

// Restores the added-object count and frees what a test appended.
struct NavAddedTable {
  int count = Scene.nbAdded;
  int layer = Scene.CurrentType;
  ~NavAddedTable() {
    for (int i = count; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) {
      DeleteObject(Scene.Added[i]);
      Scene.Added[i] = nullptr;
    }
    Scene.nbAdded = count;
    Scene.CurrentType = layer;
  }
};

}  // namespace

TEST(NavMeshAppend, NamesAndFields) {
  struct Case {
    int index, added;
    const char* name;
  } cases[] = {{5, 1, "NAVADD5"}, {5, 0, "NAV5"}, {0, 2, "NAVADD0"}, {8191, 0, "NAV8191"}};
  for (const Case& c : cases) {
    NavAddedTable table;
    Scene.CurrentType = 3;
    CObject3D* o = new CObject3D;
    ASSERT_TRUE(AppendNavMesh(o, c.index, c.added));
    ASSERT_EQ(Scene.nbAdded, table.count + 1);
    EXPECT_EQ(Scene.Added[table.count], o);
    EXPECT_STREQ(o->Name, c.name);
    EXPECT_EQ(o->Status, 2);
    EXPECT_EQ(o->Status2, 10);
    EXPECT_EQ(o->Layer, 3);
    EXPECT_EQ(o->Modified, 1);
  }
}

TEST(NavMeshAppend, FullTableTakesNothing) {
  NavAddedTable table;
  const int saved = Scene.nbAdded;
  Scene.nbAdded = SCENE_OBJECTS;
  CObject3D* o = new CObject3D;
  EXPECT_FALSE(AppendNavMesh(o, 1, 1));
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_FALSE(AppendNavMesh(nullptr, 1, 1));
  Scene.nbAdded = saved;
  DeleteObject(o);
}

// Through the hook installed at start-up: a navigation mesh of added object 5.
TEST(NavMeshAppend, InstalledAtStart) {
  EXPECT_EQ(NavMeshAppendHook, &AppendNavMesh);
  NavAddedTable table;
  CObject3D o;
  o.Init(6, 2);
  const CVector p[6] = {{3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {-3, 0, 0}, {0, -2, 0}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) o.Vertices[i].Stok = p[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(3, 4, 5);
  o.SetFaces();
  CreateNavMeshPOB(5, &o, 0, 1);
  ASSERT_EQ(Scene.nbAdded, table.count + 1);
  EXPECT_STREQ(Scene.Added[table.count]->Name, "NAVADD5");
  EXPECT_EQ(Scene.Added[table.count]->nFaces, 12);
  o.Free();
}
