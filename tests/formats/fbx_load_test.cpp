// The FBX import entry: form detection and status, every committed fixture
// against assimp's counts, the skinned meshes' final placement, embedded media,
// the node limits, take sampling, the skin helpers and our writer read back.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "fbx_objects.h"
#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "formats/fbx_export.h"
#include "formats/import.h"
#include "formats/importmedia.h"
#include "foundation/globals.h"
#include "keyed_trees.h"
#include "mesh/object/object3d.h"
#include "model_digest.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace fbx_load_tests {

using Bytes = std::vector<unsigned char>;

Bytes Fixture(const std::string& relative) {
  const Bytes b = ReadFixture("formats/fbx/" + relative);
  EXPECT_FALSE(b.empty()) << "missing fixture formats/fbx/" << relative;
  return b;
}

// A model filled by the memory entry; its trees and nodes released after.
struct Import {
  BASIC3D model;
  int status;
  explicit Import(const Bytes& b, bool keepMedia = false) {
    status = FBX_LoadMemory(b.data(), b.size(), &model, keepMedia);
  }
  explicit Import(const std::string& text) { status = FBX_LoadMemory(text.data(), text.size(), &model, false); }
  ~Import() {
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) FBXReleaseMeshTree(&e->value);
  }
  int Meshes() const { return model.meshes.Count(); }
  int Vertices() const {
    int n = 0;
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next)
      if (e->value.object) n += e->value.object->nVertices;
    return n;
  }
  int Faces() const {
    int n = 0;
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next)
      if (e->value.object) n += e->value.object->nFaces;
    return n;
  }
  BASIC3D_Mesh* Skinned() {
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next)
      if (e->value.tree) return &e->value;
    return nullptr;
  }
};

int TreeNodes(const BASIC3D_Mesh* m) {
  int n = 0;
  while (n < BASIC3D_MESH_NODES && m->nodes[n]) ++n;
  return n;
}

// "Key: value" counts of one "# assimp info ..." section of a counts file.
std::map<std::string, int> AssimpCounts(const std::string& file, const std::string& section) {
  const Bytes b = Fixture(file);
  std::istringstream in(std::string(b.begin(), b.end()));
  std::map<std::string, int> counts;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      inside = line.find(section) != std::string::npos;
      continue;
    }
    const size_t colon = line.find(':');
    if (inside && colon != std::string::npos) counts[line.substr(0, colon)] = atoi(line.c_str() + colon + 1);
  }
  return counts;
}

// The imported models of the fixtures, of either form and record width, keep
// the digests of the reader they were first read with.
TEST(FbxImport, ImportedModelsKeepTheirDigests) {
  const struct {
    const char* file;
    unsigned long long digest;
  } rows[] = {
      {"binary/skinned.fbx", 0x97d56f4a909e1e40ULL}, {"binary/skinned_7400.fbx", 0x97d56f4a909e1e40ULL},
      {"binary/plain_quad.fbx", 0x69747c8871f8640dULL}, {"binary/packed_quad.fbx", 0x69747c8871f8640dULL},
      {"binary/fbx6_takes.fbx", 0x147b8a15b848c610ULL}, {"forms/forms_binary.fbx", 0x398fc55cd048989fULL},
      {"forms/forms_7400.fbx", 0x398fc55cd048989fULL}, {"forms/forms_text.fbx", 0x890874be1911c51fULL},
      {"ascii/skinned_fbxa.fbx", 0xb70b4447fb4d2c65ULL}, {"ascii/scene6.fbx", 0x18a29594b338d04cULL},
      {"ascii/mesh2013.fbx", 0x2bc1766183ec6ee5ULL},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    Import im(Fixture(r.file));
    ASSERT_EQ(im.status, 0);
    ModelDigest d;
    d.Model(im.model);
    EXPECT_EQ(d.h, r.digest) << std::hex << d.h;
  }
}

TEST(FbxImport, StatusOfTheFormAndTheFile) {
  const Bytes quad = Fixture("binary/plain_quad.fbx");
  const std::string magic = "Kaydara FBX Binary";
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } rows[] = {
      {"a binary quad", std::string(quad.begin(), quad.end()), 0},
      {"the binary quad cut short", std::string(quad.begin(), quad.begin() + quad.size() / 2), FBX_STATUS_INVALID},
      {"the magic and too few bytes", magic + "  ", FBX_STATUS_INVALID},
      {"the magic and nothing sound", magic + std::string(40, '\0'), FBX_STATUS_NO_MESH},
      {"17 bytes of the magic: text", magic.substr(0, 17) + "x\nObjects: {\n}\n", FBX_STATUS_NO_MESH},
      {"text of another kind", "; FBX 7.5.0 project file\nFBXHeaderExtension:  {\n}\n", FBX_STATUS_NO_MESH},
      {"nothing", "", FBX_STATUS_NO_MESH},
  };
  for (const auto& r : rows) {
    Import im(Bytes(r.bytes.begin(), r.bytes.end()));
    EXPECT_EQ(im.status, r.status) << r.what;
    EXPECT_EQ(im.Meshes() > 0, r.status == 0) << r.what;
  }
  BASIC3D model;
  EXPECT_EQ(FBX_Load("/nonexistent/velmora/none.fbx", &model), FBX_STATUS_INVALID);
  EXPECT_EQ(FBX_Load(FixturePath("formats/fbx/binary/plain_quad.fbx").c_str(), &model), 0);
  EXPECT_EQ(model.meshes.Count(), 1);
  EXPECT_EQ(FBX, nullptr);  // the document lives for one call
}

