// Coplanar face merging: connected faces of one plane are gathered, their
// outline is traced into loops and the group is triangulated again; the step
// after a boolean does so only where the surface stays where it was.
#include <limits.h>  // Required for: INT_MIN
#include <math.h>    // Required for: atan2f(), fabs(), fmax(), sqrt()
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: malloc(), realloc()
#include <string.h>  // Required for: memcpy(), memset()

#include <algorithm>  // Required for: std::sort(), std::unique(), std::lower_bound()
#include <memory>     // Required for: std::unique_ptr
#include <new>        // Required for: std::nothrow
#include <utility>    // Required for: std::pair, std::move
#include <vector>     // Required for: std::vector (tag values, candidates, group tags)

#include "mesh/booleans/boolean.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "mesh/topology/edges.h"
#include "mesh/topology/normals.h"
#include "mesh/topology/ordering.h"

namespace {

// Which operation builds the result: it decides the vertex and face fields taken over.
enum Mode { kTag, kPreserve, kSimple };

// Every face corner indexes a vertex of the object.
bool CornersValid(const CObject3D& o) {
  if (o.nFaces < 0 || o.nVertices < 0) return false;
  if (o.nFaces > 0 && !o.Faces) return false;
  const unsigned nv = o.Vertices ? (unsigned)o.nVertices : 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    if ((unsigned)f.v0 >= nv || (unsigned)f.v1 >= nv || (unsigned)f.v2 >= nv) return false;
  }
  return true;
}

// The object values a rebuilt object carries over from its source.
void CopyProperties(CObject3D* d, const CObject3D* s) {
  naming(d->Name, s->Name);
  CopyObjectValues(d, s);
}

// An object without geometry that carries the source's placement and properties.
CObject3D* EmptyResult(const CObject3D* src) {
  CObject3D* r = new CObject3D;
  r->Init(0, 0);
  CopyProperties(r, src);
  return r;
}

// Room for one more record in a growing array of the triangulation output.
template <class T>
bool Room(T*& array, int count, int& capacity, bool& failed) {
  if (failed) return false;
  if (count < capacity) return true;
  long cap = capacity > 0 ? 2L * capacity : 16;
  if (cap > 0x7FFFFFF) {
    failed = true;
    return false;
  }
  void* p = realloc(array, (size_t)cap * sizeof(T));
  if (!p) {
    failed = true;
    return false;
  }
  array = (T*)p;
  capacity = (int)cap;
  return true;
}

// The unit vector of d, zero for a zero vector.
CVector Unit(CVector d) {
  d.Normalise();
  return d;
}

// The angle from u to t turning right-handed about N, in [0, 2pi).
float Turn(const CVector& u, const CVector& t, const CVector& N) {
  CVector c;
  c.cross(u, t);
  float a = atan2f(N.dot(c), u.dot(t));
  if (a < 0) a += 6.28318531f;
  return a;
}

// The first free edge of the list, or -1.
int FirstFree(const _EdgeListD& el) {
  for (int i = 0; i < el.nOpen; ++i)
    if (el.Open[i].mark == 0) return i;
  return -1;
}

// Traces the closed loops of the outline edges into figures; open chains are
// dropped. Where several free edges leave the walk's point the one met first
// turning from the edge just walked around N is taken: faces are wound clockwise
// about their normal, so this keeps the group on the same side of the walk and
// the walk turns at a point where the outline touches itself.
// candidates is work space, kept from call to call.
void TraceLoops(_EdgeListD& el, CVertex* V, const CVector& N, CList<CFigure>* figures, std::vector<int>& candidates) {
  for (int S = FirstFree(el); S >= 0; S = FirstFree(el)) {
    CFigure loop;
    loop.Add(el.Open[S].a);
    el.Open[S].mark = 1;
    int E = el.Suivant(el.Open[S].b);
    el.Open[S].mark = 0;
    bool keep = false;
    while (E >= 0) {
      el.Open[E].mark = 1;
      loop.Add(el.Open[E].a);
      const int at = el.Open[E].b;
      candidates.clear();
      for (int c = el.Suivant(at); c >= 0; c = el.Suivant(at)) {
        candidates.push_back(c);
        el.Open[c].mark = 1;
      }
      for (int c : candidates) el.Open[c].mark = 0;
      if (candidates.empty()) break;
      int next = candidates[0];
      if (candidates.size() > 1) {
        const CVector u = Unit(V[el.Open[E].a].Stok - V[at].Stok);
        float best = Turn(u, Unit(V[el.Open[next].b].Stok - V[at].Stok), N);
        for (size_t k = 1; k < candidates.size(); ++k) {
          const int c = candidates[k];
          const float a = Turn(u, Unit(V[el.Open[c].b].Stok - V[at].Stok), N);
          if (a < best) best = a, next = c;
        }
      }
      if (next == S) {
        keep = true;
        break;
      }
      E = next;
    }
    el.Open[S].mark = 1;
    if (keep) *figures->InsertLast() = std::move(loop);
  }
}

void AddFaceEdges(_EdgeListD& el, const CFace& f) {
  el.AddEdge(f.v0, f.v1);
  el.AddEdge(f.v1, f.v2);
  el.AddEdge(f.v2, f.v0);
}

// The new object from the triangles and vertex copies of all groups, the
// outputs one after the other (each one's triangles index its own vertices);
// groupTag holds the tag of every triangle (tag operations). Releases outs.
CObject3D* BuildResult(CObject3D* src, std::vector<CTriangulationOutput>& outs, const std::vector<int>& groupTag,
                       Mode mode, bool noColour, std::unique_ptr<CVertex[]>* block = nullptr, long blockSize = 0) {
  long nv = 0, nf = 0;
  for (const CTriangulationOutput& out : outs) nv += out.nVertices, nf += out.nFaces;
  // The outputs' vertices in the block they were lent, each from its own part
  // of it: the result takes the block, the vertices moved down in place, when
  // they fill at least half of it.
  bool inBlock = block && *block && nv > 0 && 2 * nv >= blockSize;
  for (const CTriangulationOutput& out : outs) inBlock = inBlock && out.Borrowed;
  CObject3D* r = new CObject3D;
  // Records are built whole and stored once: the arrays are not zeroed first.
  r->Vertices = inBlock ? block->release() : nv > 0 ? new CVertex[size_t(nv)] : nullptr;
  r->Faces = nf > 0 ? new CFace[size_t(nf)] : nullptr;
  r->nVertices = int(nv);
  r->nFaces = int(nf);
  std::vector<int> vbases(outs.size()), fbases(outs.size());
  for (size_t k = 1; k < outs.size(); ++k) {
    vbases[k] = vbases[k - 1] + outs[k - 1].nVertices;
    fbases[k] = fbases[k - 1] + outs[k - 1].nFaces;
  }
  // Moved down within one block, each output's vertices may land where an
  // earlier one's lay: those go in order, from the lowest on.
  const int workers = inBlock ? 1 : SharedWorkers();
  auto vertices = [&](int k) {
    const CTriangulationOutput& out = outs[size_t(k)];
    const int vbase = vbases[size_t(k)];
    for (int i = 0; i < out.nVertices; ++i) {
      const CVertex& s = out.Vertices[i];
      CVertex d{};
      d.Stok = s.Stok;
      d.Map = s.Map;
      d.Map2 = s.Map2;
      if (mode != kSimple) d.Calc = s.Calc;
      if (!noColour) d.Diffuse = s.Diffuse;
      if (mode == kPreserve) d.tag2 = s.tag2;
      r->Vertices[vbase + i] = d;
    }
  };
  auto faces = [&](int k, int from, int to) {
    const CTriangulationOutput& out = outs[size_t(k)];
    const int vbase = vbases[size_t(k)], fbase = fbases[size_t(k)];
    for (int i = from; i < to; ++i) {
      const CShortFace& t = out.Faces[i];
      CFace f{};
      f.Init(vbase + t.n0, vbase + t.n1, vbase + t.n2);
      f.v[0] = r->Vertices + f.v0, f.v[1] = r->Vertices + f.v1, f.v[2] = r->Vertices + f.v2;
      f.nT = t.nT;
      f.nT2 = t.nT2;
      f.nL = t.nL;
      f.ref = t.ref;
      f.tag = mode == kTag ? groupTag[size_t(fbase + i)] : 0;
      if (mode != kSimple) f.nLV = t.nLV;
      r->Faces[fbase + i] = f;
    }
  };
  if (workers <= 1 || outs.size() <= 1) {
    // On one thread each face gets the normal of CalculateNormals(-1) as it
    // is written, its corners' sums kept in their own normals (which the
    // vertices start with at zero): the outputs' corners lie near their
    // faces, so no compact copy of the vertices is needed.
    for (int k = 0; k < int(outs.size()); ++k) vertices(k);
    CVertex* V = r->Vertices;
    const unsigned n = unsigned(r->nVertices);
    for (int k = 0; k < int(outs.size()); ++k) {
      CTriangulationOutput& out = outs[size_t(k)];
      faces(k, 0, out.nFaces);
      CFace* F = r->Faces + fbases[size_t(k)];
      for (int i = 0; i < out.nFaces; ++i) {
        CFace& f = F[i];
        if (!(unsigned(f.v0) < n && unsigned(f.v1) < n && unsigned(f.v2) < n)) continue;  // its normal stays zero
        if (PlainFaceNormal(V[f.v0].Stok, V[f.v1].Stok, V[f.v2].Stok, f.Norm)) {
          V[f.v0].Norm += f.Norm;
          V[f.v1].Norm += f.Norm;
          V[f.v2].Norm += f.Norm;
        }
      }
      out.Free();
    }
    for (unsigned i = 0; i < n; ++i) PlainVertexNormal(V[i].Norm);
    CopyProperties(r, src);
    return r;
  }
  // Each output's records on their own worker.
  RunTasks(int(outs.size()), workers, [&](int k) {
    vertices(k);
    faces(k, 0, outs[size_t(k)].nFaces);
    outs[size_t(k)].Free();
  });
  CopyProperties(r, src);  // the faces point at their corners as they are written
  r->CalculateNormals(-1);
  return r;
}

