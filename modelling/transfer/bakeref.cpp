// Reference baking: charts made on the calling thread, rendered by a joined pool
// of workers that each own their renderers and projected positions, then packed.
#include "modelling/transfer/bakeref.h"

#include <math.h>    // Required for: exp(), log(), sqrt()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memset()

#include <algorithm>           // Required for: std::sort, std::min
#include <condition_variable>  // Required for: the job queue
#include <deque>               // Required for: the job queue
#include <mutex>               // Required for: the job queue
#include <thread>              // Required for: the workers

#include "image/imagedata.h"             // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/atlas/textureatlas.h"  // Required for: createTexturePacker()
#include "modelling/texture/bumpsmooth.h"  // Required for: RescaleImageFloat()
#include "modelling/texture/resize.h"      // Required for: RescaleImage()
#include "render/software/softraster.h"

BakedAtlas::~BakedAtlas() {
  free(Pixels);
  free(Heights);
}

bool BakeBoxesOverlap(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1) {
  if (b0.x > a1.x || b1.x < a0.x) return false;
  if (b0.y > a1.y || b1.y < a0.y) return false;
  if (b0.z > a1.z || b1.z < a0.z) return false;
  return true;
}

const TexturePixels* BakeFaceSlot(const CFace& f, const TexturePixels* slots, int nbSlots) {
  if (!slots || f.nT < 0 || f.nT >= nbSlots || f.nT >= BAKE_SLOTS) return nullptr;
  const TexturePixels& t = slots[f.nT];
  return (t.Pixels && t.Width > 0 && t.Height > 0) ? &t : nullptr;
}

bool BakeOpenRenderer(CSoftwareRenderer& r, int w, int h) {
  r.SetScreen(w, h);
  const int s = r.AddSurface();
  if (s < 0) return false;
  r.SetRenderTarget(s);
  r.Clear(0, 10000.0f);
  return true;
}

void BakeReadColours(const CSoftwareRenderer& r, unsigned char* out, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = r.GetValue(x, y);
      unsigned char* p = out + ((size_t)y * w + x) * 4;
      p[0] = (unsigned char)(c >> 16), p[1] = (unsigned char)(c >> 8), p[2] = (unsigned char)c;
      p[3] = (unsigned char)(c >> 24);
    }
}

CObject3D* BakeWorkCopy(CObject3D* obj, float* radius, float* diagonal) {
  CObject3D* t = obj->Duplicate2();
  if (!t) return nullptr;
  *radius = t->CalculateRadius();
  CVector lo, hi;
  Box(t, lo, hi);
  *diagonal = (hi - lo).Norme();
  t->SetF012();
  return t;
}

namespace bakeref_detail {

void CornerBox(const CVector& a, const CVector& b, const CVector& c, CVector* lo, CVector* hi) {
  lo->Init(std::min(a.x, std::min(b.x, c.x)), std::min(a.y, std::min(b.y, c.y)), std::min(a.z, std::min(b.z, c.z)));
  hi->Init(std::max(a.x, std::max(b.x, c.x)), std::max(a.y, std::max(b.y, c.y)), std::max(a.z, std::max(b.z, c.z)));
}

const TexturePixels* SlotOf(const CFace& f, const TexturePixels* slots, int nbSlots) {
  return BakeFaceSlot(f, slots, nbSlots);
}

void SetTexture(CSoftwareRenderer& r, const TexturePixels& t) {
  r.Texture = t.Pixels;
  r.TextureWidth = t.Width;
  r.TextureHeight = t.Height;
}

// One chart's images; reads only the shared objects and slots.
// A reference face that can be drawn, in a ball around its three corners
// (tested with room for rounding): most faces are culled by their ball alone.
struct RefBall {
  CVector c;
  float r;
  int face;
};

// The balls in a uniform grid over their centres, so that a chart visits only
// the cells its culling box (turned back into object space) can reach. Without
// finite centres every ball is visited.
struct RefIndex {
  std::vector<RefBall> balls;  // cell by cell
  std::vector<int> start;      // first ball of each cell, and the end
  int n[3] = {1, 1, 1};
  CVector lo{0, 0, 0}, cell{1, 1, 1};
  float maxR = 0.0f;
  bool grid = false;

