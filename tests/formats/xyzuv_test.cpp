// Point clouds: splats sized by the nearest other point, texture coordinates and
// texture numbers per point, texture names from the file name, and files whose
// counts are negative or past their bytes.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/xyzuv.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"

namespace {

std::string xyzuv_Path(const char* name) { return FixturePath(std::string("formats/xyzscene/") + name); }

struct XyzuvSplat {
  float x, y, z;  // the point
  float u, v;
  short texture;
};

struct XyzuvRow {
  const char* file;
  float size;  // s: each corner lies 2 s from its point
  std::vector<XyzuvSplat> splats;
  std::vector<const char*> textures;
};

TEST(Xyzuv, SplatsCarryTheirPointsMappingAndTexture) {
  const XyzuvRow rows[] = {
      {"single.xyzuv", 10000.0f, {{1, 2, 3, 0.25f, 0.5f, 0}}, {"single.png"}},
      {"several.xyzuv",
       3.0f,
       {{1, 0, 0, 0.1f, 0.2f, 1}, {1, 0, 0, 0.5f, 0.6f, 0}, {4, 0, 0, 0.3f, 0.4f, 1}},
       {"several0.tga", "several1.tga"}},
  };
  for (const XyzuvRow& r : rows) {
    SCOPED_TRACE(r.file);
    BASIC3D model;
    std::string path = xyzuv_Path(r.file);
    ASSERT_TRUE(XYZUV_Load(&path[0], &model));
    ASSERT_EQ(model.meshes.Count(), 1);
    BASIC3D_Mesh* mesh = model.meshes.Find(0);
    ASSERT_TRUE(mesh && mesh->object);
    EXPECT_STREQ(mesh->name, "PointCloud");
    const CObject3D* o = mesh->object;
    const int n = (int)r.splats.size();
    ASSERT_EQ(o->nVertices, 3 * n);
    ASSERT_EQ(o->nFaces, 2 * n);
    for (int k = 0; k < n; ++k) {
      const XyzuvSplat& s = r.splats[k];
      for (int c = 0; c < 3; ++c) {
        const CVertex& v = o->Vertices[3 * k + c];
        const float dx = v.Stok.x - s.x, dy = v.Stok.y - s.y, dz = v.Stok.z - s.z;
        EXPECT_NEAR(sqrtf(dx * dx + dy * dy + dz * dz), 2 * r.size, 2 * r.size * 1e-5f) << k << " " << c;
        EXPECT_FLOAT_EQ(v.Map.x, s.u);
        EXPECT_FLOAT_EQ(v.Map.y, s.v);
      }
      const CFace& a = o->Faces[2 * k];
      const CFace& b = o->Faces[2 * k + 1];
      const int want[2][3] = {{3 * k, 3 * k + 1, 3 * k + 2}, {3 * k, 3 * k + 2, 3 * k + 1}};
      const CFace* faces[2] = {&a, &b};
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(faces[j]->v0, want[j][0]);
        EXPECT_EQ(faces[j]->v1, want[j][1]);
        EXPECT_EQ(faces[j]->v2, want[j][2]);
      }
      EXPECT_EQ(a.nT, s.texture);
      EXPECT_EQ(b.nT, s.texture);
    }
    ASSERT_EQ(model.textures.Count(), (int)r.textures.size());
    ASSERT_EQ(model.materials.Count(), (int)r.textures.size());
    for (int i = 0; i < (int)r.textures.size(); ++i) {
      const BASIC3D_TEXTURE* t = model.textures[i];
      EXPECT_EQ(t->id, i);
      EXPECT_STREQ(t->fileName, r.textures[i]);
      EXPECT_EQ(t->option1, 1);
      EXPECT_EQ(t->option2, 1);
      EXPECT_EQ(t->used, 1);
      const BASIC3D_MATERIAL* m = model.materials[i];
      EXPECT_EQ(m->id, i);
      EXPECT_EQ(m->texture, i);
      EXPECT_EQ(m->texture2, -1);
      EXPECT_EQ(m->materialValue, -1);
      EXPECT_EQ(m->ambient[0], 0.0f);
      EXPECT_EQ(m->diffuse[1], 1.0f);
      EXPECT_EQ(m->specular[2], 1.0f);
    }
  }
}

TEST(Xyzuv, ReadingAgainTurnsTheSplatsAnotherWay) {
  std::string path = xyzuv_Path("single.xyzuv");
  BASIC3D first, second;
  ASSERT_TRUE(XYZUV_Load(&path[0], &first));
  ASSERT_TRUE(XYZUV_Load(&path[0], &second));
  const CVector a = first.meshes.Find(0)->object->Vertices[0].Stok;
  const CVector b = second.meshes.Find(0)->object->Vertices[0].Stok;
  EXPECT_GT((a - b).Norme(), 1.0f);
}

std::vector<unsigned char> xyzuv_Words(const std::vector<int>& words) {
  std::vector<unsigned char> b(words.size() * 4);
  memcpy(b.data(), words.data(), b.size());
  return b;
}

TEST(Xyzuv, CountsOutsideTheFileAreRefused) {
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"empty", {}},
      {"three bytes", {1, 0, 0}},
      {"one point, no record", xyzuv_Words({1})},
      {"huge point count", xyzuv_Words({0x7FFFFFFF, 0, 0, 0, 0, 0})},
      {"negative point count", xyzuv_Words({-1, 1, -5})},
      {"negative texture count", xyzuv_Words({-1, -2, 0})},
      {"huge texture count", xyzuv_Words({-1, 0x7FFFFFFF, 0})},
      {"header cut", xyzuv_Words({-1, 2})},
      {"short records", ReadFixture("formats/xyzscene/short.xyzuv")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    BASIC3D model;
    POK_INFO_Text[0] = 0;
    EXPECT_FALSE(XYZUV_LoadMemory(r.bytes.data(), r.bytes.size(), "cloud.xyzuv", &model));
    EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
    EXPECT_EQ(model.meshes.Count(), 0);
    EXPECT_EQ(model.textures.Count(), 0);
  }
  BASIC3D model;
  char missing[] = "/nonexistent/cloud.xyzuv";
  EXPECT_FALSE(XYZUV_Load(missing, &model));
  EXPECT_EQ(model.meshes.Count(), 0);
}

}  // namespace