// Per vertex the lowest index of the vertices within tol of it, through
// chains of such pairs, found through cells of side tol sorted by position.
std::vector<int> SamePoints(const CVertex* V, int n, float tol) {
  struct Cell {
    long long x, y, z;
    int v;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
  };
  std::vector<Cell> cells((size_t)n);
  const double inv = 1.0 / tol;
  // Cells of positions that are not numbers, or too far out, are clamped:
  // such points are never within tol of anything.
  auto cell = [inv](float c) {
    const double k = floor(c * inv);
    return k == k ? (long long)fmax(-4e18, fmin(4e18, k)) : 0;
  };
  for (int i = 0; i < n; ++i) {
    const CVector& p = V[i].Stok;
    cells[(size_t)i] = Cell{cell(p.x), cell(p.y), cell(p.z), i};
  }
  std::sort(cells.begin(), cells.end());
  std::vector<int> id((size_t)n);
  for (int i = 0; i < n; ++i) id[(size_t)i] = i;
  auto root = [&id](int i) {
    while (id[(size_t)i] != i) i = id[(size_t)i] = id[(size_t)id[(size_t)i]];
    return i;
  };
  const float tol2 = tol * tol;
  auto join = [&](int u, int v) {
    if (!((V[u].Stok - V[v].Stok).Norme2() <= tol2)) return;
    const int a = root(u), b = root(v);
    if (a != b) id[(size_t)std::max(a, b)] = std::min(a, b);
  };
  // Each pair of neighbouring cells once, from the lower one: the rest of its
  // own cell, then the cells after it in five runs of the sorted order (z + 1;
  // y + 1; x + 1 with y - 1, y, y + 1), each run's start only moving on.
  const size_t count = cells.size();
  size_t at[5] = {0, 0, 0, 0, 0};
  for (size_t i = 0; i < count;) {
    size_t end = i + 1;
    while (end < count && !(cells[i] < cells[end])) ++end;
    const Cell& c = cells[i];
    for (size_t a = i; a < end; ++a)
      for (size_t b = a + 1; b < end; ++b) join(cells[a].v, cells[b].v);
    const Cell from[5] = {{c.x, c.y, c.z + 1, 0},
                          {c.x, c.y + 1, c.z - 1, 0},
                          {c.x + 1, c.y - 1, c.z - 1, 0},
                          {c.x + 1, c.y, c.z - 1, 0},
                          {c.x + 1, c.y + 1, c.z - 1, 0}};
    for (int r = 0; r < 5; ++r) {
      size_t& q = at[r];
      if (q < end) q = end;
      while (q < count && cells[q] < from[r]) ++q;
      for (size_t k = q; k < count && cells[k].x == from[r].x && cells[k].y == from[r].y && cells[k].z <= c.z + 1; ++k)
        for (size_t a = i; a < end; ++a) join(cells[a].v, cells[k].v);
    }
    i = end;
  }
  for (int i = 0; i < n; ++i) id[(size_t)i] = root(i);
  return id;
}

void CopyFace(const CObject3D& o, const CFace& f, CTriangulationOutput& out);

// Some triangle of out from face first on is lower than SMALLF over its
// longest edge, or has an outline point (points, sorted by x) within SMALLF
// of the inside of an edge: the weld would take either for an open seam.
bool ThinFace(const CTriangulationOutput& out, int first, const std::vector<CVector>& points) {
  const float kThin = 4 * SMALLF;
  for (int i = first; i < out.nFaces; ++i) {
    const CShortFace& t = out.Faces[i];
    const CVector* c[3] = {&out.Vertices[t.n0].Stok, &out.Vertices[t.n1].Stok, &out.Vertices[t.n2].Stok};
    CVector n;
    n.cross(*c[1] - *c[0], *c[2] - *c[0]);
    const float longest = fmaxf((*c[1] - *c[0]).Norme(), fmaxf((*c[2] - *c[1]).Norme(), (*c[0] - *c[2]).Norme()));
    if (!(n.Norme() > kThin * longest)) return true;
    for (int e = 0; e < 3; ++e) {
      const CVector &a = *c[e], &b = *c[(e + 1) % 3], ab = b - a;
      const float l2 = ab.Norme2();
      const float lo = fminf(a.x, b.x) - kThin, hi = fmaxf(a.x, b.x) + kThin;
      auto p = std::lower_bound(points.begin(), points.end(), lo, [](const CVector& q, float x) { return q.x < x; });
      for (; p != points.end() && p->x <= hi; ++p) {
        if ((*p - a).Norme() <= SMALLF || (*p - b).Norme() <= SMALLF) continue;
        const float u = (*p - a).dot(ab) / l2;
        if (u > 0 && u < 1 && (*p - (a + ab * u)).Norme() <= kThin) return true;
      }
    }
  }
  return false;
}

