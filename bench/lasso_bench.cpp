// The live lasso: DrawSelectedVerticesLasso tagging the current object of 1M
// vertices with a 2,000-point outline (the region and markers not drawn, as
// with DONT_DRAW_REGION_SELECT), beside a reference that places the vertices,
// sorts the crossings of each row of the outline once and tests each projected
// vertex by binary search. Both tag the same vertices, checked before timing;
// the first call of each is timed once and printed.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "elapsed.h"
#include "editor/selection/handlers.h"     // Required for: DrawSelectedVerticesLasso()
#include "editor/selection/shapes.h"       // Required for: ShapeProject()
#include "editor/state/extra_input.h"      // Required for: SELECTION_MAPPEREDIT
#include "editor/state/extra_modes.h"      // Required for: FILTER_CULLING
#include "editor/state/extra_overlays.h"   // Required for: DONT_DRAW_REGION_SELECT, SELECTION_FACES_QUADSELECT
#include "editor/state/view.h"             // Required for: LASTQ
#include "editor/text/editinput.h"         // Required for: RENDERX, RENDERY
#include "editor/viewport/voidselection.h"  // Required for: LASSO, nLASSO
#include "foundation/globals.h"            // Required for: Camera, MVIEW
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "view_placement.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace lasso_bench {

const int kSide = 1000;     // 1000 x 1000 vertices
const int kPoints = 2000;   // outline points

// A grid of loose vertices in x-y, one unit apart, at the origin.
CObject3D* Grid() {
  CObject3D* o = new CObject3D;
  o->Init(kSide * kSide, 0);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) o->Vertices[i * kSide + j].Stok.Init((float)j, (float)i, 0);
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Status = 0;
  return o;
}

// A wavy star over the middle of the 640 x 480 view.
std::vector<int> Outline() {
  std::vector<int> p;
  for (int k = 0; k < kPoints; ++k) {
    const float a = (float)k * 6.2831853f / kPoints;
    const float r = 170.0f + 50.0f * sinf(25.0f * a) + 10.0f * sinf(173.0f * a);
    p.push_back((int)(320.0f + r * cosf(a)));
    p.push_back((int)(240.0f + r * sinf(a)));
  }
  return p;
}

// The editor's scene holds the grid as its current object while a benchmark
// runs, the view facing it and the outline in LASSO; all put back afterwards.
class Setting {
 public:
  Setting(CObject3D* grid, const std::vector<int>& outline) {
    StartEditorSceneOnce();
    world0_ = Scene.World[0];
    tree0_ = Scene.WorldTrees[0];
    count_ = Scene.nbWorld;
    Scene.World[0] = grid;
    Scene.WorldTrees[0] = nullptr;
    if (Scene.nbWorld < 1) Scene.nbWorld = 1;
    Scene.Focus = 0;
    TOGGLE_ADDED = 0;
    LASTQ = 0;
    FILTER_CULLING = 0;
    SELECTION_MAPPEREDIT = SELECTION_FACES_QUADSELECT = 0;
    DONT_DRAW_REGION_SELECT = 1;
    const CVector target = {kSide / 2.0f, kSide / 2.0f, 0};
    const CVector dir = {0, 0, 900};
    PlaceBenchView(target, dir);
    nLASSO = kPoints;
    for (int k = 0; k < kPoints; ++k) {
      LASSO[k][0] = outline[(size_t)(2 * k)];
      LASSO[k][1] = outline[(size_t)(2 * k + 1)];
    }
  }
  ~Setting() {
    Scene.World[0] = world0_;
    Scene.WorldTrees[0] = tree0_;
    Scene.nbWorld = count_;
    nLASSO = 0;
    DONT_DRAW_REGION_SELECT = 0;
  }

 private:
  CObject3D* world0_ = nullptr;
  CTree* tree0_ = nullptr;
  int count_ = 0;
};

