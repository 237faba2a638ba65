// FBX export of a skinned mesh of 199,712 triangles (a 317 x 317 grid with
// texture coordinates, no texture pixels), 60 bones in a chain, each vertex on two
// of them, and one take of 101 keys: ours (ExportFBX of the scene holding the
// object and its tree, binary 7400) vs assimp's aiExportScene with "fbx" (binary
// 7500) on the same mesh, bones, weights and keys already built as an aiScene.
// Both write a file under /tmp. Before timing, each file must hold the 199,712
// triangles and 360 curves of 101 keys (the bones' translation and rotation
// axes); assimp also writes one-key scaling curves, ours none. The peak memory of
// one export of each side is printed, beside the cost of the CObject3D alone.
#include <assimp/cexport.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "elapsed.h"
#include "fbx_twin.h"
#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_export.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "first_call.h"
#include "model_digest.h"
#include "pairs.h"
#include "peak_memory.h"
#include "scene/qel.h"

namespace {

using fbxtwin::ReadAll;
using fbxtwin::To7400;

constexpr int kSide = 317, kVertices = kSide * kSide, kFaces = 2 * (kSide - 1) * (kSide - 1);
constexpr int kBones = 60, kKeys = 100;
CObject3D* fbxexport_object = nullptr;
CTree* fbxexport_tree = nullptr;
aiScene* fbxexport_scene = nullptr;
std::string fbxexport_dir;

int BoneOf(int x) { return x * kBones / kSide; }

CObject3D* MakeObject() {
  CObject3D* o = new CObject3D;
  o->Init(kVertices, kFaces);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      CVertex& v = o->Vertices[y * kSide + x];
      v.Stok.Init((float)x, (float)y, 0.01f * (float)((x * 7 + y * 13) % 97));
      v.Map.Init(x / (kSide - 1.0f), y / (kSide - 1.0f));
      const int b = BoneOf(x);
      const unsigned short slots[4] = {(unsigned short)b, (unsigned short)(b + 1 < kBones ? b + 1 : b), 0, 0};
      SetBoneIndices(v, slots);
      v.Diffuse.Init(0.7f, 0.3f, 0, 0);
    }
  int f = 0;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int a = y * kSide + x, c = a + 1, d = a + kSide, e = d + 1;
      o->Faces[f].Init(a, c, e);
      o->Faces[f++].nT = -1;
      o->Faces[f].Init(a, e, d);
      o->Faces[f++].nT = -1;
    }
  o->Status = 1;
  return o;
}

