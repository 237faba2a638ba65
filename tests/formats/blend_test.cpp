// Blender files, against python-written files with their own layout catalogue
// (tests/fixtures/formats/blend/make_blend.py) and one saved by Blender 3.4
// (make_blender34.py, with the counts Blender reported beside it).
#include "formats/blend.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/import.h"  // Required for: ReleaseImportTrees()
#include "formats/importmedia.h"
#include "foundation/globals.h"  // Required for: parentdir, ExecutablePath
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace {

using BlendBytes = std::vector<unsigned char>;

BlendBytes BlendFixture(const std::string& name) {
  BlendBytes b = ReadFixture("formats/blend/" + name);
  EXPECT_FALSE(b.empty()) << "missing fixture " << name << " (run make_blend.py in tests/fixtures/formats/blend)";
  return b;
}

// The global reader over one fixture, released at the end; nothing written.
struct BlendRead {
  BlendBytes bytes;
  bool ok = false;
  explicit BlendRead(const std::string& name, const char* path = "mem/") : bytes(BlendFixture(name)) {
    blend.keepPictures = false;
    ok = blend.ReadMemory(bytes.data(), bytes.size(), path);
  }
  ~BlendRead() {
    blend.Free();
    blend.keepPictures = true;
  }
};

struct BlendModel {
  BASIC3D model;
  int status = -1;
  explicit BlendModel(const std::string& name) {
    const BlendBytes b = BlendFixture(name);
    status = BLENDER_LoadMemory(b.data(), b.size(), &model, false);
  }
  ~BlendModel() { ReleaseImportTrees(&model); }
};

const BLENDCHUNCK* FirstBlock(const char* type) {
  for (int i = 0; i < blend.chunkCount; ++i)
    if (strcmp(blend.BlockType(blend.chunks[i], nullptr), type) == 0) return &blend.chunks[i];
  return nullptr;
}

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

CVector FaceNormal(const CObject3D& o, int f) {
  const CFace& face = o.Faces[f];
  const CVector& a = o.Vertices[face.v0].Stok;
  const CVector& b = o.Vertices[face.v1].Stok;
  const CVector& c = o.Vertices[face.v2].Stok;
  return Cross(CVector{b.x - a.x, b.y - a.y, b.z - a.z}, CVector{c.x - a.x, c.y - a.y, c.z - a.z});
}

TEST(BlendFile, HeaderForms) {
  {
    BlendRead r("cube.blend");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(blend.pointerSize, 8);
    EXPECT_EQ(blend.bigEndian, 0);
    EXPECT_EQ(blend.version, 279);
  }
  {
    BlendRead r("cube4.blend");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(blend.pointerSize, 4);
    EXPECT_EQ(blend.version, 249);
  }
  {
    BlendRead r("bigendian.blend");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(blend.bigEndian, 1);
  }
}

// A big-endian file, an unknown address letter, no catalogue, a block past the end,
// structures beyond their block and a catalogue claiming more than it holds: none
// imports anything.
TEST(BlendFile, RefusedFilesImportNothing) {
  for (const char* name : {"bigendian.blend", "pointer_letter.blend", "nodna.blend", "hostile_length.blend",
                           "hostile_counts.blend", "hostile_catalogue.blend"}) {
    {
      BlendRead r(name);
      EXPECT_FALSE(r.ok) << name;
    }
    BlendModel m(name);
    EXPECT_EQ(m.status, 1) << name;
    EXPECT_EQ(m.model.meshes.Count(), 0) << name;
    EXPECT_EQ(m.model.materials.Count(), 0) << name;
    EXPECT_EQ(m.model.textures.Count(), 0) << name;
  }
  const unsigned char notBlend[16] = {'B', 'L', 'E', 'N', 'D', 'E', 'X'};
  BASIC3D model;
  EXPECT_EQ(BLENDER_LoadMemory(notBlend, sizeof notBlend, &model, false), 1);
  EXPECT_EQ(model.meshes.Count(), 0);
}

TEST(BlendFile, CatalogueOffsetsAndTypedReads) {
  struct Row {
    const char* file;
    int mtexSize, rOffset;
  };
  // *next, *prev, name[66], _pad[6], *mtex[18], r: the pointer array takes 18 addresses.
  for (const Row& row : {Row{"cube4.blend", 72, 80 + 72}, Row{"cube.blend", 144, 88 + 144}}) {
    BlendRead r(row.file);
    ASSERT_TRUE(r.ok) << row.file;
    const int s = blend.WitchStruct("Material");
    ASSERT_GE(s, 0);
    const int mtex = blend.OffsetInStruct(s, "*mtex[18]");
    ASSERT_GE(mtex, 0);
    EXPECT_EQ(blend.structs[s].sizes[mtex], row.mtexSize) << row.file;
    EXPECT_EQ(blend.structs[s].offsets[blend.OffsetInStruct(s, "r")], row.rOffset) << row.file;
    EXPECT_EQ(blend.structs[s].size, row.rOffset + 4) << row.file;
    EXPECT_EQ(blend.OffsetInStruct(s, "name"), -1);
    EXPECT_GE(blend.OffsetInStructStrictName(s, "name"), 0);
    blend.current = *FirstBlock("Material");
    EXPECT_STREQ(blend.strValue(s, blend.current.data, "name"), "MAwood");
    EXPECT_EQ(blend.Value(s, blend.current.data, "nothing"), 0);
    EXPECT_STREQ(blend.strValue(s, blend.current.data, "nothing"), "");
    // A field read outside the current block reads 0.
    EXPECT_EQ(blend.Value(s, blend.current.data + blend.current.length, "r"), 0);

    const int o = blend.WitchStruct("Object");
    blend.current = *FirstBlock("Object");
    const CVector rot = blend.EulersValue(o, blend.current.data, "rot[3]");
    EXPECT_NEAR(rot.x, 90.0f, 1e-3);
    const CVector loc = blend.VectorValue(o, blend.current.data, "loc[3]");
    EXPECT_FLOAT_EQ(loc.z, 3.0f);
    const int e = blend.WitchStruct("Empty");
    ASSERT_GE(e, 0);
    EXPECT_EQ(blend.structs[e].size, 0);
    EXPECT_EQ(blend.structs[e].fieldCount, 0);
  }
  EXPECT_EQ(BLENDER::getNB("bone_mat[3][3]"), 9);
  EXPECT_EQ(BLENDER::getNB("co[3]"), 3);
  EXPECT_EQ(BLENDER::getNB("*next"), 1);
  EXPECT_EQ(BLENDER::getNB("m[2][3][4]"), 24);
  EXPECT_TRUE(BLENDER::isPointer("(*func)()"));
  EXPECT_FALSE(BLENDER::isPointer("co[3]"));
}

TEST(BlendFile, LinkTable) {
  BLENDER r;
  EXPECT_EQ(r.getNumLink(0x1234), -1);
  EXPECT_EQ(r.registerLink(0x10, 0x20, 0x30), 1);
  EXPECT_EQ(r.registerLink(0x40, 0x20, 0x50), 2);
  EXPECT_EQ(r.getNumLink(0x40), 1);
  EXPECT_EQ(r.getLinkNext(0x20), 0);
  EXPECT_EQ(r.getLinkPrev(0x50), 1);
  for (int i = 2; i < BLEND_LINKS + 10; ++i) r.registerLink(0x100 + i, 0, 0);
  EXPECT_EQ(r.linkCount, BLEND_LINKS);
  EXPECT_EQ(r.getNumLink(0x10), 0);
}

TEST(BlendFile, LogStructWritesTheLayout) {
  TempDir dir;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  {
    BlendRead r("cube.blend");
    ASSERT_TRUE(r.ok);
    blend.logStruct("MVert");
  }
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(FileText(dir.File("MVert.txt")),
            "MVert (20) {\n0\t12\tfloat\tco[3]\n12\t6\tshort\tno[3]\n18\t1\tchar\tflag\n19\t1\tchar\tbweight\n}\n");
}

TEST(BlendScene, CubeOfSixQuads) {
  for (const char* name : {"cube.blend", "cube4.blend"}) {
    BlendRead r(name);
    ASSERT_TRUE(r.ok) << name;
    ASSERT_EQ(blend.meshCount, 1) << name;
    const BLENDMesh& m = blend.meshRecords[0];
    EXPECT_EQ(m.vertexCount, 24);
    EXPECT_EQ(m.faceCount, 12);
    EXPECT_EQ(m.sourceVertexCount, 8);
    EXPECT_EQ(m.faces[0].a, 0);
    EXPECT_EQ(m.faces[0].b, 1);
    EXPECT_EQ(m.faces[0].c, 2);
    EXPECT_EQ(m.faces[1].a, 0);
    EXPECT_EQ(m.faces[1].b, 2);
    EXPECT_EQ(m.faces[1].c, 3);
    // The first quad is (0, 3, 2, 1) of the cube's corners.
    EXPECT_FLOAT_EQ(m.positions[1].x, -1.0f);
    EXPECT_FLOAT_EQ(m.positions[1].y, 1.0f);
    EXPECT_NEAR(m.uvs[1].x, 0.1f, 1e-6);
    EXPECT_NEAR(m.uvs[1].y, 0.05f, 1e-6);
    // The mesh's material list is a stored link to the one material.
    EXPECT_EQ(blend.materialCount, 1);
    for (const BLENDFace& f : m.faces) EXPECT_EQ(f.texture, 0);
    EXPECT_FLOAT_EQ(m.location.y, 2.0f);
    EXPECT_NEAR(m.rotation.x, 90.0f, 1e-3);
    EXPECT_EQ(m.parent, -1);
  }
}

TEST(BlendScene, WeightsKeepTheFourHeaviestInOrder) {
  BlendRead r("weights.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, 1);
  const BLENDMesh& m = blend.meshRecords[0];
  ASSERT_NE(m.armature, nullptr);
  // Corner 0 is vertex 0: weights 0.2, 0.5, 0.5, 0.1, 0.7 on groups 1 to 5; the
  // groups named 0 to 9 map group k to bone k.
  const BLENDSkin& s = m.skin[0];
  const float w[4] = {0.7f, 0.5f, 0.5f, 0.2f};
  const int g[4] = {5, 2, 3, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(s.weights[k], w[k]) << k;
    EXPECT_EQ(s.groups[k], g[k]) << k;
  }
  EXPECT_FLOAT_EQ(m.skin[3].weights[0], 0.0f);
}

TEST(BlendScene, TwoSkinnedMeshesGiveThreeRecords) {
  BlendRead r("skinned_pair.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, 3);
  EXPECT_EQ(blend.meshRecords[0].armature, nullptr);
  EXPECT_EQ(blend.meshRecords[1].armature, nullptr);
  const BLENDMesh& merged = blend.meshRecords[2];
  ASSERT_NE(merged.armature, nullptr);
  EXPECT_EQ(merged.vertexCount, 6);
  EXPECT_EQ(merged.faceCount, 2);
  EXPECT_FLOAT_EQ(merged.positions[0].x, 10.0f);
  EXPECT_FLOAT_EQ(merged.positions[4].x, 1.0f);
  EXPECT_FLOAT_EQ(merged.positions[4].y, 20.0f);
  EXPECT_EQ(merged.faces[1].a, 3);
  EXPECT_EQ(merged.faces[1].c, 5);
  EXPECT_EQ(merged.skin[3].groups[0], 1);
  EXPECT_FLOAT_EQ(merged.location.x, 0.0f);
}

// Triangles of polygons with an image take its slot, the others the material's
// texture; "!" takes the slot of the block's last image. Without MTexPoly every
// triangle takes the material's texture.
TEST(BlendScene, FaceTexturesFromPolygonImages) {
  BlendRead r("face_textures.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, 2);
  ASSERT_EQ(blend.imageCount, 2);
  ASSERT_EQ(blend.materialCount, 1);
  const BLENDMesh& m = blend.meshRecords[0];
  ASSERT_EQ(m.faceCount, 3);
  EXPECT_EQ(m.faces[0].texture, 1);
  EXPECT_EQ(m.faces[1].texture, 0);
  EXPECT_EQ(m.faces[2].texture, 1);
  for (const BLENDFace& f : blend.meshRecords[1].faces) EXPECT_EQ(f.texture, 0);
}

TEST(BlendScene, LegacyFacesWithTheirMapping) {
  BlendRead r("legacy.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, 1);
  const BLENDMesh& m = blend.meshRecords[0];
  ASSERT_EQ(m.vertexCount, 7);
  ASSERT_EQ(m.faceCount, 3);
  EXPECT_EQ(m.faces[2].a, 4);
  EXPECT_EQ(m.faces[2].c, 6);
  EXPECT_FLOAT_EQ(m.uvs[2].x, 1.0f);
  EXPECT_FLOAT_EQ(m.uvs[3].y, 1.0f);
  EXPECT_FLOAT_EQ(m.uvs[4].x, 0.5f);
  EXPECT_FLOAT_EQ(m.uvs[6].y, 0.75f);
  EXPECT_FLOAT_EQ(m.positions[5].x, 2.0f);
}

// Parents that name each other are cut where the loop is found; polygons naming
// loops that were not read are skipped.
TEST(BlendScene, ParentLoopsAndPolygonsOutsideTheLoops) {
  BlendRead r("loops.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, 2);
  EXPECT_EQ(blend.meshRecords[0].parent, -1);
  EXPECT_EQ(blend.meshRecords[1].parent, 0);
  EXPECT_EQ(blend.meshRecords[1].faceCount, 1);
  BlendModel m("loops.blend");
  EXPECT_EQ(m.model.meshes.Count(), 2);
}

// Packed pictures are kept in the import's private folder under the user data
// folder, never beside the file; the report goes to the log, not to a file.
TEST(BlendMaterials, PackedAndPlainImages) {
  TempDir dir, data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  ExecutablePath[0] = 0;
  std::vector<std::string> kept;
  {
    BlendRead r("images.blend", "");
    blend.Free();
    blend.keepPictures = true;
    ASSERT_TRUE(blend.ReadMemory(r.bytes.data(), r.bytes.size(), (dir.path + "/scene.blend").c_str()));
    EXPECT_EQ(blend.imageCount, 5);
    const char* names[5] = {"wood.png", "photo.jpg", "a.png", "exif.jpg", "plain.png"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blend.textureNames[i], names[i]) << i;
    // Copies of the packed pictures of a known kind (exif.jpg has none; plain.png is not packed).
    for (int i = 0; i < 5; ++i) {
      const std::string& copy = blend.keptPictures[i];
      if (i >= 3) {
        EXPECT_EQ(copy, "") << i;
        continue;
      }
      ASSERT_EQ(copy.rfind(ImportMediaFolder() + "/", 0), 0u) << copy;
      EXPECT_EQ(copy.substr(copy.size() - strlen(names[i])), names[i]);
      kept.push_back(copy);
    }
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(FileText(kept[0]).substr(1, 3), "PNG");
    EXPECT_EQ(FileText(kept[2]).size(), 33u);
    EXPECT_EQ(FileText(kept[1]).substr(6, 4), "JFIF");
  }
  // Nothing beside the file, nor in the current folder; the copies no texture
  // took go with the reader.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{});
  EXPECT_NE(access("blend.err.txt", F_OK), 0);
  for (const std::string& copy : kept) EXPECT_NE(access(copy.c_str(), F_OK), 0) << copy;
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

// Names that give no file (empty, all extension, "..") keep nothing, and a packed
// image whose data block never comes is reported missing at the end block.
TEST(BlendMaterials, PackedPicturesWithoutAFileName) {
  TempDir dir, data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  {
    BlendRead r("bad_names.blend", "");
    blend.Free();
    blend.keepPictures = true;
    ASSERT_TRUE(blend.ReadMemory(r.bytes.data(), r.bytes.size(), "/a/b.blend"));
    ASSERT_EQ(blend.imageCount, 4);
    EXPECT_EQ(blend.textureNames[0], "");
    EXPECT_EQ(blend.textureNames[2], "");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blend.keptPictures[i], "") << i;
  }
  ExecutablePath[0] = 0;
  const std::string log = FileText(dir.File("log.txt"));
  EXPECT_NE(log.find("[blend] Blender file : /a/b.blend\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[blend] missing: 'late.png'\n"), std::string::npos) << log;
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

TEST(BlendMaterials, FullTablesKeepTheirFirstEntries) {
  BlendRead r("many.blend");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(blend.imageCount, BLEND_TEXTURE_NAMES);
  EXPECT_EQ(blend.textureNames[0], "i0.png");
  EXPECT_EQ(blend.textureNames[BLEND_TEXTURE_NAMES - 1], "i287.png");
  EXPECT_EQ(blend.materialCount, BLEND_TABLE);
  EXPECT_EQ(blend.materialAddresses.size(), (size_t)BLEND_TABLE);
}


TEST(BlendMaterials, MaterialTexturesAndClearedNames) {
  {
    BlendRead r("materials.blend");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(blend.materialCount, 4);
    const int expected[4] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blend.materialTextures[i], expected[i]) << i;
  }
  BlendRead r("cube.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.textureNames.size(), (size_t)BLEND_TEXTURE_NAMES);
  for (const std::string& n : blend.textureNames) EXPECT_TRUE(n.empty());
}

// Bones a, b, c, d where only d deforms and a is active: one bone removed. A
// group naming bone 300 of four marks nothing.
TEST(BlendArmature, LeadingBonesTrimmed) {
  for (const char* name : {"trim.blend", "trim_group.blend"}) {
    BlendRead r(name);
    ASSERT_TRUE(r.ok);
    ASSERT_NE(blend.armature, nullptr);
    ASSERT_EQ(blend.armature->boneCount, 3);
    EXPECT_STREQ(blend.armature->bones[0].name, "bone1");
    EXPECT_STREQ(blend.armature->bones[2].name, "bone3");
    EXPECT_EQ(blend.armature->bones[2].deforms, 1);
    EXPECT_EQ(blend.armature->bones[0].deforms + blend.armature->bones[1].deforms, 0);
  }
}

TEST(BlendArmature, A257thBoneDropsTheArmature) {
  {
    BlendRead r("bones256.blend");
    ASSERT_TRUE(r.ok);
    ASSERT_NE(blend.armature, nullptr);
    EXPECT_EQ(blend.armature->boneCount, 256);
    EXPECT_EQ(blend.armature->rootIndex, 0);
  }
  BlendRead r("bones257.blend");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(blend.armature, nullptr);
  ASSERT_EQ(blend.meshCount, 1);
  EXPECT_EQ(blend.meshRecords[0].armature, nullptr);
  EXPECT_FLOAT_EQ(blend.meshRecords[0].skin[0].weights[0], 1.0f);
}

// Bone 0's head away from the armature object: the pivots move by the first skinned
// mesh object's location.
TEST(BlendArmature, PivotsFollowTheMeshObject) {
  BlendRead r("pivots.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_NE(blend.armature, nullptr);
  ASSERT_EQ(blend.armature->boneCount, 3);
  const CVector& p = blend.armature->bones[2].pivot;
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.z, 2.0f);
  EXPECT_EQ(blend.armature->bones[2].parent, 1);
  EXPECT_EQ(blend.armature->rootIndex, 0);
}

TEST(BlendArmature, DepthBelowEachBone) {
  BLENDArmature a;
  auto bones = [&a](std::vector<int> parents) {
    a.bones.assign(parents.size(), BLENDBone{});
    for (size_t i = 0; i < parents.size(); ++i) a.bones[i].parent = parents[i];
    a.boneCount = (int)parents.size();
  };
  auto depth = [&a](int b) {
    a.maxDepth = 0;
    a.recurs(0, b);
    return a.maxDepth;
  };
  bones({-1, 0, 1});
  EXPECT_EQ(depth(0), 2);
  EXPECT_EQ(depth(1), 1);
  EXPECT_EQ(depth(2), 0);
  bones({-1, 0, 0});
  EXPECT_EQ(depth(0), 1);
  // A loop ends at the bone count.
  bones({1, 0});
  EXPECT_LE(depth(0), 2);
}

TEST(BlendArmature, LoopsCutAndRootOutsideGivesNone) {
  BLENDArmature a;
  a.bones.assign(3, BLENDBone{});
  for (int i = 0; i < 3; ++i) a.bones[i].address = 0x100 + i;
  a.bones[0].parentAddress = 0x101;
  a.bones[1].parentAddress = 0x100;
  a.bones[2].parentAddress = 0x101;
  a.boneCount = 3;
  a.activeBoneAddress = 0x999;
  a.calcptrs();
  EXPECT_EQ(a.bones[0].parent, -1);
  EXPECT_EQ(a.bones[1].parent, 0);
  EXPECT_EQ(a.bones[2].parent, 1);
  EXPECT_EQ(a.rootIndex, 0);
  EXPECT_EQ(a.root, &a.bones[0]);
  BLENDArmature lone;
  lone.bones.assign(2, BLENDBone{});
  lone.bones[0].parentAddress = lone.bones[1].parentAddress = 0x5;
  lone.bones[0].address = 1, lone.bones[1].address = 2;
  lone.boneCount = 2;
  lone.calcptrs();
  EXPECT_EQ(lone.rootIndex, -1);
  EXPECT_EQ(lone.root, nullptr);
}

TEST(BlendImport, SkinnedVertexSlotsAndTree) {
  BlendModel m("weights.blend");
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(m.model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = m.model.meshes.Find(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->name, "TREE (4/2)");
  ASSERT_NE(mesh->object, nullptr);
  // Vertex 1: weights 0.7, 0.2, 0.1 on groups 3, 5, 9.
  bool found = false;
  for (int i = 0; i < mesh->object->nVertices; ++i) {
    const CVertex& v = mesh->object->Vertices[i];
    if (fabsf(v.Diffuse.r - 0.7f) > 1e-6f || fabsf(v.Diffuse.g - 0.2f) > 1e-6f) continue;
    unsigned short slots[4];
    GetBoneIndices(v, slots);
    if (slots[0] != 3) continue;
    found = true;
    EXPECT_EQ(slots[1], 5);
    EXPECT_EQ(slots[2], 0);
    EXPECT_EQ(slots[3], 0);
    EXPECT_FLOAT_EQ(v.Diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(v.Diffuse.a, 0.0f);
  }
  EXPECT_TRUE(found);
  ASSERT_NE(mesh->tree, nullptr);
  EXPECT_EQ(mesh->tree->NbEntries(), 10);
  ASSERT_NE(mesh->tree->Root, nullptr);
  EXPECT_EQ(mesh->tree->Root->Id, 0);
  // The bone chain climbs z in the file; the tree is turned a quarter about x.
  CNode* last = nullptr;
  mesh->tree->GetNodeById(mesh->tree->Root, &last, 9);
  ASSERT_NE(last, nullptr);
  CMatrix R;
  R.Id();
  R.RotationDegre(-90, 0, 0);
  const CVector expected = CVector{0, 0, 9} * R;
  EXPECT_NEAR(last->Pivot.x, expected.x, 1e-5);
  EXPECT_NEAR(last->Pivot.y, expected.y, 1e-5);
  EXPECT_NEAR(last->Pivot.z, expected.z, 1e-5);
  // One texture and one white material even for a file without materials.
  EXPECT_EQ(m.model.materials.Count(), 1);
  EXPECT_EQ(m.model.textures.Count(), 1);
}

// Plain meshes have their second and third corners swapped; skinned ones keep them.
TEST(BlendImport, WindingOfPlainAndSkinnedMeshes) {
  CMatrix R;
  R.Id();
  R.RotationDegre(90, 0, 0);
  CMatrix dir = R;
  dir.m[12] = dir.m[13] = dir.m[14] = 0;
  const CVector up = CVector{0, 0, 1} * dir;
  BlendModel plain("parents.blend");
  BlendModel skinned("skinned_pair.blend");
  ASSERT_EQ(plain.model.meshes.Count(), 3);
  ASSERT_EQ(skinned.model.meshes.Count(), 3);
  const CObject3D* p = plain.model.meshes.Find(0)->object;
  const CObject3D* s = skinned.model.meshes.Find(2)->object;
  ASSERT_TRUE(p && s);
  const CVector np = FaceNormal(*p, 0), ns = FaceNormal(*s, 0);
  EXPECT_LT(np.x * up.x + np.y * up.y + np.z * up.z, 0.0f);
  EXPECT_GT(ns.x * up.x + ns.y * up.y + ns.z * up.z, 0.0f);
  EXPECT_STREQ(skinned.model.meshes.Find(2)->name, "TREE (6/2)");
  EXPECT_STREQ(skinned.model.meshes.Find(0)->name, "OBJ0 (3/1)");
}

// C, child of B, child of A: world(C) = local(C) local(B) local(A), with B's and
// C's local matrices starting from their parent inverse (a move of -1 in x).
TEST(BlendImport, ParentChainPlacement) {
  BlendModel m("parents.blend");
  ASSERT_EQ(m.model.meshes.Count(), 3);
  CMatrix R;
  R.Id();
  R.RotationDegre(90, 0, 0);
  // Translations (1, 0, 0), (-1, 2, 0) and (-1, 0, 3) compose to (-1, 2, 3).
  const CVector offsets[3] = {{1, 0, 0}, {0, 2, 0}, {-1, 2, 3}};
  for (int k = 0; k < 3; ++k) {
    const CObject3D* o = m.model.meshes.Find(k)->object;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, 3);
    const CVector want = offsets[k] * R;
    bool found = false;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& v = o->Vertices[i].Stok;
      if (fabsf(v.x - want.x) < 1e-5f && fabsf(v.y - want.y) < 1e-5f && fabsf(v.z - want.z) < 1e-5f) found = true;
    }
    EXPECT_TRUE(found) << k;
  }
}

// Objects of at most 16,383 faces are welded; larger ones keep one vertex a corner.
TEST(BlendImport, WeldUpToTheFaceLimit) {
  BlendModel m("weld_sizes.blend");
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(m.model.meshes.Count(), 2);
  const CObject3D* small = m.model.meshes.Find(0)->object;
  const CObject3D* large = m.model.meshes.Find(1)->object;
  ASSERT_TRUE(small && large);
  EXPECT_EQ(small->nVertices, 3);
  EXPECT_EQ(large->nFaces, 16384);
  EXPECT_EQ(large->nVertices, 3 * 16384);
  EXPECT_STREQ(m.model.meshes.Find(1)->name, "OBJ1 (3/16384)");
}

TEST(BlendImport, TooManyBonesSkipsTheMeshAndKeysStayDense) {
  BlendModel m("bones200.blend");
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(m.model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = m.model.meshes.Find(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->name, "OBJ1 (8/12)");
  EXPECT_EQ(mesh->tree, nullptr);
}

// The file entry: the pictures kept in the private folder, which the textures
// name; nothing beside the file, nothing in the current folder.
TEST(BlendImport, PathEntryWritesNothingBesideTheFile) {
  TempDir dir, data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  const BlendBytes b = BlendFixture("images.blend");
  {
    std::ofstream f(dir.File("scene.blend"), std::ios::binary);
    f.write((const char*)b.data(), (std::streamsize)b.size());
  }
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  BASIC3D model;
  const int status = BLENDER_Load(dir.File("scene.blend").c_str(), &model);
  const int missing = BLENDER_Load(dir.File("none.blend").c_str(), &model);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"scene.blend"});
  // No material in the file: one texture named after image 0 and its material,
  // which names the kept copy of the packed picture.
  ASSERT_EQ(model.textures.Count(), 1);
  const BASIC3D_TEXTURE* t = model.textures.GetFirst();
  const std::string copy = t->fileName;
  EXPECT_EQ(copy.rfind(ImportMediaFolder() + "/", 0), 0u) << copy;
  EXPECT_EQ(copy.substr(copy.size() - 8), "wood.png");
  EXPECT_EQ(t->pathMarker, 999);
  EXPECT_EQ(FileText(copy).substr(1, 3), "PNG");
  EXPECT_EQ(model.meshes.Count(), 0);
  model.Free();
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

TEST(BlendImport, ReaderHoldsNothingAfterAnImport) {
  BlendModel m("cube.blend");
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(blend.meshRecords.capacity(), 0u);
  EXPECT_EQ(blend.chunks.capacity(), 0u);
  EXPECT_EQ(blend.structs.capacity(), 0u);
  EXPECT_EQ(blend.textureNames.capacity(), 0u);
  EXPECT_EQ(blend.armature, nullptr);
  ASSERT_EQ(m.model.textures.Count(), 1);
  const BASIC3D_TEXTURE* t = m.model.textures.GetFirst();
  EXPECT_STREQ(t->fileName, "");
  EXPECT_EQ(t->option1, 1);
  const BASIC3D_MATERIAL* mat = m.model.materials.GetFirst();
  EXPECT_EQ(mat->texture, 0);
  EXPECT_EQ(mat->texture2, -1);
  EXPECT_FLOAT_EQ(mat->diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(mat->ambient[0], 0.0f);
  EXPECT_STREQ(m.model.meshes.Find(0)->name, "OBJ0 (8/12)");
}

std::map<std::string, int> Counts(const std::string& name) {
  std::map<std::string, int> out;
  std::ifstream f(FixturePath("formats/blend/" + name));
  std::string key;
  std::string value;
  while (f >> key >> value)
    if (key != "blender") out[key] = atoi(value.c_str());
  return out;
}

// A file saved by Blender 3.4 itself, against the counts its python reported: a
// skinned cube and a plain plane, one material each.
TEST(BlendImport, FileSavedByBlender) {
  std::map<std::string, int> counts = Counts("cube_armature34.counts.txt");
  ASSERT_EQ(counts.size(), 6u) << "missing cube_armature34.counts.txt (run make_blender34.py with blender -b --python)";
  BlendRead r("cube_armature34.blend");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(blend.meshCount, counts["meshes"]);
  int vertices = 0, corners = 0, triangles = 0, skinned = -1;
  for (int i = 0; i < blend.meshCount; ++i) {
    const BLENDMesh& m = blend.meshRecords[i];
    vertices += m.sourceVertexCount;
    corners += m.vertexCount;
    triangles += m.faceCount;
    if (m.armature) skinned = i;
  }
  EXPECT_EQ(vertices, counts["vertices"]);
  EXPECT_EQ(corners, counts["loops"]);  // quads: one corner per loop
  EXPECT_EQ(triangles, 2 * counts["polygons"]);
  EXPECT_EQ(blend.materialCount, counts["materials"]);
  ASSERT_NE(blend.armature, nullptr);
  EXPECT_EQ(blend.armature->boneCount, counts["bones"]);
  ASSERT_GE(skinned, 0);
  const BLENDMesh& cube = blend.meshRecords[skinned];
  EXPECT_EQ(cube.sourceVertexCount, 8);
  EXPECT_FLOAT_EQ(cube.location.x, 1.0f);
  EXPECT_FLOAT_EQ(cube.location.z, 3.0f);
  // Each mesh's material list leads to a material of its own.
  const BLENDMesh& plane = blend.meshRecords[1 - skinned];
  EXPECT_NE(cube.faces[0].texture, plane.faces[0].texture);

  // Imported whole: the skinned mesh's vertices name bones of its tree.
  BlendModel model("cube_armature34.blend");
  ASSERT_EQ(model.status, 0);
  ASSERT_EQ(model.model.meshes.Count(), counts["meshes"]);
  EXPECT_EQ(model.model.materials.Count(), counts["materials"]);
  BASIC3D_Mesh* mesh = model.model.meshes.Find(skinned);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->name, "TREE (8/12)");
  ASSERT_NE(mesh->tree, nullptr);
  EXPECT_EQ(mesh->tree->NbEntries(), counts["bones"]);
  ASSERT_NE(mesh->object, nullptr);
  for (int i = 0; i < mesh->object->nVertices; ++i) {
    unsigned short slots[4];
    GetBoneIndices(mesh->object->Vertices[i], slots);
    EXPECT_LT(slots[0], counts["bones"]) << i;
  }
}

}  // namespace
