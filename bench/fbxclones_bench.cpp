// A scene script's generateFBX of a world object of 500 triangles and 1,000
// type-0 clones of it, textures off: ours (the built-in gathers the 1,001 placed
// copies into a scene of its own and writes it with ExportFBX) vs assimp's
// aiExportScene with "fbx" of an aiScene of the same 1,001 placed meshes built in
// memory. Both write under /tmp on one thread. Before timing, assimp reads both
// files back: each must hold 1,001 meshes whose placed vertex positions are the
// object's at its place and the clones' within 1e-5. Beside the pair: ExportFBX
// alone of a scene already holding the 1,001 copies, which gives the share of
// our time spent gathering them, and the first call of each side.
#include <assimp/cexport.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "elapsed.h"
#include "fbx_twin.h"
#include "formats/fbx_export.h"
#include "foundation/globals.h"  // Required for: parentdir
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/world/fbxexport.h"

namespace {

constexpr int kColumns = 25, kRows = 10, kFaces = 2 * kColumns * kRows;
constexpr int kVertices = (kColumns + 1) * (kRows + 1);
constexpr int kClones = 1000;
using Point = std::array<double, 3>;

std::string fbxclones_dir;
QEL* fbxclones_copies = nullptr;  // the 1,001 placed copies, for ExportFBX alone
aiScene* fbxclones_scene = nullptr;

CVector ClonePlace(int c) { return CVector{3.0f * float(c % 10), 3.0f * float(c / 10 % 10), 3.0f * float(c / 100)}; }

CObject3D* MakeObject() {
  CObject3D* o = new CObject3D;
  o->Init(kVertices, kFaces);
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kColumns; ++x) {
      CVertex& v = o->Vertices[y * (kColumns + 1) + x];
      v.Stok.Init(0.1f * float(x), 0.1f * float(y), 0.01f * float((x * 7 + y * 13) % 17));
      v.Map.Init(float(x) / kColumns, float(y) / kRows);
    }
  int f = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const int a = y * (kColumns + 1) + x, b = a + 1, d = a + kColumns + 1, e = d + 1;
      o->Faces[f].Init(a, b, e);
      o->Faces[f++].nT = -1;
      o->Faces[f].Init(a, e, d);
      o->Faces[f++].nT = -1;
    }
  o->Status = 1;
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  snprintf(o->Name, sizeof o->Name, "grid");
  return o;
}

// The scripts' scene: the object shown and its 1,000 clones.
void MakeScene() {
  Scene.Renderer = nullptr;
  Scene.World[0] = MakeObject();
  Scene.WorldVisible[0] = 1;
  Scene.nbWorld = 1;
  Scene.nbAdded = 0;
  Scene.resetClones();
  for (int c = 0; c < kClones; ++c) {
    Clone& k = Scene.Clones[c];
    k.Source = 0;
    k.CloneKind = 0;
    k.Position = ClonePlace(c);
    k.Rotation.Init(0, 0, 0);
    k.Scale.Init(1, 1, 1);
  }
  Scene.nbClones = kClones;
  ActualScene = &Scene;
  RadiusFBX = -1;
}

// The same copies, placed, in a scene of their own.
void MakeCopies() {
  QEL* t = new QEL;
  t->ResetWorldObjectsAndTextures();
  for (int n = 0; n <= kClones; ++n) {
    CObject3D* c = Scene.World[0]->Duplicate2();
    c->Coo = n == 0 ? CVector{0, 0, 0} : ClonePlace(n - 1);
    t->World[t->nbWorld] = c;
    t->WorldVisible[t->nbWorld++] = 1;
  }
  fbxclones_copies = t;
}