// The way faces are wound: the sum of their normals from their corners,
// (C - A) x (B - A), whatever their Norm holds.
CVector Winding(const CObject3D& o, const int* faces, int count) {
  double w[3] = {0, 0, 0};
  for (int k = 0; k < count; ++k) {
    const CFace& f = o.Faces[faces[k]];
    const CVector &a = o.Vertices[f.v0].Stok, &b = o.Vertices[f.v1].Stok, &c = o.Vertices[f.v2].Stok;
    const double u[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double v[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    w[0] += u[1] * v[2] - u[2] * v[1];
    w[1] += u[2] * v[0] - u[0] * v[2];
    w[2] += u[0] * v[1] - u[1] * v[0];
  }
  const double l = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  return l > 0 ? CVector{float(w[0] / l), float(w[1] / l), float(w[2] / l)} : CVector{0, 0, 0};
}

// Some triangle of out from face first on is wound against w (a unit
// vector), lower than -4 SMALLF along it over its longest edge: it would lie
// folded over the faces beside the group.
bool TurnedFace(const CTriangulationOutput& out, int first, const CVector& w) {
  const double kThin = 4 * double(SMALLF);
  for (int i = first; i < out.nFaces; ++i) {
    const CShortFace& t = out.Faces[i];
    const CVector &a = out.Vertices[t.n0].Stok, &b = out.Vertices[t.n1].Stok, &c = out.Vertices[t.n2].Stok;
    const double u[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double v[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double along = (u[1] * v[2] - u[2] * v[1]) * w.x + (u[2] * v[0] - u[0] * v[2]) * w.y +
                         (u[0] * v[1] - u[1] * v[0]) * w.z;
    const double longest = fmax((b - a).Norme(), fmax((c - b).Norme(), (a - c).Norme()));
    if (along < -kThin * longest) return true;
  }
  return false;
}

// The first group of each run and, last, the group count: runs of groups
// of about equal face counts (total in all), a few for each worker.
template <class G>
std::vector<int> RunBounds(const std::vector<G>& groups, long total, int workers) {
  const int runs = total < 4096 || workers <= 1 ? 1 : 4 * workers;
  std::vector<int> bounds(1, 0);
  long sum = 0;
  for (int g = 0; g < int(groups.size()); ++g) {
    sum += groups[size_t(g)].count;
    if (sum * runs >= total * long(bounds.size()) && g + 1 < int(groups.size())) bounds.push_back(g + 1);
  }
  bounds.push_back(int(groups.size()));
  return bounds;
}

// Runs task(r, outs[r]) for every run on the workers; when one throws, every
// run's triangles are freed before the exception goes on.
template <class Task>
void RunIntoOutputs(std::vector<CTriangulationOutput>& outs, int workers, Task task) {
  try {
    RunTasks(int(outs.size()), workers, [&](int r) { task(r, outs[size_t(r)]); });
  } catch (...) {
    for (CTriangulationOutput& out : outs) out.Free();
    throw;
  }
}

// What the group fills of MergeByTag read of a face, side by side: its
// normal, squared normal length, tag value and neighbours (-1 none).
struct GroupFace {
  CVector norm;
  float coef;
  int tag;
  int across[3];
};

// The fill of TagObjectGroupFaces from seed s: the connected free faces of tag
// value whose normal meets s's above minDot (or whose coef is below 0.01),
// marked -1 and appended to reached in the order marked.
void GroupFill(const std::vector<GroupFace>& faces, std::vector<signed char>& mark, int s, int value, float minDot,
               std::vector<int>& stack, std::vector<int>& reached) {
  const CVector n = faces[(size_t)s].norm;
  stack.assign(1, s);
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    const GroupFace& f = faces[(size_t)c];
    if (mark[(size_t)c] != 0 || f.tag != value || !(n.dot(f.norm) > minDot || f.coef < 0.01f)) continue;
    mark[(size_t)c] = -1;
    reached.push_back(c);
    for (int e = 2; e >= 0; --e)
      if (f.across[e] >= 0) stack.push_back(f.across[e]);
  }
}

// One group of MergeByTag: its seed, its members in the shared list (index
// order), its tag value and the normal its outline is traced about.
struct TagGroup {
  int seed, first, count, value;
  CVector N;
};

// The squared distance from p to the segment a-b, in double.
double SegmentDistance2(const CVector& p, const CVector& a, const CVector& b) {
  const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double ap[3] = {double(p.x) - a.x, double(p.y) - a.y, double(p.z) - a.z};
  const double ll = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = ll > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / ll : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double x = ap[0] - t * ab[0], y = ap[1] - t * ab[1], z = ap[2] - t * ab[2];
  return x * x + y * y + z * z;
}

// Whether corner c of o (outline neighbours l and r) stands alone: no other
// vertex within 3 reach of c, l or r, no edge but c's own within 3 reach of
// c, and the edges l-c and c-r each on one face only.
bool AloneOnRim(const CObject3D& o, int c, int l, int r, double reach) {
  const double far2 = 9.0 * reach * reach;
  auto d2 = [](const CVector& a, const CVector& b) {
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return x * x + y * y + z * z;
  };
  const CVertex* V = o.Vertices;
  for (int v = 0; v < o.nVertices; ++v)
    for (int m : {c, l, r})
      if (v != m && !(d2(V[v].Stok, V[m].Stok) > far2)) return false;
  const CVector& p = V[c].Stok;
  int lc = 0, cr = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int k[3] = {f.v0, f.v1, f.v2};
    bool hasC = false, hasL = false, hasR = false;
    for (int j : k) hasC = hasC || j == c, hasL = hasL || j == l, hasR = hasR || j == r;
    lc += hasC && hasL;
    cr += hasC && hasR;
    for (int e = 0; e < 3; ++e) {
      const int a = k[e], b = k[(e + 1) % 3];
      if (a == c || b == c) continue;
      if (!(SegmentDistance2(p, V[a].Stok, V[b].Stok) > far2)) return false;
    }
  }
  return lc == 1 && cr == 1;
}

// A corner of a rim whose clean-up left it out, with its neighbours on the
// outline traced.
struct RimCorner {
  int c, l, r;
};

// The corners marked in rim that the clean-up of an outline (its corners
// before, in turn) left out and that lie farther than reach from the line
// between the corners kept on either side of it (those of after, the same
// turn), appended to found. Only a corner lying between its neighbours on the
// outline, each more than reach away, counts: a spike's tip, or a corner of a
// short edge, may go with the edges around it.
void LeftOutRim(const CVertex* V, const std::vector<int>& before, const CFigure& after, const unsigned char* rim,
                double reach, std::vector<int>& kept, std::vector<int>& at, std::vector<RimCorner>& found) {
  kept.clear();
  for (const CElement<int>* e = after.First; e; e = e->next) kept.push_back(e->data);
  const int n = int(before.size()), k = int(kept.size());
  if (k < 3) return;
  // The kept corners are a run of the first ones, in turn: at[i] is corner
  // i's place among them (-1 when left out), matched in order.
  at.assign(size_t(n), -1);
  int j = 0;
  for (int i = 0; i < n && j < k; ++i)
    if (before[size_t(i)] == kept[size_t(j)]) at[size_t(i)] = j++;
  if (j < k) return;  // not a run of the first ones: no claim
  auto far = [reach](const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > reach * reach; };
  for (int i = 0; i < n; ++i) {
    const int c = before[size_t(i)];
    if (at[size_t(i)] >= 0 || !rim[c] || std::find(kept.begin(), kept.end(), c) != kept.end()) continue;
    const int l = before[size_t((i + n - 1) % n)], r = before[size_t((i + 1) % n)];
    const CVector &p = V[c].Stok, &pl = V[l].Stok, &pr = V[r].Stok;
    const double x[3] = {double(pl.x) - p.x, double(pl.y) - p.y, double(pl.z) - p.z};
    const double y[3] = {double(pr.x) - p.x, double(pr.y) - p.y, double(pr.z) - p.z};
    if (!(x[0] * y[0] + x[1] * y[1] + x[2] * y[2] < 0) || !far(x) || !far(y)) continue;
    int a = i, b = i;
    while (at[size_t(a)] < 0) a = (a + n - 1) % n;
    while (at[size_t(b)] < 0) b = (b + 1) % n;
    if (SegmentDistance2(p, V[before[size_t(a)]].Stok, V[before[size_t(b)]].Stok) > reach * reach)
      found.push_back(RimCorner{c, l, r});
  }
}

// The triangles of the groups [from, to) into out, in group order; groupTag
// gets each triangle's group value. keep marks the outline corners that stay.
// False when a triangulation failed. With rim marks, the groups are those of
// list [from, to), and the rim corners their triangles leave out (LeftOutRim)
// go to found, the run ending once it holds most.
bool MergeTagGroups(CObject3D* o, const std::vector<TagGroup>& groups, const std::vector<int>& members, int from,
                    int to, const unsigned char* keep, Mode mode, const CTriangulationContext& ctx,
                    CTriangulationOutput& out, std::vector<int>& groupTag, const unsigned char* rim = nullptr,
                    const int* list = nullptr, std::vector<RimCorner>* found = nullptr, size_t most = 0) {
  CFace* F = o->Faces;
  bool failed = false;
  std::vector<int> candidates;
  std::vector<CVector> outline;
  std::vector<int> traced, kept, place;  // with rim marks: an outline's corners before its clean-up
  std::vector<RimCorner> left;           // and the rim corners a group leaves out
  const double reach = 1.25 * double(SMALLF);
  // One edge table for all groups, emptied for each and made anew only when a
  // group needs more room.
  _EdgeListD el;
  for (int at = from; at < to; ++at) {
    if (rim && found->size() >= most) break;
    const int g = rim ? list[at] : at;
    const TagGroup& group = groups[size_t(g)];
    const int* first = &members[size_t(group.first)];
    const int edges = 3 * group.count;
    if (!el.Open || !el.Inner || el.nMax < edges)
      el.Init(edges);
    else
      el.nOpen = el.nInner = 0;
    for (int k = 0; k < group.count; ++k) AddFaceEdges(el, F[first[k]]);
    CList<CFigure> figures;
    TraceLoops(el, o->Vertices, group.N, &figures, candidates);
    CElement<CFigure>* e = figures.First;
    left.clear();
    while (e) {
      CElement<CFigure>* next = e->next;
      if (rim) {
        traced.clear();
        for (const CElement<int>* u = e->data.First; u; u = u->next) traced.push_back(u->data);
      }
      if (mode == kPreserve)
        e->data.OptimizeFromPreserve(o->Vertices);
      else
        e->data.OptimizeFromKeeping(o->Vertices, keep);
      if (rim) LeftOutRim(o->Vertices, traced, e->data, rim, reach, kept, place, left);
      if (e->data.Count() < 3) figures.DelEl(e);
      e = next;
    }
    if (figures.Count() > 0) {
      const CFace& seed = F[group.seed];
      const int facesBefore = out.nFaces, verticesBefore = out.nVertices;
      if (!Triangularisation2(o->Vertices, &figures, group.N, &out, seed.nT, seed.nT2, seed.nL, seed.nLV, seed.ref,
                              mode == kTag ? group.value : 0, &ctx))
        failed = true;
      outline.clear();
      if (mode == kTag) {
        for (CElement<CFigure>* q = figures.First; q; q = q->next)
          for (CElement<int>* u = q->data.First; u; u = u->next) outline.push_back(o->Vertices[u->data].Stok);
        std::sort(outline.begin(), outline.end(), [](const CVector& a, const CVector& b) { return a.x < b.x; });
      }
      if (!failed && !out.Failed &&
          ((mode == kTag && ThinFace(out, facesBefore, outline)) ||
           TurnedFace(out, facesBefore, Winding(*o, first, group.count)))) {
        // A triangle thinner than the weld would open the surface, one turned
        // against the group's faces would fold it: the group keeps its own
        // faces.
        out.nFaces = facesBefore;
        out.nVertices = verticesBefore;
        for (int k = 0; k < group.count; ++k) CopyFace(*o, F[first[k]], out);
      } else if (rim && !failed && !out.Failed) {
        found->insert(found->end(), left.begin(), left.end());
      }
      groupTag.resize((size_t)out.nFaces, group.value);
    }
    figures.Free();
  }
  el.Free();
  return !failed;
}

// OptimizeMeshBooleanTag and OptimizeMeshBooleanPreserveTag2; with dropped,
// OptimizeMeshBooleanTagKeepRim.
CObject3D* MergeByTag(CObject3D* o, int n, bool noColour, Mode mode, bool* dropped = nullptr) {
  if (dropped) *dropped = false;
  if (!CornersValid(*o)) return nullptr;
  CFace* F = o->Faces;
  const int nf = o->nFaces;
  CWorkerScope pool(nf >= 8192 ? BooleanWorkers() : 1);
  const int workers = SharedWorkers();
  // A group's outline corner that a face outside the group uses stays, or
  // that face would meet the new outline at a T-junction. Vertices kept apart
  // by their mapping count as one point. The marks are all set before any
  // group is triangulated: a vertex's mark is the same for every group it is a
  // corner of (set when a face of another group, or of none, uses its point).
  std::vector<int> point;
  // Only the tag values that some face carries can seed a group, in
  // ascending order.
  std::vector<int> values;
  // What the fills read of each face, beside the tag values; the points.
  std::vector<GroupFace> fill((size_t)std::max(nf, 0));
  RunTasks(mode == kTag ? 2 : 1, nf >= 8192 ? workers : 1, [&](int task) {
    if (task == 1) {
      point = SamePoints(o->Vertices, o->nVertices, SMALLF);
      return;
    }
    if (nf > 0) {
      o->SetF012();
      for (int i = 0; i < nf; ++i) {
        CFace& f = F[i];
        f.coef = f.Norm.Norme2();
        auto face = [nf](int x) { return x >= 0 && x < nf ? x : -1; };
        fill[(size_t)i] = GroupFace{f.Norm, f.coef, f.tag, {face(f.f01), face(f.f12), face(f.f20)}};
      }
    }
    if (n > 0 && n <= nf) {
      std::vector<unsigned char> carried(size_t(n), 0);
      for (int i = 0; i < nf; ++i)
        if (F[i].tag >= 0 && F[i].tag < n) carried[size_t(F[i].tag)] = 1;
      for (int k = 0; k < n; ++k)
        if (carried[size_t(k)]) values.push_back(k);
    } else {
      for (int i = 0; i < nf; ++i)
        if (F[i].tag >= 0 && F[i].tag < n) values.push_back(F[i].tag);
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
    }
  });

  // The groups first, in the order the faces seed them; then their outlines
  // and triangles, runs of groups on several workers, joined in group order.
  std::vector<TagGroup> groups;
  std::vector<int> members;  // each group's faces in index order
  std::vector<int> faceGroup((size_t)std::max(nf, 0), -1);
  {
    // Per face its mark of the pass: 0 free, -1 reached by the running fill,
    // 1 in a group.
    std::vector<signed char> mark;
    std::vector<int> stack;
    const float minDot = 1.0f - COEF_MUL_OPTIMIZEFROM * SMALLF;
    for (int k : values) {
      mark.assign((size_t)nf, 0);
      for (int s = 0; s < nf; ++s) {
        if (mark[(size_t)s] != 0 || fill[(size_t)s].tag != k || !(fill[(size_t)s].coef > 0.25f)) continue;
        TagGroup group{s, int(members.size()), 0, k, fill[(size_t)s].norm};
        GroupFill(fill, mark, s, k, minDot, stack, members);
        // The seed joins its group even where the fill refused it.
        if (mark[(size_t)s] == 0) members.push_back(s);
        std::sort(members.begin() + group.first, members.end());
        group.count = int(members.size()) - group.first;
        for (size_t m = (size_t)group.first; m < members.size(); ++m) {
          const int f = members[m];
          if (fill[(size_t)f].coef > 0.25f) group.N = fill[(size_t)f].norm;
          mark[(size_t)f] = 1;
          faceGroup[(size_t)f] = int(groups.size());
        }
        groups.push_back(group);
      }
      for (int i = 0; i < nf; ++i) F[i].tag2 = mark[(size_t)i];
    }
    if (!groups.empty()) {
      // The fills widen the range of the last group, from its seed.
      const TagGroup& last = groups.back();
      o->TagMin = members[(size_t)last.first];
      o->TagMax = members[(size_t)last.first + (size_t)last.count - 1];
    }
  }
  std::vector<unsigned char> keep;
  if (mode == kTag) {
    // Per point the one group whose faces hold all its corners, or kMixed.
    enum { kUnset = -3, kNone = -2, kMixed = -4 };
    std::vector<int> owner((size_t)o->nVertices, kUnset);
    for (int i = 0; i < nf; ++i) {
      const int g = faceGroup[(size_t)i] >= 0 ? faceGroup[(size_t)i] : kNone;
      for (int v : {F[i].v0, F[i].v1, F[i].v2}) {
        int& w = owner[(size_t)point[(size_t)v]];
        w = w == kUnset || w == g ? g : kMixed;
      }
    }
    keep.assign((size_t)o->nVertices, 0);
    for (int i = 0; i < nf; ++i)
      if (faceGroup[(size_t)i] >= 0)
        for (int v : {F[i].v0, F[i].v1, F[i].v2}) keep[(size_t)v] = owner[(size_t)point[(size_t)v]] == kMixed;
  }
  // The rim: the corners of edges no other face shares, each alone at its
  // point (as is the other end).
  std::vector<unsigned char> rim;
  if (dropped && mode == kTag) {
    std::vector<int> sharing((size_t)o->nVertices, 0);  // per point its vertices
    for (int v = 0; v < o->nVertices; ++v) ++sharing[(size_t)point[(size_t)v]];
    rim.assign((size_t)o->nVertices, 0);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = F[i];
      const int c[3] = {f.v0, f.v1, f.v2}, across[3] = {f.f01, f.f12, f.f20};
      for (int e = 0; e < 3; ++e) {
        const int a = c[e], b = c[(e + 1) % 3];
        if (across[e] >= 0 || sharing[(size_t)point[(size_t)a]] != 1 || sharing[(size_t)point[(size_t)b]] != 1)
          continue;
        rim[(size_t)a] = rim[(size_t)b] = 1;
      }
    }
  }

  CTriangulationContext ctx = TriangulationContext();
  if (mode == kPreserve) ctx.fordegen = 1;
  if (!rim.empty()) {
    // The groups at the rim first, their triangles thrown away: a rim corner
    // they leave out that stands alone gives the merge up. The first few such
    // corners of each run are asked, in turn, a few in all (each asks a pass
    // over the object).
    std::vector<int> list;
    for (int g = 0; g < int(groups.size()); ++g) {
      const int* m = &members[size_t(groups[size_t(g)].first)];
      bool at = false;
      for (int k = 0; k < groups[size_t(g)].count && !at; ++k)
        at = rim[(size_t)F[m[k]].v0] || rim[(size_t)F[m[k]].v1] || rim[(size_t)F[m[k]].v2];
      if (at) list.push_back(g);
    }
    const int runs = int(list.size()) < 64 || workers <= 1 ? 1 : 4 * workers;
    std::vector<CTriangulationOutput> trial((size_t)runs);
    std::vector<std::vector<RimCorner>> found((size_t)runs);
    RunIntoOutputs(trial, workers, [&](int r, CTriangulationOutput& out) {
      const int n = int(list.size());
      std::vector<int> tag;
      MergeTagGroups(o, groups, members, int(long(n) * r / runs), int(long(n) * (r + 1) / runs), keep.data(), mode,
                     ctx, out, tag, rim.data(), list.data(), &found[(size_t)r], 4);
      out.Free();
    });
    const double reach = 1.25 * double(SMALLF);
    int asked = 0;
    for (const std::vector<RimCorner>& corners : found)
      for (const RimCorner& k : corners)
        if (asked++ < 16 && AloneOnRim(*o, k.c, k.l, k.r, reach)) {
          *dropped = true;
          return nullptr;
        }
  }
  const std::vector<int> bounds = RunBounds(groups, long(members.size()), workers);
  std::vector<CTriangulationOutput> outs(bounds.size() - 1);
  std::vector<std::vector<int>> tags(outs.size());
  std::vector<unsigned char> ok(outs.size(), 0);
  RunIntoOutputs(outs, workers, [&](int r, CTriangulationOutput& out) {
    ok[size_t(r)] = MergeTagGroups(o, groups, members, bounds[size_t(r)], bounds[size_t(r) + 1], keep.data(), mode,
                                   ctx, out, tags[size_t(r)]);
  });
  bool failed = false;
  for (size_t r = 0; r < outs.size(); ++r) failed = failed || !ok[r] || outs[r].Failed;
  if (failed) {
    for (CTriangulationOutput& out : outs) out.Free();
    return nullptr;
  }
  std::vector<int> groupTag;
  for (const std::vector<int>& t : tags) groupTag.insert(groupTag.end(), t.begin(), t.end());
  return BuildResult(o, outs, groupTag, mode, noColour);
}

// A one-face group taken over as it is.
void CopyFace(const CObject3D& o, const CFace& f, CTriangulationOutput& out) {
  int idx[3];
  const int c[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; ++k) {
    if (!out.RoomForVertices(1)) return;
    const CVertex& s = o.Vertices[c[k]];
    CVertex& d = out.Vertices[out.nVertices];
    memset(&d, 0, sizeof d);
    d.Stok = s.Stok;
    d.Map = s.Map;
    d.Map2 = s.Map2;
    d.Diffuse = s.Diffuse;
    d.tag2 = s.tag2;
    idx[k] = out.nVertices++;
  }
  if (!Room(out.Faces, out.nFaces, out.FacesCapacity, out.Failed)) return;
  CShortFace& t = out.Faces[out.nFaces++];
  memset(&t, 0, sizeof t);
  t.n0 = idx[0];
  t.n1 = idx[1];
  t.n2 = idx[2];
  t.nT = f.nT;
  t.nT2 = f.nT2;
  t.nL = f.nL;
  t.ref = f.ref;
}

// The directed edges of a mesh grouped by first vertex, each list in face order:
// the face across an edge is the first other entry of its reverse.
class OutgoingEdges {
 public:
  // Expects every corner to index a vertex of o.
  explicit OutgoingEdges(const CObject3D& o) : start_((size_t)o.nVertices + 1, 0), entries_((size_t)o.nFaces * 3) {
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      ++start_[(size_t)f.v0 + 1];
      ++start_[(size_t)f.v1 + 1];
      ++start_[(size_t)f.v2 + 1];
    }
    for (size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      entries_[(size_t)fill[(size_t)f.v0]++] = {f.v1, i};
      entries_[(size_t)fill[(size_t)f.v1]++] = {f.v2, i};
      entries_[(size_t)fill[(size_t)f.v2]++] = {f.v0, i};
    }
  }

  // The lowest-numbered face other than c holding the edge from->to, or -1.
  int Find(int c, int from, int to) const {
    for (int k = start_[(size_t)from]; k < start_[(size_t)from + 1]; ++k)
      if (entries_[(size_t)k].to == to && entries_[(size_t)k].face != c) return entries_[(size_t)k].face;
    return -1;
  }

 private:
  struct Entry {
    int to, face;
  };
  std::vector<int> start_;
  std::vector<Entry> entries_;
};

