// Surface thickness: the sheet, its offset copy and the side band.
#include "modelling/thickness/thickness.h"

#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: int64_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/hugepages.h"  // Required for: AdviseHugePages()
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"  // Required for: PlainFaceNormal(), PlainVertexNormal()
#include "modelling/weld/weld.h"  // Required for: WeldVertices()

namespace {

// A welded vertex: its position and, once the surface's faces are summed, its
// normal.
struct Point {
  CVector p, n;
};

// The face neighbours of SetF012 for the f faces whose corners are
// corner[3k..3k+2] (across each edge the lowest-numbered other face holding
// both its vertices, -1 for none) into nb[3k..3k+2], the shortest edge longer
// than SMALLF3 and the count of open edges, in one walk over the faces of each
// vertex.
void LinkFaces(const int* corner, int f, const Point* P, int n, int* nb, float& d0, int64_t& open) {
  HugeVector<int> start((size_t)n + 1, 0);
  for (size_t k = 0; k < (size_t)f * 3; ++k) ++start[(size_t)corner[k] + 1];
  for (int v = 0; v < n; ++v) start[(size_t)v + 1] += start[(size_t)v];
  HugeVector<int> list((size_t)start[(size_t)n]), at(start.begin(), start.end() - 1);
  for (int k = 0; k < f; ++k)
    for (int c = 0; c < 3; ++c) list[(size_t)at[(size_t)corner[(size_t)k * 3 + c]]++] = k;
  // For each vertex id met around a: the two lowest faces holding both.
  struct Met {
    int stamp, first, second;
  };
  HugeVector<Met> met((size_t)n, Met{-1, 0, 0});
  d0 = 10000000.0f;
  open = 0;
  for (int a = 0; a < n; ++a) {
    const int from = start[(size_t)a], to = start[(size_t)a + 1];
    for (int k = from; k < to; ++k) {
      const int x = list[(size_t)k];
      if (k > from && x == list[(size_t)k - 1]) continue;
      for (int c = 0; c < 3; ++c) {
        Met& m = met[(size_t)corner[(size_t)x * 3 + c]];
        if (m.stamp != a) {
          m.stamp = a, m.first = x, m.second = -1;
        } else if (m.first != x && m.second < 0) {
          m.second = x;
        }
      }
    }
    for (int k = from; k < to; ++k) {
      const int x = list[(size_t)k];
      if (k > from && x == list[(size_t)k - 1]) continue;
      const int* v = &corner[(size_t)x * 3];
      for (int c = 0; c < 3; ++c) {
        if (v[c] != a) continue;
        const int b = v[(c + 1) % 3];
        const Met& m = met[(size_t)b];
        const int other = m.first != x ? m.first : m.second;
        nb[(size_t)x * 3 + c] = other;
        const float l2 = (P[b].p - P[a].p).Norme2();
        const float l = l2 < 1.1754944e-38f ? 0.0f : sqrtf(l2);
        if (l > SMALLF3 && l < d0) d0 = l;
        if (other < 0) ++open;
      }
    }
  }
}

}  // namespace