  int Cell(float v, int axis) const {
    const float lo3[3] = {lo.x, lo.y, lo.z}, c3[3] = {cell.x, cell.y, cell.z};
    const float f = (v - lo3[axis]) / c3[axis];
    if (!(f > 0.0f)) return 0;
    return f >= (float)(n[axis] - 1) ? n[axis] - 1 : (int)f;
  }

  void Build(const CObject3D* ref, const TexturePixels* slots, int nbSlots) {
    std::vector<RefBall> all;
    CVector a{1e30f, 1e30f, 1e30f}, b{-1e30f, -1e30f, -1e30f};
    bool finite = true;
    for (int i = 0; i < ref->nFaces; ++i) {
      const CFace& f = ref->Faces[i];
      if (!BakeFaceSlot(f, slots, nbSlots)) continue;
      const CVector& p0 = ref->Vertices[f.v0].Stok;
      const CVector& p1 = ref->Vertices[f.v1].Stok;
      const CVector& p2 = ref->Vertices[f.v2].Stok;
      const CVector m = (p0 + p1 + p2) / 3.0f;
      const float r = sqrtf(std::max((p0 - m).Norme2(), std::max((p1 - m).Norme2(), (p2 - m).Norme2())));
      if (!(fabsf(m.x) < 1e18f && fabsf(m.y) < 1e18f && fabsf(m.z) < 1e18f && r < 1e18f)) finite = false;
      a.Init(std::min(a.x, m.x), std::min(a.y, m.y), std::min(a.z, m.z));
      b.Init(std::max(b.x, m.x), std::max(b.y, m.y), std::max(b.z, m.z));
      maxR = std::max(maxR, r);
      all.push_back(RefBall{m, r, i});
    }
    grid = finite && !all.empty();
    if (!grid) {
      balls = std::move(all);
      return;
    }
    const int side = std::max(1, std::min(64, (int)cbrt((double)all.size() / 4.0)));
    lo = a;
    const CVector e = b - a;
    const float ext[3] = {e.x, e.y, e.z};
    float c3[3];
    for (int k = 0; k < 3; ++k) {
      n[k] = ext[k] > 0.0f ? side : 1;
      c3[k] = ext[k] > 0.0f ? ext[k] / (float)n[k] : 1.0f;
    }
    cell.Init(c3[0], c3[1], c3[2]);
    const int cells = n[0] * n[1] * n[2];
    start.assign((size_t)cells + 1, 0);
    std::vector<int> of(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      const CVector& m = all[i].c;
      of[i] = (Cell(m.z, 2) * n[1] + Cell(m.y, 1)) * n[0] + Cell(m.x, 0);
      ++start[of[i] + 1];
    }
    for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
    balls.resize(all.size());
    std::vector<int> at(start.begin(), start.end() - 1);
    for (size_t i = 0; i < all.size(); ++i) balls[at[of[i]]++] = all[i];
  }

  // Calls f on every ball whose centre may lie within maxR of the view-space
  // box [vlo, vhi] of the view.
  template <class F>
  void Visit(const CMatrix& view, const CVector& vlo, const CVector& vhi, F f) const {
    CVector a{1e30f, 1e30f, 1e30f}, b{-1e30f, -1e30f, -1e30f};
    const CMatrix back = view.Inverse4x4();
    for (int k = 0; k < 8; ++k) {
      const CVector q{k & 1 ? vhi.x : vlo.x, k & 2 ? vhi.y : vlo.y, k & 4 ? vhi.z : vlo.z};
      const CVector w = q * back;
      a.Init(std::min(a.x, w.x), std::min(a.y, w.y), std::min(a.z, w.z));
      b.Init(std::max(b.x, w.x), std::max(b.y, w.y), std::max(b.z, w.z));
    }
    const float pad = maxR * 1.01f + 1e-3f * ((b - a).Norme() + a.Norme() + b.Norme() + 1.0f);
    const bool usable = grid && fabsf(a.x) < 1e18f && fabsf(a.y) < 1e18f && fabsf(a.z) < 1e18f &&
                        fabsf(b.x) < 1e18f && fabsf(b.y) < 1e18f && fabsf(b.z) < 1e18f && pad < 1e18f;
    if (!usable) {
      for (const RefBall& r : balls) f(r);
      return;
    }
    const int x0 = Cell(a.x - pad, 0), x1 = Cell(b.x + pad, 0), y0 = Cell(a.y - pad, 1), y1 = Cell(b.y + pad, 1);
    const int z0 = Cell(a.z - pad, 2), z1 = Cell(b.z + pad, 2);
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int c = (z * n[1] + y) * n[0] + x;
          for (int i = start[c]; i < start[c + 1]; ++i) f(balls[i]);
        }
  }
};

