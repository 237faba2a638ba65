// Point clouds through the import and export dispatchers: a PLY file without
// faces becomes a re-meshed world object at the resolution the Shift keys
// choose, its colours baked beside the file; format 33 writes the selected
// object as a coloured cloud, read back with python struct.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "command_output.h"
#include "editor/modelio/export.h"
#include "editor/modelio/modelio.h"
#include "editor/modelio/sceneimport.h"
#include "editor/state/extra_files.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "fixture.h"
#include "formats/import.h"
#include "formats/pointsets.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace pointcloud_test {

class PointCloudIO : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    FreeTextureSlots();
    Scene.Focus = -1;
    TOGGLE_ADDED = 0;
    TabKeys[329] = TabKeys[330] = 0;
    hook = PointCloudResolutionHook;
    InstallModelIOHooks();
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  }
  void TearDown() override {
    EmptyScene();
    FreeTextureSlots();
    Import.Free();
    TabKeys[329] = TabKeys[330] = 0;
    PointCloudResolutionHook = hook;
  }

  // The fixture copied into the folder as name, imported whole into the world.
  bool ImportCloud(const char* fixture, const char* name) {
    const std::vector<unsigned char> b = ReadFixture(std::string("formats/ply/") + fixture);
    std::ofstream(dir.File(name), std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
    IMPORT_TEXTURES = IMPORT_MERGEALL = IMPORT_TO_ADDED = PRESERVE_TEXTURE_INDEX = TAG_MULTISELECT = 0;
    snprintf(filename_import, sizeof filename_import, "%s", dir.File(name).c_str());
    if (!PreLoadImport(filename_import)) return false;
    for (int i = 0; i < getNumberSub(); i++) selectSub(i, 1);
    ImportSubClassFile(filename_import);
    return true;
  }

  PointCloudResolutionFunction hook = nullptr;
  TempDir dir;
};

// The points of far_sphere.ply occupy 167 cells at 70 and 1,449 at 280
// (tests/fixtures/formats/ply/grid_sizes.py): one vertex position each.
TEST_F(PointCloudIO, TheShiftKeysChooseTheResolution) {
  const struct {
    int key, resolution, positions;
  } cases[] = {{329, 70, 167}, {330, 280, 1449}, {0, 140, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    EmptyScene();
    TabKeys[329] = TabKeys[330] = 0;
    if (c.key) TabKeys[c.key] = 1;
    EXPECT_EQ(EditorPointCloudResolution(), c.resolution);
    ASSERT_TRUE(ImportCloud("far_sphere.ply", "far.ply"));
    ASSERT_EQ(Scene.nbWorld, 1);
    const CObject3D* o = Scene.World[0];
    EXPECT_GT(o->nFaces, 0);
    std::set<std::tuple<float, float, float>> positions;
    for (int i = 0; i < o->nVertices; ++i)
      positions.insert({o->Vertices[i].Stok.x, o->Vertices[i].Stok.y, o->Vertices[i].Stok.z});
    if (c.positions > 0) EXPECT_EQ((int)positions.size(), c.positions);
    // Without colours nothing is written beside the file.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"far.ply"});
  }
}

TEST_F(PointCloudIO, AColouredCloudLeavesItsTextureBesideTheFile) {
  ASSERT_TRUE(ImportCloud("sphere_rgb.ply", "model.ply"));
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_GT(Scene.World[0]->nFaces, 1000);
  FILE* f = fopen(dir.File("model_rgb.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  EXPECT_EQ(fread(magic, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(memcmp(magic, "\x89PNG\r\n\x1a\n", 8), 0);
}

// Reads the cloud: "<count> <red> <blue> <bad>", red and blue counting the
// points of each texel colour, bad those off the mirrored triangle or with
// another normal or colour.
const char kReadCloud[] = R"(
import math, struct, sys
d = open(sys.argv[1], 'rb').read()
end = d.index(b'end_header\n') + 11
n = int(d[:end].decode().split('\n')[3].split()[2])
red = blue = bad = 0
for k in range(n):
  x, y, z, nx, ny, nz, r, g, b = struct.unpack_from('<ffffffBBB', d, end + 27 * k)
  u = x
  if z != 0 or y > 0 or x < 0 or x - y > 1 or (nx, ny, nz) != (0, 0, -1):
    bad += 1
  elif (r, g, b) == ((255, 0, 0) if u - math.floor(u) < 0.5 else (0, 0, 255)):
    red += r == 255
    blue += b == 255
  else:
    bad += 1
print(n, red, blue, bad)
)";

// Slot 2 holds a red and a blue texel side by side; the triangle is mapped by
// its x and y, so each point takes the texel under its x.
TEST_F(PointCloudIO, FormatThirtyThreeWritesTheSelectedObjectsTexelColours) {
  TextureSlot& t = Scene.Textures[2];
  t.Present = 1;
  t.Width = 2;
  t.Height = 1;
  t.Pixels = (unsigned char*)malloc(8);
  const unsigned char texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  memcpy(t.Pixels, texels, 8);
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  const float p[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Stok.Init(p[i][0], p[i][1], 0);
    o->Vertices[i].Map.Init(p[i][0], p[i][1]);
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = 2;
  o->SetFaces();
  Scene.Focus = AddWorld(o);
  export_file_format = 33;
  doExportFile("cloud");
  const std::string script = dir.File("read.py");
  std::ofstream(script) << kReadCloud;
  const std::string out = CommandOutput("/usr/bin/python3 '" + script + "' '" + dir.File("cloud.ply") + "' 2>&1");
  int n = 0, red = 0, blue = 0, bad = -1;
  ASSERT_EQ(sscanf(out.c_str(), "%d %d %d %d", &n, &red, &blue, &bad), 4) << out;
  EXPECT_EQ(n, 525825);
  EXPECT_EQ(bad, 0);
  // Columns of x < 0.5 (512 of the 1025) are red, the rest blue but x = 1 (red again).
  EXPECT_EQ(red, 512 * 1025 - 512 * 511 / 2 + 1);
  EXPECT_EQ(red + blue, n);
}

}  // namespace pointcloud_test