void MakeInputs() {
  fbxexport_object = MakeObject();
  CTree* tree = new CTree;
  std::vector<CNode*> bones;
  for (int b = 0; b < kBones; ++b) {
    CNode* parent = b ? bones.back() : nullptr;
    CNode* n = new CNode(parent, b);
    if (parent) parent->Add(n);
    n->SetPivot(kSide * (b + 0.5f) / kBones, 0, 0);
    snprintf(n->Name, sizeof n->Name, "bone%d", b);
    for (int k = 0; k <= kKeys; ++k) {
      n->KeyTranslate[k].Init(0.01f * k, 0, 0);
      n->KeyEuler[k].Init(0, 0, 0.3f * k);
      n->KeyQuaternion[k].Id();
    }
    bones.push_back(n);
  }
  tree->Root = bones[0];
  fbxexport_tree = tree;

  // The same mesh, bones, weights and keys for assimp.
  aiMesh* m = new aiMesh;
  m->mName = "mesh";
  m->mNumVertices = kVertices;
  m->mVertices = new aiVector3D[kVertices];
  m->mTextureCoords[0] = new aiVector3D[kVertices];
  m->mNumUVComponents[0] = 2;
  for (int i = 0; i < kVertices; ++i) {
    const CVertex& v = fbxexport_object->Vertices[i];
    m->mVertices[i] = aiVector3D(v.Stok.x, v.Stok.y, v.Stok.z);
    m->mTextureCoords[0][i] = aiVector3D(v.Map.x, 1.0f - v.Map.y, 0);
  }
  m->mNumFaces = kFaces;
  m->mFaces = new aiFace[kFaces];
  m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  for (int f = 0; f < kFaces; ++f) {
    const CFace& face = fbxexport_object->Faces[f];
    m->mFaces[f].mNumIndices = 3;
    m->mFaces[f].mIndices = new unsigned[3]{(unsigned)face.v0, (unsigned)face.v1, (unsigned)face.v2};
  }
  std::vector<std::vector<aiVertexWeight>> weights(kBones);
  for (int i = 0; i < kVertices; ++i)
    for (int slot = 0; slot < 2; ++slot)
      weights[BoneIndex(fbxexport_object->Vertices[i], slot)].push_back(
          aiVertexWeight((unsigned)i, BoneWeight(fbxexport_object->Vertices[i], slot)));
  m->mNumBones = kBones;
  m->mBones = new aiBone*[kBones];
  for (int b = 0; b < kBones; ++b) {
    aiBone* bone = new aiBone;
    bone->mName = bones[(size_t)b]->Name;
    bone->mNumWeights = (unsigned)weights[(size_t)b].size();
    bone->mWeights = new aiVertexWeight[bone->mNumWeights];
    memcpy(bone->mWeights, weights[(size_t)b].data(), bone->mNumWeights * sizeof(aiVertexWeight));
    aiMatrix4x4::Translation(aiVector3D(-bones[(size_t)b]->Pivot.x, 0, 0), bone->mOffsetMatrix);
    m->mBones[b] = bone;
  }
  aiScene* s = new aiScene;
  s->mNumMeshes = 1;
  s->mMeshes = new aiMesh*[1]{m};
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial*[1]{new aiMaterial};
  aiNode* root = new aiNode("root");
  aiNode* meshNode = new aiNode("mesh");
  meshNode->mNumMeshes = 1;
  meshNode->mMeshes = new unsigned[1]{0};
  meshNode->mParent = root;
  std::vector<aiNode*> nodes;
  for (int b = 0; b < kBones; ++b) {
    aiNode* n = new aiNode(bones[(size_t)b]->Name);
    const float dx = b ? kSide / (float)kBones : bones[0]->Pivot.x;
    aiMatrix4x4::Translation(aiVector3D(dx, 0, 0), n->mTransformation);
    n->mParent = b ? nodes.back() : root;
    if (b) {
      nodes.back()->mNumChildren = 1;
      nodes.back()->mChildren = new aiNode*[1]{n};
    }
    nodes.push_back(n);
  }
  root->mNumChildren = 2;
  root->mChildren = new aiNode*[2]{meshNode, nodes[0]};
  s->mRootNode = root;
  aiAnimation* anim = new aiAnimation;
  anim->mName = "take";
  anim->mDuration = kKeys;
  anim->mTicksPerSecond = 4;
  anim->mNumChannels = kBones;
  anim->mChannels = new aiNodeAnim*[kBones];
  for (int b = 0; b < kBones; ++b) {
    aiNodeAnim* c = new aiNodeAnim;
    c->mNodeName = bones[(size_t)b]->Name;
    c->mNumPositionKeys = c->mNumRotationKeys = kKeys + 1;
    c->mPositionKeys = new aiVectorKey[kKeys + 1];
    c->mRotationKeys = new aiQuatKey[kKeys + 1];
    for (int k = 0; k <= kKeys; ++k) {
      c->mPositionKeys[k] = aiVectorKey(k, aiVector3D(0.01f * k, 0, 0));
      c->mRotationKeys[k] = aiQuatKey(k, aiQuaternion(0, 0, 0.3f * k * 0.0174532925f));
    }
    c->mNumScalingKeys = 1;
    c->mScalingKeys = new aiVectorKey[1]{aiVectorKey(0, aiVector3D(1, 1, 1))};
    anim->mChannels[b] = c;
  }
  s->mNumAnimations = 1;
  s->mAnimations = new aiAnimation*[1]{anim};
  fbxexport_scene = s;
}

bool Ours() {
  Scene.nbWorld = 1;
  Scene.nbAdded = 0;
  Scene.World[0] = fbxexport_object;
  Scene.WorldTrees[0] = fbxexport_tree;
  KEYFRAMER_KEYNUM = kKeys;
  return ExportFBX((fbxexport_dir + "/ours.fbx").c_str(), Scene, false);
}

bool Peer() { return aiExportScene(fbxexport_scene, "fbx", (fbxexport_dir + "/peer.fbx").c_str(), 0) == AI_SUCCESS; }

