// Dissociated mappings: the charts, the ray mapping of each chart from the
// reference shape, the per-chart normalisation and the colour atlas.
#include "modelling/transfer/dissociate.h"

#include <stdlib.h>  // Required for: calloc(), free(), rand()

#include "foundation/matrix.h"
#include "image/imagedata.h"  // Required for: ImageBytes()
#include "mesh/object/object3d.h"
#include "modelling/atlas/textureatlas.h"
#include "modelling/transfer/sampling.h"  // Required for: FaceMapCoord()

DissociatedMapping::~DissociatedMapping() { free(Atlas); }

namespace dissociate_detail {

bool DsUsable(const CObject3D* o) { return o && o->nFaces > 0 && o->Faces && AllFaceCornersValid(*o); }

// Chart numbers from 1 by the normal-agreement fill between neighbours, seeds
// in face order; the chart count.
int DsCharts(const CObject3D* o, std::vector<int>& chart) {
  const int n = o->nFaces;
  chart.assign(n, 0);
  std::vector<int> stack;
  int v = 0;
  for (int seed = 0; seed < n; ++seed) {
    if (chart[seed]) continue;
    ++v;
    chart[seed] = v;
    stack.push_back(seed);
    while (!stack.empty()) {
      const CFace& f = o->Faces[stack.back()];
      stack.pop_back();
      for (int g : {f.f01, f.f12, f.f20}) {
        if (g < 0 || g >= n || chart[g]) continue;
        if (f.Norm.dot(o->Faces[g].Norm) > DISSOCIATE_CHART_COS) chart[g] = v, stack.push_back(g);
      }
    }
  }
  return v;
}

// The reference turned and placed for a chart of centre c and normal n.
void DsPlaceReference(CObject3D* r, const CVector& c, const CVector& n, int mode) {
  CMatrix M1, M2;
  M1.Id();
  M2.Id();
  const CVector origin{0.0f, 0.0f, 0.0f};
  if (mode == 1) {
    M1.Orientation_y(c - 4.0f * n, n);
    M2.Orientation_y(origin, n);
  } else {
    M1.Orientation_x(origin, n);
    M2 = M1;
  }
  for (int j = 0; j < r->nFaces; ++j) r->Faces[j].NormCalc = r->Faces[j].Norm * M2;
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    v.Calc = v.Stok * M1;
    v.NormCalc = v.Norm * M2;
  }
}

// The pair of the first reference face that the segment p-q meets beyond p;
// false when it meets none.
bool DsRayPair(CObject3D* r, CVector p, CVector q, CVector2* pair) {
  for (int j = 0; j < r->nFaces; ++j) {
    if (!r->IntersectFace(p, q, &r->Faces[j]) || !(r->HitRatio > 0.0f)) continue;
    r->HitFace = j;
    *pair = FaceMapCoord(r, j, r->HitPoint);
    return true;
  }
  return false;
}

// A span that the normalisation keeps: (int)(span x 8) within 0 to 8, and not
// 0 (all pairs at one value along the axis).
bool DsSpanKept(float span) { return span > 0.0f && span * 8.0f < 9.0f; }

}  // namespace dissociate_detail

using namespace dissociate_detail;