TEST(FbxImport, FixturesMatchAssimpCounts) {
  for (const char* name : {"binary/skinned.fbx", "binary/skinned_7400.fbx"}) {
    SCOPED_TRACE(name);
    const std::map<std::string, int> want = AssimpCounts("binary/skinned_counts.txt", "skinned_7400.fbx");
    ASSERT_EQ(want.count("Bones"), 1u);
    Import im(Fixture(name));
    ASSERT_EQ(im.status, 0);
    // The skinned source mesh once, as its skinned merge with the tree, under
    // its own name: as many meshes as assimp lists.
    int listed = 0, plain = 0;
    BASIC3D_Mesh* skin = nullptr;
    for (CMapElement<int, BASIC3D_Mesh>* e = im.model.meshes.First; e; e = e->next) {
      BASIC3D_Mesh& m = e->value;
      if (m.object) ++listed;
      if (m.flags == 1) {
        ++plain;
      } else if (!skin) {
        skin = &m;
      }
    }
    EXPECT_EQ(listed, want.at("Meshes"));
    EXPECT_EQ(plain, 0);
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->name, "Strip");
    EXPECT_EQ(skin->object->nVertices, want.at("Vertices"));
    EXPECT_EQ(skin->object->nFaces, want.at("Faces"));
    ASSERT_NE(skin->tree, nullptr);
    EXPECT_EQ(TreeNodes(skin) - 1, want.at("Bones"));  // below the added "Root"
    EXPECT_STREQ(skin->tree->Root->Name, "Root");
    EXPECT_STREQ(skin->nodes[1]->Name, "Hips");
    EXPECT_EQ(skin->nodes[1]->Prev, skin->tree->Root);
    // A skinned binary mesh ends with Kind 5, turned into the editor's frame
    // in its vertices.
    EXPECT_EQ(skin->flags, 5);
    EXPECT_EQ(skin->object->Rot.x, 0);
    EXPECT_EQ(skin->object->Rot.y, 0);
    EXPECT_EQ(skin->object->Rot.z, 0);
    // Every vertex holds two bones of the tree.
    for (int v = 0; v < skin->object->nVertices; ++v) {
      EXPECT_LT(BoneIndex(skin->object->Vertices[v], 0), TreeNodes(skin)) << v;
      EXPECT_EQ(BoneIndex(skin->object->Vertices[v], 2), 0) << v;
    }
    EXPECT_EQ(im.model.limbs.Count(), want.at("Bones"));
  }
  // The text export: one geometry (its "Mesh" model holds none) with assimp's
  // vertices and faces, skinned by its two bones.
  const std::map<std::string, int> text = AssimpCounts("ascii/skinned_counts.txt", "skinned_fbxa.fbx");
  Import im(Fixture("ascii/skinned_fbxa.fbx"));
  ASSERT_EQ(im.status, 0);
  EXPECT_EQ(im.Meshes(), 1);
  ASSERT_TRUE(im.model.meshes.Find(0));
  EXPECT_EQ(im.model.meshes.Find(0)->object->nVertices, text.at("Vertices"));
  EXPECT_EQ(im.model.meshes.Find(0)->object->nFaces, text.at("Faces"));
  BASIC3D_Mesh* textSkin = im.Skinned();
  ASSERT_NE(textSkin, nullptr);
  EXPECT_EQ(textSkin->flags, 5);
  EXPECT_EQ(textSkin->object->Rot.z, 0);
  EXPECT_EQ(TreeNodes(textSkin) - 1, text.at("Bones"));  // below "Root", as the binary form
  EXPECT_STREQ(textSkin->tree->Root->Name, "Root");
  EXPECT_STREQ(textSkin->nodes[1]->Name, "Root");  // the file's root bone
  EXPECT_STREQ(textSkin->nodes[2]->Name, "Top");
  EXPECT_EQ(im.model.limbs.Count(), text.at("Bones"));
  // The file's clusters: 8 control points on the root bone, 4 on its child.
  int onBone[3] = {0, 0, 0};
  for (int v = 0; v < textSkin->object->nVertices; ++v) {
    const CVertex& x = textSkin->object->Vertices[v];
    const int b = BoneIndex(x, 0);
    ASSERT_TRUE(b >= 1 && b <= 2) << v;
    EXPECT_FLOAT_EQ(BoneWeight(x, 0), 1.0f) << v;
    ++onBone[b];
  }
  EXPECT_EQ(onBone[1], 8);
  EXPECT_EQ(onBone[2], 4);
  {
    // The path entry reads the same.
    BASIC3D byPath;
    ASSERT_EQ(FBX_Load(FixturePath("formats/fbx/ascii/skinned_fbxa.fbx").c_str(), &byPath), 0);
    ASSERT_EQ(byPath.meshes.Count(), 1);
    BASIC3D_Mesh& m = byPath.meshes.First->value;
    EXPECT_EQ(m.object->nVertices, text.at("Vertices"));
    EXPECT_EQ(m.object->nFaces, text.at("Faces"));
    EXPECT_NE(m.tree, nullptr);
    EXPECT_EQ(TreeNodes(&m) - 1, text.at("Bones"));
    FBXReleaseMeshTree(&m);
  }
  // The python-made quads, plain and packed, and the 6.x take.
  for (const char* name : {"binary/plain_quad.fbx", "binary/packed_quad.fbx", "binary/fbx6_takes.fbx"}) {
    Import q(Fixture(name));
    EXPECT_EQ(q.status, 0) << name;
    EXPECT_EQ(q.Meshes(), 1) << name;
    EXPECT_EQ(q.Vertices(), 4) << name;
    EXPECT_EQ(q.Faces(), 2) << name;
  }
  Import takes(Fixture("binary/fbx6_takes.fbx"));
  EXPECT_EQ(takes.model.globalSettingCount, 1);
  EXPECT_FLOAT_EQ(takes.model.globalSettings[0], 46186158000.0f);
}

