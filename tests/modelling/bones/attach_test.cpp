// Attaching an object to a bound tube: the object's placement carried into
// the tube's local space, its vertices bound to the bone painted where it
// lies, and the refusals of broken objects.
#include "modelling/bones/attach.h"

#include <gtest/gtest.h>
#include <math.h>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/skinnodes.h"  // Required for: nRNT_Nodes

namespace attach_test {

// A tube of radius 1 along x from 0 to 6 (32 segments, columns 0.2 long),
// bound to node 0 below x = 3 and to node 1 from there on.
CObject3D* AtTube() {
  const int seg = 32, col = 30;
  CObject3D* o = new CObject3D;
  o->Init(seg * (col + 1), 2 * seg * col);
  for (int i = 0; i <= col; ++i)
    for (int k = 0; k < seg; ++k) {
      const float a = 6.2831853f * k / seg;
      CVertex& v = o->Vertices[i * seg + k];
      v.Stok.Init(0.2f * i, cosf(a), sinf(a));
      const unsigned short b[4] = {(unsigned short)(i >= 15 ? 1 : 0), 0, 0, 0};
      SetBoneIndices(v, b);
      v.Diffuse.Init(1, 0, 0, 0);
    }
  for (int i = 0; i < col; ++i)
    for (int k = 0; k < seg; ++k) {
      const int a = i * seg + k, b = i * seg + (k + 1) % seg;
      o->Faces[2 * (i * seg + k)].Init(a, b, a + seg);
      o->Faces[2 * (i * seg + k) + 1].Init(b, b + seg, a + seg);
    }
  o->SetFaces();
  return o;
}

// Where the attached quad is to land in the tube's space: on its surface
// above x = 4 (cells painted by node 1).
const CVector atLanding[4] = {{4.0f, 0.98f, -0.05f}, {4.2f, 0.98f, -0.05f}, {4.0f, 0.98f, 0.05f}, {4.2f, 0.98f, 0.05f}};

CObject3D* AtQuad(const CVector* p) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  for (int k = 0; k < 4; ++k) {
    o->Vertices[k].Stok = p[k];
    const unsigned short b[4] = {3, 4, 5, 6};
    SetBoneIndices(o->Vertices[k], b);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(1, 3, 2);
  o->SetFaces();
  return o;
}

class AttachNoding : public ::testing::Test {
 protected:
  CObject3D* t = nullptr;
  CNode* nodes[2] = {};
  void SetUp() override { Make(); }
  void TearDown() override { Release(); }
  void Make() {
    t = AtTube();
    nodes[0] = new CNode(nullptr, 0);
    nodes[1] = new CNode(nodes[0], 1);
    nodes[0]->Childs[nodes[0]->NbChilds++] = nodes[1];
    nodes[1]->Pivot.Init(3, 0, 0);
  }
  void Release() {
    if (!t) return;
    delete nodes[0];
    delete nodes[1];
    nRNT_Nodes = 0;  // the attach loaded these nodes into the generators' table
    DeleteObject(t);
    t = nullptr;
  }
};

}  // namespace attach_test

using namespace attach_test;

TEST_F(AttachNoding, PlacementCarriesIntoTheTargetSpaceAndTheBoneWhereItLies) {
  // World position of a point at local p of an object turned 90 degrees about
  // y (local x goes to world +z): (-p.z, p.y, p.x).
  CVector turned[4];
  for (int k = 0; k < 4; ++k) turned[k] = CVector{-atLanding[k].z, atLanding[k].y, atLanding[k].x};
  CVector shifted[4];
  for (int k = 0; k < 4; ++k) shifted[k] = atLanding[k] - CVector{4, 0, 0};
  struct Row {
    const char* name;
    CVector tCoo, tRot, xCoo, xRot;
    const CVector* xLocal;
  } rows[] = {
      {"equal placements copy positions", {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, {10, 20, 30}, atLanding},
      {"target turned 90 about y: the object turned back", {0, 0, 0}, {0, 90, 0}, {0, 0, 0}, {0, 0, 0}, turned},
      {"object moved by Coo", {0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, shifted},
  };
  for (const Row& r : rows) {
    Release();
    Make();
    t->Coo = r.tCoo;
    t->Rot = r.tRot;
    CObject3D* x = AtQuad(r.xLocal);
    x->Coo = r.xCoo;
    x->Rot = r.xRot;
    const int nv = t->nVertices, nf = t->nFaces;
    AddObjectToNoding(t, nodes, 2, x);
    ASSERT_EQ(t->nVertices, nv + 4) << r.name;
    EXPECT_EQ(t->nFaces, nf + 2) << r.name;
    for (int k = 0; k < 4; ++k) {
      const CVertex& v = t->Vertices[nv + k];
      EXPECT_NEAR(v.Stok.x, atLanding[k].x, 2e-5f) << r.name << k;
      EXPECT_NEAR(v.Stok.y, atLanding[k].y, 2e-5f) << r.name << k;
      EXPECT_NEAR(v.Stok.z, atLanding[k].z, 2e-5f) << r.name << k;
      EXPECT_EQ(BoneIndex(v, 0), 1) << r.name << k;
      for (int s = 1; s < 4; ++s) EXPECT_EQ(BoneIndex(v, s), 0) << r.name << k;
      EXPECT_EQ(BoneWeight(v, 0), 1.0f) << r.name;
      EXPECT_EQ(BoneWeight(v, 1), 0.0f) << r.name;
    }
    EXPECT_EQ(t->Coo.x, r.tCoo.x) << r.name;
    EXPECT_EQ(t->Rot.y, r.tRot.y) << r.name;
    // The nodes stay as they were.
    EXPECT_EQ(nodes[0]->NbChilds, 1) << r.name;
    EXPECT_EQ(nodes[1]->Pivot.x, 3.0f) << r.name;
  }
}

TEST_F(AttachNoding, BrokenObjectsChangeNothing) {
  struct Row {
    const char* name;
    bool brokenTarget;
  } rows[] = {{"target corner outside", true}, {"attached corner outside", false}};
  for (const Row& r : rows) {
    Release();
    Make();
    CObject3D* x = AtQuad(atLanding);
    if (r.brokenTarget)
      t->Faces[5].v1 = 100000;
    else
      x->Faces[1].v2 = 9;
    const int nv = t->nVertices, nf = t->nFaces;
    AddObjectToNoding(t, nodes, 2, x);  // x is released either way
    EXPECT_EQ(t->nVertices, nv) << r.name;
    EXPECT_EQ(t->nFaces, nf) << r.name;
    EXPECT_EQ(BoneIndex(t->Vertices[0], 0), 0) << r.name;
    if (r.brokenTarget) t->Faces[5].v1 = 1;
  }
}

TEST_F(AttachNoding, AnySixteenBitBindingIsSafe) {
  // Target bindings naming no node, and a table count past its size.
  for (int v = 0; v < 40; ++v) SetBoneIndex(t->Vertices[v], 0, (unsigned short)(65535 - v));
  CObject3D* x = AtQuad(atLanding);
  const int nv = t->nVertices;
  AddObjectToNoding(t, nodes, 2, x);
  EXPECT_EQ(t->nVertices, nv + 4);
  for (int v = 0; v < t->nVertices; ++v) EXPECT_NE(BoneIndex(t->Vertices[v], 0), 6666) << v;
}
