// 3DS import through lib3ds: python-written chunk files (tests/fixtures/ds3/make_ds3.py),
// assimp's export of a cube with the counts `assimp info` gives for it, and our own
// writer's output read back.
#include "formats/ds3.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/ds3chunks.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

std::vector<unsigned char> Ds3Fixture(const char* name) {
  std::vector<unsigned char> b = ReadFixture(std::string("ds3/") + name);
  EXPECT_FALSE(b.empty()) << "missing fixture ds3/" << name << " (run make_ds3.py in tests/fixtures/ds3)";
  return b;
}

bool Ds3Read(const char* name) {
  const std::vector<unsigned char> b = Ds3Fixture(name);
  return !b.empty() && Read3DSMemory(b.data(), b.size());
}

void Ds3ExpectNear(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-4f) << what;
  EXPECT_NEAR(v.y, y, 1e-4f) << what;
  EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

class Ds3Import : public ::testing::Test {
 protected:
  void TearDown() override {
    Release3DSObjects();
    Read3DSMemory(nullptr, 0);  // also empties the material table
  }
};

// The farthest vertex at 10 keeps the size, at 100 is scaled by 0.32, at 2 by
// 16; a model all at the origin keeps its (zero) size.
TEST_F(Ds3Import, SizeRuleScalesOnlyOutsideFourToThirtyTwo) {
  const struct {
    const char* file;
    int vertex;
    float x, y, z;
  } rows[] = {
      {"scale10.3ds", 0, 10, 0, 0},     // file (10, 0, 0)
      {"scale100.3ds", 0, 0, -32, 0},   // file (0, 0, 100) x 0.32
      {"scale100.3ds", 1, 0, 0, 0.32f}, // file (0, 1, 0) x 0.32
      {"scale2.3ds", 0, 0, 0, 32},      // file (0, 2, 0) x 16
      {"scale2.3ds", 2, 16, 0, 0},      // file (1, 0, 0) x 16
      {"origin.3ds", 1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(Ds3Read(r.file)) << r.file;
    ASSERT_EQ(READ3DS_nObjects, 1) << r.file;
    Ds3ExpectNear(READ3DS_Objects[0].Vertices[r.vertex].Stok, r.x, r.y, r.z, r.file);
  }
}

// Viewport layouts are left out before the file is read: it reads as the same
// file without them, and the lengths of the sections around them hold.
TEST_F(Ds3Import, ViewportLayoutsAreLeftOut) {
  const std::vector<unsigned char> views = Ds3Fixture("views.3ds"), plain = Ds3Fixture("scale10.3ds");
  std::vector<unsigned char> shorter;
  ASSERT_TRUE(DS3_DropViews(views.data(), views.size(), &shorter));
  EXPECT_TRUE(DS3_CheckChunks(shorter.data(), shorter.size(), nullptr));
  EXPECT_FALSE(DS3_DropViews(plain.data(), plain.size(), &shorter)) << "nothing to leave out";
  ASSERT_TRUE(Read3DSMemory(views.data(), views.size()));
  ASSERT_EQ(READ3DS_nObjects, 1);
  ASSERT_EQ(READ3DS_Objects[0].nFaces, 1);
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[0].Stok, 10, 0, 0, "views.3ds");
  // A layout whose length runs past its section is not cut out: the walk refuses the file.
  std::vector<unsigned char> bad = views;
  const size_t at = 6 + 10 + 6 + 10;  // main header, version, editor header, mesh version
  ASSERT_EQ(bad[at] | bad[at + 1] << 8, 0x3000);
  bad[at + 2] = 0xFF;
  bad[at + 3] = 0xFF;
  EXPECT_FALSE(DS3_DropViews(bad.data(), bad.size(), &shorter));
  EXPECT_FALSE(Read3DSMemory(bad.data(), bad.size()));
}