// scene6.fbx with its clusters linked to its limbs: a skinned 6.x text mesh.
std::string SkinnedText() {
  const Bytes b = Fixture("ascii/scene6.fbx");
  std::string text(b.begin(), b.end());
  const std::string at = "Connections:  {\n";
  const size_t p = text.find(at);
  EXPECT_NE(p, std::string::npos);
  if (p != std::string::npos)
    text.insert(p + at.size(),
                "\tConnect: \"OO\", \"Model::Bone1\", \"SubDeformer::Cluster Cube Bone1\"\n"
                "\tConnect: \"OO\", \"Model::Bone2\", \"SubDeformer::Cluster Cube Bone2\"\n");
  return text;
}

// The corners of a mesh where the scene import puts them (a mesh with a tree at
// the origin, a mesh without one at Coo), as the lowest and highest corner.
std::pair<CVector, CVector> PlacedBox(const BASIC3D_Mesh& m) {
  CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int v = 0; v < m.object->nVertices; ++v) {
    CVector p = m.object->Vertices[v].Stok;
    if (!m.tree) p = p + m.object->Coo;
    lo.Init(fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z));
    hi.Init(fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z));
  }
  return {lo, hi};
}

TEST(FbxImport, TextMeshesPlacedAndSkinned) {
  std::pair<CVector, CVector> plainBox;
  {
    // Without links the limbs carry no weights and are pruned: a plain mesh.
    Import plain(Fixture("ascii/scene6.fbx"));
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(plain.Meshes(), 1);
    BASIC3D_Mesh& m = plain.model.meshes.First->value;
    EXPECT_EQ(m.flags, 1);
    EXPECT_EQ(m.tree, nullptr);
    // Placed at its translation turned into the editor's frame as its vertices
    // are, (1, -1, -1).
    EXPECT_FLOAT_EQ(m.object->Coo.x, 1);
    EXPECT_FLOAT_EQ(m.object->Coo.y, -2);
    EXPECT_FLOAT_EQ(m.object->Coo.z, -3);
    EXPECT_EQ(plain.model.globalSettingCount, 3);
    plainBox = PlacedBox(m);
  }
  Import im(SkinnedText());
  ASSERT_EQ(im.status, 0);
  ASSERT_EQ(im.Meshes(), 1);
  BASIC3D_Mesh& m = im.model.meshes.First->value;
  EXPECT_EQ(m.flags, 5);
  EXPECT_EQ(m.object->Rot.z, 0);
  EXPECT_EQ(m.object->Rot.x, 0);
  // Skinned, it lands where it lands plain: its place is in its vertices.
  ASSERT_NE(m.tree, nullptr);
  const std::pair<CVector, CVector> box = PlacedBox(m);
  EXPECT_NEAR(box.first.x, plainBox.first.x, 1e-4);
  EXPECT_NEAR(box.first.y, plainBox.first.y, 1e-4);
  EXPECT_NEAR(box.first.z, plainBox.first.z, 1e-4);
  EXPECT_NEAR(box.second.x, plainBox.second.x, 1e-4);
  EXPECT_NEAR(box.second.y, plainBox.second.y, 1e-4);
  EXPECT_NEAR(box.second.z, plainBox.second.z, 1e-4);
  // "Root", then the two bones under their names.
  EXPECT_EQ(TreeNodes(&m), 3);
  EXPECT_STREQ(m.nodes[0]->Name, "Root");
  ASSERT_EQ(m.nodes[0]->NbChilds, 1);
  EXPECT_EQ(m.nodes[0]->Childs[0], m.nodes[1]);
  EXPECT_STREQ(m.nodes[1]->Name, "Bone1");
  ASSERT_EQ(m.nodes[1]->NbChilds, 1);
  EXPECT_STREQ(m.nodes[1]->Childs[0]->Name, "Bone2");
  EXPECT_EQ(m.limbRefs.Count(), 0);  // released with the clusters after the axis pass
  EXPECT_EQ(m.clusters.Count(), 0);
  for (int v = 0; v < m.object->nVertices; ++v) {
    const CVertex& x = m.object->Vertices[v];
    EXPECT_LT(BoneIndex(x, 0), 3) << v;
    EXPECT_NEAR(BoneWeight(x, 0) + BoneWeight(x, 1), 1.0f, 1e-5) << v;
  }
}

