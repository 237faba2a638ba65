// Undo copies: the packed form gives back every byte of the vertex, face and
// key arrays (paint marks, 32-bit tags, imported normals), and the values that
// Duplicate2 leaves out come with the copy.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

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

// More faces than one packing run, every face byte distinct from its
// neighbours', a missing key between two present ones.
CObject3D* Large() {
  CObject3D* o = new CObject3D;
  o->Init(400, 700);
  for (int v = 0; v < o->nVertices; ++v) {
    o->Vertices[v].Stok.Init((float)v, 0.5f * (float)(v % 9), -(float)v);
    o->Vertices[v].coef = (float)v * 0.25f;
  }
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    face.Init(f % 400, (f + 1) % 400, (f + 7) % 400);
    face.Norm.Init((float)f, 1, 2);
    face.tag = f * 3;
    face.nL = -f;
    face.tag3 = (short)(f ^ 0x55);
  }
  o->SetFaces();
  o->nKeys = 3;
  o->Keys[0] = new CShortVertex[o->nVertices]();
  o->Keys[2] = new CShortVertex[o->nVertices]();
  o->Keys[2][399].Stok.Init(4, 5, 6);
  return o;
}

TEST(UndoCopies, AsleepFromTheObjectOrFromACopyAlike) {
  CObject3D* o = Large();
  const CVertex* vertices = o->Vertices;
  const CFace* faces = o->Faces;
  std::vector<CShortVertex> zeros(o->nVertices);
  for (int path = 0; path < 2; ++path) {
    SCOPED_TRACE(path == 0 ? "asleep copy" : "copy put to sleep");
    CObject3D* c = path == 0 ? UndoAsleepCopy(o) : UndoCopy(o);
    if (path == 1) {
      ASSERT_TRUE(UndoSleep(c));
    }
    ASSERT_TRUE(UndoAsleep(c));
    // The object keeps its own arrays.
    EXPECT_EQ(o->Vertices, vertices);
    EXPECT_EQ(o->Faces, faces);
    EXPECT_EQ(o->nVertices, 400);
    EXPECT_EQ(o->nFaces, 700);
    EXPECT_EQ(o->Keys[1], nullptr);
    UndoWake(c);
    ASSERT_EQ(c->nVertices, 400);
    EXPECT_EQ(memcmp(c->Vertices, o->Vertices, sizeof(CVertex) * 400), 0);
    EXPECT_TRUE(SameFaces(c, o));
    for (int f = 0; f < c->nFaces; ++f) {
      ASSERT_EQ(c->Faces[f].v[2], c->Vertices + c->Faces[f].v2) << f;
    }
    ASSERT_EQ(c->nKeys, 3);
    EXPECT_EQ(memcmp(c->Keys[1], zeros.data(), sizeof(CShortVertex) * 400), 0);
    EXPECT_EQ(memcmp(c->Keys[2], o->Keys[2], sizeof(CShortVertex) * 400), 0);
    ReleaseUndoObject(c);
  }
  DeleteObject(o);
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