// The reference: rows' crossings (half-open edges, truncated x) sorted once,
// then for each placed vertex a binary search in its row.
int ReferenceLasso(CObject3D* o, const std::vector<int>& outline) {
  o->Calculate();
  int top = outline[1], bottom = outline[1];
  for (int k = 1; k < kPoints; ++k) {
    top = std::min(top, outline[(size_t)(2 * k + 1)]);
    bottom = std::max(bottom, outline[(size_t)(2 * k + 1)]);
  }
  const int rows = bottom - top;
  std::vector<int> start((size_t)rows + 1, 0), xs;
  for (int y = top; y < bottom; ++y) {
    start[(size_t)(y - top)] = (int)xs.size();
    for (int i = 0; i < kPoints; ++i) {
      const int j = (i + 1) % kPoints;
      long long xa = outline[(size_t)(2 * i)], ya = outline[(size_t)(2 * i + 1)];
      long long xb = outline[(size_t)(2 * j)], yb = outline[(size_t)(2 * j + 1)];
      if (yb < ya) std::swap(xa, xb), std::swap(ya, yb);
      if (ya <= y && y < yb) xs.push_back((int)(xa + (xb - xa) * (y - ya) / (yb - ya)));
    }
    std::sort(xs.begin() + start[(size_t)(y - top)], xs.end());
  }
  start[(size_t)rows] = (int)xs.size();
  int tagged = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    float sx, sy;
    ShapeProject(v.Calc, &sx, &sy);
    bool in = false;
    if (isfinite(sx) && sy > -2147483648.0f && sy < 2147483647.0f) {
      const long long r = (long long)(int)sy - top;
      if (r >= 0 && r < rows) {
        const int* b = xs.data() + start[(size_t)r];
        const int* e = xs.data() + start[(size_t)r + 1];
        const int* at = std::lower_bound(b, e, sx, [](int c, float x) { return (float)c < x; });
        const long long k = at - b;
        in = (k & 1) && at != e && sx < (float)*at;
      }
    }
    v.tag = in ? 1 : 0;
    tagged += v.tag;
  }
  return tagged;
}

int Ours(const std::vector<int>& outline) {
  DrawSelectedVerticesLasso(0, 0, outline[(size_t)(2 * kPoints - 2)], outline[(size_t)(2 * kPoints - 1)]);
  return nLASSO;
}

void Register() {
  CObject3D* grid = Grid();
  const std::vector<int> outline = Outline();
  {
    Setting setting(grid, outline);
    auto start = std::chrono::steady_clock::now();
    Ours(outline);
    const double oursFirst = MillisSince(start);
    if (nLASSO != kPoints) {
      fprintf(stderr, "lasso: the outline grew to %d points\n", nLASSO);
      abort();
    }
    std::vector<int> tags((size_t)grid->nVertices);
    int oursTagged = 0;
    for (int i = 0; i < grid->nVertices; ++i) oursTagged += (tags[(size_t)i] = grid->Vertices[i].tag);
    start = std::chrono::steady_clock::now();
    const int peerTagged = ReferenceLasso(grid, outline);
    const double peerFirst = MillisSince(start);
    int differ = 0;
    for (int i = 0; i < grid->nVertices; ++i) differ += tags[(size_t)i] != grid->Vertices[i].tag;
    if (differ != 0 || oursTagged != peerTagged || oursTagged == 0 || oursTagged == grid->nVertices) {
      fprintf(stderr, "lasso: %d and %d vertices tagged, %d differ\n", oursTagged, peerTagged, differ);
      abort();
    }
    printf("live lasso, first call: DrawSelectedVerticesLasso %.2f ms, sorted rows + binary search %.2f ms"
           " (%d of %d vertices tagged)\n", oursFirst, peerFirst, oursTagged, grid->nVertices);
  }
  benchmark::RegisterBenchmark("drawselectedverticeslasso_1m_vertices", [grid, outline](benchmark::State& s) {
    Setting setting(grid, outline);
    for (auto _ : s) benchmark::DoNotOptimize(Ours(outline));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sorted_rows_lasso_1m_vertices", [grid, outline](benchmark::State& s) {
    Setting setting(grid, outline);
    for (auto _ : s) benchmark::DoNotOptimize(ReferenceLasso(grid, outline));
  })->Unit(benchmark::kMillisecond);
  AddPair("DrawSelectedVerticesLasso, 1M vertices and a 2,000-point lasso vs sorted rows + binary search",
          "drawselectedverticeslasso_1m_vertices", "sorted_rows_lasso_1m_vertices", 1.5);
}

BenchSetup setup(Register);

}  // namespace lasso_bench