TEST_F(Ds3Import, AxesWindingMappingAndNames) {
  ASSERT_TRUE(Ds3Read("axes.3ds"));
  ASSERT_EQ(READ3DS_nObjects, 1);
  const CObject3D& o = READ3DS_Objects[0];
  ASSERT_EQ(o.nVertices, 3);
  ASSERT_EQ(o.nFaces, 1);
  Ds3ExpectNear(o.Vertices[0].Stok, 1, -3, 2, "file point (1, 2, 3)");
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.x, 0.25f);
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.y, 0.5f);
  EXPECT_EQ(o.Faces[0].v0, 0);
  EXPECT_EQ(o.Faces[0].v1, 2);
  EXPECT_EQ(o.Faces[0].v2, 1);
  EXPECT_EQ(o.Faces[0].nT, -1);
  EXPECT_EQ(o.Faces[0].v[1], &o.Vertices[2]);  // SetFaces ran
  EXPECT_STREQ(o.Name, "Object n\xB0"
                       "0");
  Ds3ExpectNear(o.Coo, 0, 0, 0, "Coo");
}

TEST_F(Ds3Import, TexturedMaterialsAndFaceIndices) {
  ASSERT_TRUE(Ds3Read("materials.3ds"));
  ASSERT_EQ(nMaterials, 2);  // "plain" has no texture map
  EXPECT_STREQ(Materials[0].name, "brick");
  EXPECT_STREQ(Materials[0].texture, "brick.png");
  EXPECT_STREQ(Materials[1].name, "stone");
  EXPECT_STREQ(Materials[1].texture, "stone.png");
  EXPECT_EQ(Materials[2].name, nullptr);
  EXPECT_EQ(GetMaterialNumber("stone"), 1);
  EXPECT_EQ(GetMaterialNumber("plain"), -1);
  EXPECT_EQ(GetMaterialNumber("Stone"), -1);
  ASSERT_EQ(READ3DS_nObjects, 1);
  const short expected[4] = {-1, 1, 0, -1};  // plain, stone, brick, none
  for (int f = 0; f < 4; ++f) EXPECT_EQ(READ3DS_Objects[0].Faces[f].nT, expected[f]) << "face " << f;
}

TEST_F(Ds3Import, MoreThan512TexturedMaterialsKeepTheFirst512) {
  ASSERT_TRUE(Ds3Read("many_materials.3ds"));
  EXPECT_EQ(nMaterials, READ3DS_MATERIALS);
  EXPECT_STREQ(Materials[511].texture, "t511.png");
  const short expected[3] = {0, 511, -1};
  for (int f = 0; f < 3; ++f) EXPECT_EQ(READ3DS_Objects[0].Faces[f].nT, expected[f]) << "face " << f;
  // A later read starts from an empty table.
  ASSERT_TRUE(Ds3Read("axes.3ds"));
  EXPECT_EQ(nMaterials, 0);
  EXPECT_EQ(Materials[0].name, nullptr);
}

// A node moves the first mesh by (5, 0, 0) at frame 0; no node names the second.
TEST_F(Ds3Import, NodesPlaceMeshesAndUnnamedMeshesStay) {
  ASSERT_TRUE(Ds3Read("nodes.3ds"));
  ASSERT_EQ(READ3DS_nObjects, 2);
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[0].Stok, 6, 0, 0, "placed (1, 0, 0)");
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[1].Stok, 5, 0, 8, "placed (0, 8, 0)");
  Ds3ExpectNear(READ3DS_Objects[1].Vertices[0].Stok, 1, 0, 0, "identity (1, 0, 0)");
  // The mesh's own frame is undone and the node's pivot taken off.
  ASSERT_TRUE(Ds3Read("frame.3ds"));
  ASSERT_EQ(READ3DS_nObjects, 1);
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[0].Stok, 5, 0, 0, "file (6, 0, 0)");
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[1].Stok, 4, 0, 8, "file (5, 8, 0)");
  // Two hundred nested nodes read too.
  ASSERT_TRUE(Ds3Read("nodes_chain.3ds"));
  EXPECT_EQ(READ3DS_nObjects, 1);
}

TEST_F(Ds3Import, EmptyMeshIsListedWithZeroCounts) {
  ASSERT_TRUE(Ds3Read("empty_mesh.3ds"));
  ASSERT_EQ(READ3DS_nObjects, 2);
  EXPECT_EQ(READ3DS_Objects[0].nVertices, 0);
  EXPECT_EQ(READ3DS_Objects[0].nFaces, 0);
  EXPECT_EQ(READ3DS_Objects[1].nFaces, 1);
}