// The embedded media that textures name (hostile/imports/media.fbx: a.png and
// b.png) are kept in the import's private folder under the user data folder,
// never beside the file, where a file and a link of those names stay as they
// are; the textures name the copies, which go with the model.
TEST(FbxImport, EmbeddedMediaKeptInThePrivateFolder) {
  TempDir dir, data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  const Bytes media = ReadFixture("hostile/imports/media.fbx");
  ASSERT_FALSE(media.empty());
  const std::string file = dir.File("scene.fbx");
  WriteBytes(file, media);
  WriteBytes(dir.File("a.png"), Bytes{'o', 'l', 'd'});
  WriteBytes(dir.File("victim.txt"), Bytes{'v'});
  ASSERT_EQ(chmod(dir.File("victim.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("victim.txt", dir.File("b.png").c_str()), 0);
  {
    BASIC3D model;
    ASSERT_EQ(FBX_Load(file.c_str(), &model), 0);
    EXPECT_EQ(ReadText(dir.File("a.png")), "old");
    EXPECT_EQ(ReadText(dir.File("victim.txt")), "v");
    std::vector<std::string> files = dir.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.png", "b.png", "scene.fbx", "victim.txt"}));
    std::vector<std::string> copies;
    for (CElement<BASIC3D_TEXTURE>* e = model.textures.First; e; e = e->next) {
      const BASIC3D_TEXTURE& t = e->data;
      ASSERT_EQ(t.privateCopy, 1) << t.fileName;
      EXPECT_EQ(t.pathMarker, 999);
      const std::string copy = t.fileName;
      EXPECT_EQ(copy.rfind(ImportMediaFolder() + "/", 0), 0u) << copy;
      EXPECT_EQ(ReadText(copy).substr(1, 3), "PNG");  // the embedded bytes
      struct stat st;
      EXPECT_EQ(lstat(copy.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      copies.push_back(copy.substr(copy.size() - 5));
    }
    EXPECT_EQ(copies, (std::vector<std::string>{"a.png", "b.png"}));
    model.Free();
  }
  EXPECT_EQ(CommandOutput("ls -A '" + ImportMediaFolder() + "'"), "");  // gone with the records
  // A name that is not a picture's, or holds a control character, is not kept;
  // the import goes on. The memory entry keeps nothing unless asked.
  for (const char* name : {"a.exe", "\x01.png"}) {
    std::string renamed(media.begin(), media.end());
    for (size_t p = renamed.find("a.png"); p != std::string::npos; p = renamed.find("a.png", p + 1))
      renamed.replace(p, 5, name);
    BASIC3D model;
    EXPECT_EQ(FBX_LoadMemory(renamed.data(), renamed.size(), &model, true), 0) << name;
    int copies = 0;
    for (CElement<BASIC3D_TEXTURE>* e = model.textures.First; e; e = e->next) copies += e->data.privateCopy;
    EXPECT_EQ(copies, 1) << name;  // b.png only
  }
  BASIC3D plain;
  EXPECT_EQ(FBX_LoadMemory(media.data(), media.size(), &plain, false), 0);
  for (CElement<BASIC3D_TEXTURE>* e = plain.textures.First; e; e = e->next) EXPECT_EQ(e->data.privateCopy, 0);
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

// ---------------------------------------------------------------------------
// Documents made here: a skinned mesh model (a cube) and limb models

struct Document {
  FBXBinary d;
  FBXBinary* previous;
  Document() : previous(FBX) { FBX = &d; }
  ~Document() { FBX = previous; }

  // Limb k (model k + 1, id 100 + k) under limb parents[k]; limb k's bind
  // position (0, k, 0).
  void Skeleton(const std::vector<int>& parents) {
    FBXModel& mesh = d.Models(0);
    snprintf(mesh.Name, sizeof mesh.Name, "Body");
    mesh.MeshIndex = 0;
    mesh.HasCluster = 1;
    mesh.Id = 1;
    d.CountModel();
    CObject3D* cube = new CObject3D();
    cube->Cube2(1, 1, 1);
    *d.Geometries.At(0) = cube;
    *d.GeometryIds.At(0) = 5;
    d.nGeometries = 1;
    for (size_t k = 0; k < parents.size(); ++k) {
      FBXModel& m = d.Models(d.nModels);
      m.MeshIndex = -1;
      m.Id = 100 + (long long)k;
      m.LimbIndex = (int)k;
      snprintf(m.Name, sizeof m.Name, "Model::LongLimbName%03d", (int)k);
      m.LimbTransformLink.m[13] = (float)k + 1;
      d.CountModel();
    }
    for (size_t k = 0; k < parents.size(); ++k) {
      if (parents[k] < 0) continue;
      d.Models(1 + parents[k]).AddChildLimb(1 + (int)k);
      FBXConnection* c = d.Connections.InsertLast();
      c->FromId = 100 + (long long)k;
      c->ToId = 100 + parents[k];
    }
    d.Clusters.InsertLast()->Id = 9999;
  }
};

// The document's models assembled into a model, released after.
struct Assembled {
  BASIC3D model;
  FBXAssembly s;
  Assembled() { FBXAssembleModels(&model, &s); }
  ~Assembled() {
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) FBXReleaseMeshTree(&e->value);
  }
  BASIC3D_Mesh& Mesh() { return model.meshes.First->value; }
};

// A root with `mids` children of `leaves` children each, in model order.
std::vector<int> Star(int mids, int leaves) {
  std::vector<int> parents{-1};
  for (int m = 0; m < mids; ++m) {
    const int mid = (int)parents.size();
    parents.push_back(0);
    for (int l = 0; l < leaves; ++l) parents.push_back(mid);
  }
  return parents;
}

TEST(FbxImport, NodeLimits) {
  const struct {
    int mids, leaves;
    int nodes;
    int status;
  } rows[] = {
      {1, 2, 5, 0},       // root, mid, 2 leaves and the added root node
      {4, 31, 130, 2},    // more than 128 nodes: kept
      {10, 29, 255, 2},   // 302 nodes: the lightest leaves merged down to 255
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nodes);
    Document doc;
    doc.Skeleton(Star(r.mids, r.leaves));
    Assembled a;
    ASSERT_EQ(a.model.meshes.Count(), 1);
    BASIC3D_Mesh& m = a.Mesh();
    const FBXAssembly& s = a.s;
    EXPECT_EQ(m.flags, 4);
    ASSERT_NE(m.tree, nullptr);
    EXPECT_EQ(TreeNodes(&m), r.nodes);
    EXPECT_EQ(s.Status, r.status);
    EXPECT_EQ(s.NodeCounter, r.nodes);
    // Names keep their last 17 characters.
    EXPECT_STREQ(m.nodes[1]->Name, "::LongLimbName000");
    EXPECT_EQ(m.nodes[1]->Prev, m.nodes[0]);
    EXPECT_STREQ(m.nodes[0]->Name, "Root");
  }
  // No leaf light enough to merge: the search stops and the mesh comes without tree.
  Document doc;
  const std::vector<int> parents = Star(10, 29);
  doc.Skeleton(parents);
  CObject3D* heavy = new CObject3D();
  heavy->Init((int)parents.size(), 1);
  for (int v = 0; v < heavy->nVertices; ++v) {
    const unsigned short b[4] = {(unsigned short)v, 0, 0, 0};
    SetBoneIndices(heavy->Vertices[v], b);
    heavy->Vertices[v].Diffuse.Init(2000000, 0, 0, 0);
  }
  heavy->Faces[0].Init(0, 1, 2);
  DeleteObject(doc.d.Geometries[0]);
  *doc.d.Geometries.At(0) = heavy;
  Assembled a;
  ASSERT_EQ(a.model.meshes.Count(), 1);
  EXPECT_EQ(a.Mesh().flags, 4);
  EXPECT_EQ(a.Mesh().tree, nullptr);
  EXPECT_EQ(a.s.Status, 2);
}

// Nodes walked from a tree's root, each once.
int Reached(CNode* root) {
  std::vector<CNode*> seen{root};
  for (size_t i = 0; i < seen.size(); ++i)
    for (int c = 0; c < seen[i]->NbChilds; ++c)
      if (std::find(seen.begin(), seen.end(), seen[i]->Childs[c]) == seen.end()) seen.push_back(seen[i]->Childs[c]);
  return (int)seen.size();
}

TEST(FbxImport, LooseNodesBelongToTheTree) {
  // 8 roots with a child each, then 12 parentless leaves bound to the skin:
  // 20 nodes without parent, of which only the 8 roots are skeleton roots.
  std::vector<int> parents;
  for (int r = 0; r < 8; ++r) parents.push_back(-1), parents.push_back(2 * r);
  for (int l = 0; l < 12; ++l) parents.push_back(-1);
  Document doc;
  doc.Skeleton(parents);
  for (int l = 0; l < 12; ++l) {
    FBXConnection* c = doc.d.Connections.InsertLast();
    c->FromId = 100 + 16 + l;
    c->ToId = 9999;
  }
  BASIC3D model;
  FBXAssembly s;
  FBXAssembleModels(&model, &s);
  ASSERT_EQ(model.meshes.Count(), 1);
  BASIC3D_Mesh& m = model.meshes.First->value;
  ASSERT_NE(m.tree, nullptr);
  EXPECT_EQ(TreeNodes(&m), 1 + 16 + 12);
  EXPECT_EQ(s.Status & 1, 1);  // several roots
  EXPECT_EQ(Reached(m.tree->Root), TreeNodes(&m));
  for (int k = 1; k < TreeNodes(&m); ++k) {
    ASSERT_NE(m.nodes[k]->Prev, nullptr) << k;
    EXPECT_GE(m.nodes[k]->Prev->IndexNode(m.nodes[k]), 0) << k;
  }
  // The dispatcher's release frees every node (LSan tells otherwise).
  ReleaseImportTrees(&model);
  EXPECT_EQ(m.tree, nullptr);
  for (CNode*& n : m.nodes) n = nullptr;
}

TEST(FbxImport, TakesSampledIntoFrames) {
  const struct {
    int takes;
    int frames;
  } rows[] = {{1, 1 + 128}, {9, 1 + 9 * 113}, {11, 1024}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.takes);
    Document doc;
    doc.Skeleton({-1, 0});
    FBXModel& root = doc.d.Models(1);
    root.nRotTakes = r.takes;
    for (int t = 0; t < r.takes; ++t)
      for (int k = 0; k < 200; ++k) root.KeysRX(t)->Add(ANM{(float)k, (float)k});
    Assembled a;
    ASSERT_NE(a.Mesh().tree, nullptr);
    EXPECT_EQ(FBXSampleTakes(&a.Mesh()), r.frames);
  }
  // One key gives its value on every frame of the take.
  Document doc;
  doc.Skeleton({-1, 0});
  FBXModel& root = doc.d.Models(1);
  FBXModel& child = doc.d.Models(2);
  root.nRotTakes = child.nRotTakes = 1;
  for (int k = 0; k < 5; ++k) root.KeysRX(0)->Add(ANM{(float)k, 10.0f * k});
  child.KeysRZ(0)->Add(ANM{0, 30});
  Assembled a;
  BASIC3D_Mesh& m = a.Mesh();
  ASSERT_EQ(TreeNodes(&m), 3);
  CNode* node = m.nodes[2];
  ASSERT_NE(node->Name[0], '!');
  const CQuaternion q = node->KeyQuaternion[1];
  EXPECT_GT(fabsf(q.z), 0.1f);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NEAR(node->KeyQuaternion[k].s, q.s, 1e-5) << k;
    EXPECT_NEAR(node->KeyQuaternion[k].z, q.z, 1e-5) << k;
  }
  // The rest pose at frame 0.
  EXPECT_EQ(node->KeyQuaternion[0].s, 1);
  EXPECT_NE(m.nodes[1]->KeyQuaternion[3].s, m.nodes[1]->KeyQuaternion[1].s);  // the root's curve moves
}

TEST(FbxImport, TwoSkeletonsSplitByGeometry) {
  // Plain models Part0 and Part1, their merge Body (geometry 2) bound half to
  // skeleton A (limbs 0, 1), half to skeleton B (limbs 2, 3).
  Document doc;
  FBXBinary& d = doc.d;
  const char* names[3] = {"Part0", "Part1", "Body"};
  for (int g = 0; g < 3; ++g) {
    FBXModel& m = d.Models(d.nModels);
    snprintf(m.Name, sizeof m.Name, "%s", names[g]);
    m.MeshIndex = g;
    m.HasCluster = g == 2 ? 1 : -1;
    m.Id = 1 + g;
    d.CountModel();
    CObject3D* cube = new CObject3D();
    cube->Cube2(1, 1, 1);
    *d.Geometries.At(g) = cube;
    *d.GeometryIds.At(g) = 10 + g;
  }
  d.nGeometries = 3;
  CObject3D* body = d.Geometries[2];
  for (int v = 0; v < body->nVertices; ++v) {
    CVertex& x = body->Vertices[v];
    const int half = 2 * v >= body->nVertices ? 1 : 0;
    const unsigned short b[4] = {(unsigned short)(2 * half), (unsigned short)(2 * half + 1), 0, 0};
    SetBoneIndices(x, b);
    x.Diffuse.Init(0.6f, 0.4f, 0, 0);
    x.Group = (short)half;
  }
  for (int k = 0; k < 4; ++k) {
    FBXModel& m = d.Models(d.nModels);
    snprintf(m.Name, sizeof m.Name, "Limb%d", k);
    m.MeshIndex = -1;
    m.Id = 100 + k;
    m.LimbIndex = k;
    m.LimbTransformLink.m[12] = (float)k;
    m.LimbTransformLink.m[13] = 1.0f + k;
    d.CountModel();
  }
  for (int root : {0, 2}) {
    d.Models(3 + root).AddChildLimb(3 + root + 1);
    FBXConnection* c = d.Connections.InsertLast();
    c->FromId = 100 + root + 1;
    c->ToId = 100 + root;
  }
  d.Clusters.InsertLast()->Id = 9999;
  Assembled a;
  EXPECT_EQ(a.s.Status & 1, 1);  // two roots
  ASSERT_EQ(a.s.Roots.size(), 2u);
  ASSERT_EQ(a.model.meshes.Count(), 3);
  FBXSplitSkins(&a.model, &a.s);
  ASSERT_EQ(a.model.meshes.Count(), 5);
  const char* trees[2] = {"*TREE Part0", "*TREE Part1"};
  int found = 0;
  for (CMapElement<int, BASIC3D_Mesh>* e = a.model.meshes.First; e; e = e->next) {
    BASIC3D_Mesh& m = e->value;
    for (int t = 0; t < 2; ++t) {
      if (!m.name || strcmp(m.name, trees[t])) continue;
      ++found;
      EXPECT_EQ(m.flags, 65540);
      ASSERT_NE(m.tree, nullptr);
      EXPECT_EQ(TreeNodes(&m), 2);
      EXPECT_EQ(m.nodes[0]->NbChilds, 1);
      EXPECT_EQ(m.nodes[0]->Childs[0], m.nodes[1]);
      EXPECT_EQ(m.nodes[1]->Prev, m.nodes[0]);
      EXPECT_STREQ(m.nodes[0]->Name, t ? "Limb2" : "Limb0");
      // The vertices name the copied tree's nodes: its root first (0.6), then its child.
      for (int v = 0; v < m.object->nVertices; ++v) {
        EXPECT_EQ(BoneIndex(m.object->Vertices[v], 0), 0) << v;
        EXPECT_EQ(BoneIndex(m.object->Vertices[v], 1), 1) << v;
      }
    }
  }
  EXPECT_EQ(found, 2);
}

// ---------------------------------------------------------------------------
// Skin helpers

CObject3D* Triangle(const std::vector<std::vector<std::pair<int, float>>>& skin) {
  CObject3D* o = new CObject3D();
  o->Init((int)skin.size(), 1);
  for (size_t v = 0; v < skin.size(); ++v) {
    CVertex& x = o->Vertices[v];
    x.Stok.Init((float)v, 0, 0);
    x.Diffuse.Init(0, 0, 0, 0);
    const unsigned short none[4] = {0, 0, 0, 0};
    SetBoneIndices(x, none);
    for (size_t k = 0; k < skin[v].size(); ++k) {
      SetBoneIndex(x, (int)k, (unsigned short)skin[v][k].first);
      SetBoneWeight(x, (int)k, skin[v][k].second);
    }
  }
  o->Faces[0].Init(0, 1, 2);
  return o;
}

TEST(FbxImport, SkinSlotHelpers) {
  CObject3D* o = Triangle({{{3, 0.5f}, {7, 0.25f}, {5, 0.25f}}, {{7, 0.6f}, {2, 0.4f}}, {{3, 1}}});
  EXPECT_FLOAT_EQ(WeightIndex(o, 7), 0.85f);
  EXPECT_FLOAT_EQ(WeightIndex(o, 3), 1.5f);
  ReplaceIndex(o, 7, 3);
  // Both bones: the earlier slot gets the sum and bone 3, the later one is cleared.
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 3);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[0], 0), 0.75f);
  EXPECT_EQ(BoneIndex(o->Vertices[0], 1), 0);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[0], 1), 0);
  EXPECT_EQ(BoneIndex(o->Vertices[0], 2), 5);
  // Only the first bone: renamed in place.
  EXPECT_EQ(BoneIndex(o->Vertices[1], 0), 3);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[1], 0), 0.6f);
  EXPECT_EQ(BoneIndex(o->Vertices[2], 0), 3);
  DeleteObject(o);

  // Two bones a vertex mapped to the node numbers; a bone past 1024 without node is reported.
  Document doc;
  doc.Skeleton({-1, 0});
  doc.d.Models(1).NodeIndex = 4;
  doc.d.Models(2).NodeIndex = 6;
  o = Triangle({{{0, 0.2f}, {1, 0.7f}, {9, 0.1f}}, {{1, 1}}, {{2000, 1}}});
  EXPECT_TRUE(ReaffectNodes(o, &doc.d));
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 6);
  EXPECT_EQ(BoneIndex(o->Vertices[0], 1), 4);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[0], 0), 0.7f);
  EXPECT_NEAR(BoneWeight(o->Vertices[0], 1), 0.3f, 1e-6);
  EXPECT_EQ(BoneWeight(o->Vertices[0], 2), 0);
  EXPECT_EQ(o->Vertices[0].tag2, 0);
  EXPECT_EQ(o->Vertices[2].tag2, 1);
  DeleteObject(o);
}