DissociateResult PrepareDissociateMapping(CObject3D* obj, CObject3D* ref, float distance, int mode,
                                          DissociatedMapping* out) {
  if (!out || !DsUsable(obj) || !ref || ref->nFaces < 0 || ref->nVertices < 0 ||
      (ref->nFaces > 0 && (!ref->Faces || !AllFaceCornersValid(*ref))))
    return DISSOCIATE_BAD_OBJECT;
  const int nf = obj->nFaces;
  obj->SetF012();
  std::vector<int> chart;
  const int charts = DsCharts(obj, chart);
  if (charts > DISSOCIATE_MAX_CHARTS) return DISSOCIATE_TOO_MANY_CHARTS;

  // Faces in chart order (each chart's faces in face order).
  std::vector<int> start(charts + 2, 0), order(nf);
  for (int i = 0; i < nf; ++i) ++start[chart[i] + 1];
  for (int v = 1; v <= charts + 1; ++v) start[v] += start[v - 1];
  {
    std::vector<int> at(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) order[at[chart[i]]++] = i;
  }

  if (ref->nFaces > 0) ref->SetFaces();
  std::vector<CVector2> pairs(3 * (size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    pairs[3 * i] = f.mp0, pairs[3 * i + 1] = f.mp1, pairs[3 * i + 2] = f.mp2;
  }
  std::vector<unsigned char> colours(3 * (size_t)charts);
  const float L = obj->CalculateRadius() * (distance * -4.0f);

  for (int v = 1; v <= charts; ++v) {
    const int* faces = order.data() + start[v];
    const int count = start[v + 1] - start[v];
    CVector c{0.0f, 0.0f, 0.0f}, n{0.0f, 0.0f, 0.0f};
    for (int t = 0; t < count; ++t) {
      const CFace& f = obj->Faces[faces[t]];
      c += obj->Vertices[f.v0].Stok + obj->Vertices[f.v1].Stok + obj->Vertices[f.v2].Stok;
      n += f.Norm;
    }
    c = c * (1.0f / (3.0f * (float)count));
    n.Normalise();
    DsPlaceReference(ref, c, n, mode);

    CVector2 lo, hi;
    bool finite = true;
    lo.Init(10000.0f, 10000.0f);
    hi.Init(-10000.0f, -10000.0f);
    for (int t = 0; t < count; ++t) {
      const CFace& f = obj->Faces[faces[t]];
      const int corner[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const CVertex& p = obj->Vertices[corner[k]];
        CVector2& m = pairs[3 * (size_t)faces[t] + k];
        DsRayPair(ref, p.Stok, p.Stok + L * p.Norm, &m);
        finite = finite && __builtin_isfinite(m.x) && __builtin_isfinite(m.y);
        if (m.x < lo.x) lo.x = m.x;
        if (m.y < lo.y) lo.y = m.y;
        if (m.x > hi.x) hi.x = m.x;
        if (m.y > hi.y) hi.y = m.y;
      }
    }
    if (!finite || !DsSpanKept(hi.x - lo.x) || !DsSpanKept(hi.y - lo.y)) {
      lo.Init(-1.0f, -1.0f);
      hi.Init(1.0f, 1.0f);
      for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) pairs[3 * (size_t)faces[t] + k].Init(0.0f, 0.0f);
    }
    for (int ch = 0; ch < 3; ++ch) colours[3 * (size_t)(v - 1) + ch] = (unsigned char)(rand() % 155 + 100);
    const float du = hi.x - lo.x, dv = hi.y - lo.y;
    for (int t = 0; t < count; ++t)
      for (int k = 0; k < 3; ++k) {
        CVector2& m = pairs[3 * (size_t)faces[t] + k];
        m.Init((m.x - lo.x) / du, (m.y - lo.y) / dv);
      }
  }

  // The atlas of 8 x 8 colour blocks, charts touching.
  TexturePacker* packer = createTexturePacker();
  if (!packer) return DISSOCIATE_NO_MEMORY;
  bool ok = packer->setTextureCount(charts);
  for (int v = 0; ok && v < charts; ++v) ok = packer->addTexture(8, 8);
  int W = 0, H = 0;
  if (ok) packer->packTextures(W, H, true, false, 0);
  const size_t bytes = ok ? ImageBytes(W, H, 4) : 0;
  unsigned char* atlas = bytes ? static_cast<unsigned char*>(calloc(bytes, 1)) : nullptr;
  if (!atlas) {
    releaseTexturePacker(packer);
    return DISSOCIATE_NO_MEMORY;
  }
  std::vector<TexCooRecord> placed(charts);
  for (int v = 0; v < charts; ++v) {
    int x, y, w, h;
    const bool turned = packer->getTextureLocation(v, x, y, w, h);
    // A block of one colour reads the same straight or transposed.
    const unsigned char* col = &colours[3 * (size_t)v];
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        if (x + i < 0 || x + i >= W || y + j < 0 || y + j >= H) continue;
        unsigned char* p = atlas + ((size_t)(y + j) * W + (x + i)) * 4;
        p[0] = col[0], p[1] = col[1], p[2] = col[2], p[3] = 255;
      }
    placed[v] = {(float)x / W, (float)y / H, (float)w / W, (float)h / H, (unsigned char)(turned ? 1 : 0)};
  }
  releaseTexturePacker(packer);

  free(out->Atlas);
  out->Charts = charts;
  out->Pairs.swap(pairs);
  out->Chart.swap(chart);
  out->Atlas = atlas;
  out->Width = W;
  out->Height = H;
  out->Placements.swap(placed);
  return DISSOCIATE_OK;
}

void ApplyDissociateMapping(CObject3D* obj, const DissociatedMapping& m, int slot) {
  const int nf = obj->nFaces;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Calc = v.Stok;
    v.NormCalc = v.Norm;
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    f.NormCalc = f.Norm;
    f.tag = m.Chart[i];
    f.mp0 = m.Pairs[3 * i], f.mp1 = m.Pairs[3 * i + 1], f.mp2 = m.Pairs[3 * i + 2];
    f.nT = (short)(m.Chart[i] - 1);
  }
  // The corners move into their charts' rectangles before the vertices are
  // split, so that a vertex shared by two charts at equal local pairs becomes
  // one vertex a chart instead of following the first chart only.
  for (int v = 0; v < m.Charts; ++v) texcoo[v] = m.Placements[v];
  PTTS_remapMps(obj, slot);
  for (int i = 0; i < nf; ++i) obj->Faces[i].nT = (short)slot;
  obj->SetMappingVerticesFromFaces();
  obj->Modified = 1;
}