// One chart's images; reads only the shared objects, balls and slots.
struct Renderer {
  const CObject3D* target;
  const CObject3D* reference;
  const TexturePixels* slots;
  int nbSlots;
  bool heights;
  const RefIndex* index;
  std::vector<CVector> calc;
  std::vector<int> seen;    // the job that projected each reference vertex
  std::vector<int> drawn;   // the reference faces drawn, in index order
  std::vector<unsigned char> white;  // the target's 16 x 16 texture in the height pass
  int jobs = 0;

  const CVector& Calc(int v, const CMatrix& view) {
    if (seen[v] != jobs) seen[v] = jobs, calc[v] = reference->Vertices[v].Stok * view;
    return calc[v];
  }

  void Run(const ColorRefJob& job) {
    Texs& im = *job.Image;
    const int W = im.Width, H = im.Height;
    const CVector size = job.Max - job.Min;
    const CVector lo = job.Min - 1.5f * size, hi = job.Max + 1.5f * size;
    const int nv = reference->nVertices;
    if ((int)calc.size() != nv) calc.assign((size_t)nv, CVector{0, 0, 0}), seen.assign((size_t)nv, -1);
    ++jobs;
    // Rounding room for the balls: the view turns and moves them in floats.
    const float room = 1e-4f * (job.View.getTranslation().Norme() + 1.0f);
    drawn.clear();
    index->Visit(job.View, lo, hi, [&](const RefBall& b) {
      const CVector c = b.c * job.View;
      const float r = b.r * 1.001f + room + 1e-4f * c.Norme();
      if (c.x + r < lo.x || c.x - r > hi.x || c.y + r < lo.y || c.y - r > hi.y || c.z + r < lo.z || c.z - r > hi.z)
        return;
      const CFace& f = reference->Faces[b.face];
      CVector a0, a1;
      CornerBox(Calc(f.v0, job.View), Calc(f.v1, job.View), Calc(f.v2, job.View), &a0, &a1);
      if (BakeBoxesOverlap(a0, a1, lo, hi)) drawn.push_back(b.face);
    });
    std::sort(drawn.begin(), drawn.end());  // drawn in index order: later faces blend over earlier ones
    const float sx = (float)W / size.x, sy = (float)H / size.y;
    const float zs = job.Max.z + 1.0f - job.Min.z;
    auto screen = [&](const CVector& p, float z) { return CVector{(p.x - job.Min.x) * sx, (p.y - job.Min.y) * sy, z}; };

    CSoftwareRenderer colour;
    if (BakeOpenRenderer(colour, W, H)) {
      for (int i : drawn) {
        const CFace& f = reference->Faces[i];
        SetTexture(colour, *SlotOf(f, slots, nbSlots));
        const CVector& p0 = calc[f.v0];
        const CVector& p1 = calc[f.v1];
        const CVector& p2 = calc[f.v2];
        CVector a = screen(p0, (p0.z + 1.0f - job.Min.z) / zs), b = screen(p1, (p1.z + 1.0f - job.Min.z) / zs),
                c = screen(p2, (p2.z + 1.0f - job.Min.z) / zs);
        CVector2 m0 = f.mp0, m1 = f.mp1, m2 = f.mp2;
        colour.PrimitiveFlatMappingRGBBlend(a, b, c, m0, m1, m2, -1);
      }
    }
    BakeReadColours(colour, im.Pixels, W, H);
    colour.Free();
    if (!heights || !im.Bump) return;

    CSoftwareRenderer ref, tgt;
    const bool ok = BakeOpenRenderer(ref, W, H) && BakeOpenRenderer(tgt, W, H);
    if (ok) {
      for (int i : drawn) {
        const CFace& f = reference->Faces[i];
        SetTexture(ref, *SlotOf(f, slots, nbSlots));
        const CVector& p0 = calc[f.v0];
        const CVector& p1 = calc[f.v1];
        const CVector& p2 = calc[f.v2];
        CVector a = screen(p0, p0.z + 1.0f), b = screen(p1, p1.z + 1.0f), c = screen(p2, p2.z + 1.0f);
        CVector2 m0 = f.mp0, m1 = f.mp1, m2 = f.mp2;
        ref.PrimitiveFlatMappingRGBBlend(a, b, c, m0, m1, m2, -1);
      }
      white.assign(16 * 16 * 4, 255);
      tgt.Texture = white.data();
      tgt.TextureWidth = tgt.TextureHeight = 16;
      for (int i : job.Faces) {
        const CFace& f = target->Faces[i];
        const CVector p0 = target->Vertices[f.v0].Stok * job.View;
        const CVector p1 = target->Vertices[f.v1].Stok * job.View;
        const CVector p2 = target->Vertices[f.v2].Stok * job.View;
        CVector a = screen(p0, p0.z + 1.0f), b = screen(p1, p1.z + 1.0f), c = screen(p2, p2.z + 1.0f);
        CVector2 zero{{0.0f}, {0.0f}};
        CVector2 m0 = zero, m1 = zero, m2 = zero;
        tgt.PrimitiveFlatMappingRGBBlend(a, b, c, m0, m1, m2, -1);
      }
    }
    const float centre = ok ? tgt.GetZaround(W / 2, H / 2) - ref.GetZaround(W / 2, H / 2) : 0.0f;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        float v = centre;
        if (ok) {
          const float dr = ref.GetZaround(x, y), dt = tgt.GetZaround(x, y);
          if (!(dr > 1000.0f) && !(dt > 1000.0f)) v = dt - dr;
        }
        im.Bump[(size_t)y * W + x] = v;
      }
  }
};