// What the fills read of a face, side by side: the fills hop between
// neighbours, and the whole records would be read once per hop.
struct FillFace {
  int v0, v1, v2;
  int tag;
  CVector norm;
};

// The plane a merge that keeps the surface holds its groups to: a face joins
// when each of its corners (positions P) lies within tol of the seed's plane.
struct PlaneLimit {
  const CVector* P = nullptr;
  float tol = 0;
  double n[3] = {0, 0, 0}, d = 0;

  // The plane of face f's corners, taken in double (its normal when they
  // make none).
  void Through(const FillFace& f) {
    const CVector &a = P[f.v0], &b = P[f.v1], &c = P[f.v2];
    const double u[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double v[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double l = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (!(l > 0)) {
      w[0] = f.norm.x, w[1] = f.norm.y, w[2] = f.norm.z;
      l = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
    for (int k = 0; k < 3; ++k) n[k] = l > 0 ? w[k] / l : 0;
    d = n[0] * a.x + n[1] * a.y + n[2] * a.z;
  }
  bool Holds(const FillFace& f) const {
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector& p = P[v];
      if (!(fabs(n[0] * p.x + n[1] * p.y + n[2] * p.z - d) <= tol)) return false;
    }
    return true;
  }
};

// The fill of TagCoplanarFaces (connected faces of tag 0 whose normal is within
// SMALLF2 of ref's, or shorter than 0.1), with every face's neighbours across
// its three edges found beforehand (-1 none); the faces it tags are appended
// to reached. With a plane limit (limit.P set), only faces within it join.
void CoplanarFill(std::vector<FillFace>& faces, const std::vector<int>& across, int face, int ref, int value,
                  std::vector<int>& stack, std::vector<int>& reached, PlaneLimit& limit) {
  const CVector n = faces[(size_t)ref].norm;
  const float lo = 1.0f - SMALLF2;
  if (limit.P) limit.Through(faces[(size_t)ref]);
  stack.assign(1, face);
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    FillFace& f = faces[(size_t)c];
    if (f.tag != 0 || !(n.dot(f.norm) > lo || f.norm.Norme2() < 0.01f)) continue;
    if (limit.P && !limit.Holds(f)) continue;
    f.tag = value;
    reached.push_back(c);
    const int* next = &across[size_t(c) * 3];
    for (int e = 2; e >= 0; --e)
      if (next[e] >= 0) stack.push_back(next[e]);
  }
}

}  // namespace

