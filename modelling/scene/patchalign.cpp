// The colour-edge alignment of the patches of one textured scan: each
// connected face group's texture crop, the edges between its colour classes
// sampled on its surface, and each group fitted onto its nearest later group
// by a translation in the view plane.
#include <math.h>
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/pointcloud/colourclass.h"  // Required for: Colori()
#include "modelling/pointcloud/objectfits.h"   // Required for: ICP_FIT_VECTORS_VIEW()
#include "modelling/scene/remodelize.h"
#include "modelling/scene/slotsampling.h"  // Required for: SlotPixels()
#include "scene/qel.h"                     // Required for: Scene

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->Faces && o->Vertices && AllFaceCornersValid(*o);
}

// The class a crop pixel counts as: 0 when mostly transparent.
int PixelClass(const unsigned char* p) { return p[3] < 190 ? 0 : Colori(p[0], p[1], p[2]); }

// An index into 0 .. n - 1 of a mapping value times (n - 1); 0 for NaN.
int Cell(float m, int n) {
  const float q = m * (float)(n - 1);
  if (!(q > 0)) return 0;
  return q >= (float)(n - 1) ? n - 1 : (int)q;
}

bool Finite(const CMatrix& M) {
  for (float x : M.m)
    if (!std::isfinite(x)) return false;
  return true;
}

// One group's working record.
struct Patch {
  CVector centre{0, 0, 0};
  std::vector<unsigned char> edges;  // w x h bytes, empty for none
  int w = 0, h = 0;
};

}  // namespace

void ColourEdges(const unsigned char* rgba, int w, int h, unsigned char* map) {
  if (!rgba || !map || w < 1 || h < 1) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* c = rgba + ((size_t)y * w + x) * 4;
      map[(size_t)y * w + x] = x + 1 < w && PixelClass(c) != PixelClass(c + 4) ? 0xFF : 0;
    }
}

int TagGroupCloseToCloseObject(CObject3D* obj) {
  if (!Usable(obj)) return 1;
  obj->SetF012();
  return obj->TagGroupCloseToClose();
}

unsigned char* ptrExtract(CObject3D* obj, int group, int* width, int* height) {
  int w = 0, h = 0;
  if (width) *width = 0;
  if (height) *height = 0;
  if (!Usable(obj)) return nullptr;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  float umin = 1000, vmin = 1000, umax = -1000, vmax = -1000;
  int slot = -1;
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag != group) continue;
    any = true;
    for (int v : {f.v0, f.v1, f.v2}) {
      CVertex& x = obj->Vertices[v];
      x.tag = 1;
      umin = fminf(umin, x.Map.x), umax = fmaxf(umax, x.Map.x);
      vmin = fminf(vmin, x.Map.y), vmax = fmaxf(vmax, x.Map.y);
    }
    slot = f.nT;
  }
  if (!any || slot < 0) return nullptr;
  // The mapping normalised to the group's box (a flat box has none).
  if (umax > umin && vmax > vmin)
    for (int i = 0; i < obj->nVertices; ++i) {
      CVertex& x = obj->Vertices[i];
      if (x.tag) x.Map2.x = (x.Map.x - umin) / (umax - umin), x.Map2.y = (x.Map.y - vmin) / (vmax - vmin);
    }
  // A box outside the texture or a slot without pixels gives no crop.
  const TexturePixels t = SlotPixels(&Scene, slot);
  if (!t.Pixels || !(umin >= 0 && vmin >= 0 && umax <= 1 && vmax <= 1)) return nullptr;
  w = (int)((umax - umin) * (float)t.Width);
  h = (int)((vmax - vmin) * (float)t.Height);
  const int x0 = (int)((float)t.Width * umin), y0 = (int)(vmin * (float)t.Height);
  if (w <= 0 || h <= 0 || x0 + w > t.Width || y0 + h > t.Height) return nullptr;
  unsigned char* crop = (unsigned char*)malloc((size_t)w * h * 4);
  if (!crop) return nullptr;
  for (int y = 0; y < h; ++y)
    memcpy(crop + (size_t)y * w * 4, t.Pixels + ((size_t)(y0 + y) * t.Width + x0) * 4, (size_t)w * 4);
  if (width) *width = w;
  if (height) *height = h;
  return crop;
}

