// The axis-aligned face tree and collision meshes beside plain code doing the
// same work: group builds (depth 6) on terraced terrains of 50k and 200k faces
// beside one flood fill with hashed edges and the same splits over vectors; a
// sphere query of about 5,000 faces beside the same walk de-duplicating with an
// unordered set; Actualise of a million vertices with two keys beside a loop
// making the same writes.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

// A height field of side x side quads with flat terraces joined by slopes.
CObject3D* Terrain(int side) {
  CObject3D* o = new CObject3D;
  const int n = side + 1;
  o->Init(n * n, 2 * side * side);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float h = floorf(2.0f * sinf(float(i) * 0.05f) + 2.0f * cosf(float(j) * 0.07f));
      o->Vertices[i * n + j].Stok = CVector{float(j), h, float(i)};
    }
  int f = 0;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      o->Faces[f++].Init(a, b, c);
      o->Faces[f++].Init(b, d, c);
    }
  o->CalculateNormals(-1);
  return o;
}

// ---- Plain group build --------------------------------------------------------

struct PlainGroup {
  std::vector<int> faces;
  std::vector<std::vector<int>> outlines;
};

struct PlainNode {
  float plane[4] = {0, 0, 0, 0};
  int front = -1, back = -1;
  std::vector<int> groups, faces;
};

long long Key(int a, int b) { return (long long)(unsigned)a << 32 | (unsigned)b; }

struct PlainTree {
  std::vector<PlainGroup> groups;
  std::vector<PlainNode> nodes;

  void Build(const CObject3D* o, int depth) {
    groups.clear();
    nodes.clear();
    std::unordered_map<long long, int> byEdge;
    byEdge.reserve(size_t(o->nFaces) * 3);
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& c = o->Faces[f];
      const int v[3] = {c.v0, c.v1, c.v2};
      for (int k = 0; k < 3; ++k) byEdge.emplace(Key(v[k], v[(k + 1) % 3]), f);
    }
    std::vector<int> group(size_t(o->nFaces), -1), stack;
    const float minDot = 1.0f - SMALLF2 * 0.1f;
    for (int s = 0; s < o->nFaces; ++s) {
      if (group[size_t(s)] >= 0) continue;
      const int id = int(groups.size());
      groups.emplace_back();
      const CFace& r = o->Faces[s];
      stack.assign(1, s);
      group[size_t(s)] = id;
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        groups[size_t(id)].faces.push_back(c);
        const CFace& f = o->Faces[c];
        const int v[3] = {f.v0, f.v1, f.v2};
        for (int k = 0; k < 3; ++k) {
          auto it = byEdge.find(Key(v[(k + 1) % 3], v[k]));
          if (it == byEdge.end() || group[size_t(it->second)] >= 0) continue;
          const CFace& g = o->Faces[it->second];
          if (g.nT != r.nT || g.nL != r.nL || g.tag3 != r.tag3 || !(r.Norm.dot(g.Norm) > minDot)) continue;
          group[size_t(it->second)] = id;
          stack.push_back(it->second);
        }
      }
    }
    for (PlainGroup& g : groups) {
      std::unordered_map<long long, char> edges;
      for (int f : g.faces) {
        const CFace& c = o->Faces[f];
        const int v[3] = {c.v0, c.v1, c.v2};
        for (int k = 0; k < 3; ++k) edges.emplace(Key(v[k], v[(k + 1) % 3]), 0);
      }
      std::unordered_map<int, int> next;
      for (const auto& e : edges) {
        const int a = int(e.first >> 32), b = int(e.first & 0xffffffff);
        if (!edges.count(Key(b, a))) next.emplace(a, b);
      }
      while (!next.empty()) {
        std::vector<int> loop;
        int start = next.begin()->first, at = start;
        for (int step = 0; step < 500; ++step) {
          auto it = next.find(at);
          if (it == next.end()) break;
          loop.push_back(at);
          at = it->second;
          next.erase(it);
          if (at == start) break;
        }
        g.outlines.push_back(std::move(loop));
      }
    }
    std::vector<int> all(groups.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    Node(o, depth, all, 0);
  }

  int Node(const CObject3D* o, int depth, const std::vector<int>& G, int k) {
    if (G.empty()) return -1;
    double sum[3] = {0, 0, 0};
    long long n = 0;
    for (int g : G)
      for (int f : groups[size_t(g)].faces) {
        const CFace& c = o->Faces[f];
        for (int v : {c.v0, c.v1, c.v2}) {
          const CVector& p = o->Vertices[v].Stok;
          sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
        }
        n += 3;
      }
    const float C[3] = {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
    float spread[3] = {0, 0, 0};
    for (int g : G)
      for (int f : groups[size_t(g)].faces) {
        const CFace& c = o->Faces[f];
        for (int v : {c.v0, c.v1, c.v2}) {
          const CVector& p = o->Vertices[v].Stok;
          const float d[3] = {fabsf(C[0] - p.x), fabsf(C[1] - p.y), fabsf(C[2] - p.z)};
          for (int a = 0; a < 3; ++a) spread[a] = d[a] > spread[a] ? d[a] : spread[a];
        }
      }
    const bool wide = spread[0] >= DIM_ORTHOBSP || spread[1] >= DIM_ORTHOBSP || spread[2] >= DIM_ORTHOBSP;
    if (G.size() >= 3 && depth > 0 && spread[k] < DIM_ORTHOBSP && wide) return Node(o, depth - 1, G, (k + 1) % 3);
    const int id = int(nodes.size());
    nodes.emplace_back();
    if (G.size() < 3 || depth <= 0 || spread[k] < DIM_ORTHOBSP) {
      nodes[size_t(id)].groups = G;
      for (int g : G)
        for (int f : groups[size_t(g)].faces) nodes[size_t(id)].faces.push_back(f);
      return id;
    }
    std::vector<int> front, back;
    for (int g : G) {
      bool toFront = false, toBack = false;
      for (int f : groups[size_t(g)].faces) {
        const CFace& c = o->Faces[f];
        int in = 0;
        for (int v : {c.v0, c.v1, c.v2}) in += (&o->Vertices[v].Stok.x)[k] - C[k] > 0;
        toFront |= in >= 1;
        toBack |= in <= 2;
      }
      if (toFront) front.push_back(g);
      if (toBack) back.push_back(g);
    }
    const int f = Node(o, depth - 1, front, (k + 1) % 3);
    const int b = Node(o, depth - 1, back, (k + 1) % 3);
    nodes[size_t(id)].front = f;
    nodes[size_t(id)].back = b;
    return id;
  }
};

