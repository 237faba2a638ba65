// Small .x and ASC files claiming huge counts: each is read in a child process
// and must be refused or read soundly within a small memory budget.
#include <gtest/gtest.h>

#include <string>

#include "formats/asc.h"
#include "formats/basic3d.h"
#include "formats/xfile.h"
#include "limited_child.h"

namespace {

constexpr long long xasc_hostile_kBudget = 64LL << 20;

struct XascHostileRow {
  const char* name;
  bool (*load)(const unsigned char*, size_t, BASIC3D*);
  const char* text;
};

const XascHostileRow xasc_hostile_rows[] = {
    {"x vertices", X_Load, "xof 0303txt 0032\nMesh A {\n2147483647;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n"},
    {"x faces", X_Load, "xof 0303txt 0032\nMesh A {\n1;\n0;0;0;;\n2147483647;\n3;0,0,0;;\n}\n"},
    {"x corners", X_Load, "xof 0303txt 0032\nMesh A {\n1;\n0;0;0;;\n1;\n2000000000;0,0,0;;\n}\n"},
    {"x texture pairs", X_Load,
     "xof 0303txt 0032\nMesh A {\n1;\n0;0;0;;\n0;\nMeshTextureCoords {\n2147483647;\n0;0;;\n}\n}\n"},
    {"x materials", X_Load,
     "xof 0303txt 0032\nMesh A {\n1;\n0;0;0;;\n0;\nMeshMaterialList {\n2147483647;\n2147483647;\n0;\n}\n}\n"},
    {"asc counts", ASC_Load, "Named object: \"A\"\nTri-mesh, Vertices: 2147483647     Faces: 2147483647\n"},
    {"asc faces", ASC_Load, "Named object: \"A\"\nTri-mesh, Vertices: 1 Faces: 99999999\nFace 99999998: A:0 B:0 C:0\n"},
};

TEST(XascHostile, SmallFilesClaimingHugeCountsStayWithinBudget) {
  for (const XascHostileRow& row : xasc_hostile_rows) {
    const std::string text = row.text;
    ASSERT_LT(text.size(), 100u) << row.name;
    const ChildOutcome out = RunLimited([&] {
      BASIC3D model;
      row.load(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &model);
      return model.meshes.Count() <= 1;
    });
    EXPECT_TRUE(out.Good()) << row.name << ": " << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), xasc_hostile_kBudget) << row.name << ": " << out.Describe();
  }
}

}  // namespace
