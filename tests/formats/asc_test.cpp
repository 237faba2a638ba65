// The ASC listing reader: named meshes, vertices, reversed faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/asc.h"
#include "formats/basic3d.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"

namespace {

bool asc_Read(const std::string& text, BASIC3D* model) {
  return ASC_Load(reinterpret_cast<const unsigned char*>(text.data()), text.size(), model);
}

std::vector<int> asc_Corners(const CObject3D* o) {
  std::vector<int> c;
  for (int i = 0; i < o->nFaces; i++) {
    c.push_back(o->Faces[i].v0);
    c.push_back(o->Faces[i].v1);
    c.push_back(o->Faces[i].v2);
  }
  return c;
}

TEST(AscFile, TwoNamedMeshesInEitherLineEnd) {
  for (const char* name : {"two_meshes.asc", "two_meshes_crlf.asc"}) {
    BASIC3D model;
    ASSERT_TRUE(ASC_Load((std::string(VELMORA_FIXTURES "/formats/xasc/") + name).c_str(), &model)) << name;
    ASSERT_EQ(model.meshes.Count(), 2) << name;
    EXPECT_STREQ(model.meshes.Find(0)->name, "Left Box");
    EXPECT_STREQ(model.meshes.Find(1)->name, "Right");
    const CObject3D* a = model.meshes.Find(0)->object;
    EXPECT_EQ(asc_Corners(a), (std::vector<int>{0, 2, 1}));
    EXPECT_FLOAT_EQ(a->Vertices[1].Stok.y, 5.0f);
    EXPECT_FLOAT_EQ(a->Vertices[0].Map.x, 0.25f);
    EXPECT_FLOAT_EQ(a->Vertices[0].Map.y, 0.75f);
    // A vertex line without U and V keeps the previous line's.
    EXPECT_FLOAT_EQ(a->Vertices[2].Stok.z, 9.0f);
    EXPECT_FLOAT_EQ(a->Vertices[2].Map.x, 0.5f);
    EXPECT_EQ(asc_Corners(model.meshes.Find(1)->object), (std::vector<int>{0, 2, 1, 0, 3, 2}));
  }
}

TEST(AscFile, LinesOutsideAMeshOrItsCounts) {
  const std::string head = "Named object: \"M\"\nTri-mesh, Vertices: 3     Faces: 2\nVertex list:\n";
  const std::string vertices =
      "Vertex 0:  X:1 Y:1 Z:1\nVertex 1:  X:2 Y:2 Z:2\nVertex 2:  X:3 Y:3 Z:3\nFace list:\n";
  struct Case {
    std::string text;
    bool read;  // false: not whole, refused
    int meshes;
    std::vector<int> corners;
    float x0;
  } cases[] = {
      {head + vertices + "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\nFace 1: A:2 B:1 C:0 AB:1 BC:1 CA:1\n", true, 1,
       {0, 2, 1, 2, 0, 1}, 1},
      // Face 0 never comes, the last one does: only the given face is kept.
      {head + vertices + "Face 1: A:2 B:1 C:0 AB:1 BC:1 CA:1\n", true, 1, {2, 0, 1}, 1},
      // A corner outside the mesh drops its face.
      {head + vertices + "Face 0: A:0 B:1 C:7 AB:1 BC:1 CA:1\nFace 1: A:2 B:1 C:0 AB:1 BC:1 CA:1\n", true, 1,
       {2, 0, 1}, 1},
      // Numbered past the counts, or before any mesh: ignored.
      {"Vertex 0:  X:5 Y:5 Z:5\nFace 0: A:0 B:1 C:2\n" + head +
           "Vertex 9:  X:9 Y:9 Z:9\nVertex 0:  X:4 Y:4 Z:4\nFace list:\nFace 5: A:0 B:1 C:2\nFace 1: A:0 B:1 C:2\n",
       true, 1, {0, 2, 1}, 4},
      // The last face never comes, at the end or before the next mesh: cut short.
      {head + vertices + "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n", false, 0, {}, 0},
      {head + vertices + "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n" + head, false, 0, {}, 0},
      // Counts larger than the lines left, or than an int holds: refused.
      {"Named object: \"Big\"\nTri-mesh, Vertices: 2000000000     Faces: 1\nFace 0: A:0 B:0 C:0\n", false, 0, {}, 0},
      {"Named object: \"Big\"\nTri-mesh, Vertices: 4294967299     Faces: 1\nFace 0: A:0 B:0 C:0\n", false, 0, {}, 0},
      {"", true, 0, {}, 0},
  };
  for (const Case& c : cases) {
    BASIC3D model;
    EXPECT_EQ(asc_Read(c.text, &model), c.read) << c.text;
    ASSERT_EQ(model.meshes.Count(), c.meshes) << c.text;
    if (!c.meshes) continue;
    const CObject3D* o = model.meshes.Find(0)->object;
    EXPECT_EQ(asc_Corners(o), c.corners) << c.text;
    EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, c.x0) << c.text;
  }
  POK_INFO_Text[0] = 0;
  BASIC3D model;
  EXPECT_FALSE(ASC_Load("/nonexistent/model.asc", &model));
  EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
}

}  // namespace
