// Vertex pose generators against numpy on a seeded plant, the flat-piece and
// selection cases, the refusals, the removal of vertex keys and the reversal
// of bone keys.
#include "modelling/bones/poses.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "tests/support/fixture.h"

namespace {

struct PosesPlant {
  std::vector<CVector> points;
  std::vector<Tri> tris;
  std::vector<CVector2> maps;
  std::vector<int> top;
};

struct PosesCase {
  std::string kind;
  int mode = 0;
  float cooy = 0;
  int pieces = 0;
  std::vector<CMatrix> mats;
  std::vector<float> weights;
  std::vector<CVector> keys;  // key k vertex i at k * nv + i
};

void PosesRead(PosesPlant* plant, std::vector<PosesCase>* cases) {
  const std::vector<unsigned char> bytes = ReadFixture("bones/poses.txt");
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const char* s = line.c_str();
    float x, y, z, u, v;
    int a, b, c, n;
    char kind[16];
    if (sscanf(s, "v %f %f %f %f %f %d", &x, &y, &z, &u, &v, &a) == 6) {
      plant->points.push_back({x, y, z});
      CVector2 m;
      m.Init(u, v);
      plant->maps.push_back(m);
      plant->top.push_back(a);
    } else if (sscanf(s, "f %d %d %d", &a, &b, &c) == 3) {
      plant->tris.push_back({a, b, c});
    } else if (sscanf(s, "case %15s %d %f %d", kind, &a, &x, &n) == 4) {
      int pieces = 0;
      sscanf(s, "case %*s %*d %*f %*d %d", &pieces);
      cases->emplace_back();
      cases->back().pieces = pieces;
      cases->back().kind = kind;
      cases->back().mode = a;
      cases->back().cooy = x;
    } else if (s[0] == 'm' && s[1] == ' ') {
      CMatrix m;
      int used = 0, off = 2;
      for (int k = 0; k < 16; ++k, off += used) sscanf(s + off, "%f%n", &m.m[k], &used);
      cases->back().mats.push_back(m);
    } else if (sscanf(s, "w %d %f", &a, &x) == 2) {
      cases->back().weights.push_back(x);
    } else if (sscanf(s, "p %d %d %f %f %f", &a, &b, &x, &y, &z) == 5) {
      cases->back().keys.push_back({x, y, z});
    }
  }
}

void PosesBuild(Obj& o, const PosesPlant& plant) {
  Build(o, plant.points, plant.tris);
  o.CalculateNormals(-1);
  for (int i = 0; i < o.nVertices; ++i) {
    o.Vertices[i].Map = plant.maps[i];
    o.Vertices[i].tag2 = plant.top[i];
  }
}

// Two flat quads of two triangles, apart: A spans y 0..2 at x 0..1, B spans
// y 10..14 at x 5..6, both in the plane z = 0.
void PosesTwoQuads(Obj& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {5, 10, 0}, {6, 10, 0}, {6, 14, 0}, {5, 14, 0}},
        {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
  o.CalculateNormals(-1);
}

CMatrix PosesTranslation(float x, float z) {
  CMatrix m;
  m.Id();
  m.Translation(x, 0, z);
  return m;
}

void PosesExpectNear(const CVector& a, const CVector& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 2e-4f + 2e-5f * fabsf(b.x)) << what;
  EXPECT_NEAR(a.y, b.y, 2e-4f + 2e-5f * fabsf(b.y)) << what;
  EXPECT_NEAR(a.z, b.z, 2e-4f + 2e-5f * fabsf(b.z)) << what;
}

}  // namespace

