// Silhouette quads of an object seen from a light or along the daylight.
#include "modelling/generate/highlight.h"

#include <limits.h>  // Required for: INT_MAX
#include <stdint.h>  // Required for: uint64_t
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcpy()

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: Optimize(), ConvertLinear()

int CHOOSE_LIGHT_FOR_HIGHLIGHT = 0;

namespace {

// One undirected edge: its ends as the first face gave them, and its faces.
struct OutlineEdge {
  int a, b;
  int first, second;
};

uint64_t EdgeKey(int a, int b) {
  const unsigned lo = (unsigned)(a < b ? a : b), hi = (unsigned)(a < b ? b : a);
  return ((uint64_t)lo << 32) | hi;
}

// The selected faces' edges in order of first appearance; a later face on an
// edge becomes (or replaces) its second face.
std::vector<OutlineEdge> SelectedEdges(const CObject3D& o) {
  std::vector<OutlineEdge> edges;
  std::unordered_map<uint64_t, int> index;
  index.reserve((size_t)o.nFaces * 3);
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    if (t.tag2 != 1) continue;
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      auto found = index.emplace(EdgeKey(a, b), (int)edges.size());
      if (found.second)
        edges.push_back(OutlineEdge{a, b, f, -1});
      else
        edges[found.first->second].second = f;
    }
  }
  return edges;
}

// One quad: its two base corners and the direction it stands along.
struct OutlineQuad {
  CVector p, q, d;
};

CObject3D* QuadObject(const std::vector<OutlineQuad>& quads, float width) {
  if (quads.size() > (size_t)(INT_MAX / 4)) return nullptr;
  CObject3D* o = new CObject3D;
  const int nq = (int)quads.size();
  o->Init(4 * nq, 2 * nq);
  if (!o->Vertices || !o->Faces) {
    DeleteObject(o);
    return nullptr;
  }
  const CVector2 maps[4] = {{{0}, {0}}, {{1}, {0}}, {{1}, {1}}, {{0}, {1}}};
  for (int i = 0; i < nq; ++i) {
    const OutlineQuad& s = quads[i];
    const CVector w = s.d * width;
    const CVector corners[4] = {s.p, s.q, s.q + w, s.p + w};
    CVertex* v = o->Vertices + 4 * i;
    for (int k = 0; k < 4; ++k) {
      v[k].Stok = corners[k];
      v[k].Map = maps[k];
    }
    const int base = 4 * i;
    CFace* f = o->Faces + 2 * i;
    f[0].Init(base, base + 1, base + 2);
    f[0].mp0 = maps[0], f[0].mp1 = maps[1], f[0].mp2 = maps[2];
    f[1].Init(base, base + 2, base + 3);
    f[1].mp0 = maps[0], f[1].mp1 = maps[2], f[1].mp2 = maps[3];
    for (int k = 0; k < 2; ++k) {
      f[k].nT = 0;
      f[k].ref = 1;
    }
  }
  return o;
}

}  // namespace

int NearestLight(const CVector* lights, int n, const CVector& p, int skip) {
  if (!lights) return -1;
  int best = -1;
  float distance = kLightSearchDistance;
  for (int i = 0; i < n; ++i) {
    if (i == skip) continue;
    const float d = (lights[i] - p).Norme();
    if (d < distance) distance = d, best = i;
  }
  return best;
}

CObject3D* GenHighlightObj(CObject3D* obj, int choice, float width, const CVector& daylight, const CVector* lights,
                           int nLights) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  if (!lights || nLights < 0) nLights = 0;
  bool any = false;
  for (int f = 0; f < obj->nFaces && !any; ++f) any = obj->Faces[f].tag2 == 1;
  if (!any)
    for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag2 = 1;
  const std::vector<OutlineEdge> edges = SelectedEdges(*obj);
  obj->Calculate();

  // A light choice whose lights are missing, or whose index is outside the
  // lights, skips every edge.
  bool lit = choice == HIGHLIGHT_DAYLIGHT;
  CVector light{0, 0, 0};
  if (choice == 0 || choice == 1) {
    const int nearest = NearestLight(lights, nLights, obj->Coo, -1);
    const bool enough = choice == 0 ? nearest >= 0 : NearestLight(lights, nLights, obj->Coo, nearest) >= 0;
    const int which = obj->Properties[choice];
    lit = enough && which >= 0 && which < nLights;
    if (lit) light = lights[which];
  }

  std::vector<OutlineQuad> quads;
  for (size_t e = 0; lit && e < edges.size(); ++e) {
    const OutlineEdge& s = edges[e];
    const CVector n1 = obj->Faces[s.first].NormCalc;
    const CVector n2 = s.second >= 0 ? obj->Faces[s.second].NormCalc : -n1;
    const CVector a = obj->Vertices[s.a].Calc, b = obj->Vertices[s.b].Calc;
    CVector d = daylight;
    if (choice != HIGHLIGHT_DAYLIGHT) {
      d = (a + b) * 0.5f - light;
      d.Normalise();
    }
    const float d1 = n1.dot(d), d2 = n2.dot(d);
    if (!(d1 * d2 < 0)) continue;
    quads.push_back(d1 >= 0 ? OutlineQuad{a, b, d} : OutlineQuad{b, a, d});
  }
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag2 = 0;
  if (quads.empty()) return nullptr;

  CObject3D* raw = QuadObject(quads, width);
  if (!raw) return nullptr;
  raw->SetFaces();
  raw->CalculateNormals(-1);
  CObject3D* merged = Optimize(raw);
  DeleteObject(raw);
  if (!merged) return nullptr;
  CObject3D* result = ConvertLinear(merged, SMALLF, 0.001f, 1);
  DeleteObject(merged);
  if (!result) return nullptr;
  result->Status = 0;
  result->Status2 = 2;
  result->Coo = CVector{0, 0, 0};
  result->Rot = CVector{0, 0, 0};
  free(result->AnimString);
  result->AnimString = nullptr;
  strcpy(result->Name, "HIGHLIGHT");
  result->Modified = 1;
  return result;
}
