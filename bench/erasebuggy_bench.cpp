// Erasing faces that repeat an earlier face's directed edge, at about one
// million faces, beside a plain peer that finds the repeats through a
// std::unordered_set of directed edges and builds the same result.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/weld/buggyfaces.h"
#include "pairs.h"

namespace {

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

// A welded rolling height field of n x n quads (two triangles each, in row
// order) with one face in a hundred repeated further on: rotated, exactly,
// or folded over one of its edges. n = 704 gives 991,232 grid faces and
// 9,912 repeats, 1,001,144 faces in all.
CObject3D* Buggy(int n) {
  std::vector<CVector> p((n + 1) * (n + 1));
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) p[z * (n + 1) + x].Init((float)x, 2.0f * sinf(x * 0.05f) * cosf(z * 0.04f), (float)z);
  std::vector<int> tris;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
  const int grid = (int)tris.size() / 3;
  Lcg rng{68};
  std::vector<std::vector<int>> later(grid);
  for (int f = 0; f < grid; f += 100) {
    const int a = tris[3 * f], b = tris[3 * f + 1], c = tris[3 * f + 2];
    const int at = f + 1 + (int)(rng.Next() % (unsigned)(grid - f));  // inserted before face `at`
    const int kind = f / 100 % 3;
    const int fold = (c + 2) % (int)p.size();
    const std::vector<int> copy = kind == 0 ? std::vector<int>{b, c, a}
                                  : kind == 1 ? std::vector<int>{a, b, c}
                                              : std::vector<int>{a, b, fold};
    if (at < grid) later[at].insert(later[at].end(), copy.begin(), copy.end());
  }
  std::vector<int> all;
  all.reserve(tris.size() + (size_t)grid / 100 * 3 + 3);
  for (int f = 0; f < grid; ++f) {
    all.insert(all.end(), later[f].begin(), later[f].end());
    all.insert(all.end(), tris.begin() + 3 * f, tris.begin() + 3 * f + 3);
  }
  CObject3D* o = new CObject3D;
  o->Init((int)p.size(), (int)all.size() / 3);
  for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = p[i];
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Init(all[3 * f], all[3 * f + 1], all[3 * f + 2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// The peer: the same rule, a face goes when one of its directed edges was met
// in an earlier face, through the standard set; then the same result.
CObject3D* EraseWithStdSet(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  std::unordered_set<uint64_t> seen;
  seen.reserve((size_t)obj->nFaces * 3);
  auto key = [](int a, int b) { return (uint64_t)(uint32_t)a << 32 | (uint32_t)b; };
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const uint64_t e[3] = {key(f.v0, f.v1), key(f.v1, f.v2), key(f.v2, f.v0)};
    bool repeated = false;
    for (uint64_t k : e) repeated |= seen.count(k) != 0;
    for (uint64_t k : e) seen.insert(k);
    f.tag = repeated ? 0 : 1;
  }
  CObject3D* r = obj->DuplicateSelected2(1);
  if (!r) r = obj->Duplicate2();
  for (int i = 0; r && i < r->nFaces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  return r;
}

bool SameResult(const CObject3D* a, const CObject3D* b) {
  if (!a || !b || a->nFaces != b->nFaces || a->nVertices != b->nVertices) return false;
  for (int i = 0; i < a->nFaces; ++i) {
    const CFace &f = a->Faces[i], &g = b->Faces[i];
    if (f.v0 != g.v0 || f.v1 != g.v1 || f.v2 != g.v2 || f.tag != g.tag || f.tag2 != g.tag2) return false;
  }
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector &p = a->Vertices[i].Stok, &q = b->Vertices[i].Stok;
    if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
  }
  return true;
}

void Register() {
  CObject3D* source = Buggy(704);
  const std::string ours = "erase_buggy_faces/1M_faces", peer = "unordered_set_directed_edges/1M_faces";
  CObject3D* a = EraseBuggyFacesObject(source);
  CObject3D* b = EraseWithStdSet(source);
  const bool same = SameResult(a, b);
  const int kept = a ? a->nFaces : -1, peerKept = b ? b->nFaces : -1;
  DeleteObject(a);
  DeleteObject(b);
  auto run = [source, same, kept, peerKept](benchmark::State& s, CObject3D* (*erase)(CObject3D*)) {
    if (!same)
      s.SkipWithError(("kept " + std::to_string(kept) + " faces, the peer " + std::to_string(peerKept)).c_str());
    int faces = 0;
    for (auto _ : s) {
      if (!same) break;
      CObject3D* r = erase(source);
      faces = r->nFaces;
      DeleteObject(r);
    }
    s.counters["faces"] = source->nFaces;
    s.counters["kept"] = faces;
  };
  benchmark::RegisterBenchmark(ours.c_str(), [run](benchmark::State& s) { run(s, EraseBuggyFacesObject); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(peer.c_str(), [run](benchmark::State& s) { run(s, EraseWithStdSet); })
      ->Unit(benchmark::kMillisecond);
  AddPair("EraseBuggyFacesObject 1M faces vs std::unordered_set of directed edges", ours, peer, 1.2);
}

const BenchSetup setup(Register);

}  // namespace