// Key positions and weights of each generator against numpy; the hazard also
// snaps the mapping.
TEST(Poses, KeysMatchNumpyOnThePlant) {
  PosesPlant plant;
  std::vector<PosesCase> cases;
  PosesRead(&plant, &cases);
  ASSERT_EQ(cases.size(), 5u);
  for (PosesCase& c : cases) {
    Obj o;
    PosesBuild(o, plant);
    o.Coo.y = c.cooy;
    const int nv = o.nVertices, count = (int)c.mats.size();
    if (c.kind == "hazard") CalculatePosesHazard(&o, c.mats.data(), count);
    if (c.kind == "wind") CalculatePosesWind(&o, c.mats.data(), count, c.mode == 1);
    if (c.kind == "wind2") CalculatePosesWind2(&o, c.mats.data(), count, c.mode == 1);
    const std::string what = c.kind + " mode " + std::to_string(c.mode);
    ASSERT_EQ(o.nKeys, count) << what;
    ASSERT_EQ(c.keys.size(), (size_t)(count * nv));
    for (int i = 0; i < nv; ++i)
      if (c.kind != "hazard" || o.Vertices[i].tag) {
        EXPECT_NEAR(o.Vertices[i].coef, c.weights[i], 2e-5f) << what << " " << i;
      }
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < nv; ++i)
        PosesExpectNear(o.Keys[k][i].Stok, c.keys[k * nv + i],
                        what + " key " + std::to_string(k) + " vertex " + std::to_string(i));
    EXPECT_EQ(o.Modified, 1);
    if (c.kind == "hazard") {
      int highest = 0;
      for (int f = 0; f < o.nFaces; ++f) highest = o.Faces[f].tag2 > highest ? o.Faces[f].tag2 : highest;
      EXPECT_EQ(highest, c.pieces);
      // Key 0 is the identity: the rest positions.
      for (int i = 0; i < nv; ++i) PosesExpectNear(o.Keys[0][i].Stok, o.Vertices[i].Stok, "identity key");
      const float snapped[2][2] = {{0.5f, 0.01f}, {0.99f, 0.5f}};
      for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(o.Vertices[i].Map.x, snapped[i][0]);
        EXPECT_FLOAT_EQ(o.Vertices[i].Map.y, snapped[i][1]);
      }
      for (int i = 2; i < nv; ++i) {
        EXPECT_TRUE(o.Vertices[i].Map.x == 0.01f || o.Vertices[i].Map.x == 0.99f) << i;
        EXPECT_TRUE(o.Vertices[i].Map.y == 0.01f || o.Vertices[i].Map.y == 0.99f) << i;
      }
    }
    if (c.mode == 1)  // only the top selected: the rest stays in every key
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < nv; ++i)
          if (!plant.top[i]) {
            EXPECT_EQ(o.Keys[k][i].Stok.y, o.Vertices[i].Stok.y) << what;
          }
  }
}

// Each quad is a piece of its own: its bottom moves by the translation, its
// top stays, its middle by w^3 of it.
TEST(Poses, HazardTwoFlatQuadsEachItsOwnPiece) {
  Obj o;
  PosesTwoQuads(o);
  CMatrix m[2] = {PosesTranslation(0, 0), PosesTranslation(3, -2)};
  CalculatePosesHazard(&o, m, 2);
  ASSERT_EQ(o.nKeys, 2);
  // Weights: 1 at the lowest y of each quad, 0 at its highest.
  const float w[8] = {1, 1, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(o.Vertices[i].coef, w[i]) << i;
    const CVector& p = o.Vertices[i].Stok;
    PosesExpectNear(o.Keys[1][i].Stok, CVector{p.x + 3 * w[i], p.y, p.z - 2 * w[i]},
                    "quad vertex " + std::to_string(i));
  }
  // Centres: mean x and z of the corners, highest y.
  PosesExpectNear(o.Vertices[0].Stok0, CVector{0.5f, 2, 0}, "centre A");
  PosesExpectNear(o.Vertices[4].Stok0, CVector{5.5f, 14, 0}, "centre B");
  EXPECT_NE(o.Faces[0].tag2, o.Faces[2].tag2);
  EXPECT_EQ(o.Faces[0].tag2, o.Faces[1].tag2);
}

// A piece or a flagged set of one height has weight 1.
TEST(Poses, HeightRangeZeroGivesWeightOne) {
  for (int wind = 0; wind < 2; ++wind) {
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{0, 1, 2}});
    o.CalculateNormals(-1);
    CMatrix m[1];
    m[0].Id();
    m[0].RotationDegre(0, 90, 0);
    if (wind) {
      CalculatePosesWind(&o, m, 1, false);
      for (int i = 0; i < 3; ++i) PosesExpectNear(o.Keys[0][i].Stok, o.Vertices[i].Stok * m[0], "wind full turn");
    } else {
      CalculatePosesHazard(&o, m, 1);
      const CVector c{2.0f / 3, 0, 1.0f / 3};
      for (int i = 0; i < 3; ++i)
        PosesExpectNear(o.Keys[0][i].Stok, c + (o.Vertices[i].Stok - c) * m[0], "hazard full move");
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].coef, 1) << wind;
  }
}

