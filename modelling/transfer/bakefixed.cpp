// Fixed-resolution chart baking and the mapping transfer, chart by chart on the
// calling thread over one work copy of the target.
#include "modelling/transfer/bakefixed.h"

#include <math.h>    // Required for: fabsf(), floorf(), ceilf()
#include <stdlib.h>  // Required for: malloc(), free()

#include <algorithm>  // Required for: std::min, std::max
#include <new>        // Required for: std::nothrow

#include "mesh/object/object3d.h"
#include "render/software/softraster.h"

namespace bakefixed_detail {

bool Usable(const CObject3D* o) { return o && o->nFaces >= 0 && o->nVertices >= 0 && AllFaceCornersValid(*o); }

// The chart's view and box in view space (chart vertices projected into the
// copy's Calc); false for a chart to abandon.
struct ChartFrame {
  CMatrix View;
  CVector Min, Max;
  float ex = 0, ey = 0;
};

bool Frame(CObject3D* t, const BakeChartGroup& g, bool normalTwice, float r, float d, std::vector<int>& stamp,
           int mark, ChartFrame* out) {
  CFace* F = t->Faces;
  CVector c{0, 0, 0}, n{0, 0, 0};
  for (int i : g.Flood)
    c += t->Vertices[F[i].v0].Stok, c += t->Vertices[F[i].v1].Stok, c += t->Vertices[F[i].v2].Stok;
  c = c / (3.0f * (float)g.Flood.size());
  for (int i : g.Faces) n += F[i].Norm;
  n.Normalise();
  if (normalTwice) n.Normalise();
  out->View.View(c + n, -1.0f * n, 0.0f);
  CVector mn{10000, 10000, 10000}, mx{-10000, -10000, -10000};
  for (int i : g.Faces)
    for (int k : {F[i].v0, F[i].v1, F[i].v2}) {
      if (stamp[k] == mark) continue;
      stamp[k] = mark;
      CVertex& vx = t->Vertices[k];
      vx.Calc = vx.Stok * out->View;
      mn.Init(std::min(mn.x, vx.Calc.x), std::min(mn.y, vx.Calc.y), std::min(mn.z, vx.Calc.z));
      mx.Init(std::max(mx.x, vx.Calc.x), std::max(mx.y, vx.Calc.y), std::max(mx.z, vx.Calc.z));
    }
  const float m = SMALLF * 0.02f * r;
  mn.x -= m, mn.y -= m, mx.x += m, mx.y += m;
  mn.z -= 0.02f * r, mx.z += 0.02f * r;
  out->Min = mn, out->Max = mx;
  out->ex = mx.x - mn.x, out->ey = mx.y - mn.y;
  return out->ex / d > 0.0f && !(out->ey / d < 0.0f);
}

void Project(const CObject3D* ref, const CMatrix& view, std::vector<CVector>& calc) {
  calc.resize((size_t)ref->nVertices);
  for (int i = 0; i < ref->nVertices; ++i) calc[i] = ref->Vertices[i].Stok * view;
}

}  // namespace bakefixed_detail

using namespace bakefixed_detail;

