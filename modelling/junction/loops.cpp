// The junction record's loop upload, point normals and candidate tests.
#include "modelling/junction/loops.h"

#include <math.h>  // Required for: sqrtf(), floorf()
#include <stddef.h>

#include <algorithm>  // Required for: std::sort(), std::unique()

#include "mesh/object/object3d.h"

Junction JUNK;
long long JunctionWork = 4000000;

namespace {

CVector Cross(const CVector& a, const CVector& b) {
  CVector c;
  c.cross(a, b);
  return c;
}

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CBox TriangleBox(const CVector& a, const CVector& b, const CVector& c) {
  CBox box;
  const CVector* p[3] = {&a, &b, &c};
  const float m = SMALLF2;
  for (int k = 0; k < 3; ++k) {
    float lo = (&p[0]->x)[k], hi = lo;
    for (int i = 1; i < 3; ++i) {
      const float v = (&p[i]->x)[k];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    box.lo[k] = lo - m;
    box.hi[k] = hi + m;
  }
  return box;
}

// The sign pattern of the crossing point of p-q with the plane of abc against
// the three edges; false when p and q are not strictly on opposite sides.
bool CrossingValues(const CVector& a, const CVector& b, const CVector& c, const CVector& p, const CVector& q,
                    float v[3]) {
  // Most segments lie on one side: that is told before the normal's length.
  const CVector m = Cross(b - a, c - a);
  if (!(m.dot(p - a) * m.dot(q - a) < 0)) return false;
  const CVector n = Unit(m);
  const float d = n.dot(a);
  const float dp = n.dot(p) - d, dq = n.dot(q) - d;
  if (!(dp * dq < 0)) return false;
  const float t = dp / (dp - dq);
  const CVector x = p + t * (q - p);
  const CVector* s[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    const CVector& from = *s[k];
    const CVector e = *s[(k + 1) % 3] - from;
    v[k] = n.dot(Cross(x - from, e));
  }
  return true;
}

}  // namespace

void JunctionCells::Clear() {
  cells_.clear();
  size_ = sqrtf(SMALLF);
  if (!(size_ > 0)) size_ = 1;
}

int64_t JunctionCells::Cell(float v) const {
  const float c = floorf(v / size_);
  // Points far out (or not numbers) share the outermost cells.
  return c > 1e15f ? int64_t(1e15) : c < -1e15f ? int64_t(-1e15) : c == c ? int64_t(c) : 0;
}

void JunctionCells::Add(const CVector& p, int item) {
  if (cells_.empty()) size_ = sqrtf(SMALLF) > 0 ? sqrtf(SMALLF) : 1;
  cells_[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(item);
}

void Junction::IndexTriangles(JunctionTriangle* tris, int n) {
  if (tris != treeList_ || n < trianglesFiled_) {
    triCells_.Clear();
    trianglesFiled_ = 0;
  }
  for (; trianglesFiled_ < n; ++trianglesFiled_)
    for (const CVector& c : tris[trianglesFiled_].p) triCells_.Add(c, trianglesFiled_);
}

void Junction::AtCorner(JunctionTriangle* tris, int n, const CVector& p, std::vector<int>& out) {
  out.clear();
  if (n <= 0) return;
  auto at = [&](int i) {
    const JunctionTriangle& t = tris[i];
    return JunctionSame(t.p[0], p) || JunctionSame(t.p[1], p) || JunctionSame(t.p[2], p);
  };
  if (tris != treeList_) {
    for (int i = 0; i < n; ++i)
      if (at(i)) out.push_back(i);
    return;
  }
  // The accepted triangles only: those past n may be written over.
  IndexTriangles(tris, n);
  triCells_.Near(p, [&](int i) {
    if (i < n && at(i)) out.push_back(i);
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Junction::WithEdge(JunctionTriangle* tris, int n, CVector& p, CVector& q, bool directed, std::vector<int>& out) {
  std::vector<int>& at = found_[1];
  AtCorner(tris, n, p, at);
  out.clear();
  for (int i : at) {
    JunctionTriangle& t = tris[i];
    if (directed ? Tri2TriOR(t.p[0], t.p[1], t.p[2], p, q) : Tri2Tri(t.p[0], t.p[1], t.p[2], p, q)) out.push_back(i);
  }
}

int Junction::ARRupload(CObject3D* obj, int side, float direction) {
  if (!obj || side < 0 || side > 1) return 0;
  recordsFiled_ = -1;
  const int firstRecord = edgeCount;
  loopCounts[side][0] = loopCounts[side][1] = 0;
  obj->Calculate();
  if (obj->nFaces <= 0 || !obj->Faces || !AllFaceCornersValid(*obj)) return 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const int v[3] = {f.v0, f.v1, f.v2};
    const int near[3] = {f.f01, f.f12, f.f20};
    f.tag = (obj->Vertices[v[0]].tag2 || obj->Vertices[v[1]].tag2 || obj->Vertices[v[2]].tag2) ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
      const CVertex& a = obj->Vertices[v[k]];
      const CVertex& b = obj->Vertices[v[(k + 1) % 3]];
      if (near[k] >= 0 || !a.tag2 || !b.tag2) continue;
      if (edgeCount >= JUNCTION_EDGES) {
        edgeCount = firstRecord;
        return 0;
      }
      JunctionEdge& e = edges[edgeCount++];
      e.start = direction < 0 ? a.Calc : b.Calc;
      e.end = direction < 0 ? b.Calc : a.Calc;
      e.normal = f.NormCalc;
      e.used = 0;
      e.loop = -1;
      e.side = side;
    }
  }
  const int appended = edgeCount - firstRecord;
  if (appended == 0) return 0;
  if (!WalkLoop(side, 0, firstRecord, 2 * appended)) return 0;
  for (int i = firstRecord; i < edgeCount; ++i) {
    if (edges[i].used) continue;
    return WalkLoop(side, 1, i, 2 * appended) ? 2 : 0;
  }
  return 1;
}

int Junction::ARRuploadVoid(CObject3D* obj, int side, float direction) { return ARRupload(obj, side, direction); }

// Follows unused records from record until the walk comes back to its first
// point; 0 when it does not within steps or outgrows the loop.
int Junction::WalkLoop(int side, int loop, int record, int steps) {
  CVector* pts = loopPoints[side][loop];
  CVector* nor = loopNormals[side][loop];
  JunctionEdge& r = edges[record];
  r.used = 1;
  r.loop = loop;
  pts[0] = r.start, nor[0] = r.normal;
  pts[1] = r.end, nor[1] = r.normal;
  int count = 2;
  CVector current = r.end;
  bool closed = false;
  // Room is kept for the two wrapped points the builders store after the loop.
  for (int s = 0; s < steps && !closed; ++s) {
    if (count >= JUNCTION_POINTS - 2) {
      loopCounts[side][loop] = 0;
      return 0;
    }
    int found = -1;
    for (int i = 0; i < edgeCount && found < 0; ++i) {
      JunctionEdge& e = edges[i];
      if (e.used) continue;
      if (JunctionSame(e.start, current)) {
        scratchPoint = e.end;
        found = i;
      } else if (JunctionSame(e.end, current)) {
        scratchPoint = e.start;
        found = i;
      }
    }
    if (found >= 0) {
      edges[found].used = 1;
      edges[found].loop = loop;
      scratchNormal = edges[found].normal;
      current = scratchPoint;
    }
    pts[count] = scratchPoint;
    nor[count] = scratchNormal;
    ++count;
    closed = JunctionSame(current, pts[0]);
  }
  loopCounts[side][loop] = count;
  return closed ? 1 : 0;
}

void Junction::CalcNormals(CObject3D* obj, int side, int loop) {
  if (!obj || side < 0 || side > 1 || loop < 0 || loop > 1) return;
  const float sign = obj->Status == 0 ? 1.0f : -1.0f;
  const int n = loopCounts[side][loop];
  for (int i = 0; i < n; ++i) {
    CVector sum{0, 0, 0};
    for (int v = 0; v < obj->nVertices; ++v) {
      const CVertex& vx = obj->Vertices[v];
      if (vx.tag2 && JunctionSame(vx.Calc, loopPoints[side][loop][i])) sum += vx.NormCalc;
    }
    sum.Normalise();
    loopNormals[side][loop][i] = sign * sum;
  }
}

int Junction::ARRgetCloserNADX(int side, int loop, CVector& from, CVector& facing, CVector& along,
                               JunctionTriangle*, int) {
  if (side < 0 || side > 1 || loop < 0 || loop > 1) return -1;
  const CVector edge = Unit(along - from);
  float best = 1000000.0f;
  int found = -1;
  for (int i = 0; i < loopCounts[side][loop]; ++i) {
    const CVector& p = loopPoints[side][loop][i];
    if (loopNormals[side][loop][i].dot(facing) <= -0.5f) continue;
    if (Unit(p - from).dot(edge) >= 0.97f) continue;
    const float d = (p - from).Norme2();
    if (d < best) best = d, found = i;
  }
  return found;
}

int Junction::getArr(CVector& p, CVector& q) {
  // A record with two ends matched has an end at p or at q: the records
  // filed at either, the first one that matches.
  if (recordsFiled_ != edgeCount) {
    recordCells_.Clear();
    for (int i = 0; i < edgeCount; ++i) {
      recordCells_.Add(edges[i].start, i);
      recordCells_.Add(edges[i].end, i);
    }
    recordsFiled_ = edgeCount;
  }
  int first = -1;
  auto test = [&](int i) {
    if (first >= 0 && i >= first) return;
    const JunctionEdge& e = edges[i];
    const int n = JunctionSame(p, e.start) + JunctionSame(p, e.end) + JunctionSame(q, e.start) + JunctionSame(q, e.end);
    if (n == 2) first = i;
  };
  recordCells_.Near(p, test);
  recordCells_.Near(q, test);
  return first;
}

bool Junction::getOcc(JunctionTriangle* tris, int count, CVector& p, int side, int loop) {
  if (count <= 0 || side < 0 || side > 1 || loop < 0 || loop > 1) return true;
  std::vector<int>& at = found_[0];
  AtCorner(tris, count, p, at);
  for (int t : at) {
    const JunctionTriangle& tr = tris[t];
    for (int i = 0; i < loopCounts[side][loop]; ++i) {
      const CVector& l = loopPoints[side][loop][i];
      if (JunctionSame(tr.p[1], l) || JunctionSame(tr.p[2], l)) return false;
    }
  }
  return true;
}

bool Junction::edgeexistnext(JunctionTriangle* tris, int count, CVector& p, CVector& q) {
  std::vector<int>& with = found_[0];
  WithEdge(tris, count, p, q, true, with);
  return !with.empty();
}

bool Junction::Tri2TriOR(CVector& t0, CVector& t1, CVector& t2, CVector& p, CVector& q) {
  return (JunctionSame(t0, p) && JunctionSame(t1, q)) || (JunctionSame(t1, p) && JunctionSame(t2, q)) ||
         (JunctionSame(t2, p) && JunctionSame(t0, q));
}

bool Junction::Tri2Tri(CVector& t0, CVector& t1, CVector& t2, CVector& p, CVector& q) {
  return Tri2TriOR(t0, t1, t2, p, q) || Tri2TriOR(t0, t1, t2, q, p);
}

bool Junction::TriArr(CVector& a, CVector& b, CVector& c, CVector& p, CVector& q) {
  float v[3];
  if (!CrossingValues(a, b, c, p, q, v)) return false;
  const float m = SMALLF2;
  return (v[0] < -m && v[1] < -m && v[2] < -m) || (v[0] > m && v[1] > m && v[2] >= m);
}

bool Junction::Intersect3(CVector& a, CVector& b, CVector& c, CVector& p, CVector& q) {
  float v[3];
  if (!CrossingValues(a, b, c, p, q, v)) return false;
  const float m = SMALLF;
  return v[0] < -m && v[1] < -m && v[2] < -m;
}

bool Junction::TriTri(CVector& a0, CVector& a1, CVector& a2, CVector& b0, CVector& b1, CVector& b2) {
  CVector* a[3] = {&a0, &a1, &a2};
  CVector* b[3] = {&b0, &b1, &b2};
  int same = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) same += JunctionSame(*a[i], *b[k]);
  if (same == 3) return true;
  for (int k = 0; k < 3; ++k)
    if (TriArr(a0, a1, a2, *b[k], *b[(k + 1) % 3])) return true;
  for (int k = 0; k < 3; ++k)
    if (TriArr(b0, b1, b2, *a[k], *a[(k + 1) % 3])) return true;
  return false;
}

bool Junction::Intersect(CObject3D* obj, CVector& a, CVector& b, CVector& c) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || !obj->Vertices) return false;
  auto cuts = [&](int i) {
    const CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) return false;
    CVector fa = obj->Vertices[f.v0].Calc, fb = obj->Vertices[f.v1].Calc, fc = obj->Vertices[f.v2].Calc;
    return Intersect3(fa, fb, fc, a, b) || Intersect3(fa, fb, fc, b, c) || Intersect3(fa, fb, fc, c, a) ||
           Intersect3(a, b, c, fa, fb) || Intersect3(a, b, c, fb, fc) || Intersect3(a, b, c, fc, fa);
  };
  for (int k = 0; k < 2; ++k) {
    if (treeObj_[k] != obj) continue;
    const CBox box = TriangleBox(a, b, c);
    bool hit = false;
    faceTree_[k].Query(box.lo, box.hi, [&](int i) {
      if (!hit && cuts(i)) hit = true;
    });
    return hit;
  }
  for (int i = 0; i < obj->nFaces; ++i)
    if (cuts(i)) return true;
  return false;
}