TEST(FbxImport, PuppetOfBoxesAlongTheBones) {
  KeyedTree shorts({-1, 0, 1});
  shorts.bones[1]->SetPivot(0, 0.05f, 0);
  shorts.bones[2]->SetPivot(0, 0.1f, 0);
  CObject3D* none = GeneratePuppet(&shorts.tree, 0.01f);
  if (none) {
    EXPECT_EQ(none->nFaces, 0);
  }
  DeleteObject(none);

  KeyedTree tree({-1, 0, 0});
  tree.bones[1]->SetPivot(0, 2, 0);
  tree.bones[2]->SetPivot(0.05f, 0, 0);  // too short
  CObject3D* puppet = GeneratePuppet(&tree.tree, 0.05f);
  ASSERT_NE(puppet, nullptr);
  EXPECT_EQ(puppet->nFaces, 12);
  float top = -1e9f;
  for (int v = 0; v < puppet->nVertices; ++v) {
    EXPECT_EQ(BoneIndex(puppet->Vertices[v], 0), 0);
    EXPECT_EQ(BoneWeight(puppet->Vertices[v], 0), 1);
    top = fmaxf(top, puppet->Vertices[v].Stok.y);
  }
  EXPECT_NEAR(top, 2, 1e-4);
  DeleteObject(puppet);
}

