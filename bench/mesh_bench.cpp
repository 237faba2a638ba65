// Mesh operations beside a plain peer on the same mesh: the ordering along the
// longest axis against std::stable_sort of the same keys, and the normal pass
// against a single-pass reference without the robust corner choice; the normal
// pairs are timed only once both sides' face and vertex normals agree within a
// printed tolerance.
#include <benchmark/benchmark.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

// A small generator of our own so that the mesh is the same on every run.
struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

// A rolling height field of (n + 1) x (n + 1) vertices and 2 n^2 faces (n = 708:
// 1,002,528 faces), longer along x than along z. With scramble the faces come in
// a random order, as an imported mesh's often do.
CObject3D* Terrain(bool scramble, int n = 708) {
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), 2 * n * n);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float fx = 1.5f * (float)x, fz = (float)z;
      o->Vertices[z * (n + 1) + x].Stok.Init(fx, 3.0f * sinf(fx * 0.05f) * cosf(fz * 0.03f), fz);
    }
  std::vector<int> order(o->nFaces / 2);
  for (int i = 0; i < (int)order.size(); ++i) order[i] = i;
  if (scramble) {
    Lcg rng{3};
    for (int i = (int)order.size() - 1; i > 0; --i) std::swap(order[i], order[rng.Next() % (unsigned)(i + 1)]);
  }
  for (int q = 0; q < (int)order.size(); ++q) {
    const int x = order[q] % n, z = order[q] / n;
    const int a = z * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
    o->Faces[2 * q].Init(a, b, c);
    o->Faces[2 * q + 1].Init(a, c, d);
  }
  o->SetFaces();
  return o;
}

inline CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline void Unit(CVector& v) {
  const float s = v.x * v.x + v.y * v.y + v.z * v.z;
  if (s < FLT_MIN) {
    v.Init(0, 0, 0);
    return;
  }
  v *= 1.0f / sqrtf(s);
}

// The peer of CalculateNormals(-1): the unit (P2 - P0) x (P1 - P0) of every face
// added to its corners in one pass, then the vertex normals made unit.
void ReferenceNormals(CObject3D* o) {
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) V[i].Norm.Init(0, 0, 0);
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    const CVector& p0 = V[f.v0].Stok;
    f.Norm = Cross(V[f.v2].Stok - p0, V[f.v1].Stok - p0);
    Unit(f.Norm);
    V[f.v0].Norm += f.Norm;
    V[f.v1].Norm += f.Norm;
    V[f.v2].Norm += f.Norm;
  }
  for (int i = 0; i < o->nVertices; ++i) Unit(V[i].Norm);
}

// Whether CalculateNormals(-1) and the reference give the mesh the same face and
// vertex normals, component by component within 1e-5 (the corner choice changes
// only the rounding); the largest difference is printed.
bool SameNormals(const CObject3D* mesh, const std::string& label) {
  CObject3D* a = const_cast<CObject3D*>(mesh)->Duplicate2();
  CObject3D* b = const_cast<CObject3D*>(mesh)->Duplicate2();
  a->CalculateNormals(-1);
  ReferenceNormals(b);
  const float tolerance = 1e-5f;
  float far = 0;
  auto compare = [&far](const CVector& x, const CVector& y) {
    const float d = std::max({fabsf(x.x - y.x), fabsf(x.y - y.y), fabsf(x.z - y.z)});
    far = d > far || d != d ? d : far;  // NaN sticks
  };
  for (int i = 0; i < a->nFaces; ++i) compare(a->Faces[i].Norm, b->Faces[i].Norm);
  for (int i = 0; i < a->nVertices; ++i) compare(a->Vertices[i].Norm, b->Vertices[i].Norm);
  DeleteObject(a);
  DeleteObject(b);
  const bool same = far <= tolerance;
  printf("normals check %s: face and vertex normals differ by at most %.2g per component (tolerance %.0e)%s\n",
         label.c_str(), far, tolerance, same ? "" : ": not timed");
  return same;
}

struct Keyed {
  float key;
  int index;
};

// New records left to fill, on huge pages where they can be (as ReorderY does).
template <class T>
T* NewArray(int n) {
  T* a = new T[n];
  const uintptr_t huge = (uintptr_t)2 << 20, size = sizeof(T) * (size_t)n;
  if (size >= 2 * huge) {
    const uintptr_t lo = ((uintptr_t)a + huge - 1) & ~(huge - 1), hi = ((uintptr_t)a + size) & ~(huge - 1);
    if (hi > lo) madvise((void*)lo, hi - lo, MADV_HUGEPAGE);
  }
  return a;
}

// The face keys and vertex coordinates along x (the terrain's longest axis),
// each stably sorted.
void SortedKeys(const CObject3D* o, std::vector<Keyed>& faces, std::vector<Keyed>& vertices) {
  const CVertex* V = o->Vertices;
  faces.resize(o->nFaces);
  vertices.resize(o->nVertices);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    faces[i] = {(V[f.v1].Stok.x + V[f.v0].Stok.x + V[f.v2].Stok.x) * 0.33333334f, i};
  }
  for (int i = 0; i < o->nVertices; ++i) vertices[i] = {V[i].Stok.x, i};
  auto byKey = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
  std::stable_sort(faces.begin(), faces.end(), byKey);
  std::stable_sort(vertices.begin(), vertices.end(), byKey);
}