// Workers that take jobs in order until the queue is closed, then are joined.
class Pool {
 public:
  Pool(int workers, Renderer proto) {
    for (int i = 0; i < workers; ++i)
      threads_.emplace_back([this, proto]() mutable {
        for (;;) {
          ColorRefJob job;
          {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
          }
          proto.Run(job);
        }
      });
  }
  ~Pool() { Join(); }
  void Push(ColorRefJob&& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  // Every job done, every worker gone.
  void Join() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ColorRefJob> jobs_;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

void FreeCharts(std::vector<Texs>& charts) {
  for (Texs& t : charts) {
    free(t.Pixels);
    free(t.Bump);
    free(t.HeightMap);
    t = Texs{};
  }
  charts.clear();
}

bool Usable(const CObject3D* o) { return o && o->nFaces >= 0 && o->nVertices >= 0 && AllFaceCornersValid(*o); }

}  // namespace bakeref_detail

using namespace bakeref_detail;

void BakeStartAtlas(const CObject3D* target, int nf, BakedAtlas* out) {
  out->Chart.assign((size_t)nf, -1);
  out->Pairs.resize((size_t)nf * 3);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = target->Faces[i];
    out->Pairs[3 * i] = f.mp0, out->Pairs[3 * i + 1] = f.mp1, out->Pairs[3 * i + 2] = f.mp2;
  }
}

int BakeTexelBudget(const CObject3D* reference, const TexturePixels* slots, int nbSlots) {
  bool used[BAKE_SLOTS] = {};
  for (int i = 0; reference && reference->Faces && i < reference->nFaces; ++i) {
    const int t = reference->Faces[i].nT;
    if (t >= 0 && t < BAKE_SLOTS) used[t] = true;
  }
  double area = 0.0;
  for (int s = 0; s < BAKE_SLOTS && s < nbSlots && slots; ++s)
    if (used[s] && slots[s].Pixels && slots[s].Width > 0 && slots[s].Height > 0)
      area += (double)slots[s].Width * slots[s].Height;
  const double b = 2.0 * sqrt(area);
  return b >= 4096.0 ? 4096 : (int)b;
}

int BakeChartSide(float ratio, int scale, int cap) {
  const double s = exp(1.17 * log((double)ratio)) * scale + 1.0;
  if (!(s < (double)cap)) return cap;
  return s < 1.0 ? 1 : (int)s;
}