TEST(FbxImport, EmptyTextureNameShiftsHigherFaceNumbers) {
  Document doc;
  doc.Skeleton({});
  CObject3D* g = doc.d.Geometries[0];
  for (int f = 0; f < g->nFaces; ++f) g->Faces[f].nT = (short)(f % 3);
  FBXSuppressTextureInMeshes(0);
  for (int f = 0; f < g->nFaces; ++f) EXPECT_EQ(g->Faces[f].nT, f % 3 == 0 ? 0 : f % 3 - 1) << f;
}

// ---------------------------------------------------------------------------
// Our writer's output read back, beside assimp's reading of the same file

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

bool HaveAssimp() { return CommandOutput("command -v assimp").find("assimp") != std::string::npos; }

long AssimpCount(const std::string& info, const char* label) {
  const size_t at = info.find(std::string("\n") + label + ":");
  if (at == std::string::npos) return -1;
  return strtol(info.c_str() + at + strlen(label) + 2, nullptr, 10);
}

struct SceneGuard {
  std::vector<CObject3D*> owned;
  int keys = KEYFRAMER_KEYNUM;
  SceneGuard() { Clear(); }
  ~SceneGuard() {
    Clear();
    for (CObject3D* o : owned) DeleteObject(o);
    KEYFRAMER_KEYNUM = keys;
  }
  void Clear() {
    for (int i = 0; i < 8; ++i) Scene.World[i] = Scene.Added[i] = nullptr, Scene.WorldTrees[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
  }
};

// nv vertices bound to bones[i % size] with 0.75 and bone 0 with 0.25; face f on
// f, f + 1, f + 2, untextured.
CObject3D* SkinnedObject(int nv, int nf, const std::vector<unsigned short>& bones) {
  return FbxTestObject(nv, std::vector<short>((size_t)nf, -1), bones);
}

TEST(FbxImport, WriterOutputReadsBack) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  for (int N : {0, 4}) {
    SCOPED_TRACE(N);
    TempDir dir;
    SceneGuard scene;
    KEYFRAMER_KEYNUM = N;
    KeyedTree tree({-1, 0, 1});
    const float pivots[3][3] = {{1, 2, 3}, {2, 5, 1}, {2, 5, 4}};
    for (int b = 0; b < 3; ++b) {
      tree.bones[(size_t)b]->SetPivot(pivots[b][0], pivots[b][1], pivots[b][2]);
      snprintf(tree.bones[(size_t)b]->Name, sizeof tree.bones[(size_t)b]->Name, "bone%d", b);
    }
    for (int k = 1; k <= N; ++k) tree.bones[2]->KeyEuler[k].Init(0, 0, 10.0f * k);
    CObject3D* o = SkinnedObject(6, 4, {0, 1, 2});
    o->Status = 1;
    scene.owned.push_back(o);
    Scene.World[Scene.nbWorld++] = o;
    Scene.WorldTrees[0] = &tree.tree;
    const std::string file = dir.File("skin.fbx");
    ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
    const std::string info = CommandOutput("assimp info '" + file + "' -r 2>&1");

    BASIC3D model;
    const int status = FBX_Load(file.c_str(), &model);
    EXPECT_EQ(status, 0);
    int listed = 0;
    BASIC3D_Mesh* skin = nullptr;
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
      if (e->value.object) ++listed;
      if (e->value.tree && !skin) skin = &e->value;
    }
    // One mesh, the skinned one; assimp splits every corner (12 vertices): ours
    // keep the written 6.
    EXPECT_EQ(listed, AssimpCount(info, "Meshes")) << info;
    EXPECT_EQ(AssimpCount(info, "Vertices"), 3 * o->nFaces) << info;
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->object->nVertices, o->nVertices);
    EXPECT_EQ(skin->object->nFaces, AssimpCount(info, "Faces"));
    EXPECT_EQ(TreeNodes(skin) - 1, AssimpCount(info, "Bones")) << info;
    for (int b = 0; b < 3; ++b) EXPECT_STREQ(skin->nodes[b + 1]->Name, tree.bones[(size_t)b]->Name);
    EXPECT_EQ(model.globalSettingCount, 1);
    // N + 1 keys a curve, as assimp's dump of the take shows.
    CommandOutput("assimp dump '" + file + "' '" + dir.File("dump.xml") + "' -s 2>&1");
    const std::string dump = ReadText(dir.File("dump.xml"));
    const std::string list = "<RotationKeyList num=\"" + std::to_string(N + 1) + "\"";
    EXPECT_NE(dump.find(list), std::string::npos) << dump.substr(0, 2000);
    const Bytes bytes = ReadBytes(file);
    FBXBinary doc;
    ASSERT_NE(FBX_LoadBinaryMemory(bytes.data(), bytes.size(), &doc), FBX_STATUS_INVALID);
    for (int b = 0; b < 3; ++b) {
      char name[32];
      snprintf(name, sizeof name, "bone%d", b);
      const int k = doc.GetLimb(name);
      ASSERT_GE(k, 0) << name;
      EXPECT_EQ(doc.Models(k).KeyCount(FBX_KEYS_RZ, 0), N + 1) << name;
      EXPECT_EQ(doc.Models(k).KeyCount(FBX_KEYS_TX, 0), N + 1) << name;
    }
    for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) FBXReleaseMeshTree(&e->value);
  }
}

}  // namespace fbx_load_tests