// The same 1,001 meshes for assimp in the writer's axes, each under a node
// translated to its place.
void MakePeerScene() {
  const CObject3D* o = Scene.World[0];
  aiScene* s = new aiScene;
  s->mNumMeshes = kClones + 1;
  s->mMeshes = new aiMesh*[kClones + 1];
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial*[1]{new aiMaterial};
  aiNode* root = new aiNode("root");
  root->mNumChildren = kClones + 1;
  root->mChildren = new aiNode*[kClones + 1];
  for (int n = 0; n <= kClones; ++n) {
    aiMesh* m = new aiMesh;
    m->mName = "grid";
    m->mNumVertices = kVertices;
    m->mVertices = new aiVector3D[kVertices];
    m->mTextureCoords[0] = new aiVector3D[kVertices];
    m->mNumUVComponents[0] = 2;
    for (int i = 0; i < kVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      m->mVertices[i] = aiVector3D(v.Stok.x, -v.Stok.y, -v.Stok.z);
      m->mTextureCoords[0][i] = aiVector3D(v.Map.x, 1.0f - v.Map.y, 0);
    }
    m->mNumFaces = kFaces;
    m->mFaces = new aiFace[kFaces];
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    for (int f = 0; f < kFaces; ++f) {
      const CFace& face = o->Faces[f];
      m->mFaces[f].mNumIndices = 3;
      m->mFaces[f].mIndices = new unsigned[3]{unsigned(face.v0), unsigned(face.v1), unsigned(face.v2)};
    }
    s->mMeshes[n] = m;
    aiNode* node = new aiNode("grid" + std::to_string(n));
    const CVector p = n == 0 ? CVector{0, 0, 0} : ClonePlace(n - 1);
    aiMatrix4x4::Translation(aiVector3D(p.x, -p.y, -p.z), node->mTransformation);
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{unsigned(n)};
    node->mParent = root;
    root->mChildren[n] = node;
  }
  s->mRootNode = root;
  fbxclones_scene = s;
}

int Ours() {
  static char folder[] = "bench", file[] = "ours";
  Variable args[3];
  args[0].text = folder;
  args[1].text = file;
  args[2].ival = 0;
  return script_generate_fbx(args);
}

bool OursWriteOnly() {
  return ExportFBX((fbxclones_dir + "/bench/alone.fbx").c_str(), *fbxclones_copies, false);
}

bool Peer() {
  return aiExportScene(fbxclones_scene, "fbx", (fbxclones_dir + "/bench/peer.fbx").c_str(), 0) == AI_SUCCESS;
}

// Each mesh's placed vertex positions, sorted, with repeats dropped (the reader
// may split vertices by corner); the meshes sorted by their first position.
void Placed(const aiNode* node, const aiMatrix4x4& above, const aiScene* s, std::vector<std::vector<Point>>* out) {
  const aiMatrix4x4 m = above * node->mTransformation;
  for (unsigned k = 0; k < node->mNumMeshes; ++k) {
    const aiMesh* mesh = s->mMeshes[node->mMeshes[k]];
    std::vector<Point> points;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
      const aiVector3D p = m * mesh->mVertices[i];
      points.push_back(Point{p.x, p.y, p.z});
    }
    std::sort(points.begin(), points.end());
    std::vector<Point> unique;
    for (const Point& p : points)
      if (unique.empty() || std::abs(unique.back()[0] - p[0]) + std::abs(unique.back()[1] - p[1]) +
                                    std::abs(unique.back()[2] - p[2]) > 1e-6)
        unique.push_back(p);
    out->push_back(unique);
  }
  for (unsigned c = 0; c < node->mNumChildren; ++c) Placed(node->mChildren[c], m, s, out);
}

// Assimp's own file is read as its 7400 twin.
std::vector<std::vector<Point>> ReadBack(const std::string& path) {
  std::vector<std::vector<Point>> meshes;
  const std::string bytes = fbxtwin::ReadAll(path), twin = fbxtwin::To7400(bytes);
  const std::string& image = twin.empty() ? bytes : twin;
  const aiScene* s = aiImportFileFromMemory(image.data(), unsigned(image.size()), 0, "fbx");
  if (!s || !s->mRootNode) return meshes;
  Placed(s->mRootNode, aiMatrix4x4(), s, &meshes);
  aiReleaseImport(s);
  std::sort(meshes.begin(), meshes.end());
  return meshes;
}

// The writer's axes: (x, y, z) is written (x, -y, -z).
Point Written(const CVector& p) { return Point{double(p.x), -double(p.y), -double(p.z)}; }