// The element count of the array property that follows each record named `name`
// (either record width: the properties follow the name).
std::vector<unsigned> ArraysAfter(const std::string& path, const char* name) {
  std::vector<unsigned> counts;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return counts;
  std::string bytes;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  const std::string key = std::string(1, (char)strlen(name)) + name;
  for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
    const size_t p = at + key.size();
    if (p + 5 > bytes.size() || strchr("ilfd", bytes[p]) == nullptr) continue;
    unsigned count;
    memcpy(&count, bytes.data() + p + 1, 4);
    counts.push_back(count);
  }
  return counts;
}

// Triangles and 101-key curves in the file.
void Contents(const std::string& path, long long* triangles, int* curves) {
  *triangles = 0;
  *curves = 0;
  for (unsigned c : ArraysAfter(path, "PolygonVertexIndex")) *triangles += c / 3;
  for (unsigned c : ArraysAfter(path, "KeyTime"))
    if (c == kKeys + 1) ++*curves;
}

void RemoveOutputs() {
  for (const char* f : {"/ours.fbx", "/peer.fbx"}) remove((fbxexport_dir + f).c_str());
  rmdir(fbxexport_dir.c_str());
}

void Register() {
  char name[] = "/tmp/velmora_fbxexport_XXXXXX";
  if (!mkdtemp(name)) return;
  fbxexport_dir = name;
  atexit(RemoveOutputs);
  const double objectMiB = PeakMiB([] { DeleteObject(MakeObject()); });
  MakeInputs();
  // The output check is each side's first call in the process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const bool ours = Ours();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const bool peer = Peer();
  const double peerFirst = MillisSince(start);
  printf("fbx export bench: first call %.1f ms ours (ExportFBX), %.1f ms assimp (aiExportScene fbx)\n", oursFirst,
         peerFirst);
  long long oursTriangles = -1, peerTriangles = -1;
  int oursCurves = -1, peerCurves = -1;
  if (ours) Contents(fbxexport_dir + "/ours.fbx", &oursTriangles, &oursCurves);
  if (peer) Contents(fbxexport_dir + "/peer.fbx", &peerTriangles, &peerCurves);
  if (oursTriangles != kFaces || peerTriangles != kFaces || oursCurves != 6 * kBones || peerCurves != 6 * kBones) {
    fprintf(stderr,
            "fbx export bench: triangles ours %lld, assimp %lld (expected %d); 101-key curves ours %d, assimp %d "
            "(expected %d): pair not registered\n",
            oursTriangles, peerTriangles, kFaces, oursCurves, peerCurves, 6 * kBones);
    return;
  }
  const double oursMiB = PeakMiB([] { Ours(); });
  const double peerMiB = PeakMiB([] { Peer(); });
  printf("fbx export bench: peak memory of one export %.1f MiB ours, %.1f MiB assimp; the CObject3D alone %.1f MiB\n",
         oursMiB, peerMiB, objectMiB);
  benchmark::RegisterBenchmark("ExportFBX/200k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Ours());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiExportScene_fbx/200k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Peer());
  })->Unit(benchmark::kMillisecond);
  AddPair("FBX export of 200k skinned triangles, 60 bones, 101 keys vs assimp aiExportScene fbx (files under /tmp)",
          "ExportFBX/200k_triangles_60_bones", "assimp_aiExportScene_fbx/200k_triangles_60_bones", 1.5);
  AddFirstCallPair("FBX export of 200k skinned triangles, 60 bones, 101 keys vs assimp, first call in a fresh process",
                   "ExportFBX_first/200k_triangles_60_bones", [] { return Ours(); },
                   "assimp_fbx_export_first/200k_triangles_60_bones", [] { return Peer(); }, 1.5);
}

const BenchSetup setup(Register);

// ---------------------------------------------------------------------------
// FBX import of the same skinned scene, written by assimp (aiExportScene "fbx",
// binary 7500) and rewritten with 32-bit record widths as its 7400 twin, which
// both sides read from memory: ours (FBX_LoadMemory: the document, the meshes,
// the skin, its tree and the sampled take) vs assimp's aiImportFileFromMemory
// without post-processing. Before timing, both must give the same triangles,
// positions and bones. Beside them: the peak memory of one import of each side,
// the cost of allocating and first-touching the CObject3D records that ours
// fills, and our import of assimp's text form ("fbxa") of the scene, timed alone.

std::string fbximport_binary, fbximport_text;
int fbximport_records[2][2];  // vertices and faces of each object ours makes
int fbximport_nrecords = 0;

// What one import gives: triangles and vertices of the plain meshes, of the
// skinned mesh, and the bones.
struct ImportCounts {
  int status = -1;
  long long triangles = 0, vertices = 0, skinTriangles = 0, skinVertices = 0, bones = 0;
};