namespace fbx_load_tests {

// Where the scene import puts a point of a mesh: turned by Rot, moved by Coo;
// a mesh with a bone tree lands at the import's reference point, so its Coo is
// not used.
CVector Placed(const BASIC3D_Mesh& mesh, const CVector& p) {
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(mesh.object->Rot);
  const CVector w = p * turn;
  return mesh.tree ? w : w + mesh.object->Coo;
}

void ExpectNear(const CVector& got, const CVector& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// A point of forms.gltf (y up) in the editor's frame, whose y and z point the
// other way.
CVector Editor(float x, float y, float z) { return CVector{x, -y, -z}; }

// forms/: one scene (make_forms.py) exported by assimp as binary FBX (7500 and
// its 7400 twin) and as text FBX: a body skinned to three joints and a prop box
// from (3, 1, -2) to (4, 3, 1). Either form lists the same meshes, each geometry
// once under its model's name, and places them in the editor's frame (the
// source with y and z negated): the prop, the body, its joints and its skin.
TEST(FbxForms, EitherFormGivesTheSameMeshesOnce) {
  const std::vector<unsigned char> info = Fixture("forms/forms_info.txt");
  ASSERT_FALSE(info.empty());
  for (const char* name : {"forms/forms_binary.fbx", "forms/forms_7400.fbx", "forms/forms_text.fbx"}) {
    SCOPED_TRACE(name);
    Import im(Fixture(name));
    ASSERT_EQ(im.status, 0);
    std::map<std::string, const BASIC3D_Mesh*> listed;
    for (CMapElement<int, BASIC3D_Mesh>* e = im.model.meshes.First; e; e = e->next)
      if (e->value.object) listed[e->value.name ? e->value.name : ""] = &e->value;
    std::vector<std::string> names;
    for (const auto& l : listed) names.push_back(l.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Body", "Prop"})) << "one entry a geometry";
    ASSERT_EQ(listed.size(), 2u);
    const BASIC3D_Mesh& body = *listed["Body"];
    EXPECT_EQ(body.object->nVertices, 12);
    EXPECT_EQ(body.object->nFaces, 20);
    // The prop as the scene import places it.
    const BASIC3D_Mesh& prop = *listed["Prop"];
    ASSERT_EQ(prop.object->nFaces, 12);
    CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < prop.object->nVertices; ++v) {
      const CVector w = Placed(prop, prop.object->Vertices[v].Stok);
      lo = CVector{std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = CVector{std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    ExpectNear(lo, CVector{3, -3, -1}, "prop minimum");
    ExpectNear(hi, CVector{4, -1, 2}, "prop maximum");

    // The body where the source has it: rings of four corners at y = -2, 1
    // and 4, each on the joint standing at its height.
    ASSERT_NE(body.tree, nullptr);
    EXPECT_EQ(body.flags, 5);
    const char* joints[3] = {"J0", "J1", "J2"};
    const float heights[3] = {-2, 1, 4};
    std::multiset<std::string> corners, want;
    for (float y : heights)
      for (float x : {-1.0f, 2.0f})
        for (float z : {-3.0f, 1.0f}) {
          const CVector p = Editor(x, y, z);
          char text[64];
          snprintf(text, sizeof text, "%.3f %.3f %.3f", p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
          want.insert(text);
        }
    for (int v = 0; v < body.object->nVertices; ++v) {
      const CVertex& x = body.object->Vertices[v];
      const CVector w = Placed(body, x.Stok);
      char text[64];
      snprintf(text, sizeof text, "%.3f %.3f %.3f", w.x + 0.0f, w.y + 0.0f, w.z + 0.0f);
      corners.insert(text);
      const int bone = BoneIndex(x, 0);
      ASSERT_TRUE(bone >= 0 && bone < TreeNodes(&body)) << v;
      EXPECT_FLOAT_EQ(BoneWeight(x, 0), 1.0f) << v;
      const int ring = w.y > 1.5f ? 0 : w.y > -2.5f ? 1 : 2;
      EXPECT_STREQ(body.nodes[bone]->Name, joints[ring]) << v;
    }
    EXPECT_EQ(corners, want);

    // The tree: "Root" at the foot of the body (mean x and z, lowest point),
    // then the joints J0 > J1 > J2 at their places.
    EXPECT_EQ(TreeNodes(&body), 4);
    const CNode* root = body.tree->Root;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "Root");
    ExpectNear(Placed(body, root->Pivot), Editor(0.5f, -2, -1), "root");
    const CNode* node = root;
    for (int j = 0; j < 3; ++j) {
      ASSERT_EQ(node->NbChilds, 1) << j;
      node = node->Childs[0];
      EXPECT_STREQ(node->Name, joints[j]);
      ExpectNear(Placed(body, node->Pivot), Editor(0, heights[j], 0), joints[j]);
    }
    EXPECT_EQ(node->NbChilds, 0);
  }
}

}  // namespace fbx_load_tests
