// The repair of non-number coordinates: triggered by the placement alone, it
// zeroes the bad numbers of the whole object and drops the faces that cannot
// stand.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/scene/cleaning.h"

namespace {

// Four vertices, three faces: 0-1-2, 0-2-3 and 1-2-3.
CObject3D* Quad() {
  CObject3D* o = new CObject3D;
  o->Init(4, 3);
  const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; i++) o->Vertices[i].Stok.Init(p[i][0], p[i][1], p[i][2]);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->Faces[2].Init(1, 2, 3);
  for (int f = 0; f < 3; f++) o->Faces[f].nT = (short)(10 + f);
  o->SetFaces();
  o->Modified = 0;
  return o;
}

void Release(CObject3D* o) {
  o->Free();
  delete o;
}

std::vector<short> Textures(const CObject3D* o) {
  std::vector<short> t;
  for (int f = 0; f < o->nFaces; f++) t.push_back(o->Faces[f].nT);
  return t;
}

}  // namespace

TEST(CleanNaNCoo, NullAndSoundObjectsAreLeftAlone) {
  EXPECT_EQ(CleanNaNCoo(nullptr), 0);
  struct Row {
    const char* name;
    float coo, rot;
  } rows[] = {{"sound", 1.5f, 90.0f}, {"infinite placement is a number", INFINITY, -INFINITY}};
  for (const Row& r : rows) {
    CObject3D* o = Quad();
    o->Coo.Init(r.coo, 0, 0);
    o->Rot.Init(0, r.rot, 0);
    o->Vertices[3].Stok.y = NAN;  // bad vertex data alone does not start a repair
    EXPECT_EQ(CleanNaNCoo(o), 0) << r.name;
    EXPECT_EQ(o->Coo.x, r.coo) << r.name;
    EXPECT_EQ(o->Rot.y, r.rot) << r.name;
    EXPECT_TRUE(isnan(o->Vertices[3].Stok.y)) << r.name;
    EXPECT_EQ(o->nFaces, 3) << r.name;
    EXPECT_EQ(o->Modified, 0) << r.name;
    Release(o);
  }
}

TEST(CleanNaNCoo, BadPlacementComponentBecomesZero) {
  struct Row {
    int component;  // 0-2 position, 3-5 rotation
  } rows[] = {{0}, {1}, {2}, {3}, {4}, {5}};
  for (const Row& r : rows) {
    CObject3D* o = Quad();
    o->Coo.Init(1, 2, 3);
    o->Rot.Init(4, 5, 6);
    float* c[6] = {&o->Coo.x, &o->Coo.y, &o->Coo.z, &o->Rot.x, &o->Rot.y, &o->Rot.z};
    *c[r.component] = NAN;
    EXPECT_EQ(CleanNaNCoo(o), 1) << r.component;
    for (int k = 0; k < 6; k++) EXPECT_EQ(*c[k], k == r.component ? 0.0f : (float)(k + 1)) << r.component;
    EXPECT_EQ(o->nFaces, 3) << "sound faces stay";
    EXPECT_EQ(o->Modified, 1);
    Release(o);
  }
}

TEST(CleanNaNCoo, VertexDataCleanedAndFacesThatCannotStandRemoved) {
  struct Row {
    const char* name;
    void (*spoil)(CObject3D*);
    std::vector<short> faces;  // the textures of the faces left, in order
  } rows[] = {
      // Vertex 2 lands on vertex 3: 0-1-2 keeps its area, 0-2-3 and 1-2-3 collapse.
      {"vertex zeroed", [](CObject3D* o) { o->Vertices[2].Stok.Init(NAN, 1, 0); }, {10}},
      {"flat face away from the repair stays", [](CObject3D* o) { o->Vertices[3].Stok.Init(0, 0, 0); },
       {10, 11, 12}},
      {"corner out of the vertex array", [](CObject3D* o) { o->Faces[1].v2 = 7; }, {10, 12}},
      {"negative corner", [](CObject3D* o) { o->Faces[0].v0 = -1; }, {11, 12}},
      {"repeated corner", [](CObject3D* o) { o->Faces[2].v1 = 1; }, {10, 11}},
      {"normal and mapping only", [](CObject3D* o) {
         o->Vertices[1].Norm.x = NAN;
         o->Vertices[1].Map.y = NAN;
         o->Faces[2].mp1.x = NAN;
       }, {10, 11, 12}},
  };
  for (const Row& r : rows) {
    CObject3D* o = Quad();
    r.spoil(o);
    o->Coo.y = NAN;
    EXPECT_EQ(CleanNaNCoo(o), 1) << r.name;
    EXPECT_EQ(Textures(o), r.faces) << r.name;
    for (int i = 0; i < o->nVertices; i++) {
      const CVertex& v = o->Vertices[i];
      for (float x : {v.Stok.x, v.Stok.y, v.Stok.z, v.Norm.x, v.Norm.y, v.Norm.z, v.Map.x, v.Map.y})
        EXPECT_FALSE(isnan(x)) << r.name << " vertex " << i;
    }
    for (int f = 0; f < o->nFaces; f++) EXPECT_FALSE(isnan(o->Faces[f].mp1.x)) << r.name;
    Release(o);
  }
}

TEST(CleanNaNCoo, KeyFramesCleanedToo) {
  CObject3D* o = Quad();
  o->nKeys = 2;
  for (int k = 0; k < 2; k++) {
    o->Keys[k] = new CShortVertex[4];
    memset(o->Keys[k], 0, sizeof(CShortVertex) * 4);
  }
  o->Keys[1][3].Stok.z = NAN;
  o->Keys[0][0].Norm.x = NAN;
  o->Rot.x = NAN;
  EXPECT_EQ(CleanNaNCoo(o), 1);
  EXPECT_EQ(o->Keys[1][3].Stok.z, 0.0f);
  EXPECT_EQ(o->Keys[0][0].Norm.x, 0.0f);
  Release(o);
}