// cube_counts.txt holds `assimp info` for cube.3ds (assimp's export of cube.obj).
TEST_F(Ds3Import, AssimpCubeMatchesAssimpsCounts) {
  const std::vector<unsigned char> info = ReadFixture("ds3/cube_counts.txt");
  ASSERT_FALSE(info.empty()) << "missing fixture ds3/cube_counts.txt";
  const std::string text(info.begin(), info.end());
  std::vector<std::pair<int, int>> meshes;  // vertices, faces
  for (size_t at = text.find("): ["); at != std::string::npos; at = text.find("): [", at + 1)) {
    int v = 0, bones = 0, f = 0;
    ASSERT_EQ(sscanf(text.c_str() + at, "): [%d / %d / %d", &v, &bones, &f), 3);
    meshes.push_back({v, f});
  }
  ASSERT_EQ(meshes.size(), 2u) << text;
  ASSERT_TRUE(Ds3Read("cube.3ds"));
  ASSERT_EQ(READ3DS_nObjects, (int)meshes.size());
  for (int i = 0; i < READ3DS_nObjects; ++i) {
    EXPECT_EQ(READ3DS_Objects[i].nVertices, meshes[i].first) << i;
    EXPECT_EQ(READ3DS_Objects[i].nFaces, meshes[i].second) << i;
  }
  ASSERT_EQ(nMaterials, 1);  // only "wood" carries a texture map
  EXPECT_STREQ(Materials[0].texture, "wood.png");
  EXPECT_EQ(READ3DS_Objects[1].Faces[0].nT, 0);
  EXPECT_EQ(READ3DS_Objects[0].Faces[0].nT, -1);
  // The corners at distance sqrt(3) move out to 32.
  const float k = 32.0f / sqrtf(3.0f);
  for (int v = 0; v < READ3DS_Objects[0].nVertices; ++v)
    EXPECT_NEAR(fabsf(READ3DS_Objects[0].Vertices[v].Stok.x), k, 1e-3f) << v;
}

TEST_F(Ds3Import, OurWritersFilesReadBack) {
  TempDir dir;
  BASIC3D model;
  const std::string empty = dir.File("empty.3ds");
  model.Save3DS(empty.c_str());
  ASSERT_TRUE(Read3DS(empty.c_str()));
  EXPECT_EQ(READ3DS_nObjects, 0);

  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float pts[4][3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok.Init(pts[i][0], pts[i][1], pts[i][2]);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  BASIC3D_Mesh* m = model.GetMeshByKey(0);
  m->name = (char*)malloc(5);
  strcpy(m->name, "mesh");
  m->flags = 1;
  m->object = o;
  const std::string path = dir.File("mesh.3ds");
  model.Save3DS(path.c_str());
  std::vector<unsigned char> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back((unsigned char)c);
    fclose(f);
  }
  DS3_ChunkReport report;
  EXPECT_TRUE(DS3_CheckChunks(bytes.data(), bytes.size(), &report)) << (report.error ? report.error : "");
  EXPECT_EQ(report.meshes, 1);
  ASSERT_TRUE(Read3DS(path.c_str()));
  ASSERT_EQ(READ3DS_nObjects, 1);
  EXPECT_EQ(READ3DS_Objects[0].nVertices, 4);
  EXPECT_EQ(READ3DS_Objects[0].nFaces, 2);
  // The writer stores z up, (x, z, -y); the reader turns (x, y, z) into (x, -z, y):
  // the scene's own positions come back, none mirrored.
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[1].Stok, 8, 0, 0, "(8, 0, 0)");
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[2].Stok, 0, 8, 0, "(0, 8, 0)");
  Ds3ExpectNear(READ3DS_Objects[0].Vertices[3].Stok, 0, 0, 8, "(0, 0, 8)");
  model.Free();
}

TEST_F(Ds3Import, MissingFileFailsWithEmptyTables) {
  ASSERT_TRUE(Ds3Read("materials.3ds"));
  EXPECT_FALSE(Read3DS("/nonexistent/none.3ds"));
  EXPECT_EQ(READ3DS_nObjects, 0);
  EXPECT_EQ(READ3DS_Objects, nullptr);
  EXPECT_EQ(nMaterials, 0);
}

}  // namespace
