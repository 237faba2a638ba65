// Undo copies: the packed form gives back every byte of the vertex, face and
// key arrays (paint marks, 32-bit tags, imported normals), and the values that
// Duplicate2 leaves out come with the copy.
#include <gtest/gtest.h>
#include <string.h>

#include "undo_fixture.h"

namespace {

CObject3D* Marked() {
  CObject3D* o = MakeBox("marked", 2);
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].flags = (short)(f & 1);  // painted
    o->Faces[f].tag = 70000 + f;          // past 16 bits
    o->Faces[f].tag3 = (short)(3 * f);
    o->Faces[f].Cell = (unsigned char)f;
  }
  for (int v = 0; v < o->nVertices; ++v) {
    o->Vertices[v].Norm.Init(0, 0, 1);  // an imported normal, not the computed one
    o->Vertices[v].tag2 = -5;
    o->Vertices[v].flags = 9;
    o->Vertices[v].Stok0.Init(1, 2, 3);
  }
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices]();
    o->Keys[k][1].Stok.Init((float)k, 0.5f, 0);
  }
  o->Radius = 3.5f;
  o->Shading = 8;  // casts no shadow
  o->Lights[0].Att = 2;
  o->Properties[30] = 77;
  return o;
}

bool SameFaces(const CObject3D* a, const CObject3D* b) {
  if (a->nFaces != b->nFaces) return false;
  for (int f = 0; f < a->nFaces; ++f) {
    CFace x = a->Faces[f], y = b->Faces[f];
    memset(x.v, 0, sizeof x.v);  // the corner pointers are each object's own
    memset(y.v, 0, sizeof y.v);
    if (memcmp(&x, &y, sizeof x) != 0) return false;
  }
  return true;
}

TEST(UndoCopies, PackedGeometryComesBackExactly) {
  CObject3D* o = Marked();
  CObject3D* c = UndoAsleepCopy(o);
  ASSERT_TRUE(UndoAsleep(c));
  EXPECT_EQ(c->Vertices, nullptr);
  EXPECT_EQ(c->nVertices, 0);
  EXPECT_GT(UndoPackedBytes(), 0);
  EXPECT_LT(UndoPackedBytes(), (long long)(sizeof(CVertex) * o->nVertices + sizeof(CFace) * o->nFaces));
  UndoWake(c);
  EXPECT_FALSE(UndoAsleep(c));
  EXPECT_EQ(UndoPackedBytes(), 0);
  ASSERT_EQ(c->nVertices, o->nVertices);
  EXPECT_EQ(memcmp(c->Vertices, o->Vertices, sizeof(CVertex) * o->nVertices), 0);
  EXPECT_TRUE(SameFaces(c, o));
  EXPECT_EQ(c->Faces[3].v[1], c->Vertices + c->Faces[3].v1);
  ASSERT_EQ(c->nKeys, 2);
  EXPECT_EQ(memcmp(c->Keys[1], o->Keys[1], sizeof(CShortVertex) * o->nVertices), 0);
  EXPECT_EQ(c->Radius, 3.5f);
  EXPECT_EQ(c->Shading, 8);
  EXPECT_EQ(c->Lights[0].Att, 2.0f);
  EXPECT_EQ(c->Properties[30], 77);
  UndoWake(c);  // awake already: nothing
  EXPECT_EQ(c->nVertices, o->nVertices);
  DeleteObject(o);
  ReleaseUndoObject(c);
}

TEST(UndoCopies, ReleasedAsleep) {
  CObject3D* o = Marked();
  CObject3D* c = UndoAsleepCopy(o);
  DeleteObject(o);
  ReleaseUndoObject(c);  // the packed bytes go with it
  EXPECT_EQ(UndoPackedBytes(), 0);
  EXPECT_EQ(UndoCopy(nullptr), nullptr);
  EXPECT_FALSE(UndoSleep(nullptr));
}

TEST(UndoCopies, EmptyObjectsSleepToo) {
  CObject3D* o = new CObject3D;
  CObject3D* c = UndoAsleepCopy(o);
  EXPECT_TRUE(UndoAsleep(c));
  UndoWake(c);
  EXPECT_EQ(c->nVertices, 0);
  EXPECT_EQ(c->nFaces, 0);
  DeleteObject(o);
  ReleaseUndoObject(c);
}

}  // namespace