CVector* CalculatePointCloudsColors(CObject3D* obj, int group, const unsigned char* map, int w, int h, int* count) {
  if (count) *count = 0;
  if (!Usable(obj) || !map || w < 1 || h < 1 || w + h < 8) return nullptr;
  const int s = (w + h) / 8;
  std::vector<CVector> points;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag != group) continue;
    const CVertex &A = obj->Vertices[f.v0], &B = obj->Vertices[f.v1], &C = obj->Vertices[f.v2];
    for (int a = 0; a <= s; ++a)
      for (int b = 0; b <= s; ++b) {
        const float al = (float)a / (float)s, be = (float)b / (float)s;
        const float mu = A.Map2.x + al * (B.Map2.x - A.Map2.x) + al * be * (C.Map2.x - B.Map2.x);
        const float mv = A.Map2.y + al * (B.Map2.y - A.Map2.y) + al * be * (C.Map2.y - B.Map2.y);
        if (map[Cell(mu, w) + (size_t)w * Cell(mv, h)] == 0) continue;
        points.push_back(A.Stok + al * (B.Stok - A.Stok) + al * be * (C.Stok - B.Stok));
      }
  }
  if (points.empty()) return nullptr;
  CVector* out = new CVector[points.size()];
  for (size_t k = 0; k < points.size(); ++k) out[k] = points[k];
  if (count) *count = (int)points.size();
  return out;
}

void RepositionneQIB(CObject3D* obj) {
  if (!obj || (obj->nFaces > 0 && !Usable(obj))) return;
  if (obj->nFaces > 0) {
    const int k = TagGroupCloseToCloseObject(obj);
    // Groups past the tables' last one stay as they are.
    const int groups = k - 1 < QIB_GROUPS ? k - 1 : QIB_GROUPS;
    std::vector<Patch> patches((size_t)groups + 1);
    std::vector<int> corners((size_t)groups + 1, 0);
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (f.tag < 1 || f.tag > groups) continue;
      Patch& p = patches[(size_t)f.tag];
      p.centre = p.centre + obj->Vertices[f.v0].Stok + obj->Vertices[f.v1].Stok + obj->Vertices[f.v2].Stok;
      corners[(size_t)f.tag] += 3;
    }
    for (int g = 1; g <= groups; ++g) {
      Patch& p = patches[(size_t)g];
      if (corners[(size_t)g]) p.centre = p.centre * (1.0f / (float)corners[(size_t)g]);
      int w = 0, h = 0;
      unsigned char* crop = ptrExtract(obj, g, &w, &h);
      if (!crop) continue;
      p.w = w, p.h = h;
      p.edges.resize((size_t)w * h);
      ColourEdges(crop, w, h, p.edges.data());
      free(crop);
    }
    for (int l = 1; l <= groups; ++l) {
      const Patch& pl = patches[(size_t)l];
      if (pl.edges.empty()) continue;
      int nP = 0;
      CVector* P = CalculatePointCloudsColors(obj, l, pl.edges.data(), pl.w, pl.h, &nP);
      if (!P) continue;
      int nearest = 0;
      float best = 10000;
      for (int e = l + 1; e <= groups; ++e) {
        if (patches[(size_t)e].edges.empty()) continue;
        const float d = (patches[(size_t)e].centre - pl.centre).Norme();
        if (d < best) best = d, nearest = e;
      }
      const Patch* ph = nearest ? &patches[(size_t)nearest] : nullptr;
      int nQ = 0;
      CVector* Q = ph ? CalculatePointCloudsColors(obj, nearest, ph->edges.data(), ph->w, ph->h, &nQ) : nullptr;
      if (Q) {
        const CVector mid = (pl.centre + ph->centre) * 0.5f;
        CMatrix V;
        V.Id();
        V.View(CVector{0, 0, 0}, mid, 0);
        const CMatrix M = ICP_FIT_VECTORS_VIEW(Q, nQ, P, nP, 0.1f, V);
        // A fit that failed to give numbers moves nothing.
        if (Finite(M)) {
          for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
          for (int i = 0; i < obj->nFaces; ++i) {
            const CFace& f = obj->Faces[i];
            if (f.tag == nearest) obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
          }
          for (int i = 0; i < obj->nVertices; ++i)
            if (obj->Vertices[i].tag) obj->Vertices[i].Stok = obj->Vertices[i].Stok * M;
        }
      }
      delete[] Q;
      delete[] P;
    }
  }
  obj->Modified = 1;
  obj->CalculateNormals(-1);
}