// ---- Sphere query with an unordered set -----------------------------------------

std::vector<int> SetWalk(const CBSPOrtho& t, const CVector& p, float radius) {
  std::vector<int> out;
  std::unordered_set<int> seen;
  std::vector<const CBSPOrthoNode*> stack;
  if (t.Root) stack.push_back(t.Root);
  while (!stack.empty()) {
    const CBSPOrthoNode* n = stack.back();
    stack.pop_back();
    if (n->Kind == ORTHO_SPLIT) {
      const float s = n->a * p.x + n->b * p.y + n->c * p.z + n->d;
      if (fabsf(s) <= radius) {
        if (n->Back) stack.push_back(n->Back);
        if (n->Front) stack.push_back(n->Front);
      } else if (s > radius) {
        if (n->Front) stack.push_back(n->Front);
      } else if (n->Back) {
        stack.push_back(n->Back);
      }
      continue;
    }
    for (CElement<int>* e = n->Faces->First; e; e = e->next)
      if (seen.insert(e->data).second) out.push_back(e->data);
  }
  return out;
}

// ---- Actualise beside a plain loop ------------------------------------------------

void PlainActualise(CObject3D* o, const CMatrix& M, const CMatrix& R, CVector* extent) {
  const CShortVertex* A = o->Keys[0];
  const CShortVertex* B = o->Keys[1];
  const float t = o->KeyRatio;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector P = (B[i].Stok - A[i].Stok) * t + A[i].Stok;
    const CVector N = (B[i].Norm - A[i].Norm) * t + A[i].Norm;
    o->Vertices[i].Calc = P * M;
    o->Vertices[i].NormCalc = CVector{N.x * R.m[0] + N.y * R.m[4] + N.z * R.m[8], N.x * R.m[1] + N.y * R.m[5] + N.z * R.m[9],
                                      N.x * R.m[2] + N.y * R.m[6] + N.z * R.m[10]};
  }
  CVector e{0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& s = o->Vertices[i].Stok;
    e.x = fmaxf(e.x, fabsf(s.x)), e.y = fmaxf(e.y, fabsf(s.y)), e.z = fmaxf(e.z, fabsf(s.z));
  }
  *extent = e;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& c = o->Faces[f];
    CVector n = o->Vertices[c.v0].NormCalc + o->Vertices[c.v1].NormCalc + o->Vertices[c.v2].NormCalc;
    n.Normalise();
    c.NormCalc = n;
    const CVector& a = o->Vertices[c.v0].Calc;
    const CVector& b = o->Vertices[c.v1].Calc;
    const CVector& d = o->Vertices[c.v2].Calc;
    const CVector m = (a + b + d) * 0.33333334f;
    c.mp0 = CVector2{m.x, m.y};
    c.mp1 = CVector2{m.z, fmaxf(fmaxf(a.x, b.x), d.x) - m.x};
    c.mp2 = CVector2{fmaxf(fmaxf(a.y, b.y), d.y) - m.y, fmaxf(fmaxf(a.z, b.z), d.z) - m.z};
  }
}

