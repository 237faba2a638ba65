// Draw groups beside a plain sort: CreateMultiGroupFrom of a 500,000-face grid with
// 64 textures and two light maps a patch, against grouping the same faces by the
// same key with std::sort and writing the same index array, and against a plain
// build of the whole same buffer (vertices, light-map coordinates, indices and
// uploads) around that sort.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/vertexbuffer.h"

namespace {

constexpr int kQuadsX = 500, kQuadsY = 500;  // 500,000 faces
constexpr int kPatch = 10;                   // quads along a patch side
constexpr int kTextures = 64;
// Positions, colours, mapping, the light map in layout 6 and the second light map:
// the tag-split build of light-mapped scene geometry.
constexpr unsigned kFormat = 0x200687;

C3DAPI* group_api = nullptr;
CObject3D* group_mesh = nullptr;

void DropGroupInputs() {
  DeleteObject(group_mesh);
  group_mesh = nullptr;
  group_api->ReleaseLightmaps();
  if (TheClass3DAPI == group_api) TheClass3DAPI = nullptr;
  delete group_api;
  group_api = nullptr;
}

// One draw group of the peer: its key and its range of the index array.
struct PeerGroup {
  unsigned key;
  int start, end;
};

// The pages of the light-map list, in list order.
void Pages(const CList<CLightmap>* list, std::vector<unsigned>& pages) {
  pages.clear();
  if (!list) return;
  for (const CElement<CLightmap>* e = list->First; e; e = e->next) pages.push_back((unsigned)e->data.page);
}

// The page of light map i: light map 0 out of the list, page 0 without one.
unsigned PageOf(const std::vector<unsigned>& pages, int i) {
  if (pages.empty()) return 0;
  return pages[i >= 0 && (size_t)i < pages.size() ? (size_t)i : 0];
}

// Texture, light-map page, second light-map page and blending class of a face.
unsigned Key(const std::vector<unsigned>& pages, const CFace& f) {
  unsigned key = ((unsigned)(int)f.nT & 1023u) << 10;
  key += PageOf(pages, f.nL);
  key <<= 10;
  key += PageOf(pages, f.nLV);
  return key * 4 + f.ref;
}

bool Inside(int v, int n) { return v >= 0 && v < n; }

// Groups the faces by key, face order kept within a group, and writes their corners.
void PeerBuild(const CObject3D* o, const CList<CLightmap>* list, std::vector<int>& indices,
               std::vector<PeerGroup>& groups) {
  std::vector<unsigned> pages;
  Pages(list, pages);
  std::vector<uint64_t> order;
  order.reserve((size_t)o->nFaces);
  const int nv = o->nVertices;
  for (int j = 0; j < o->nFaces; ++j) {
    const CFace& f = o->Faces[j];
    if (!Inside(f.v0, nv) || !Inside(f.v1, nv) || !Inside(f.v2, nv)) continue;
    order.push_back((uint64_t)Key(pages, f) << 32 | (uint32_t)j);
  }
  std::sort(order.begin(), order.end());
  indices.resize(3 * order.size());
  groups.clear();
  int* out = indices.data();
  for (size_t k = 0; k < order.size(); ++k) {
    const unsigned key = (unsigned)(order[k] >> 32);
    if (groups.empty() || groups.back().key != key) groups.push_back({key, (int)(3 * k), (int)(3 * k)});
    const CFace& f = o->Faces[(uint32_t)order[k]];
    out[3 * k] = f.v0;
    out[3 * k + 1] = f.v1;
    out[3 * k + 2] = f.v2;
    groups.back().end = (int)(3 * k + 3);
  }
}

// The same buffer as the build, made the plain way around the same std::sort
// grouping: the vertices of the faces in vertex order written with the reduced
// record of light-mapped geometry, each face's light-map coordinates at its
// corners, then the sorted index array, through the same Init and uploads.
CVertexBuffer* PeerBufferBuild(const CObject3D* o, const CList<CLightmap>* list, std::vector<PeerGroup>& groups) {
  std::vector<const CLightmap*> maps;
  if (list)
    for (const CElement<CLightmap>* e = list->First; e; e = e->next) maps.push_back(&e->data);
  const int nv = o->nVertices;
  std::vector<int> remap(nv, -1);
  std::vector<uint64_t> order;
  order.reserve((size_t)o->nFaces);
  std::vector<unsigned> pages;
  Pages(list, pages);
  for (int j = 0; j < o->nFaces; ++j) {
    const CFace& f = o->Faces[j];
    if (!Inside(f.v0, nv) || !Inside(f.v1, nv) || !Inside(f.v2, nv)) continue;
    remap[f.v0] = remap[f.v1] = remap[f.v2] = 0;
    order.push_back((uint64_t)Key(pages, f) << 32 | (uint32_t)j);
  }
  int n = 0;
  for (int& r : remap)
    if (r == 0) r = n++;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = (int)kFormat;
  vb->Init(n, 3 * (int)order.size());
  for (int i = 0; i < nv; ++i) {
    if (remap[i] < 0) continue;
    const CVertex& v = o->Vertices[i];
    float* c = vb->colours + 4 * remap[i];
    c[0] = v.Diffuse.r, c[1] = v.Diffuse.g, c[2] = v.Diffuse.b, c[3] = 1;
    float* p = vb->positions + 3 * remap[i];
    p[0] = v.Stok.x, p[1] = v.Stok.y, p[2] = v.Stok.z;
    vb->texcoords0[2 * remap[i]] = v.Map.x;
    vb->texcoords0[2 * remap[i] + 1] = v.Map.y;
  }
  const float s = (float)SIZE_LIGHTMAPS / (float)TILE_LIGHTMAPS, q = 0.25f * s;
  auto atlas = [&](float* out, int index, const CFace& f) {
    const CLightmap* m = maps.empty() ? nullptr : maps[index >= 0 && (size_t)index < maps.size() ? index : 0];
    for (int corner : {f.v0, f.v1, f.v2}) {
      const CVector2& uv = o->Vertices[corner].Map2;
      float* t = out + 2 * remap[corner];
      t[0] = m ? uv.x * m->cellsX * q + m->cellX * q + m->tileX * s : 0;
      t[1] = m ? uv.y * m->cellsX * q + m->cellY * q + m->tileY * s : 0;
    }
  };
  for (int j = 0; j < o->nFaces; ++j) {
    const CFace& f = o->Faces[j];
    if (!Inside(f.v0, nv) || !Inside(f.v1, nv) || !Inside(f.v2, nv)) continue;
    atlas(vb->texcoords1, f.nL, f);
    atlas(vb->texcoords2, f.nLV, f);
  }
  vb->UnlockVertices();
  std::sort(order.begin(), order.end());
  groups.clear();
  int* out = vb->indices;
  for (size_t k = 0; k < order.size(); ++k) {
    const unsigned key = (unsigned)(order[k] >> 32);
    if (groups.empty() || groups.back().key != key) groups.push_back({key, (int)(3 * k), (int)(3 * k)});
    const CFace& f = o->Faces[(uint32_t)order[k]];
    out[3 * k] = remap[f.v0];
    out[3 * k + 1] = remap[f.v1];
    out[3 * k + 2] = remap[f.v2];
    groups.back().end = (int)(3 * k + 3);
  }
  vb->UnlockIndices();
  return vb;
}

// A grid of kQuadsX x kQuadsY quads cut into patches of kPatch x kPatch quads; each
// patch has a texture and its own two light maps. Faces are shuffled, except that
// the first face of every key comes first in key order, so that the key list of the
// build meets the keys in ascending order and holds one group a key.
CObject3D* Grid(C3DAPI* api) {
  const int px = kQuadsX / kPatch, py = kQuadsY / kPatch;
  std::vector<int> first_map(px * py);
  for (int& m : first_map) {
    m = api->CreateNewLightmap();
    if (m < 0 || api->CreateNewLightmap() != m + 1) {
      fprintf(stderr, "drawgroups_bench: light-map atlas refused a light map\n");
      abort();
    }
  }
  std::mt19937 rng(20261217);
  std::vector<short> texture(px * py);
  for (short& t : texture) t = (short)(rng() % kTextures);

  const int vx = kQuadsX + 1, vy = kQuadsY + 1;
  CObject3D* o = new CObject3D;
  o->Init(vx * vy, 2 * kQuadsX * kQuadsY);
  for (int y = 0; y < vy; ++y) {
    for (int x = 0; x < vx; ++x) {
      CVertex& v = o->Vertices[y * vx + x];
      v.Stok.Init((float)x, 0.01f * (float)((x * 7 + y * 13) % 17), (float)y);
      v.Map.Init((float)x / 8, (float)y / 8);
      v.Map2.Init((float)(x % kPatch) / kPatch, (float)(y % kPatch) / kPatch);
      v.Diffuse.Init(0.5f, 0.75f, 1, 1);
    }
  }
  std::vector<CFace> faces(o->Faces, o->Faces + o->nFaces);
  for (int y = 0, j = 0; y < kQuadsY; ++y) {
    for (int x = 0; x < kQuadsX; ++x) {
      const int a = y * vx + x, patch = y / kPatch * px + x / kPatch;
      for (int half = 0; half < 2; ++half, ++j) {
        CFace& f = faces[j];
        if (half == 0)
          f.Init(a, a + vx, a + 1);
        else
          f.Init(a + 1, a + vx, a + vx + 1);
        f.nT = texture[patch];
        f.nL = first_map[patch];
        f.nLV = first_map[patch] + 1;
        f.ref = 0;
        f.tag = 0;
      }
    }
  }
  std::shuffle(faces.begin(), faces.end(), rng);

  std::vector<unsigned> pages;
  Pages(api->lightmaps, pages);
  std::vector<std::pair<unsigned, int>> firsts;  // (key, face) of each key's first face
  std::vector<unsigned> seen;
  for (int j = 0; j < (int)faces.size(); ++j) {
    const unsigned key = Key(pages, faces[j]);
    auto at = std::lower_bound(seen.begin(), seen.end(), key);
    if (at != seen.end() && *at == key) continue;
    seen.insert(at, key);
    firsts.push_back({key, j});
  }
  std::sort(firsts.begin(), firsts.end());
  std::vector<char> leading(faces.size(), 0);
  int j = 0;
  for (const auto& k : firsts) {
    o->Faces[j++] = faces[k.second];
    leading[k.second] = 1;
  }
  for (size_t k = 0; k < faces.size(); ++k)
    if (!leading[k]) o->Faces[j++] = faces[k];
  return o;
}

// Our build and the peer's give the same index array and group ranges, or the run stops.
void CheckSame(C3DAPI* api, CObject3D* o) {
  CVertexBuffer* vb = api->CreateMultiGroupFrom(o, kFormat);
  std::vector<int> indices;
  std::vector<PeerGroup> groups;
  PeerBuild(o, api->lightmaps, indices, groups);
  const char* fault = nullptr;
  if (!vb)
    fault = "CreateMultiGroupFrom gave no buffer";
  else if (vb->index_count != (int)indices.size() || !std::equal(indices.begin(), indices.end(), vb->indices))
    fault = "index arrays differ";
  else if (vb->groups.Count() != (int)groups.size())
    fault = "group counts differ";
  else {
    size_t g = 0;
    for (CElement<CIndicesSE>* e = vb->groups.First; e && !fault; e = e->next, ++g) {
      const CIndicesSE& r = e->data;
      const unsigned key = groups[g].key;
      if (r.IndexStart != groups[g].start || r.IndexEnd != groups[g].end || r.nT != (short)(key >> 22) ||
          r.nL != (short)((key >> 12) & 1023u) || r.nLV != (short)((key >> 2) & 1023u))
        fault = "group ranges or keys differ";
    }
  }
  std::vector<PeerGroup> full_groups;
  CVertexBuffer* full = PeerBufferBuild(o, api->lightmaps, full_groups);
  if (!fault) {
    const size_t n = (size_t)vb->vertex_count;
    auto same = [](const float* a, const float* b, size_t k) { return a && b && memcmp(a, b, k * sizeof(float)) == 0; };
    if (full->vertex_count != vb->vertex_count || full->index_count != vb->index_count ||
        memcmp(full->indices, vb->indices, sizeof(int) * (size_t)vb->index_count) != 0 ||
        !same(full->positions, vb->positions, 3 * n) || !same(full->colours, vb->colours, 4 * n) ||
        !same(full->texcoords0, vb->texcoords0, 2 * n) || !same(full->texcoords1, vb->texcoords1, 2 * n) ||
        !same(full->texcoords2, vb->texcoords2, 2 * n) || full_groups.size() != groups.size())
      fault = "the buffers of the build and of the plain sorted build differ";
  }
  DELETEVERTEXBUFFER(full);
  if (fault) {
    fprintf(stderr, "drawgroups_bench: %s (ours %d indices, %d groups; peer %zu indices, %zu groups)\n", fault,
            vb ? vb->index_count : 0, vb ? vb->groups.Count() : 0, indices.size(), groups.size());
    abort();
  }
  DELETEVERTEXBUFFER(vb);
  DuzodClearLog();
}

void Register() {
  InstallRecordingOnce();
  DuzodClearLog();

  const int saved_size = SIZE_LIGHTMAPS;
  SetLightMapSize(16);  // 64 light maps of 4 x 4 cells a page
  C3DAPI* api = group_api = new C3DAPI;
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  CObject3D* o = group_mesh = Grid(api);
  atexit(DropGroupInputs);
  CheckSame(api, o);
  SetLightMapSize(saved_size);

  benchmark::RegisterBenchmark("create_multi_group_from/500k_faces", [api, o](benchmark::State& s) {
    const int saved = SIZE_LIGHTMAPS;
    SetLightMapSize(16);
    for (auto _ : s) {
      CVertexBuffer* vb = api->CreateMultiGroupFrom(o, kFormat);
      benchmark::DoNotOptimize(vb->indices);
      DELETEVERTEXBUFFER(vb);
      DuzodClearLog();
    }
    SetLightMapSize(saved);
    s.SetItemsProcessed((int64_t)s.iterations() * o->nFaces);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std_sort_grouping/500k_faces", [api, o](benchmark::State& s) {
    for (auto _ : s) {
      std::vector<int> indices;
      std::vector<PeerGroup> groups;
      PeerBuild(o, api->lightmaps, indices, groups);
      benchmark::DoNotOptimize(indices.data());
      benchmark::ClobberMemory();
    }
    s.SetItemsProcessed((int64_t)s.iterations() * o->nFaces);
  })->Unit(benchmark::kMillisecond);
  AddPair("CreateMultiGroupFrom 500k faces vs std::sort grouping", "create_multi_group_from/500k_faces",
          "std_sort_grouping/500k_faces", 1.5);
  benchmark::RegisterBenchmark("std_sort_buffer/500k_faces", [api, o](benchmark::State& s) {
    const int saved = SIZE_LIGHTMAPS;
    SetLightMapSize(16);
    for (auto _ : s) {
      std::vector<PeerGroup> groups;
      CVertexBuffer* vb = PeerBufferBuild(o, api->lightmaps, groups);
      benchmark::DoNotOptimize(vb->indices);
      DELETEVERTEXBUFFER(vb);
      DuzodClearLog();
    }
    SetLightMapSize(saved);
    s.SetItemsProcessed((int64_t)s.iterations() * o->nFaces);
  })->Unit(benchmark::kMillisecond);
  AddPair("CreateMultiGroupFrom 500k faces vs std::sort build of the same buffer",
          "create_multi_group_from/500k_faces", "std_sort_buffer/500k_faces", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
