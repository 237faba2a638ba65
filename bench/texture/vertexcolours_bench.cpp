// Vertex-colour atlases of 200,000 faces: the packed form beside stb_rect_pack
// placing the same 2 x 2 tiles at the same atlas width followed by a plain
// fill of the tiles and the mapping. Both outputs are checked before timing:
// every corner's texel holds its colour and no two faces share a texel.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/transfer/vertexcolours.h"
#include "pairs.h"
#include "stb_rect_pack.h"

namespace vcolours_bench {

const int kFaces = 200000;

// n separate coloured triangles.
CObject3D* VbSoup(int n) {
  CObject3D* o = new CObject3D;
  o->Init(3 * n, n);
  for (int i = 0; i < n; ++i) {
    o->Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
    for (int j = 0; j < 3; ++j) {
      CVertex& v = o->Vertices[3 * i + j];
      v.Stok.Init((float)i, (float)j, 0.0f);
      v.SetDiffuse((float)((i * 7 + j * 50) % 256) / 255.0f, (float)((i / 3 + j * 90) % 256) / 255.0f,
                   (float)((i * 13 + 5) % 256) / 255.0f, 1.0f);
    }
  }
  o->SetFaces();
  return o;
}

unsigned char VbByte(float c) { return (unsigned char)(int)(c * 255.0f); }

// Empty when every corner reads its colour through its vertex's mapping and
// no texel serves two corners.
std::string VbCheck(const CObject3D* o, const unsigned char* px, int w, int h) {
  std::vector<char> used((size_t)w * h, 0);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVertex& p = o->Vertices[v];
      const int x = (int)(p.Map.x * w), y = (int)(p.Map.y * h);
      if (x < 0 || y < 0 || x >= w || y >= h) return "a corner outside the atlas";
      if (used[(size_t)y * w + x]++) return "two corners on one texel";
      const unsigned char* t = px + ((size_t)y * w + x) * 4;
      if (t[0] != VbByte(p.Diffuse.r) || t[1] != VbByte(p.Diffuse.g) || t[2] != VbByte(p.Diffuse.b) || t[3] != 255)
        return "a corner texel without its colour";
    }
  }
  return "";
}

// The peer: stb places the tiles at the given width, then the atlas is filled
// black, the tiles written and the corners mapped (soup vertices are a
// corner each, so the vertex mapping is the corner's pair).
unsigned char* VbStb(CObject3D* o, int width, int* height, std::vector<stbrp_node>& nodes,
                     std::vector<stbrp_rect>& rects) {
  const int n = o->nFaces;
  for (int i = 0; i < n; ++i) rects[i] = {i, 2, 2, 0, 0, 0};
  stbrp_context ctx;
  stbrp_init_target(&ctx, width, 1 << 30, nodes.data(), width);
  stbrp_pack_rects(&ctx, rects.data(), n);
  int H = 0;
  for (const stbrp_rect& r : rects)
    if (r.y + 2 > H) H = r.y + 2;
  H = (H + 127) / 128 * 128;
  const size_t bytes = (size_t)width * H * 4;
  unsigned char* px = static_cast<unsigned char*>(malloc(bytes));
  for (size_t p = 0; p < bytes; p += 4) px[p] = 0, px[p + 1] = 0, px[p + 2] = 0, px[p + 3] = 255;
  const float fw = (float)width, fh = (float)H;
  for (const stbrp_rect& r : rects) {
    CFace& f = o->Faces[r.id];
    CVertex* v[3] = {&o->Vertices[f.v0], &o->Vertices[f.v1], &o->Vertices[f.v2]};
    unsigned char* row0 = px + ((size_t)r.y * width + r.x) * 4;
    unsigned char* row1 = row0 + (size_t)width * 4;
    unsigned char* at[3] = {row0, row0 + 4, row1};
    for (int k = 0; k < 3; ++k) {
      at[k][0] = VbByte(v[k]->Diffuse.r), at[k][1] = VbByte(v[k]->Diffuse.g), at[k][2] = VbByte(v[k]->Diffuse.b);
      at[k][3] = 255;
    }
    row1[4] = (unsigned char)(int)((v[0]->Diffuse.r + v[1]->Diffuse.r + v[2]->Diffuse.r) * 85.0f);
    row1[5] = (unsigned char)(int)((v[0]->Diffuse.g + v[1]->Diffuse.g + v[2]->Diffuse.g) * 85.0f);
    row1[6] = (unsigned char)(int)((v[0]->Diffuse.b + v[1]->Diffuse.b + v[2]->Diffuse.b) * 85.0f);
    row1[7] = 255;
    f.mp0.Init((r.x + 0.5f) / fw, (r.y + 0.5f) / fh);
    f.mp1.Init((r.x + 1.5f) / fw, (r.y + 0.5f) / fh);
    f.mp2.Init((r.x + 0.5f) / fw, (r.y + 1.5f) / fh);
    v[0]->Map = f.mp0, v[1]->Map = f.mp1, v[2]->Map = f.mp2;
    f.nT = 0;
  }
  *height = H;
  return px;
}

void Register() {
  benchmark::RegisterBenchmark("GenerateTextureFromVerticesColorImageDatas/200000",
                               [](benchmark::State& s) {
                                 CObject3D* o = VbSoup(kFaces);
                                 IMAGE_DATAS out = {};
                                 GenerateTextureFromVerticesColorImageDatas(o, &out);
                                 const std::string fault = VbCheck(o, out.data, out.width, out.height);
                                 s.counters["width"] = out.width;
                                 s.counters["height"] = out.height;
                                 free(out.data);
                                 if (!fault.empty()) {
                                   s.SkipWithError(fault.c_str());
                                   DeleteObject(o);
                                   return;
                                 }
                                 for (auto _ : s) {
                                   GenerateTextureFromVerticesColorImageDatas(o, &out);
                                   free(out.data);
                                 }
                                 DeleteObject(o);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("stbrp_pack_rects_and_fill/200000",
                               [](benchmark::State& s) {
                                 CObject3D* o = VbSoup(kFaces);
                                 IMAGE_DATAS ours = {};
                                 GenerateTextureFromVerticesColorImageDatas(o, &ours);
                                 const int width = ours.width;
                                 free(ours.data);
                                 std::vector<stbrp_node> nodes(width);
                                 std::vector<stbrp_rect> rects(kFaces);
                                 int H = 0;
                                 unsigned char* px = VbStb(o, width, &H, nodes, rects);
                                 const std::string fault = VbCheck(o, px, width, H);
                                 s.counters["width"] = width;
                                 s.counters["height"] = H;
                                 free(px);
                                 if (!fault.empty()) {
                                   s.SkipWithError(fault.c_str());
                                   DeleteObject(o);
                                   return;
                                 }
                                 for (auto _ : s) free(VbStb(o, width, &H, nodes, rects));
                                 DeleteObject(o);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("GenerateTextureFromVerticesColorImageDatas of 200,000 faces vs stbrp_pack_rects and a plain fill",
          "GenerateTextureFromVerticesColorImageDatas/200000/real_time", "stbrp_pack_rects_and_fill/200000/real_time",
          1.5);
}
const BenchSetup setup(Register);

}  // namespace vcolours_bench