unsigned long long fbximport_digest = 0;
double fbximport_first_ms = 0;  // the import alone, in the call that keeps the records

void ReleaseModel(BASIC3D& model) {
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) FBXReleaseMeshTree(&e->value);
  model.Free();
}

ImportCounts OursImport(const std::string& image, bool keepRecords = false) {
  ImportCounts c;
  BASIC3D model;
  const auto start = std::chrono::steady_clock::now();
  c.status = FBX_LoadMemory(image.data(), image.size(), &model, false);
  if (keepRecords) {
    fbximport_first_ms = MillisSince(start);
    ModelDigest d;
    d.Model(model);
    fbximport_digest = d.h;
  }
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
    const BASIC3D_Mesh& m = e->value;
    if (!m.object) continue;
    if (keepRecords && fbximport_nrecords < 2) {
      fbximport_records[fbximport_nrecords][0] = m.object->nVertices;
      fbximport_records[fbximport_nrecords++][1] = m.object->nFaces;
    }
    if (m.tree) {
      c.skinTriangles += m.object->nFaces;
      c.skinVertices += m.object->nVertices;
      int nodes = 0;
      while (nodes < BASIC3D_MESH_NODES && m.nodes[nodes]) ++nodes;
      c.bones += nodes - 1;  // below the added root
    } else {
      c.triangles += m.object->nFaces;
      c.vertices += m.object->nVertices;
    }
  }
  ReleaseModel(model);
  return c;
}

const aiScene* PeerImport(const std::string& image) {
  return aiImportFileFromMemory(image.data(), (unsigned)image.size(), 0, "fbx");
}

// assimp's triangles, distinct positions and bones.
ImportCounts PeerCounts(const aiScene* s) {
  ImportCounts c;
  if (!s) return c;
  c.status = 0;
  for (unsigned i = 0; i < s->mNumMeshes; ++i) {
    const aiMesh* m = s->mMeshes[i];
    c.triangles += m->mNumFaces;
    c.bones += m->mNumBones;
    std::vector<std::array<float, 3>> at((size_t)m->mNumVertices);
    for (unsigned v = 0; v < m->mNumVertices; ++v) at[v] = {m->mVertices[v].x, m->mVertices[v].y, m->mVertices[v].z};
    std::sort(at.begin(), at.end());
    c.vertices += std::unique(at.begin(), at.end()) - at.begin();
  }
  return c;
}

// The objects ours fills, allocated, first touched and freed.
void MakeRecords() {
  std::vector<CObject3D*> made;
  for (int r = 0; r < fbximport_nrecords; ++r) {
    CObject3D* o = new CObject3D;
    o->Init(fbximport_records[r][0], fbximport_records[r][1]);
    for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok.x = (float)i;
    for (int i = 0; i < o->nFaces; i++) o->Faces[i].v0 = i;
    benchmark::DoNotOptimize(o->Vertices);
    made.push_back(o);
  }
  for (CObject3D* o : made) DeleteObject(o);
}

void RemoveImportInputs(const std::string& dir) {
  for (const char* f : {"/in.fbx", "/in_text.fbx"}) remove((dir + f).c_str());
  rmdir(dir.c_str());
}