BakeResult BakeFixedResolution(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                               int nbSlots, int resolution, bool bones, BakedAtlas* out) {
  if (!Usable(target) || !Usable(reference) || !out) return BAKE_BAD_OBJECT;
  if (resolution < 1) return BAKE_BAD_RESOLUTION;
  if (target->nFaces <= 0 || !target->Faces) return BAKE_NO_CHART;
  float r = 0.0f, d = 0.0f;
  CObject3D* t = BakeWorkCopy(target, &r, &d);
  if (!t) return BAKE_NO_MEMORY;
  const std::vector<BakeChartGroup> groups = BakeChartGroups(t, false, BAKE_MAX_CHARTS);
  if ((int)groups.size() > BAKE_MAX_CHARTS) {
    DeleteObject(t);
    return BAKE_TOO_MANY_CHARTS;
  }
  const int nf = t->nFaces;
  BakeStartAtlas(target, nf, out);
  if (bones) out->Bones.assign((size_t)t->nVertices, -1);
  std::vector<Texs> charts;
  std::vector<int> stamp((size_t)t->nVertices, -1);
  std::vector<CVector> calc;
  CFace* F = t->Faces;
  const CFace* RF = reference->Faces;
  // The sizes first: charts that together exceed the largest atlas are refused
  // before anything is drawn.
  double texels = 0.0;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    ChartFrame fr;
    if (!Frame(t, groups[gi], true, r, d, stamp, (int)gi, &fr)) continue;
    texels += (double)BakeChartSide(fr.ex / d, resolution, BAKE_FIXED_SIDE) *
              BakeChartSide(fr.ey / d, resolution, BAKE_FIXED_SIDE);
  }
  if (texels > (double)BAKE_ATLAS_SIDE * BAKE_ATLAS_SIDE) {
    DeleteObject(t);
    return BAKE_ATLAS_TOO_LARGE;
  }
  std::fill(stamp.begin(), stamp.end(), -1);
  bool memoryOk = true;
  for (size_t gi = 0; gi < groups.size() && memoryOk; ++gi) {
    ChartFrame fr;
    if (!Frame(t, groups[gi], true, r, d, stamp, (int)gi, &fr)) continue;
    const int W = BakeChartSide(fr.ex / d, resolution, BAKE_FIXED_SIDE);
    const int H = BakeChartSide(fr.ey / d, resolution, BAKE_FIXED_SIDE);
    Texs im;
    im.Width = W, im.Height = H;
    im.Pixels = (unsigned char*)malloc((size_t)W * H * 4);
    CSoftwareRenderer colour, bone;
    if (!im.Pixels || !BakeOpenRenderer(colour, W, H) || (bones && !BakeOpenRenderer(bone, W, H))) {
      free(im.Pixels);
      memoryOk = false;
      break;
    }
    Project(reference, fr.View, calc);
    const float zs = fr.Max.z - fr.Min.z;
    auto screen = [&](const CVector& p) {
      return CVector{(p.x - fr.Min.x) * W / fr.ex, (p.y - fr.Min.y) * H / fr.ey, (p.z - fr.Min.z) / zs + 1.0f};
    };
    for (int i = 0; i < reference->nFaces; ++i) {
      const CFace& f = RF[i];
      CVector a = screen(calc[f.v0]), b = screen(calc[f.v1]), c = screen(calc[f.v2]);
      if (const TexturePixels* tex = BakeFaceSlot(f, slots, nbSlots)) {
        colour.Texture = tex->Pixels, colour.TextureWidth = tex->Width, colour.TextureHeight = tex->Height;
        CVector2 m0 = f.mp0, m1 = f.mp1, m2 = f.mp2;
        colour.PrimitiveFlatMappingRGBBlend(a, b, c, m0, m1, m2, -1);
      }
      if (bones) {
        CVector2 s0{{a.x}, {a.y}}, s1{{b.x}, {b.y}}, s2{{c.x}, {c.y}};
        bone.Flat(s0, s1, s2, BoneIndex(reference->Vertices[f.v0], 0), (a.z + b.z + c.z) * 0.33333334f);
      }
    }
    BakeReadColours(colour, im.Pixels, W, H);
    colour.Free();
    charts.push_back(im);
    const short index = (short)(charts.size() - 1);
    for (int i : groups[gi].Faces) {
      out->Chart[i] = index;
      const int corner[3] = {F[i].v0, F[i].v1, F[i].v2};
      for (int k = 0; k < 3; ++k) {
        const CVector& p = t->Vertices[corner[k]].Calc;
        const CVector2 uv{{(p.x - fr.Min.x) / fr.ex}, {(p.y - fr.Min.y) / fr.ey}};
        out->Pairs[3 * i + k] = uv;
        if (bones) out->Bones[corner[k]] = (int)bone.GetValue((int)(uv.x * (W - 1)), (int)(uv.y * (H - 1)));
      }
    }
  }
  DeleteObject(t);
  return BakeFinish(charts, memoryOk, false, out);
}

