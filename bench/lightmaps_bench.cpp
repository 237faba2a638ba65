// The scene file's light-map section in its raw form: 64 pages of size factor 4
// at a light-map size of 128 (49,152 bytes of RGB texels each) read from disk,
// beside an fread of the same bytes; and read into the renderer's pages, beside
// an fread followed by the same page calls made directly.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: mkdtemp, unlink, rmdir

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/sceneio.h"

namespace {

const int kSize = 128;
const int kPages = 64;
const int kPageBytes = kSize * kSize * 3;  // factor 4: a side of 128 texels

char folder[] = "/tmp/velmora_lightmaps_bench_XXXXXX";
std::string sectionPath;

void RemoveFiles() {
  unlink(sectionPath.c_str());
  rmdir(folder);
}

// The section: S, the page count, then each page's factor and texels.
std::vector<unsigned char> Section() {
  std::vector<unsigned char> b;
  auto put = [&b](int v) {
    const unsigned char* p = (const unsigned char*)&v;
    b.insert(b.end(), p, p + 4);
  };
  put(kSize);
  put(kPages);
  unsigned x = 12345;
  for (int i = 0; i < kPages; ++i) {
    put(4);
    for (int k = 0; k < kPageBytes; ++k) {
      x = x * 1103515245u + 12345u;
      b.push_back((unsigned char)(x >> 16));
    }
  }
  return b;
}

void Register() {
  if (!mkdtemp(folder)) return;
  sectionPath = std::string(folder) + "/lightmaps.bin";
  atexit(RemoveFiles);
  const std::vector<unsigned char> bytes = Section();
  FILE* f = fopen(sectionPath.c_str(), "wb");
  if (!f) return;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (fclose(f) != 0 || !written) return;
  static const size_t size = bytes.size();

  InstallRecordingOnce();
  static C3DAPI* api = new C3DAPI;
  static QEL* scene = new QEL;
  scene->Renderer = api;
  scene->Header.LightmapsLayout = 5;
  scene->Header.PrecalcLayout = 3;
  // One precalculated copy whose faces name every page, so that all are uploaded.
  CObject3D* copy = new CObject3D;
  copy->Init(3, kPages);
  for (int i = 0; i < kPages; ++i) {
    copy->Faces[i].Init(0, 1, 2);
    copy->Faces[i].nL = copy->Faces[i].nLV = i;
  }
  scene->WorldParts[0] = copy;
  scene->nbWorld = 1;

  // Without a renderer the section is read and its pages checked, not uploaded.
  static QEL* bare = new QEL;
  bare->Renderer = nullptr;
  bare->Header.LightmapsLayout = 5;
  bare->Header.PrecalcLayout = 3;
  benchmark::RegisterBenchmark("lightmaps_read_v5_64x128", [](benchmark::State& s) {
    for (auto _ : s) {
      FILE* in = fopen(sectionPath.c_str(), "rb");
      SceneReader reader;
      reader.OpenFile(in);
      bool lit = true;
      SceneLightmapPages* pages = nullptr;
      SceneReadLightmaps(bare, &reader, &lit, &pages);
      SceneFreeLightmapPages(pages);
      if (in) fclose(in);
      if (reader.Failed() || reader.Left() != 0) s.SkipWithError(reader.Error());
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)size);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fread_same_bytes", [](benchmark::State& s) {
    std::vector<unsigned char> out(size);
    for (auto _ : s) {
      FILE* in = fopen(sectionPath.c_str(), "rb");
      if (!in || fread(out.data(), 1, size, in) != size) s.SkipWithError("read failed");
      if (in) fclose(in);
      benchmark::DoNotOptimize(out.data());
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)size);
  })->Unit(benchmark::kMillisecond);
  AddPair("Light-map section version 5 of 64 pages of factor 4 (S 128) read vs fread of the same bytes",
          "lightmaps_read_v5_64x128", "fread_same_bytes", 1.2);

  benchmark::RegisterBenchmark("lightmaps_read_v5_64x128_pages", [](benchmark::State& s) {
    for (auto _ : s) {
      FILE* in = fopen(sectionPath.c_str(), "rb");
      SceneReader reader;
      reader.OpenFile(in);
      bool lit = true;
      SceneLightmapPages* pages = nullptr;
      SceneReadLightmaps(scene, &reader, &lit, &pages);
      SceneLightmapsToRenderer(scene, pages);  // what the end of a load does
      if (in) fclose(in);
      if (reader.Failed() || !api->lightmaps || api->lightmaps->Count() != kPages) s.SkipWithError(reader.Error());
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)size);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fread_then_same_page_calls", [](benchmark::State& s) {
    std::vector<unsigned char> out(size);
    for (auto _ : s) {
      FILE* in = fopen(sectionPath.c_str(), "rb");
      if (!in || fread(out.data(), 1, size, in) != size) s.SkipWithError("read failed");
      if (in) fclose(in);
      api->ReleaseLightmaps();
      api->SetParams(35, 8);
      SetLightMapSize(kSize);
      api->BeginLightmapsCache3(0, 0, 0, 0, 0, 0, 0, 0, 0);
      for (int i = 0; i < kPages; ++i) {
        const int page = i == 0 ? 0 : api->CreateNewLightmap(4);
        api->PatchLightmapRGB(page, (char*)out.data() + 8 + (size_t)i * (4 + kPageBytes) + 4);
      }
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)size);
  })->Unit(benchmark::kMillisecond);
  AddPair("The same read into the renderer's pages vs fread and the same page calls",
          "lightmaps_read_v5_64x128_pages", "fread_then_same_page_calls", 1.2);
}

const BenchSetup setup(Register);

}  // namespace