CObject3D* CObject3D::OptimizeMeshBooleanTag(int n, bool noColour) { return MergeByTag(this, n, noColour, kTag); }

CObject3D* CObject3D::OptimizeMeshBooleanTagKeepRim(int n, bool noColour, bool* dropped) {
  bool left = false;
  CObject3D* r = MergeByTag(this, n, noColour, kTag, &left);
  if (dropped) *dropped = left;
  return r;
}

CObject3D* CObject3D::OptimizeMeshBooleanPreserveTag2() { return MergeByTag(this, 1, false, kPreserve); }

namespace {

// Outlines as runs of one point array: outline c is points[starts[c]] up to
// points[starts[c + 1]].
struct Chains {
  std::vector<int> points, starts;
  std::vector<unsigned char> kept;
  bool broken = false;  // some outline did not come back to its first edge
};

// Loops without a turning rule: each free edge starts an outline that follows the
// first free edge at every point for at most 250 steps; every outline is kept.
void TraceChains(_EdgeListD& el, Chains* chains) {
  chains->points.clear();
  chains->starts.assign(1, 0);
  chains->broken = false;
  // Every edge before the first free one stays taken.
  int from = 0;
  for (;;) {
    int S = from;
    while (S < el.nOpen && el.Open[S].mark != 0) ++S;
    if (S >= el.nOpen) break;
    from = S + 1;
    chains->points.push_back(el.Open[S].a);
    el.Open[S].mark = 1;
    int E = el.Next(el.Open[S].b);
    el.Open[S].mark = 0;
    for (int step = 0; step < 250 && E >= 0 && E != S; ++step) {
      el.Open[E].mark = 1;
      chains->points.push_back(el.Open[E].a);
      E = el.Next(el.Open[E].b);
    }
    chains->broken = chains->broken || E != S;
    el.Open[S].mark = 1;
    chains->starts.push_back(int(chains->points.size()));
  }
  chains->kept.resize(chains->starts.size());
}

// The points CFigure::OptimizeFrom would leave of the outline p (n points),
// worked on a copy in work.
int CleanedCount(const CVertex* V, const int* p, int n, std::vector<int>& work) {
  if (n < 3) return n;
  work.assign(p, p + n);
  const float eps = SMALLF * COEF_MUL_OPTIMIZEFROM_LOCAL;
  const float cosLimit = 1.0f - SMALLF * COEF_MUL_OPTIMIZEFROM;
  size_t i = 0;
  while (i < work.size()) {
    const size_t count = work.size();
    const CVector& x = V[work[i]].Stok;
    const CVector a = V[work[i + 1 == count ? 0 : i + 1]].Stok - x;
    const float la = a.Norme();
    if (la < eps) {
      work.erase(work.begin() + long(i));
      continue;
    }
    const CVector b = V[work[i == 0 ? count - 1 : i - 1]].Stok - x;
    const float lb = b.Norme();
    if (lb <= eps) {
      ++i;
      continue;
    }
    const float c = a.dot(b) / (la * lb);
    if (f_abs(c) > cosLimit) {
      work.erase(work.begin() + long(i));
      continue;
    }
    ++i;
  }
  return int(work.size());
}

// One group of OptimizeMeshBoolean_simple: its seed, its members (sorted) in
// the shared list, its normal.
struct Group {
  int seed, first, count;
  CVector N;
};

// A corner by the bits of its position: the merge copies positions, so the
// same point has the same key before and after.
struct PointKey {
  uint32_t x, y, z;
  bool operator<(const PointKey& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
  bool operator==(const PointKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
PointKey KeyOf(const CVector& p) {
  PointKey k;
  memcpy(&k.x, &p.x, 4);
  memcpy(&k.y, &p.y, 4);
  memcpy(&k.z, &p.z, 4);
  return k;
}

// An edge of the outline, its ends in key order, +1 when walked from a to b.
struct ChainEdge {
  PointKey a, b;
  int count;
  bool operator<(const ChainEdge& o) const { return a == o.a ? b < o.b : a < o.a; }
};

// The triangles' outline as a sum of directed edges between positions: edges
// walked both ways cancel, edges of no length are left out.
void AddEdge(std::vector<ChainEdge>& chain, const CVector& p, const CVector& q) {
  const PointKey a = KeyOf(p), b = KeyOf(q);
  if (a == b) return;
  if (a < b)
    chain.push_back({a, b, 1});
  else
    chain.push_back({b, a, -1});
}
void Reduce(std::vector<ChainEdge>& chain) {
  std::sort(chain.begin(), chain.end());
  size_t w = 0;
  for (size_t i = 0; i < chain.size();) {
    ChainEdge e = chain[i++];
    while (i < chain.size() && chain[i].a == e.a && chain[i].b == e.b) e.count += chain[i++].count;
    if (e.count != 0) chain[w++] = e;
  }
  chain.resize(w);
}

// Whether a group's new triangles (out's from face f0 on) cover exactly what
// its faces covered: with the same outline and every triangle turned along N
// and thicker than tol, they cover it once, as the faces did.
bool CoversGroup(const CObject3D& o, const int* members, int count, const CTriangulationOutput& out, int f0,
                 const CVector& N, float tol, std::vector<ChainEdge>& before, std::vector<ChainEdge>& after) {
  before.clear();
  after.clear();
  for (int k = 0; k < count; ++k) {
    const CFace& f = o.Faces[members[k]];
    const CVector &a = o.Vertices[f.v0].Stok, &b = o.Vertices[f.v1].Stok, &c = o.Vertices[f.v2].Stok;
    AddEdge(before, a, b);
    AddEdge(before, b, c);
    AddEdge(before, c, a);
  }
  const double n[3] = {N.x, N.y, N.z};
  for (int i = f0; i < out.nFaces; ++i) {
    const CShortFace& t = out.Faces[i];
    const CVector &a = out.Vertices[t.n0].Stok, &b = out.Vertices[t.n1].Stok, &c = out.Vertices[t.n2].Stok;
    // The winding normal (c - a) x (b - a), in double.
    const double u[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double v[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double e[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double side = sqrt(std::max(std::max(uu, vv), e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    if (!(w[0] * n[0] + w[1] * n[1] + w[2] * n[2] > double(tol) * side)) return false;
    AddEdge(after, a, b);
    AddEdge(after, b, c);
    AddEdge(after, c, a);
  }
  Reduce(before);
  Reduce(after);
  if (before.size() != after.size()) return false;
  for (size_t i = 0; i < before.size(); ++i)
    if (!(before[i].a == after[i].a) || !(before[i].b == after[i].b) || before[i].count != after[i].count) return false;
  return true;
}

// Whether new triangles of a group could be fewer than its faces and come
// from whole outlines: some corner lies inside the group (without one, an
// outline of p points around h holes gives p + 2h - 2 triangles, as many as
// the faces), and no outline passes the walk's 250 steps. Taken from the
// sorted edges, before the edge list, whose search grows with the square of
// a group's edges.
bool WorthTracing(const CFace* F, const int* members, int count, std::vector<std::pair<int, int>>& edges,
                  std::vector<int>& corners) {
  edges.clear();
  corners.clear();
  for (int k = 0; k < count; ++k) {
    const CFace& f = F[members[k]];
    edges.push_back({f.v0, f.v1});
    edges.push_back({f.v1, f.v2});
    edges.push_back({f.v2, f.v0});
    corners.push_back(f.v0);
    corners.push_back(f.v1);
    corners.push_back(f.v2);
  }
  std::sort(edges.begin(), edges.end());
  std::sort(corners.begin(), corners.end());
  const long all = long(std::unique(corners.begin(), corners.end()) - corners.begin());
  // The outline: edges without their reverse.
  std::vector<unsigned char> outline(edges.size());
  for (size_t i = 0; i < edges.size(); ++i)
    outline[i] = !std::binary_search(edges.begin(), edges.end(), std::make_pair(edges[i].second, edges[i].first));
  size_t w = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    if (outline[i]) edges[w++] = edges[i];
  edges.resize(w);
  corners.clear();
  for (const auto& e : edges) corners.push_back(e.first);
  std::sort(corners.begin(), corners.end());
  if (long(std::unique(corners.begin(), corners.end()) - corners.begin()) >= all) return false;
  // Each outline walked from its lowest free edge by the first free edge on.
  std::vector<unsigned char> used(edges.size(), 0);
  for (size_t s = 0; s < edges.size(); ++s) {
    if (used[s]) continue;
    size_t e = s;
    for (int steps = 0;; ++steps) {
      used[e] = 1;
      if (steps > 250) return false;
      auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(edges[e].second, INT_MIN));
      while (it != edges.end() && it->first == edges[e].second && used[size_t(it - edges.begin())]) ++it;
      if (it == edges.end() || it->first != edges[e].second) break;
      e = size_t(it - edges.begin());
    }
  }
  return true;
}

// The triangles of a run of groups, in group order. With a plane limit (its
// tolerance above 0), a group whose triangles would not cover exactly its
// faces, or would not be fewer, keeps its faces as they are.
void TriangulateGroups(CObject3D* o, std::vector<Group>& groups, std::vector<int>& members, int from, int to,
                       const CTriangulationContext& ctx, float keep, CTriangulationOutput& out) {
  CFace* F = o->Faces;
  // Room for every face copied as it is (three corners each), so that the
  // output seldom grows.
  long faces = 0;
  for (int g = from; g < to; ++g) faces += groups[size_t(g)].count;
  if (faces > 0 && faces < 0x2000000) {
    if (!out.Vertices) {  // else the caller's room
      out.Vertices = static_cast<CVertex*>(malloc(sizeof(CVertex) * 3 * size_t(faces)));
      out.VerticesCapacity = out.Vertices ? 3 * int(faces) : 0;
    }
    out.Faces = static_cast<CShortFace*>(malloc(sizeof(CShortFace) * size_t(faces)));
    out.FacesCapacity = out.Faces ? int(faces) : 0;
  }
  // One edge table for all groups: emptied for each, made anew only when a
  // group needs more room than it has.
  _EdgeListD el;
  Chains chains;
  std::vector<int> clean;
  std::vector<ChainEdge> before, after;
  std::vector<std::pair<int, int>> edges;
  std::vector<int> corners;
  for (int g = from; g < to; ++g) {
    // The group's tags, sorted members and normal.
    Group& group = groups[size_t(g)];
    int* first = &members[size_t(group.first)];
    std::sort(first, first + group.count);
    group.N = F[group.seed].Norm;
    for (int k = 0; k < group.count; ++k) {
      F[first[k]].tag = g + 1;
      if (F[first[k]].Norm.Norme2() > 0.25f) group.N = F[first[k]].Norm;
    }
    if (out.Failed) continue;
    const int s = group.seed;
    if (group.count == 1) {
      CopyFace(*o, F[s], out);
      continue;
    }
    // The step after a boolean keeps a group's faces as they are where new
    // triangles would move them or gain nothing.
    auto keepFaces = [&]() {
      for (int k = 0; k < group.count; ++k) CopyFace(*o, F[first[k]], out);
    };
    if (keep > 0 && !WorthTracing(F, first, group.count, edges, corners)) {
      keepFaces();
      continue;
    }
    const int count = 3 * group.count;
    if (!el.Open || !el.Inner || el.nMax < 2 * count)
      el.Init(2 * count);
    else
      el.nOpen = el.nInner = 0;
    for (int k = 0; k < group.count; ++k) AddFaceEdges(el, F[members[size_t(group.first + k)]]);
    TraceChains(el, &chains);
    if (keep > 0 && chains.broken) {  // triangles from a cut outline cannot cover the group
      keepFaces();
      continue;
    }
    const int f0 = out.nFaces, v0 = out.nVertices;
    // Outlines left with fewer than three points once cleaned are dropped;
    // the others go as they are.
    int kept = 0, last = -1;
    long points = 0;
    for (int c = 0; c + 1 < int(chains.starts.size()); ++c) {
      const int* p = &chains.points[size_t(chains.starts[size_t(c)])];
      const int n = chains.starts[size_t(c) + 1] - chains.starts[size_t(c)];
      chains.kept[size_t(c)] = CleanedCount(o->Vertices, p, n, clean) >= 3;
      if (chains.kept[size_t(c)]) ++kept, last = c, points += n;
    }
    // An outline of p points around h holes gives p + 2h - 2 triangles.
    if (keep > 0 && points + 2L * kept - 4 >= group.count) {
      keepFaces();
      continue;
    }
    if (kept == 1) {
      // One outline: triangulated from the array.
      const int first = chains.starts[size_t(last)];
      TriangularisationOutline(o->Vertices, &chains.points[size_t(first)], chains.starts[size_t(last) + 1] - first,
                               group.N, &out, F[s].nT, F[s].nT2, F[s].nL, F[s].ref, &ctx);
    } else if (kept > 1) {
      CList<CFigure> figures;
      for (int c = 0; c + 1 < int(chains.starts.size()); ++c) {
        if (!chains.kept[size_t(c)]) continue;
        CFigure* f = figures.InsertLast();
        for (int k = chains.starts[size_t(c)]; k < chains.starts[size_t(c) + 1]; ++k) f->Add(chains.points[size_t(k)]);
      }
      Triangularisation(o->Vertices, &figures, group.N, &out, F[s].nT, F[s].nT2, F[s].nL, F[s].ref, &ctx);
      figures.Free();
    }
    if (keep > 0 && !out.Failed &&
        (out.nFaces - f0 >= group.count ||
         !CoversGroup(*o, first, group.count, out, f0, group.N, keep, before, after))) {
      out.nFaces = f0;
      out.nVertices = v0;
      keepFaces();
    }
  }
  el.Free();
}

// OptimizeMeshBoolean_simple; with keep above 0, groups limited to faces
// within keep of the seed's plane and kept as they are where their
// triangles would not cover them exactly. With release, o is a work copy
// of the caller's: its arrays are freed once the groups are triangulated,
// before the result is built, so that both are never held at once.
CObject3D* MergeSimple(CObject3D* o, float keep, bool release = false) {
  if (!CornersValid(*o)) return EmptyResult(o);
  const int nFaces = o->nFaces;
  CWorkerScope pool(nFaces >= 8192 ? BooleanWorkers() : 1);
  const int workers = SharedWorkers();
  const int parts = nFaces < 4096 ? 1 : workers;
  // The merge reads no world position: only a caller's object gets them.
  if (!release) o->Calculate();
  CFace* F = o->Faces;
  // The fills work on the compact copy; each group's tags go to its faces after.
  std::vector<FillFace> fill((size_t)(nFaces > 0 ? nFaces : 0));
  RunRanges(nFaces, parts, 1024, [&](int, int from, int to) {
    for (int i = from; i < to; ++i) {
      F[i].tag = 0;
      fill[(size_t)i] = FillFace{F[i].v0, F[i].v1, F[i].v2, 0, F[i].Norm};
    }
  });
  const CTriangulationContext ctx = TriangulationContext();
  // The groups first (faces keep their corners while they are found: the
  // neighbours are found once for all fills), then each group's tags and
  // triangles, runs of groups on several workers, joined in group order.
  std::vector<int> across(size_t(nFaces > 0 ? nFaces : 0) * 3);
  {
    const OutgoingEdges outgoing(*o);
    RunRanges(nFaces, parts, 1024, [&](int, int from, int to) {
      for (int c = from; c < to; ++c) {
        const FillFace& f = fill[size_t(c)];
        across[size_t(c) * 3] = outgoing.Find(c, f.v1, f.v0);
        across[size_t(c) * 3 + 1] = outgoing.Find(c, f.v2, f.v1);
        across[size_t(c) * 3 + 2] = outgoing.Find(c, f.v0, f.v2);
      }
    });
  }
  std::vector<Group> groups;
  std::vector<int> members, group, stack;
  std::vector<CVector> positions;
  PlaneLimit limit;
  if (keep > 0) {
    positions.resize(size_t(o->nVertices));
    for (int i = 0; i < o->nVertices; ++i) positions[size_t(i)] = o->Vertices[i].Stok;
    limit.P = positions.data();
    limit.tol = keep;
  }
  // Tags only ever leave 0, so each seed lies at or after the one before.
  int from = 0;
  for (int j = 1;; ++j) {
    int s = from;
    while (s < nFaces && !(fill[(size_t)s].tag == 0 && fill[(size_t)s].norm.Norme2() > 0.25f)) ++s;
    if (s >= nFaces) break;
    from = s;
    group.clear();
    CoplanarFill(fill, across, s, s, j, stack, group, limit);
    if (fill[(size_t)s].tag != j) group.push_back(s);
    fill[(size_t)s].tag = j;
    groups.push_back(Group{s, int(members.size()), int(group.size()), CVector{}});
    members.insert(members.end(), group.begin(), group.end());
  }
  const std::vector<int> bounds = RunBounds(groups, long(members.size()), workers);
  std::vector<CTriangulationOutput> outs(bounds.size() - 1);
  // With the plane limit a run gives at most three corners a face: the runs
  // write their vertices into one block of the result's kind, each from three
  // times the faces before it, so that the result takes them where they are.
  std::unique_ptr<CVertex[]> block;
  const long blockSize = 3 * long(members.size());
  if (keep > 0 && members.size() > 0 && members.size() < 0x2000000) {
    block.reset(new (std::nothrow) CVertex[size_t(blockSize)]);
    long base = 0;
    for (size_t k = 0; block && k < outs.size(); ++k) {
      long faces = 0;
      for (int g = bounds[k]; g < bounds[k + 1]; ++g) faces += groups[size_t(g)].count;
      outs[k].Vertices = block.get() + base;
      outs[k].VerticesCapacity = int(3 * faces);
      outs[k].Borrowed = true;
      base += 3 * faces;
    }
  }
  RunIntoOutputs(outs, workers, [&](int k, CTriangulationOutput& out) {
    TriangulateGroups(o, groups, members, bounds[size_t(k)], bounds[size_t(k) + 1], ctx, keep, out);
  });
  long nv = 0, nf = 0;
  bool failed = false;
  for (const CTriangulationOutput& out : outs) {
    nv += out.nVertices, nf += out.nFaces;
    failed = failed || out.Failed;
  }
  if (failed || nv > 0x7FFFFFF || nf > 0x7FFFFFF) {
    for (CTriangulationOutput& out : outs) out.Free();
    return EmptyResult(o);
  }
  // The groups' work arrays go before the result's are made.
  std::vector<FillFace>().swap(fill);
  std::vector<int>().swap(across);
  std::vector<Group>().swap(groups);
  std::vector<int>().swap(members);
  std::vector<CVector>().swap(positions);
  if (release) ReplaceArrays(o, nullptr, 0, nullptr, 0);
  return BuildResult(o, outs, std::vector<int>(), kSimple, false, &block, blockSize);
}

}  // namespace

CObject3D* CObject3D::OptimizeMeshBoolean_simple() { return MergeSimple(this, 0); }

CObject3D* CObject3D::OptimizeMeshBoolean() {
  if (!CornersValid(*this)) return EmptyResult(this);
  // The welder reorders the object it runs on: weld a copy so that this one
  // keeps its vertex and face order.
  CObject3D* copy = Duplicate2ReorderY(this);
  CObject3D* welded = copy->ConvertLinear(1.0f);
  DeleteObject(copy);
  if (!welded) return EmptyResult(this);
  CObject3D* r = MergeSimple(welded, 0, true);
  DeleteObject(welded);
  CopyProperties(r, this);
  return r;
}

namespace {

// OptimizeBooleanPart; with own, part is the call's: it is reordered in place
// of a reordered copy, and its records go once welded.
CObject3D* CleanPart(CObject3D* part, bool own) {
  if (!CornersValid(*part)) return EmptyResult(part);
  // Only corners at one point are welded (squared distance below 1e-18):
  // the halves place each seam point alike, and a weld at a tolerance moves
  // the corners of the slivers along finely curved seams off the other half.
  own = own && !part->Packed;
  CObject3D* copy = part;
  if (own) {
    ReorderYInPlace(part);
    part->SetFaces();  // as a copy's
  } else {
    copy = Duplicate2ReorderY(part);
  }
  CObject3D* welded = copy->ConvertLinear(1e-13f);
  if (own) ReplaceArrays(part, nullptr, 0, nullptr, 0);
  else DeleteObject(copy);
  if (!welded) return EmptyResult(part);
  CObject3D* r = MergeSimple(welded, SMALLF, true);
  DeleteObject(welded);
  CopyProperties(r, part);
  return r;
}

}  // namespace

CObject3D* OptimizeBooleanPart(CObject3D* part) { return part ? CleanPart(part, false) : nullptr; }

CObject3D* OptimizeBooleanPartOf(CObject3D* part) {
  if (!part) return nullptr;
  CObject3D* r = nullptr;
  try {
    r = CleanPart(part, true);
  } catch (...) {
    DeleteObject(part);
    throw;
  }
  DeleteObject(part);
  return r;
}