void RegisterImport() {
  char name[] = "/tmp/velmora_fbximport_XXXXXX";
  if (!mkdtemp(name)) return;
  const std::string dir = name;
  if (!fbxexport_scene) MakeInputs();
  const bool wrote = aiExportScene(fbxexport_scene, "fbx", (dir + "/in.fbx").c_str(), 0) == AI_SUCCESS &&
                     aiExportScene(fbxexport_scene, "fbxa", (dir + "/in_text.fbx").c_str(), 0) == AI_SUCCESS;
  fbximport_binary = wrote ? To7400(ReadAll(dir + "/in.fbx")) : "";
  fbximport_text = wrote ? ReadAll(dir + "/in_text.fbx") : "";
  RemoveImportInputs(dir);
  if (fbximport_binary.empty() || fbximport_text.empty()) {
    fprintf(stderr, "fbx import bench: no 7400 or text input from assimp: pair not registered\n");
    return;
  }
  // The output check is each side's first call in the process; its time is shown.
  const ImportCounts ours = OursImport(fbximport_binary, true);
  const double oursFirst = fbximport_first_ms;
  auto start = std::chrono::steady_clock::now();
  const aiScene* scene = PeerImport(fbximport_binary);
  const double peerFirst = MillisSince(start);
  const ImportCounts peer = PeerCounts(scene);
  aiReleaseImport(scene);
  start = std::chrono::steady_clock::now();
  const ImportCounts text = OursImport(fbximport_text);
  const double textFirst = MillisSince(start);
  printf("fbx import bench: first call %.1f ms ours (FBX_LoadMemory 7400), %.1f ms assimp (aiImportFileFromMemory "
         "7400), %.1f ms ours on the text form\n",
         oursFirst, peerFirst, textFirst);
  printf("fbx import bench: ours status %d, %lld triangles, %lld vertices, skinned %lld triangles, %lld vertices, "
         "%lld bones; assimp %lld triangles, %lld distinct positions, %lld bones; text form status %d, %lld "
         "triangles, %lld vertices; digest of ours %016llx\n",
         ours.status, ours.triangles, ours.vertices, ours.skinTriangles, ours.skinVertices, ours.bones,
         peer.triangles, peer.vertices, peer.bones, text.status, text.triangles + text.skinTriangles,
         text.vertices + text.skinVertices, fbximport_digest);
  // The scene's one mesh is skinned: ours makes it as one skinned object.
  if (ours.status != 0 || peer.status != 0 || ours.triangles != 0 || peer.triangles != kFaces ||
      ours.skinTriangles != kFaces || ours.vertices != 0 || ours.skinVertices != kVertices ||
      peer.vertices != kVertices || ours.bones != kBones || peer.bones != kBones) {
    fprintf(stderr, "fbx import bench: the two sides differ from %d triangles, %d vertices, %d bones: pair not "
            "registered\n", kFaces, kVertices, kBones);
    return;
  }
  const double oursMiB = PeakMiB([] { OursImport(fbximport_binary); });
  const double peerMiB = PeakMiB([] { aiReleaseImport(PeerImport(fbximport_binary)); });
  const double recordsMiB = PeakMiB(MakeRecords);
  printf("fbx import bench: peak memory of one import %.1f MiB ours, %.1f MiB assimp; its %d CObject3D records "
         "alone %.1f MiB; image %.1f MiB binary, %.1f MiB text\n",
         oursMiB, peerMiB, fbximport_nrecords, recordsMiB, fbximport_binary.size() / 1048576.0,
         fbximport_text.size() / 1048576.0);
  benchmark::RegisterBenchmark("FBX_LoadMemory/7400_200k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursImport(fbximport_binary));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFileFromMemory_fbx/7400_200k_triangles_60_bones",
                               [](benchmark::State& s) {
                                 for (auto _ : s) {
                                   const aiScene* sc = PeerImport(fbximport_binary);
                                   benchmark::DoNotOptimize(sc);
                                   aiReleaseImport(sc);
                                 }
                               })
      ->Unit(benchmark::kMillisecond);
  AddPair("FBX 7400 import of 200k skinned triangles, 60 bones, 101 keys vs assimp aiImportFileFromMemory (no "
          "post-processing)",
          "FBX_LoadMemory/7400_200k_triangles_60_bones",
          "assimp_aiImportFileFromMemory_fbx/7400_200k_triangles_60_bones", 1.5);
  AddFirstCallPair("FBX 7400 import of 200k skinned triangles, 60 bones vs assimp, first call in a fresh process",
                   "FBX_LoadMemory_first/7400_200k_triangles_60_bones",
                   [] {
                     const ImportCounts c = OursImport(fbximport_binary);
                     return c.status == 0 && c.triangles == 0 && c.skinTriangles == kFaces;
                   },
                   "assimp_fbx_first/7400_200k_triangles_60_bones",
                   [] {
                     const aiScene* sc = PeerImport(fbximport_binary);
                     const ImportCounts c = PeerCounts(sc);
                     aiReleaseImport(sc);
                     return c.status == 0 && c.triangles == kFaces;
                   }, 1.5);
  // Timed alone: ours on the text form of the same scene.
  benchmark::RegisterBenchmark("FBX_LoadMemory_text/200k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursImport(fbximport_text));
  })->Unit(benchmark::kMillisecond);
  // The records alone: the objects ours fills, allocated and first touched.
  benchmark::RegisterBenchmark("fbx_CObject3D_records_alone/200k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) MakeRecords();
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup importSetup(RegisterImport);

}  // namespace