// The expected placed positions: the object's, shifted to each place, in the writer's axes.
std::vector<std::vector<Point>> Expected() {
  std::vector<std::vector<Point>> meshes;
  for (int n = 0; n <= kClones; ++n) {
    const CVector p = n == 0 ? CVector{0, 0, 0} : ClonePlace(n - 1);
    std::vector<Point> points;
    for (int i = 0; i < kVertices; ++i) {
      const CVector& v = Scene.World[0]->Vertices[i].Stok;
      points.push_back(Written(v + p));
    }
    std::sort(points.begin(), points.end());
    meshes.push_back(points);
  }
  std::sort(meshes.begin(), meshes.end());
  return meshes;
}

// The largest distance between matching positions, or -1 when the counts differ.
double Farthest(const std::vector<std::vector<Point>>& a, const std::vector<std::vector<Point>>& b) {
  if (a.size() != b.size()) return -1;
  double d = 0;
  for (size_t m = 0; m < a.size(); ++m) {
    if (a[m].size() != b[m].size()) return -1;
    for (size_t i = 0; i < a[m].size(); ++i)
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[m][i][c] - b[m][i][c]));
  }
  return d;
}

void RemoveOutputs() {
  for (const char* f : {"/bench/ours.fbx", "/bench/alone.fbx", "/bench/peer.fbx"}) remove((fbxclones_dir + f).c_str());
  rmdir((fbxclones_dir + "/bench").c_str());
  rmdir(fbxclones_dir.c_str());
}

void Register() {
  char name[] = "/tmp/velmora_fbxclones_XXXXXX";
  if (!mkdtemp(name)) return;
  fbxclones_dir = name;
  atexit(RemoveOutputs);
  snprintf(parentdir, sizeof parentdir, "%s", name);
  MakeScene();
  MakeCopies();
  MakePeerScene();
  // The output check is each side's first call in the process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const int ours = Ours();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const bool alone = OursWriteOnly();
  const double aloneFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const bool peer = Peer();
  const double peerFirst = MillisSince(start);
  printf("fbx clones bench: first call %.1f ms ours (generateFBX), %.1f ms ExportFBX alone of the copies, %.1f ms "
         "assimp (aiExportScene fbx)\n",
         oursFirst, aloneFirst, peerFirst);
  const std::vector<std::vector<Point>> expected = Expected();
  const double dOurs = ours == 0 ? Farthest(ReadBack(fbxclones_dir + "/bench/ours.fbx"), expected) : -1;
  const double dAlone = alone ? Farthest(ReadBack(fbxclones_dir + "/bench/alone.fbx"), expected) : -1;
  const double dPeer = peer ? Farthest(ReadBack(fbxclones_dir + "/bench/peer.fbx"), expected) : -1;
  if (dOurs < 0 || dOurs > 1e-5 || dAlone < 0 || dAlone > 1e-5 || dPeer < 0 || dPeer > 1e-5) {
    fprintf(stderr,
            "fbx clones bench: placed positions read back differ from the scene's (ours %g, alone %g, assimp %g; -1: "
            "not 1,001 meshes of the same vertices): pair not registered\n",
            dOurs, dAlone, dPeer);
    return;
  }
  benchmark::RegisterBenchmark("generateFBX/1001_placed_500_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Ours());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ExportFBX_of_the_copies/1001_placed_500_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursWriteOnly());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiExportScene_fbx/1001_placed_500_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Peer());
  })->Unit(benchmark::kMillisecond);
  AddPair("generateFBX of 1,000 clones of 500 triangles vs assimp aiExportScene fbx (files under /tmp)",
          "generateFBX/1001_placed_500_triangles", "assimp_aiExportScene_fbx/1001_placed_500_triangles", 1.5);
  AddPair("gathering: generateFBX vs ExportFBX alone of the gathered copies (above 1 by the gathering's share)",
          "generateFBX/1001_placed_500_triangles", "ExportFBX_of_the_copies/1001_placed_500_triangles", 100);
}

const BenchSetup setup(Register);

}  // namespace