void Register() {
  for (int side : {158, 316}) {
    CObject3D* terrain = Terrain(side);
    const std::string size = side == 158 ? "50k" : "200k";
    const std::string ours = "orthobsp_groups_" + size, peer = "plain_groups_" + size;
    {
      CBSPOrtho t;
      t.BuildWithFigures(6, terrain);
      PlainTree p;
      p.Build(terrain, 6);
      if (t.Groups->Count() != int(p.groups.size()))
        fprintf(stderr, "orthobsp %s: %d groups, plain %zu\n", size.c_str(), t.Groups->Count(), p.groups.size());
    }
    benchmark::RegisterBenchmark(ours.c_str(), [terrain](benchmark::State& s) {
      for (auto _ : s) {
        CBSPOrtho t;
        t.BuildWithFigures(6, terrain);
        benchmark::DoNotOptimize(t.Root);
      }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(peer.c_str(), [terrain](benchmark::State& s) {
      for (auto _ : s) {
        PlainTree p;
        p.Build(terrain, 6);
        benchmark::DoNotOptimize(p.nodes.data());
      }
    })->Unit(benchmark::kMillisecond);
    AddPair("BuildWithFigures depth 6, terrain " + size + " faces, vs plain", ours, peer, 1.5);
  }

  // A sphere query returning about 5,000 faces of the 200k terrain.
  static CObject3D* terrain = Terrain(316);
  static CBSPOrtho* tree = new CBSPOrtho;
  tree->Build(12, terrain);
  static const CVector centre{158, 0, 158};
  static const float radius = 14;
  static CMatrix id;
  id.Id();
  const int faces = tree->GetFaceList(centre, radius, id, 0)->Count();
  if (int(SetWalk(*tree, centre, radius).size()) != faces) fprintf(stderr, "orthobsp query: the walks differ\n");
  printf("sphere query: %d faces\n", faces);
  benchmark::RegisterBenchmark("orthobsp_sphere_query", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(tree->GetFaceList(centre, radius, id, 0));
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("unordered_set_sphere_query", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(SetWalk(*tree, centre, radius));
  })->Unit(benchmark::kMicrosecond);
  AddPair("GetFaceList of ~5,000 faces vs an unordered_set walk", "orthobsp_sphere_query", "unordered_set_sphere_query",
          1.0);

  // Actualise: a million vertices blended between two keys.
  static CObject3D* mesh = Terrain(999);
  mesh->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    mesh->Keys[k] = new CShortVertex[size_t(mesh->nVertices)];
    for (int i = 0; i < mesh->nVertices; ++i) {
      mesh->Keys[k][i].Stok = mesh->Vertices[i].Stok + CVector{0, float(k), 0};
      mesh->Keys[k][i].Norm = CVector{0, 1, 0};
    }
  }
  mesh->Key1 = 0, mesh->Key2 = 1, mesh->KeyRatio = 0.25f;
  mesh->Rot = CVector{0, 30, 0};
  static CCollisionMesh* collision = new CCollisionMesh;
  collision->Object = mesh;
  benchmark::RegisterBenchmark("collisionmesh_actualise_1m", [](benchmark::State& s) {
    for (auto _ : s) collision->Actualise(0);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_actualise_1m", [](benchmark::State& s) {
    CMatrix R;
    R.Id();
    R.RotationDegre(mesh->Rot);
    CMatrix M = R;
    M.Translation(mesh->Coo);
    CVector extent;
    for (auto _ : s) {
      PlainActualise(mesh, M, R, &extent);
      benchmark::DoNotOptimize(extent);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("CCollisionMesh::Actualise, 1M vertices, two keys, vs a plain loop", "collisionmesh_actualise_1m",
          "plain_actualise_1m", 1.2);
}

BenchSetup setup(Register);

}  // namespace