// The peer of ReorderY doing the whole job: sorted keys, then the records moved
// into new arrays in that order with the faces' corners renumbered.
void StableSortReorder(CObject3D* o) {
  std::vector<Keyed> faces, vertices;
  SortedKeys(o, faces, vertices);
  const int nv = o->nVertices, nf = o->nFaces;
  std::vector<int> vertexAt(nv);
  CVertex* V = NewArray<CVertex>(nv);
  for (int k = 0; k < nv; ++k) {
    vertexAt[vertices[k].index] = k;
    V[k] = o->Vertices[vertices[k].index];
  }
  CFace* F = NewArray<CFace>(nf);
  for (int k = 0; k < nf; ++k) {
    CFace& f = F[k];
    f = o->Faces[faces[k].index];
    f.coef = faces[k].key;
    f.v0 = vertexAt[f.v0], f.v1 = vertexAt[f.v1], f.v2 = vertexAt[f.v2];
    f.v[0] = V + f.v0, f.v[1] = V + f.v1, f.v[2] = V + f.v2;
  }
  delete[] o->Vertices;
  delete[] o->Faces;
  o->Vertices = V;
  o->Faces = F;
}

// Restores a working copy to the scrambled source outside the timing.
void Restore(benchmark::State& s, CObject3D* o, const CObject3D* source) {
  s.PauseTiming();
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  memcpy(static_cast<void*>(o->Faces), source->Faces, sizeof(CFace) * source->nFaces);
  s.ResumeTiming();
}

void Register() {
  // Ordering, from the same scrambled mesh every iteration: ours against the same
  // reordering built on std::stable_sort of the same keys, and against that sort
  // alone (which moves no record).
  CObject3D* source = Terrain(true);
  benchmark::RegisterBenchmark("mesh_reorder_y/1M_faces", [source](benchmark::State& s) {
    CObject3D* o = source->Duplicate2();
    for (auto _ : s) {
      Restore(s, o, source);
      benchmark::DoNotOptimize(o->ReorderY());
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std_stable_sort_reorder/1M_faces", [source](benchmark::State& s) {
    CObject3D* o = source->Duplicate2();
    for (auto _ : s) {
      Restore(s, o, source);
      StableSortReorder(o);
      benchmark::DoNotOptimize(o->Faces);
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std_stable_sort_keys_only/1M_faces", [source](benchmark::State& s) {
    std::vector<Keyed> faces, vertices;
    for (auto _ : s) {
      SortedKeys(source, faces, vertices);
      benchmark::DoNotOptimize(faces.data());
      benchmark::DoNotOptimize(vertices.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("ReorderY 1M faces vs stable_sort reordering", "mesh_reorder_y/1M_faces",
          "std_stable_sort_reorder/1M_faces", 0.5);
  AddPair("ReorderY 1M faces vs stable_sort of the keys only", "mesh_reorder_y/1M_faces",
          "std_stable_sort_keys_only/1M_faces", 0.5);

  // Normals of the same mesh in its generated order.
  CObject3D* terrain = Terrain(false);
  if (SameNormals(terrain, "1M faces")) {
    benchmark::RegisterBenchmark("mesh_calculate_normals/1M_faces", [terrain](benchmark::State& s) {
      for (auto _ : s) terrain->CalculateNormals(-1);
      benchmark::DoNotOptimize(terrain->Vertices[0].Norm);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reference_normals/1M_faces", [terrain](benchmark::State& s) {
      for (auto _ : s) ReferenceNormals(terrain);
      benchmark::DoNotOptimize(terrain->Vertices[0].Norm);
    })->Unit(benchmark::kMillisecond);
    AddPair("CalculateNormals(-1) 1M faces vs single-pass reference", "mesh_calculate_normals/1M_faces",
            "reference_normals/1M_faces", 1.2);
  }

  // Normals with the faces in random order.
  for (int n : {708, 1415}) {
    CObject3D* mesh = Terrain(true, n);
    const std::string size = n == 708 ? "1M" : "4M";
    const std::string ours = "mesh_calculate_normals_random_order/" + size + "_faces";
    const std::string peer = "reference_normals_random_order/" + size + "_faces";
    if (!SameNormals(mesh, size + " faces in random order")) continue;
    benchmark::RegisterBenchmark(ours.c_str(), [mesh](benchmark::State& s) {
      for (auto _ : s) mesh->CalculateNormals(-1);
      benchmark::DoNotOptimize(mesh->Vertices[0].Norm);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(peer.c_str(), [mesh](benchmark::State& s) {
      for (auto _ : s) ReferenceNormals(mesh);
      benchmark::DoNotOptimize(mesh->Vertices[0].Norm);
    })->Unit(benchmark::kMillisecond);
    AddPair("CalculateNormals(-1) " + size + " faces in random order vs single-pass reference", ours, peer, 1.1);
  }
}

const BenchSetup setup(Register);

}  // namespace