std::vector<BakeChartGroup> BakeChartGroups(CObject3D* target, bool growth, int limit) {
  std::vector<BakeChartGroup> groups;
  const int nf = target->nFaces;
  CFace* F = target->Faces;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  auto neighbour = [&](int j) { return j >= 0 && j < nf; };
  std::vector<int> stack;
  int next = 0;
  for (int v = 1;; ++v) {
    while (next < nf && F[next].tag != 0) ++next;
    if (next >= nf || (int)groups.size() > limit) break;
    std::vector<int> g;
    // The flood fill across edges whose faces' normals agree.
    stack.assign(1, next);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      CFace& f = F[i];
      if (f.tag != 0) continue;
      f.tag = v;
      g.push_back(i);
      const int n[3] = {f.f01, f.f12, f.f20};
      for (int k = 2; k >= 0; --k)
        if (neighbour(n[k]) && f.Norm.dot(F[n[k]].Norm) > BAKE_FLOOD_COS) stack.push_back(n[k]);
    }
    std::sort(g.begin(), g.end());
    std::vector<int> flood = g;
    if (growth) {
      CVector n{0, 0, 0};
      for (int i : g) n += F[i].Norm;
      n.Normalise();
      // Neighbours facing about the chart's way join until none is left.
      stack = g;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const CFace& f = F[i];
        const int nb[3] = {f.f01, f.f12, f.f20};
        for (int k = 0; k < 3; ++k) {
          if (!neighbour(nb[k])) continue;
          CFace& o = F[nb[k]];
          if (o.tag != 0 || !(o.Norm.dot(n) > BAKE_GROWTH_COS)) continue;
          o.tag = v;
          g.push_back(nb[k]);
          stack.push_back(nb[k]);
        }
      }
    }
    std::sort(g.begin(), g.end());
    groups.push_back(BakeChartGroup{std::move(flood), std::move(g)});
  }
  return groups;
}

BakeResult BakeFinish(std::vector<Texs>& charts, bool memoryOk, bool heights, BakedAtlas* out) {
  if (!memoryOk) {
    FreeCharts(charts);
    return BAKE_NO_MEMORY;
  }
  if (charts.empty()) return BAKE_NO_CHART;
  out->Charts = (int)charts.size();
  return BakePackCharts(charts, heights, out);
}

BakeResult BakePackCharts(std::vector<Texs>& charts, bool heights, BakedAtlas* out) {
  const int n = (int)charts.size();
  float lo = 100000.0f, hi = -100000.0f;
  for (const Texs& t : charts)
    for (size_t i = 0; heights && t.Bump && i < (size_t)t.Width * t.Height; ++i) {
      const float v = t.Bump[i];
      if (fabsf(v) < 1.0f) lo = std::min(lo, v), hi = std::max(hi, v);
    }
  int AW = 0, AH = 0;
  for (;;) {
    TexturePacker* packer = createTexturePacker();
    bool ok = packer && packer->setTextureCount(n);
    for (int k = 0; ok && k < n; ++k) ok = packer->addTexture(charts[k].Width, charts[k].Height);
    if (ok) packer->packTextures(AW, AH, true, false, 0);
    if (ok && AW <= BAKE_ATLAS_SIDE && AH <= BAKE_ATLAS_SIDE) {
      out->Pixels = (unsigned char*)calloc((size_t)AW * AH * 4 + 4, 1);
      out->Heights = heights ? (unsigned char*)calloc((size_t)AW * AH * 4 + 4, 1) : nullptr;
      if (!out->Pixels || (heights && !out->Heights)) ok = false;
      out->Placements.assign((size_t)n, TexCooRecord{0, 0, 0, 0, 0});
      for (int k = 0; ok && k < n; ++k) {
        const Texs& t = charts[k];
        int x = 0, y = 0, w = 0, h = 0;
        const bool turned = packer->getTextureLocation(k, x, y, w, h);
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < w; ++i) {
            const int ci = turned ? j : i, cj = turned ? i : j;
            if (ci >= t.Width || cj >= t.Height || x + i >= AW || y + j >= AH) continue;
            const size_t src = (size_t)cj * t.Width + ci, dst = (size_t)(y + j) * AW + (x + i);
            memcpy(out->Pixels + dst * 4, t.Pixels + src * 4, 4);
            if (out->Heights && t.Bump) {
              float v = t.Bump[src];
              int b = 0;
              if (hi > lo && v == v) {
                v = v < lo ? lo : (v > hi ? hi : v);
                b = (int)((v - lo) * 255.0f / (hi - lo));
              }
              out->Heights[dst] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
            }
          }
        out->Placements[k] = TexCooRecord{(float)x / AW, (float)y / AH, (float)w / AW, (float)h / AH,
                                          (unsigned char)(turned ? 1 : 0)};
      }
      releaseTexturePacker(packer);
      FreeCharts(charts);
      if (!ok) {
        free(out->Pixels), free(out->Heights);
        out->Pixels = out->Heights = nullptr;
        return BAKE_NO_MEMORY;
      }
      out->Width = AW, out->Height = AH;
      return BAKE_OK;
    }
    releaseTexturePacker(packer);
    if (!ok) {
      FreeCharts(charts);
      return BAKE_NO_MEMORY;
    }
    // Too large: every chart above 2 x 2 is halved.
    bool halved = false;
    for (Texs& t : charts) {
      if (t.Width <= 2 || t.Height <= 2) continue;
      IMAGE_DATAS im = {t.Pixels, t.Width, t.Height, 0, 1, 0};
      if (!RescaleImage(t.Width / 2, t.Height / 2, &im)) {
        FreeCharts(charts);
        return BAKE_NO_MEMORY;
      }
      t.Pixels = im.data;
      if (t.Bump) {
        t.Bump = RescaleImageFloat(t.Width, t.Height, t.Bump);
        if (!t.Bump) {
          FreeCharts(charts);
          return BAKE_NO_MEMORY;
        }
      }
      t.Width /= 2, t.Height /= 2;
      halved = true;
    }
    if (!halved) {
      FreeCharts(charts);
      return BAKE_ATLAS_TOO_LARGE;
    }
  }
}