bool Junction::CrossesTriangles(JunctionTriangle* tris, int n) {
  JunctionTriangle& t = tris[n];
  auto crosses = [&](int i) {
    return TriTri(t.p[0], t.p[1], t.p[2], tris[i].p[0], tris[i].p[1], tris[i].p[2]);
  };
  int from = 0;
  if (tris == treeList_) {
    // The tree covers the accepted triangles up to treeCount_; it is rebuilt
    // once enough have been added after it.
    if (n < treeCount_) {
      triTree_ = CBoxTree();
      treeCount_ = 0;
    } else if (n - treeCount_ >= 64) {
      std::vector<CBox> boxes((size_t)n);
      for (int i = 0; i < n; ++i) boxes[(size_t)i] = TriangleBox(tris[i].p[0], tris[i].p[1], tris[i].p[2]);
      triTree_.Build(std::move(boxes));
      treeCount_ = n;
    }
    if (treeCount_ > 0) {
      const CBox box = TriangleBox(t.p[0], t.p[1], t.p[2]);
      bool hit = false;
      triTree_.Query(box.lo, box.hi, [&](int i) {
        if (!hit && crosses(i)) hit = true;
      });
      if (hit) return true;
      from = treeCount_;
    }
  }
  for (int i = from; i < n; ++i)
    if (crosses(i)) return true;
  return false;
}

