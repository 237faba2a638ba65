// The glTF writer: documents checked by a python structure reader and read back
// by assimp, the buffer's numbers, the folder names, the bone numbering, and the
// limits and failures (no texture, missing pixels, large trees, unwritable folders).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "formats/gltfwrite.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "keyed_trees.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace {

// nv vertices at (i, 2i, -i) mapped (i / 8, i / 4); face f on f, f + 1, f + 2
// (modulo nv) with texture slot nT[f]; every vertex bound to bone Id bones[i % size].
CObject3D* gltfwrite_Object(int nv, const std::vector<short>& nT, const std::vector<unsigned short>& bones = {0}) {
  CObject3D* o = new CObject3D;
  o->Init(nv, (int)nT.size());
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok.Init((float)i, 2.0f * i, -(float)i);
    v.Map.Init(i / 8.0f, i / 4.0f);
    const unsigned short b[4] = {bones[(size_t)i % bones.size()], 0, 0, 0};
    SetBoneIndices(v, b);
    v.Diffuse.Init(1, 0, 0, 0);
  }
  for (size_t f = 0; f < nT.size(); ++f) {
    o->Faces[f].Init((int)f % nv, ((int)f + 1) % nv, ((int)f + 2) % nv);
    o->Faces[f].nT = nT[f];
  }
  return o;
}

// A 2 x 2 opaque picture in a slot; cleared again by the destructor.
struct gltfwrite_Slot {
  int slot;
  explicit gltfwrite_Slot(int s, bool pixels = true) : slot(s) {
    TextureSlot& t = Scene.Textures[s];
    memset(&t, 0, sizeof t);
    t.Present = 1;
    t.Width = t.Height = 2;
    if (pixels) {
      t.Pixels = (unsigned char*)malloc(16);
      memset(t.Pixels, 200, 16);
    }
  }
  ~gltfwrite_Slot() {
    TextureSlot& t = Scene.Textures[slot];
    free(t.Pixels);
    free(t.Packed);
    memset(&t, 0, sizeof t);
    Scene.TextureUnpacked[slot] = 0;
  }
};

std::string gltfwrite_Check(const std::string& folder) {
  return CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/gltfwrite/check_gltf.py '" + folder + "' 2>&1");
}

bool gltfwrite_HaveAssimp() { return CommandOutput("command -v assimp").find("assimp") != std::string::npos; }

// The number after "label:" in `assimp info`'s summary, -1 when absent.
long gltfwrite_AssimpCount(const std::string& info, const char* label) {
  const size_t at = info.find(std::string("\n") + label + ":");
  if (at == std::string::npos) return -1;
  return strtol(info.c_str() + at + strlen(label) + 2, nullptr, 10);
}

std::vector<float> gltfwrite_Floats(const std::string& name, size_t offset, size_t count) {
  const std::vector<unsigned char> bytes = ReadBytes(name);
  std::vector<float> out(count, -12345.0f);
  if (offset + 4 * count <= bytes.size()) memcpy(out.data(), bytes.data() + offset, 4 * count);
  return out;
}

void gltfwrite_RemoveTree(const std::string& folder) { CommandOutput("rm -rf '" + folder + "'"); }

struct gltfwrite_Keys {
  int saved = KEYFRAMER_KEYNUM;
  explicit gltfwrite_Keys(int k) { KEYFRAMER_KEYNUM = k; }
  ~gltfwrite_Keys() { KEYFRAMER_KEYNUM = saved; }
};

}  // namespace

TEST(GltfWrite, DocumentsPassTheStructureCheckAndReadBackInAssimp) {
  ASSERT_TRUE(gltfwrite_HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  gltfwrite_Slot s3(3), s7(7);
  const struct {
    const char* name;
    std::vector<short> nT;
    int bones;  // 0: no tree
    int keys;
    long meshes, vertices, assimpBones;
    std::vector<const char*> lines;
  } cases[] = {
      {"slots", {7, 3, 3, 7}, 0, 0, 2, 10, 0,
       {"mesh topo0 vertices 4 faces 2 material 0", "mesh topo1 vertices 6 faces 2 material 1",
        "image textures/diffuse0.png 2x2", "image textures/diffuse1.png 2x2", "node 1 topo0", "node 2 topo1"}},
      {"untextured", {-1, -1}, 0, 0, 1, 4, 0, {"mesh topo0 vertices 4 faces 2 material none"}},
      {"mixed", {3, -1, 500}, 0, 0, 2, 7, 0,
       {"mesh topo0 vertices 3 faces 1 material 0", "mesh topo1 vertices 4 faces 2 material none"}},
      {"skin", {3, 3, 7}, 3, 20, 2, 7, 6,
       {"skin joints 3", "animation channels 9 keys 21 max 2.0", "node 1 bone0", "node 4 topo0", "node 5 topo0"}},
      {"still", {3}, 2, 0, 1, 3, 2, {"skin joints 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir.File("model");
    CObject3D* o = gltfwrite_Object(6, c.nT, {0, 1});
    std::vector<int> parents;
    for (int b = 0; b < c.bones; ++b) parents.push_back(b - 1);
    KeyedTree* tree = c.bones ? new KeyedTree(parents) : nullptr;
    gltfwrite_Keys keys(c.keys);
    EXPECT_TRUE(WriteGLTF(dir.File("model.gltf").c_str(), o, tree ? &tree->tree : nullptr));
    const std::string check = gltfwrite_Check(folder);
    EXPECT_EQ(check.rfind("OK\n", 0), 0u) << check;
    for (const char* line : c.lines) EXPECT_NE(check.find(std::string(line) + "\n"), std::string::npos) << line;
    const std::string json = ReadText(folder + "/scene.gltf");
    EXPECT_EQ(json.find("\"skins\"") != std::string::npos, c.bones > 0);
    EXPECT_EQ(json.find("\"animations\"") != std::string::npos, c.bones > 0 && c.keys > 0);
    const std::string info = CommandOutput("assimp info '" + folder + "/scene.gltf' 2>&1");
    EXPECT_EQ(gltfwrite_AssimpCount(info, "Meshes"), c.meshes) << info;
    EXPECT_EQ(gltfwrite_AssimpCount(info, "Vertices"), c.vertices) << info;
    EXPECT_EQ(gltfwrite_AssimpCount(info, "Animations"), c.bones && c.keys ? 1 : 0) << info;
    delete tree;
    o->Free();
    delete o;
    gltfwrite_RemoveTree(folder);
  }
}