BakeResult BakeFromReference(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                             int nbSlots, bool heights, int workers, BakedAtlas* out) {
  if (!Usable(target) || !Usable(reference) || !out) return BAKE_BAD_OBJECT;
  if (target->nFaces <= 0 || !target->Faces) return BAKE_NO_CHART;
  float r = 0.0f, d = 0.0f;
  CObject3D* t = BakeWorkCopy(target, &r, &d);
  if (!t) return BAKE_NO_MEMORY;
  const int S = BakeTexelBudget(reference, slots, nbSlots);

  const std::vector<BakeChartGroup> groups = BakeChartGroups(t, true, BAKE_MAX_CHARTS);
  if ((int)groups.size() > BAKE_MAX_CHARTS) {
    DeleteObject(t);
    return BAKE_TOO_MANY_CHARTS;
  }
  const int nf = t->nFaces;
  BakeStartAtlas(target, nf, out);
  std::vector<Texs> charts;
  charts.reserve(groups.size());  // the workers hold pointers into the list
  std::vector<int> stamp((size_t)t->nVertices, -1);
  std::vector<int> verts;
  bool memoryOk = true;
  {
    RefIndex index;
    index.Build(reference, slots, nbSlots);
    Renderer proto{t, reference, slots, nbSlots, heights, &index, {}, {}, {}, {}, 0};
    Pool pool(workers < 1 ? 1 : workers > BAKE_MAX_WORKERS ? BAKE_MAX_WORKERS : workers, proto);
    CFace* F = t->Faces;
    int v = 1;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
      const std::vector<int>& g = groups[gi].Faces;
      CVector c{0, 0, 0}, n{0, 0, 0};
      for (int i : groups[gi].Flood) {
        c += t->Vertices[F[i].v0].Stok, c += t->Vertices[F[i].v1].Stok, c += t->Vertices[F[i].v2].Stok;
      }
      c = c / (3.0f * (float)groups[gi].Flood.size());
      for (int i : g) n += F[i].Norm;
      n.Normalise();
      CMatrix view;
      view.View(c + n, -1.0f * n, 0.0f);
      CVector mn{10000, 10000, 10000}, mx{-10000, -10000, -10000};
      verts.clear();
      for (int i : g)
        for (int k : {F[i].v0, F[i].v1, F[i].v2})
          if (stamp[k] != (int)gi) stamp[k] = (int)gi, verts.push_back(k);
      for (int k : verts) {
        CVertex& vx = t->Vertices[k];
        vx.Calc = vx.Stok * view;
        mn.Init(std::min(mn.x, vx.Calc.x), std::min(mn.y, vx.Calc.y), std::min(mn.z, vx.Calc.z));
        mx.Init(std::max(mx.x, vx.Calc.x), std::max(mx.y, vx.Calc.y), std::max(mx.z, vx.Calc.z));
      }
      const float m = SMALLF * 0.02f * r;
      mn.x -= m, mn.y -= m, mx.x += m, mx.y += m;
      mn.z -= 0.02f * r, mx.z += 0.02f * r;
      const float ex = mx.x - mn.x, ey = mx.y - mn.y;
      if (!(ex / d > 0.0f) || ey / d < 0.0f) continue;  // abandoned: the faces keep their own
      Texs im;
      im.Width = BakeChartSide(ex / d, S, BAKE_CHART_SIDE);
      im.Height = BakeChartSide(ey / d, S, BAKE_CHART_SIDE);
      const size_t texels = (size_t)im.Width * im.Height;
      im.Pixels = (unsigned char*)malloc(texels * 4);
      im.Bump = heights ? (float*)malloc(texels * sizeof(float)) : nullptr;
      if (!im.Pixels || (heights && !im.Bump)) {
        free(im.Pixels), free(im.Bump);
        memoryOk = false;
        break;
      }
      memset(im.Pixels, 255, texels * 4);
      charts.push_back(im);
      ColorRefJob job;
      job.Chart = v;
      job.Min = mn, job.Max = mx, job.View = view;
      job.Faces = g;
      const short index = (short)(v - 1);
      for (int i : g) {
        out->Chart[i] = index;
        const CVector& p0 = t->Vertices[F[i].v0].Calc;
        const CVector& p1 = t->Vertices[F[i].v1].Calc;
        const CVector& p2 = t->Vertices[F[i].v2].Calc;
        out->Pairs[3 * i] = CVector2{{(p0.x - mn.x) / ex}, {(p0.y - mn.y) / ey}};
        out->Pairs[3 * i + 1] = CVector2{{(p1.x - mn.x) / ex}, {(p1.y - mn.y) / ey}};
        out->Pairs[3 * i + 2] = CVector2{{(p2.x - mn.x) / ex}, {(p2.y - mn.y) / ey}};
      }
      ++v;
      job.Image = &charts.back();
      pool.Push(std::move(job));
    }
    pool.Join();  // the chart buffers are read only once every worker is gone
  }
  DeleteObject(t);
  return BakeFinish(charts, memoryOk, heights, out);
}