bool Junction::triexist(JunctionTriangle* tris, int n) {
  if (n < 0) return true;
  JunctionTriangle& t = tris[n];
  if (JunctionSame(t.p[0], t.p[1]) || JunctionSame(t.p[1], t.p[2]) || JunctionSame(t.p[2], t.p[0])) return true;
  if (Intersect(second, t.p[0], t.p[1], t.p[2]) || Intersect(first, t.p[0], t.p[1], t.p[2])) return true;
  return CrossesTriangles(tris, n);
}

bool Junction::incorrect(JunctionTriangle* tris, int n, CVector& a, CVector& b, CVector& c) {
  // For each side on a border, the two other sides in two different triangles.
  CVector* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  CVector* other[3][4] = {{&a, &c, &b, &c}, {&a, &b, &a, &c}, {&c, &b, &a, &b}};
  std::vector<int> first, second;
  for (int s = 0; s < 3; ++s) {
    if (getArr(*side[s][0], *side[s][1]) < 0) continue;
    WithEdge(tris, n, *other[s][0], *other[s][1], false, first);
    if (first.empty()) continue;
    WithEdge(tris, n, *other[s][2], *other[s][3], false, second);
    for (int i : first)
      for (int j : second)
        if (j != i) return false;
  }
  return true;
}