CObject3D* MakeThickNessRaw(CObject3D* source, float factor) {
  if (!source || source->nFaces <= 0 || source->nVertices <= 0 || !AllFaceCornersValid(*source)) return nullptr;
  source->SetMappingFacesFromVertices();
  // The weld (ConvertLinear within SMALLF, any mapping) as indices: the shell is
  // written from the source's records, with no welded copy in between. A
  // welded face keeps its source face's mapping, texture, reference, light-map
  // values and coef; the weld gives it no flags and no third mark.
  thread_local std::vector<int> where, from;
  if (!WeldVertices(source, SMALLF, 100.0f, where, from)) return nullptr;
  const CVertex* S = source->Vertices;
  const CFace* SF = source->Faces;
  HugeVector<int> corner, face;
  corner.reserve((size_t)source->nFaces * 3);
  face.reserve((size_t)source->nFaces);
  for (int i = 0; i < source->nFaces; ++i) {
    const CFace& t = SF[i];
    const int a = where[(size_t)t.v0], b = where[(size_t)t.v1], c = where[(size_t)t.v2];
    if (a == b || b == c || c == a) continue;
    corner.push_back(a), corner.push_back(b), corner.push_back(c);
    face.push_back(i);
  }
  for (int i = 0; i < source->nVertices; ++i) source->Vertices[i].tag2 = (short)where[(size_t)i];
  const int n = (int)from.size(), f = (int)face.size();
  if (f == 0 || n == 0) return nullptr;
  HugeVector<Point> P((size_t)n);
  for (int j = 0; j < n; ++j) P[(size_t)j].p = S[from[(size_t)j]].Stok;
  // Face neighbours, shortest real edge and open edges.
  float d0;
  int64_t open;
  HugeVector<int> nb((size_t)f * 3);
  LinkFaces(corner.data(), f, P.data(), n, nb.data(), d0, open);
  const float d = d0 * factor;
  const int64_t nv = 4 * (int64_t)n, nf = 2 * ((int64_t)f + open);
  if (nv > 0x7fffffff || nf > 0x7fffffff) return nullptr;

  // The shell is written in the form SetMappingVerticesFromFaces gives it:
  // every face keeps its corners, neighbours and welded face's attributes (the
  // others zero); a corner whose mapping is off its vertex's (by more than
  // SMALLF) takes a vertex of its own, numbered after the four blocks in face
  // order; every vertex keeps the position of its block and the light-map
  // coordinates and colour of its welded vertex, takes the mapping of its
  // corners and counts them in tag. Each block is used by one kind of face
  // (inner, outer, side) only, so the mapping of a vertex goes through its
  // faces in face order.
  struct Use {
    CVector2 map;
    int count;
  };
  HugeVector<Use> use((size_t)nv, Use{CVector2{}, 0});
  struct Split {
    int face, corner, vertex;
    CVector2 map;
  };
  std::vector<Split> splits[3];  // inner, outer and side faces
  const float tolerance = SMALLF * SMALLF;
  CObject3D* r = new CObject3D;
  // Every record is written whole, so the arrays are not zeroed first.
  CVertex* R = new CVertex[(size_t)nv];
  CFace* Q = new CFace[(size_t)nf];
  AdviseHugePages(R, sizeof(CVertex) * (size_t)nv);
  AdviseHugePages(Q, sizeof(CFace) * (size_t)nf);
  r->Vertices = R;
  r->Faces = Q;
  r->nVertices = (int)nv;
  r->nFaces = (int)nf;
  // Records start as copies of blank ones, which compile to plain moves.
  const CFace blankFace = CFace();
  const CVertex blankVertex = CVertex();
  auto put = [&](int at, int kind, const CFace& t, const int* link, int a, int b, int c, const CVector2& m0,
                 const CVector2& m1, const CVector2& m2, const CVector& norm) {
    const int w[3] = {a, b, c};
    const CVector2 m[3] = {m0, m1, m2};
    CFace q = blankFace;
    q.Init(a, b, c);
    for (int k = 0; k < 3; ++k) {
      Use& x = use[(size_t)w[k]];
      const float du = x.map.x - m[k].x, dv = x.map.y - m[k].y;
      if (x.count > 0 && !(du * du + dv * dv <= tolerance)) {
        splits[kind].push_back(Split{at, k, w[k], m[k]});
        continue;
      }
      x.map = m[k];
      ++x.count;
      q.v[k] = R + w[k];
    }
    q.Norm = norm;
    q.f01 = link[0], q.f12 = link[1], q.f20 = link[2];
    q.ref = t.ref;
    q.nT = t.nT, q.nT2 = t.nT2;
    q.tag2 = (short)(kind == 1 ? 1 : 0);
    q.coef = t.coef;
    q.mp0 = m0, q.mp1 = m1, q.mp2 = m2;
    q.nL = t.nL, q.nLV = t.nLV;
    memcpy(static_cast<void*>(&Q[at]), &q, sizeof q);
  };
  // The surface's face normals, summed into its vertices as the plain normal
  // pass does: the welded normals.
  HugeVector<CVector> fn((size_t)f);
  for (int k = 0; k < f; ++k) {
    const int* v = &corner[(size_t)k * 3];
    Point &a = P[(size_t)v[0]], &b = P[(size_t)v[1]], &c = P[(size_t)v[2]];
    CVector& m = fn[(size_t)k];
    if (PlainFaceNormal(a.p, b.p, c.p, m)) a.n += m, b.n += m, c.n += m;
  }
  for (int j = 0; j < n; ++j) PlainVertexNormal(P[(size_t)j].n);
  // Every block's positions (the outer ones, 1 and 3, moved by d along the
  // welded normal). The other faces take their normals as they are written
  // and sum them into their blocks, in face order.
  const int i2 = 2 * n, o3 = 3 * n;
  HugeVector<CVector> at((size_t)nv), sum((size_t)nv);
  for (int j = 0; j < n; ++j) {
    const Point& w = P[(size_t)j];
    at[(size_t)j] = at[(size_t)i2 + j] = w.p;
    at[(size_t)n + j] = at[(size_t)o3 + j] = w.p + w.n * d;
  }
  auto normal = [&](int a, int b, int c) {
    CVector m;
    if (PlainFaceNormal(at[(size_t)a], at[(size_t)b], at[(size_t)c], m))
      sum[(size_t)a] += m, sum[(size_t)b] += m, sum[(size_t)c] += m;
    return m;
  };
  int side = 2 * f;
  for (int k = 0; k < f; ++k) {
    const CFace& t = SF[face[(size_t)k]];
    const int* l = &nb[(size_t)k * 3];
    const int a = corner[(size_t)k * 3], b = corner[(size_t)k * 3 + 1], c = corner[(size_t)k * 3 + 2];
    put(k, 0, t, l, a, b, c, t.mp0, t.mp1, t.mp2, fn[(size_t)k]);
    put(f + k, 1, t, l, n + a, n + c, n + b, t.mp0, t.mp2, t.mp1, normal(n + a, n + c, n + b));
    auto band = [&](int p, int q) {
      put(side++, 2, t, l, i2 + q, i2 + p, o3 + p, t.mp0, t.mp1, t.mp2, normal(i2 + q, i2 + p, o3 + p));
      put(side++, 2, t, l, i2 + q, o3 + p, o3 + q, t.mp0, t.mp1, t.mp2, normal(i2 + q, o3 + p, o3 + q));
    };
    if (l[0] < 0) band(a, b);
    if (l[1] < 0) band(b, c);
    if (l[2] < 0) band(c, a);
  }
  for (size_t j = (size_t)n; j < (size_t)nv; ++j) PlainVertexNormal(sum[j]);
  const size_t extra = splits[0].size() + splits[1].size() + splits[2].size();
  if (nv + (int64_t)extra > 0x7fffffff) {
    DeleteObject(r);
    return nullptr;
  }
  if (extra) {
    delete[] R;
    R = new CVertex[(size_t)nv + extra];
    AdviseHugePages(R, sizeof(CVertex) * ((size_t)nv + extra));
    r->Vertices = R;
    r->nVertices = (int)(nv + (int64_t)extra);
  }
  // Vertex j of the blocks, a copy of welded vertex v (j % n).
  auto vertex = [&](CVertex& out, int j, int v, const CVector2& map, int count) {
    const CVertex& s = S[from[(size_t)v]];
    CVertex x = blankVertex;
    x.Stok = at[(size_t)j];
    x.Norm = j < n ? P[(size_t)v].n : sum[(size_t)j];
    x.Map2 = s.Map2;
    x.Diffuse = s.Diffuse;
    x.Map = map;
    x.tag = count;
    memcpy(static_cast<void*>(&out), &x, sizeof x);
  };
  for (int b = 0; b < 4; ++b)
    for (int v = 0, j = b * n; v < n; ++v, ++j) vertex(R[j], j, v, use[(size_t)j].map, use[(size_t)j].count);
  int next = (int)nv;
  for (const std::vector<Split>& list : splits)
    for (const Split& s : list) {
      vertex(R[next], s.vertex, s.vertex % n, s.map, 1);
      CFace& q = Q[s.face];
      (s.corner == 0 ? q.v0 : s.corner == 1 ? q.v1 : q.v2) = next++;
    }
  // A corner with a vertex of its own changes its vertex's normal: the whole
  // pass runs again. The corner pointers were set with the faces unless the
  // array had to grow.
  if (extra) {
    r->SetFaces();
    r->CalculateNormals(-1);
  }
  r->Modified = 1;
  CopyObjectValues(r, source);
  memcpy(r->Name, source->Name, sizeof r->Name);
  r->Name[sizeof r->Name - 1] = 0;
  return r;
}

CObject3D* MakeThickNess(CObject3D* source, float factor) {
  if (!source) return nullptr;
  if (source->Status == 0 && AllFaceCornersValid(*source)) source->InverseOrientation();
  return MakeThickNessRaw(source, factor);
}