// Refusals add no keys and change no vertex; the key pair and interpolant
// still go back to 0.
TEST(Poses, RefusalsResetOnlyTheKeyPair) {
  struct Row {
    const char* what;
    int kind;  // 0 keys present, 1 another's geometry, 2 bad corner, 3 count 0, 4 count 1025
  } rows[] = {
      {"keys present", 0}, {"another object's geometry", 1}, {"corner outside", 2}, {"count 0", 3}, {"count 1025", 4}};
  std::vector<CMatrix> m(1025);
  for (CMatrix& x : m) x = PosesTranslation(1, 1);
  for (const Row& r : rows)
    for (int gen = 0; gen < 3; ++gen) {
      Obj o;
      PosesTwoQuads(o);
      CShortVertex* held = nullptr;
      if (r.kind == 0) {
        o.nKeys = 1;
        o.Keys[0] = held = new CShortVertex[8]();
      }
      if (r.kind == 1) o.Impostor = 0;
      if (r.kind == 2) o.Faces[3].v2 = 8;
      const int count = r.kind == 3 ? 0 : r.kind == 4 ? 1025 : 1;
      o.Key1 = 3, o.Key2 = 4, o.KeyRatio = 0.5f;
      const CVector before = o.Vertices[6].Stok;
      if (gen == 0) CalculatePosesHazard(&o, m.data(), count);
      if (gen == 1) CalculatePosesWind(&o, m.data(), count, false);
      if (gen == 2) CalculatePosesWind2(&o, m.data(), count, false);
      EXPECT_EQ(o.nKeys, r.kind == 0 ? 1 : 0) << r.what;
      EXPECT_EQ(o.Keys[0], held) << r.what;
      EXPECT_EQ(o.Key1, 0);
      EXPECT_EQ(o.Key2, 0);
      EXPECT_EQ(o.KeyRatio, 0);
      EXPECT_EQ(o.Vertices[6].Stok.x, before.x) << r.what;
      if (r.kind == 2) o.Faces[3].v2 = 7;
    }
  CalculatePosesHazard(nullptr, m.data(), 1);
}

TEST(Poses, UnkeyingTakesKeyZero) {
  Obj o;
  PosesTwoQuads(o);
  CMatrix m[3] = {PosesTranslation(2, 0), PosesTranslation(0, 0), PosesTranslation(1, 1)};
  CalculatePosesHazard(&o, m, 3);
  ASSERT_EQ(o.nKeys, 3);
  std::vector<CVector> key0, normals;
  for (int i = 0; i < 8; ++i) key0.push_back(o.Keys[0][i].Stok), normals.push_back(o.Vertices[i].Norm);
  Unkeying(&o);
  EXPECT_EQ(o.nKeys, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(o.Keys[k], nullptr);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.Vertices[i].Stok.x, key0[i].x) << i;
    EXPECT_EQ(o.Vertices[i].Norm.y, normals[i].y) << i;
  }
  Unkeying(&o);  // no keys: nothing
  EXPECT_EQ(o.Vertices[0].Stok.x, key0[0].x);
  Unkeying(nullptr);
}

// Reversal of key ranges on a two-bone tree whose key k holds k in each track.
TEST(Poses, InvertAnimBonesRanges) {
  struct Row {
    int start, end;
    int expect0, expect1, expect1023;  // what keys 0, 1 and 1023 hold afterwards
  } rows[] = {
      {0, 1024, 1023, 1022, 0}, {0, 2, 1, 0, 1023}, {-5, 2000, 1023, 1022, 0},
      {5, 5, 0, 1, 1023},       {7, 3, 0, 1, 1023}, {1, 1024, 0, 1023, 1},
  };
  for (const Row& r : rows) {
    CTree t;
    t.Root = new CNode(nullptr, 0);
    t.Root->Add(new CNode(t.Root, 1));
    for (CNode* b : {t.Root, t.Root->Childs[0]})
      for (int k = 0; k < NODE_KEYS; ++k) {
        b->KeyEuler[k].Init((float)k, 0, 0);
        b->KeyTranslate[k].Init(0, (float)k, 0);
        b->KeyScale[k].Init(0, 0, (float)k);
        b->KeyQuaternion[k].Init((float)k, 0, 0, 0);
      }
    InvertAnimBones(&t, r.start, r.end);
    for (CNode* b : {t.Root, t.Root->Childs[0]}) {
      const int keys[3] = {0, 1, 1023}, want[3] = {r.expect0, r.expect1, r.expect1023};
      for (int j = 0; j < 3; ++j) {
        const int k = keys[j];
        EXPECT_EQ(b->KeyEuler[k].x, want[j]) << r.start << ".." << r.end << " key " << k;
        EXPECT_EQ(b->KeyTranslate[k].y, want[j]);
        EXPECT_EQ(b->KeyScale[k].z, want[j]);
        EXPECT_EQ(b->KeyQuaternion[k].s, want[j]);
      }
    }
    t.Free();
  }
  CTree empty;
  InvertAnimBones(&empty, 0, 1024);
  InvertAnimBones(static_cast<CTree*>(nullptr), 0, 1024);
}