bool Junction::complet(JunctionTriangle* tris, int n, CVector& a, CVector& b, CVector& c) {
  CVector* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  CVector* other[3][4] = {{&a, &c, &b, &c}, {&a, &b, &a, &c}, {&c, &b, &a, &b}};
  int c1 = 0, c2 = 0;
  std::vector<int> first, second;
  for (int s = 0; s < 3; ++s) {
    if (getArr(*side[s][0], *side[s][1]) < 0) continue;
    WithEdge(tris, n, *other[s][0], *other[s][1], false, first);
    WithEdge(tris, n, *other[s][2], *other[s][3], false, second);
    c1 += int(first.size());
    c2 += int(second.size());
    if (c1 > 1 || c2 > 1) {
      if (s == 2) return true;
      continue;
    }
    // Some pair of two different triangles, the first with the first edge or
    // the second with the second: with two triangles or more, any triangle
    // with either edge makes one.
    if (n >= 2 && (!first.empty() || !second.empty())) return false;
  }
  return true;
}

void Junction::BuildObjectTrees() {
  CObject3D* objs[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    treeObj_[k] = nullptr;
    faceTree_[k] = CBoxTree();
    CObject3D* o = objs[k];
    if (!o || o->nFaces <= 0 || !o->Faces) continue;
    std::vector<CBox> boxes((size_t)o->nFaces);
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      if (!FaceCornersValid(*o, f)) {
        boxes[(size_t)i] = CBox{{1, 1, 1}, {0, 0, 0}};
        continue;
      }
      boxes[(size_t)i] = TriangleBox(o->Vertices[f.v0].Calc, o->Vertices[f.v1].Calc, o->Vertices[f.v2].Calc);
    }
    faceTree_[k].Build(std::move(boxes));
    treeObj_[k] = o;
  }
}

void Junction::TrackTriangles(JunctionTriangle* tris) {
  treeList_ = tris;
  treeCount_ = 0;
  triTree_ = CBoxTree();
  triCells_.Clear();
  trianglesFiled_ = 0;
  recordsFiled_ = -1;
}

void Junction::DropTrees() {
  for (int k = 0; k < 2; ++k) {
    treeObj_[k] = nullptr;
    faceTree_[k] = CBoxTree();
  }
  TrackTriangles(nullptr);
}
