// Navigation boxes: their names and table, the three box modes (the whole
// bounds with its corners swapped, 80 % of the builder's box), an added
// instance's box from its source mesh at its own place, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_fixture.h"
#include "scene_tables.h"
#include "world/scene/navboxes.h"

namespace {

// A box of sides sx, sy, sz (Cube) at p, its faces on slot nt.
CObject3D* Block(float sx, float sy, float sz, CVector p = {0, 0, 0}, int nt = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(sx, sy, sz);
  o->SetTexture(nt);
  o->Coo = p;
  return o;
}

class NavBoxTest : public WorldSceneTest {
 protected:
  // +1 when the faces are wound to face away from the box's centre, -1 toward it.
  static int Facing(const CObject3D* o) {
    CVector lo, hi;
    Extent(o, lo, hi);
    const CVector c = (lo + hi) * 0.5f;
    int sign = 0;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      const CVector a = o->Vertices[face.v0].Stok, b = o->Vertices[face.v1].Stok, d = o->Vertices[face.v2].Stok;
      CVector n;
      n.cross(b - a, d - a);
      const int s = n.dot((a + b + d) * (1.0f / 3) - c) > 0 ? 1 : -1;
      if (sign == 0) sign = s;
      EXPECT_EQ(s, sign) << "face " << f;
    }
    return sign;
  }
};

TEST_F(NavBoxTest, NamesAfterTheOwnerInTheAddedTable) {
  for (int i = 0; i < 4; ++i) AddWorld(Block(1, 1, 1));
  for (int i = 0; i < 4; ++i) AddAdded(Block(1, 1, 1));
  ASSERT_TRUE(NavMesh(0, 3, NAVBOX_BOUNDS));
  ASSERT_TRUE(NavMesh(1, 3, NAVBOX_BOUNDS));
  ASSERT_EQ(Scene.nbAdded, 6);
  EXPECT_EQ(Scene.nbWorld, 4);
  EXPECT_STREQ(Scene.Added[4]->Name, "NAV3");
  EXPECT_STREQ(Scene.Added[5]->Name, "NAVADD3");
  for (int k : {4, 5}) {
    const CObject3D* b = Scene.Added[k];
    EXPECT_EQ(b->Status, 2);
    EXPECT_EQ(b->nFaces, 12);
    for (int f = 0; f < b->nFaces; ++f) {
      EXPECT_EQ(b->Faces[f].nT, 1023);
      EXPECT_EQ(b->Faces[f].tag, 0);
    }
  }
}

// The builder's box of a copy of o: faces tagged 1 (mode -777) or those off
// slot nt, its extents along its axes.
void BuilderExtents(CObject3D* o, int mode, float e[3]) {
  CObject3D* c = o->Duplicate2();
  c->Calculate();
  for (int f = 0; f < c->nFaces; ++f) c->Faces[f].tag = 1;
  CPOBGenerator g;
  CPOB* b = mode == NAVBOX_SELECTED ? g.POBFrom2zero(c, 1, 0) : g.POBFromEvictNT(c, mode);
  ASSERT_NE(b, nullptr);
  for (int a = 0; a < 3; ++a) e[a] = b->extentMax[a] - b->extentMin[a];
  c->Physic.FreePob(b);
  DeleteObject(c);
}

TEST_F(NavBoxTest, TheThreeModes) {
  Scene.Focus = AddWorld(Block(4, 2, 1, CVector{5, 0, 0}));
  CObject3D* two = Block(4, 2, 1);
  CObject3D* far = Block(0.5f, 0.5f, 0.5f, CVector{0, 0, 0}, 9);
  for (int i = 0; i < far->nVertices; ++i) far->Vertices[i].Stok.x += 30;
  two->Add(far);
  DeleteObject(far);
  AddWorld(two);
  const struct {
    const char* name;
    int owner, mode;
    float share;
  } cases[] = {
      {"bounds", 0, NAVBOX_BOUNDS, 1.0f},
      {"selected faces", 0, NAVBOX_SELECTED, 0.8f},
      {"all but slot 9", 1, 9, 0.8f},
  };
  int facing[3] = {};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(cases[k].name);
    float e[3] = {4, 2, 1};
    if (cases[k].mode != NAVBOX_BOUNDS) BuilderExtents(Scene.World[cases[k].owner], cases[k].mode, e);
    ASSERT_TRUE(NavMesh(0, cases[k].owner, cases[k].mode));
    const CObject3D* b = Scene.Added[Scene.nbAdded - 1];
    CVector lo, hi;
    Extent(b, lo, hi);
    const float s = cases[k].share;
    EXPECT_NEAR(hi.x - lo.x, e[0] * s, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, e[1] * s, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, e[2] * s, 1e-4f);
    EXPECT_EQ(b->Coo.x, cases[k].owner == 0 ? 5.0f : 0.0f);
    facing[k] = Facing(b);
  }
  // The whole box has its corners given the other way round.
  EXPECT_EQ(facing[0], -facing[1]);
  EXPECT_EQ(facing[1], facing[2]);
}

TEST_F(NavBoxTest, AnInstanceTakesItsSourceMeshAtItsOwnPlace) {
  AddAdded(Block(2, 2, 2));
  CObject3D* instance = Block(0.1f, 0.1f, 0.1f, CVector{10, 1, 0});
  instance->Impostor = 0;
  AddAdded(instance);
  ASSERT_TRUE(NavMesh(1, 1, NAVBOX_BOUNDS));
  const CObject3D* b = Scene.Added[2];
  EXPECT_STREQ(b->Name, "NAVADD1");
  EXPECT_EQ(b->Coo.x, 10.0f);
  EXPECT_EQ(b->Coo.y, 1.0f);
  CVector lo, hi;
  Extent(b, lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 2, 1e-5f);
}

TEST_F(NavBoxTest, SelectionCurrentObjectAndRefusals) {
  EXPECT_EQ(NavigationMeshes(NAVBOX_BOUNDS), NAVBOXES_NOTHING);
  for (int i = 0; i < 3; ++i) AddWorld(Block(1, 1, 1));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(NavigationMeshes(NAVBOX_BOUNDS), NAVBOXES_MADE);
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_STREQ(Scene.Added[0]->Name, "NAV0");
  EXPECT_STREQ(Scene.Added[1]->Name, "NAV2");
  TOGGLE_SELECTION = 0;
  Scene.Focus = 1;
  EXPECT_EQ(NavigationMeshes(NAVBOX_BOUNDS), NAVBOXES_MADE);
  EXPECT_STREQ(Scene.Added[2]->Name, "NAV1");
  Scene.Focus = 7;
  EXPECT_EQ(NavigationMeshes(NAVBOX_BOUNDS), NAVBOXES_NOTHING);
  // Every face on the evicted slot: no box for that owner.
  Scene.Focus = 0;
  EXPECT_FALSE(NavMesh(0, 0, 0));
  EXPECT_EQ(Scene.nbAdded, 3);
  // A full added table is refused and left as it is.
  const int added = Scene.nbAdded;
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(NavigationMeshes(NAVBOX_BOUNDS), NAVBOXES_FULL);
  EXPECT_FALSE(NavMesh(0, 0, NAVBOX_BOUNDS));
  Scene.nbAdded = added;
  EXPECT_EQ(Scene.Added[added], nullptr);
}

}  // namespace
