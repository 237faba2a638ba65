// Light-map coordinates: the faces are split into flat groups, each group is fitted
// into a rectangle of its own plane and its vertices get Map2 across that rectangle.
#include <stddef.h>  // Required for: size_t
#include <algorithm>  // Required for: std::sort()
#include <new>        // Required for: std::nothrow
#include <vector>     // Required for: std::vector (group faces, marked vertices)

#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"
#include "mesh/topology/edges.h"
#include "mesh/topology/tagging.h"

namespace {

// Every face indexes existing vertices; anything else is refused before any change.
bool Usable(const CObject3D& o) {
  if (o.nFaces < 0 || o.nVertices < 0) return false;
  if (o.nFaces == 0) return true;
  if (!o.Faces || !o.Vertices) return false;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    if (f.v0 < 0 || f.v0 >= o.nVertices || f.v1 < 0 || f.v1 >= o.nVertices || f.v2 < 0 || f.v2 >= o.nVertices)
      return false;
  }
  return true;
}

// Lowest-index face from `from` on that no group holds yet, -1 when none.
int NextSeed(const CObject3D& o, int from) {
  for (int i = from; i < o.nFaces; ++i)
    if (o.Faces[i].tag == 0) return i;
  return -1;
}

// Floods group n from its seed; the seed belongs to the group whatever its normal.
// The plain fill finds neighbours in index (built over o's faces); *faces receives
// the group's faces in increasing order.
void FormGroup(CObject3D& o, const DirectedEdgeIndex& index, int seed, int n, bool avg, std::vector<int>* faces) {
  faces->clear();
  if (avg)
    TagCoplanarFacesCool2(o, seed, seed, n, faces);
  else
    TagCoplanarFacesIndexed(o, index, seed, seed, n, faces);
  if (o.Faces[seed].tag != n) faces->push_back(seed);
  o.Faces[seed].tag = n;
  std::sort(faces->begin(), faces->end());
}

// Plain: the normal of the group's last face with a usable normal (the seed's when
// none has one). Averaged: the normalised sum of all usable normals.
CVector GroupNormal(const CObject3D& o, int seed, const std::vector<int>& faces, bool avg) {
  CVector n = avg ? CVector{0, 0, 0} : o.Faces[seed].Norm;
  for (int i : faces) {
    const CFace& f = o.Faces[i];
    if (!(f.Norm.Norme() > 0.5f)) continue;
    if (avg)
      n += f.Norm;
    else
      n = f.Norm;
  }
  if (avg) n.Normalise();
  return n;
}

struct BaseEdge {
  int a, b, v;  // base edge a->b and the end of the edge that follows it
};

// The boundary edge with the highest score |ab| + |av| among those that leave every
// other boundary vertex on their line or inside; false when none qualifies.
bool FindBaseEdge(const CObject3D& o, EdgeListD& el, const CVector& n, BaseEdge& out) {
  const CVertex* V = o.Vertices;
  float best = 0.0f;
  bool found = false;
  for (int i = 0; i < el.nOpen; ++i) {
    const int a = el.Open[i].a, b = el.Open[i].b;
    el.Open[i].mark = 1;  // the successor is another edge
    const int j = el.Next(b);
    el.Open[i].mark = 0;
    if (j < 0) continue;
    const int v = el.Open[j].b;
    const CVector pa = V[a].Stok;
    CVector m;
    m.cross(n, V[b].Stok - pa);
    m.Normalise();
    bool outside = false;
    for (int k = 0; k < el.nOpen && !outside; ++k) {
      const int ends[2] = {el.Open[k].a, el.Open[k].b};
      for (int e : ends) {
        if (e == a || e == b || e == v) continue;
        if (m.dot(V[e].Stok - pa) > SMALLF) {
          outside = true;
          break;
        }
      }
    }
    if (outside) continue;
    const float score = (V[b].Stok - pa).Norme() + (V[v].Stok - pa).Norme();
    if (score > best) {
      best = score;
      out = BaseEdge{a, b, v};
      found = true;
    }
  }
  return found;
}

// The vertex tags of the mapping: the first mapped group clears them all, each
// mapped group leaves 1 on its own vertices and 0 on all others.
struct VertexMarks {
  bool cleared = false;
  std::vector<int> marked;  // the vertices holding 1, in the order marked

  void MarkGroup(CObject3D& o, const std::vector<int>& faces) {
    CVertex* V = o.Vertices;
    if (!cleared)
      for (int i = 0; i < o.nVertices; ++i) V[i].tag = 0;
    else
      for (int v : marked) V[v].tag = 0;
    cleared = true;
    marked.clear();
    for (int i : faces) {
      const CFace& f = o.Faces[i];
      for (int v : {f.v0, f.v1, f.v2})
        if (V[v].tag != 1) {
          V[v].tag = 1;
          marked.push_back(v);
        }
    }
  }
};