bool TransferMappingFromReference(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                                  int nbSlots) {
  if (!Usable(target) || !Usable(reference) || target->nFaces <= 0 || !target->Faces) return false;
  float r = 0.0f, d = 0.0f;
  CObject3D* t = BakeWorkCopy(target, &r, &d);
  if (!t) return false;
  const std::vector<BakeChartGroup> groups = BakeChartGroups(t, true, BAKE_MAX_CHARTS);
  const int nf = t->nFaces;
  std::vector<CVector2> pairs((size_t)nf * 3);
  std::vector<short> slotOf((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = target->Faces[i];
    pairs[3 * i] = f.mp0, pairs[3 * i + 1] = f.mp1, pairs[3 * i + 2] = f.mp2;
    slotOf[i] = f.nT;
  }
  const int S = BAKE_TRANSFER_SIDE;
  CSoftwareRenderer coo;
  bool ok = (int)groups.size() <= BAKE_MAX_CHARTS && BakeOpenRenderer(coo, S, S);
  if (ok) coo.Coo = new (std::nothrow) CVector2[(size_t)S * S];
  ok = ok && coo.Coo;
  if (ok) coo.Clear(0, 10000.0f);
  // The texels a chart's faces may have written, cleared again after it (the
  // rest of the buffer is still clear): a face covers at most its corners'
  // box, widened for the rounding of its spans.
  int dx0 = S, dy0 = S, dx1 = -1, dy1 = -1;
  auto touch = [&](const CVector& p) {
    if (!(fabsf(p.x) < 1e8f && fabsf(p.y) < 1e8f)) return;
    const int x0 = (int)floorf(p.x) - 2, x1 = (int)ceilf(p.x) + 2, y0 = (int)floorf(p.y) - 2, y1 = (int)ceilf(p.y) + 2;
    dx0 = std::min(dx0, std::max(x0, 0)), dx1 = std::max(dx1, std::min(x1, S - 1));
    dy0 = std::min(dy0, std::max(y0, 0)), dy1 = std::max(dy1, std::min(y1, S - 1));
  };
  std::vector<int> stamp((size_t)t->nVertices, -1);
  std::vector<CVector> calc;
  CFace* F = t->Faces;
  const CFace* RF = reference->Faces;
  for (size_t gi = 0; ok && gi < groups.size(); ++gi) {
    ChartFrame fr;
    if (!Frame(t, groups[gi], false, r, d, stamp, (int)gi, &fr)) continue;
    Project(reference, fr.View, calc);
    for (int y = dy0; y <= dy1; ++y)
      for (int x = dx0; x <= dx1; ++x) {
        const size_t k = (size_t)y * S + x;
        coo.Target[k].Color = 0, coo.Target[k].Z = 10000.0f;
        coo.Coo[k].Init(BAKE_NO_COORD, BAKE_NO_COORD);
      }
    dx0 = dy0 = S, dx1 = dy1 = -1;
    const float zs = fr.Max.z - fr.Min.z;
    auto screen = [&](const CVector& p) {
      return CVector{(p.x - fr.Min.x) * S / fr.ex, (p.y - fr.Min.y) * S / fr.ey, (p.z - fr.Min.z) / zs + 1.0f};
    };
    int slot = -1;
    for (int i = 0; i < reference->nFaces; ++i) {
      const CFace& f = RF[i];
      const TexturePixels* tex = BakeFaceSlot(f, slots, nbSlots);
      if (!tex) continue;
      const CVector& p0 = calc[f.v0];
      const CVector& p1 = calc[f.v1];
      const CVector& p2 = calc[f.v2];
      CVector lo{std::min(p0.x, std::min(p1.x, p2.x)), std::min(p0.y, std::min(p1.y, p2.y)),
                 std::min(p0.z, std::min(p1.z, p2.z))};
      CVector hi{std::max(p0.x, std::max(p1.x, p2.x)), std::max(p0.y, std::max(p1.y, p2.y)),
                 std::max(p0.z, std::max(p1.z, p2.z))};
      if (!BakeBoxesOverlap(lo, hi, fr.Min, fr.Max)) continue;
      coo.Texture = tex->Pixels, coo.TextureWidth = tex->Width, coo.TextureHeight = tex->Height;
      slot = f.nT;
      CVector a = screen(p0), b = screen(p1), c = screen(p2);
      CVector2 m0 = f.mp0, m1 = f.mp1, m2 = f.mp2;
      touch(a), touch(b), touch(c);
      coo.PrimitiveFlatMappingRGB(a, b, c, m0, m1, m2, -1);
    }
    for (int i : groups[gi].Faces) {
      if (slot >= 0) slotOf[i] = (short)slot;
      const int corner[3] = {F[i].v0, F[i].v1, F[i].v2};
      for (int k = 0; k < 3; ++k) {
        const CVector& p = t->Vertices[corner[k]].Calc;
        const float x = (p.x - fr.Min.x) * S / fr.ex, y = (p.y - fr.Min.y) * S / fr.ey;
        pairs[3 * i + k] = coo.GetCoo((int)x, (int)y);
      }
    }
  }
  DeleteObject(t);
  if (!ok) return false;
  for (int i = 0; i < nf; ++i) {
    CFace& f = target->Faces[i];
    f.mp0 = pairs[3 * i], f.mp1 = pairs[3 * i + 1], f.mp2 = pairs[3 * i + 2];
    f.nT = slotOf[i];
  }
  target->SetMappingVerticesFromFaces();
  target->Modified = 1;
  return true;
}