void ApplyBakedAtlas(CObject3D* obj, const BakedAtlas& a, int slot, bool abandonedToFirst) {
  const int nf = obj->nFaces;
  for (int k = 0; k < a.Charts && k < TEXCOO_COUNT; ++k) texcoo[k] = a.Placements[k];
  // Chart pairs lie in [0, 1] and are placed unwrapped (a pair on the far edge
  // stays there); a face of an abandoned chart keeps its own pairs, wrapped
  // into chart 0 when it is to be placed. The corners move before the vertices
  // are split, so that a vertex shared by two charts at equal local pairs
  // becomes one vertex a chart instead of following the first chart only.
  auto place = [](const TexCooRecord& r, CVector2 m) {
    return r.turned ? CVector2{{m.y * r.w + r.x}, {m.x * r.h + r.y}} : CVector2{{m.x * r.w + r.x}, {m.y * r.h + r.y}};
  };
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    const short chart = a.Chart[i];
    if (chart >= 0) {
      const TexCooRecord& r = a.Placements[chart];
      f.mp0 = place(r, a.Pairs[3 * i]), f.mp1 = place(r, a.Pairs[3 * i + 1]), f.mp2 = place(r, a.Pairs[3 * i + 2]);
    } else if (abandonedToFirst && a.Charts > 0) {
      const TexCooRecord& r = a.Placements[0];
      f.mp0 = place(r, modUN(f.mp0)), f.mp1 = place(r, modUN(f.mp1)), f.mp2 = place(r, modUN(f.mp2));
    } else {
      continue;
    }
    f.nT = (short)slot;
  }
  if (!a.Bones.empty()) {
    for (int k = 0; k < obj->nVertices && k < (int)a.Bones.size(); ++k)
      if (a.Bones[k] >= 0) SetBoneIndex(obj->Vertices[k], 0, (unsigned short)a.Bones[k]);
  }
  obj->SetMappingVerticesFromFaces();
  if (!a.Bones.empty()) {
    for (int k = 0; k < obj->nVertices; ++k) {
      CVertex& v = obj->Vertices[k];
      for (int j = 1; j < 4; ++j) SetBoneIndex(v, j, 0);
      v.Diffuse.Init(1.0f, 0.0f, 0.0f, 0.0f);
    }
  }
  obj->Modified = 1;
}