// Fits the group of the given faces (in increasing order) into its rectangle,
// writes its record and the Map2 of its vertices. A group without a base edge, or
// whose rectangle is flat along an axis, is left alone (no record, no coordinates).
void MapGroup(CObject3D& o, int seed, const std::vector<int>& faces, bool avg, bool six, CVector* rec,
              VertexMarks& marks) {
  CVertex* V = o.Vertices;
  const int k = (int)faces.size();
  const CVector n = GroupNormal(o, seed, faces, avg);

  EdgeListD el;
  el.Init(3 * k + 3);
  for (int i : faces) {
    const CFace& f = o.Faces[i];
    el.AddEdge(f.v0, f.v1);
    el.AddEdge(f.v1, f.v2);
    el.AddEdge(f.v2, f.v0);
  }
  if (el.nOpen < 3) return;
  BaseEdge base{};
  if (!FindBaseEdge(o, el, n, base)) return;

  const CVector pb = V[base.b].Stok;
  CVector u, w;
  if (avg) {
    u.Base(n, 0);
  } else {
    u = V[base.a].Stok - pb;
  }
  u.Normalise();
  w.cross(n, u);
  w.Normalise();

  float hu = 0.0f, hw = 0.0f;
  for (int i = 0; i < el.nOpen; ++i) {
    const int ends[2] = {el.Open[i].a, el.Open[i].b};
    for (int e : ends) {
      const CVector d = V[e].Stok - pb;
      const float du = u.dot(d), dw = w.dot(d);
      if (du < hu) hu = du;
      if (dw < hw) hw = dw;
    }
  }
  const CVector origin = pb + hu * u + hw * w;
  float eu = 0.0f, ew = 0.0f;
  for (int i = 0; i < el.nOpen; ++i) {
    const int ends[2] = {el.Open[i].a, el.Open[i].b};
    for (int e : ends) {
      const CVector d = V[e].Stok - origin;
      const float du = __builtin_fabsf(u.dot(d)), dw = __builtin_fabsf(w.dot(d));
      if (du > eu) eu = du;
      if (dw > ew) ew = dw;
    }
  }
  // All boundary points on one line (or a group without a normal): there is no
  // rectangle to divide by.
  if (!(eu > 0.0f) || !(ew > 0.0f)) return;

  rec[0] = origin;
  rec[1] = origin + eu * u;
  rec[2] = origin + ew * w;
  rec[3] = n;
  if (six) {
    const CVector2 ta = V[base.a].Map, tb = V[base.b].Map, tv = V[base.v].Map;
    rec[4] = CVector{ta.x - tb.x, ta.y - tb.y, 0.0f};
    rec[5] = CVector{tv.x - tb.x, tv.y - tb.y, 0.0f};
  }

  marks.MarkGroup(o, faces);
  // Four-entry form: from the centre of the first texel to the centre of the last.
  float scale = 1.0f, shift = 0.0f;
  if (!six) {
    const float s = SIZE_LIGHTMAPS >= 1 ? (float)SIZE_LIGHTMAPS : 1.0f;
    scale = (s - 0.5f) / s - 0.5f / s;
    shift = 0.5f / s;
  }
  for (int i : marks.marked) {
    const CVector d = V[i].Stok - origin;
    V[i].Map2.x = scale * u.dot(d) / eu + shift;
    V[i].Map2.y = scale * w.dot(d) / ew + shift;
  }
}

CVector* LightmapCoordinates(CObject3D& o, int six, bool avg) {
  if (!Usable(o)) return nullptr;
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  o.SetFaces();
  o.CalculateNormals(-1);
  if (avg) o.SetF012();
  // The faces keep their corners from here on: one index serves every plain fill.
  DirectedEdgeIndex index;
  if (!avg) index.Build(o);

  // The plain fill reads only the faces' tags and normals, which the mapping
  // leaves alone: its groups are kept for the mapping instead of formed again.
  std::vector<int> faces, seeds, members;
  std::vector<size_t> starts;
  int groups = 0;
  for (int seed = NextSeed(o, 0); seed >= 0; seed = NextSeed(o, seed + 1)) {
    FormGroup(o, index, seed, ++groups, avg, &faces);
    if (avg) continue;
    seeds.push_back(seed);
    starts.push_back(members.size());
    members.insert(members.end(), faces.begin(), faces.end());
  }
  starts.push_back(members.size());

  const int entries = six ? 6 : 4;
  CVector* frames = new (std::nothrow) CVector[((size_t)groups + 2) * (size_t)entries]();
  if (!frames) return nullptr;

  VertexMarks marks;
  if (!avg) {
    for (int g = 1; g <= groups; ++g) {
      faces.assign(members.begin() + (long)starts[(size_t)g - 1], members.begin() + (long)starts[(size_t)g]);
      MapGroup(o, seeds[(size_t)g - 1], faces, avg, six != 0, frames + (size_t)g * (size_t)entries, marks);
    }
    return frames;
  }
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  int g = 0;
  for (int seed = NextSeed(o, 0); seed >= 0 && g < groups; seed = NextSeed(o, seed + 1)) {
    FormGroup(o, index, seed, ++g, avg, &faces);
    MapGroup(o, seed, faces, avg, six != 0, frames + (size_t)g * (size_t)entries, marks);
  }
  return frames;
}

}  // namespace

CVector* CObject3D::CalculateLightmapCoordinates() { return CalculateLightmapCoordinates(0); }

CVector* CObject3D::CalculateLightmapCoordinates(int six) { return LightmapCoordinates(*this, six, false); }

CVector* CObject3D::CalculateLightmapCoordinatesAvg(int six) { return LightmapCoordinates(*this, six, true); }
