// Navigation-mesh walking: the face under a point, the next point toward a
// destination one face ahead, and a depth-limited search over the face graph
// toward a goal face (optionally blocking faces listed by the script).
#include <math.h>  // Required for: fminf(), fmaxf()

#include <cmath>  // Required for: std::isfinite()
#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"

thread_local unsigned char ValueTestIntersection = 0;
thread_local int arr_rec_faces_nav_mesh = -1;
thread_local float arr_rec_faces_nav_mesh_closest = 100000.0f;
thread_local unsigned char tag_rec_navmesh = 0;

namespace {

enum Table { kWorld, kAdded };

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

CObject3D* Object(int n, Table t, const char* name, bool* ok) {
  *ok = t == kWorld ? WorldIndexOk(ActualScene, n, name) : AddedIndexOk(ActualScene, n, name);
  return *ok ? (t == kWorld ? ActualScene->World[n] : ActualScene->Added[n]) : nullptr;
}

int FaceCount(const CObject3D* o) { return o && o->Faces && o->Vertices && o->nFaces > 0 ? o->nFaces : 0; }

// Neighbour k of face f, -1 for an open edge or one naming no face.
int Neighbour(const CObject3D* o, int f, int k) {
  const CFace& face = o->Faces[f];
  const int n = k == 0 ? face.f01 : k == 1 ? face.f12 : face.f20;
  return n >= 0 && n < o->nFaces && FaceReadable(o, n) ? n : -1;
}

const CVector& CornerOf(const CObject3D* o, int f, int k) {
  const CFace& face = o->Faces[f];
  return o->Vertices[k == 0 ? face.v0 : k == 1 ? face.v1 : face.v2].Calc;
}

CVector Centre(const CObject3D* o, int f) {
  return (CornerOf(o, f, 0) + CornerOf(o, f, 1) + CornerOf(o, f, 2)) * 0.33333334f;
}
CVector Midpoint(const CObject3D* o, int f, int k) { return (CornerOf(o, f, k) + CornerOf(o, f, (k + 1) % 3)) * 0.5f; }

// The face of the nearest centre to p, -1 when none is within 1000000.
int NearestCentre(CObject3D* o, const CVector& p) {
  float best = 1000000.0f;
  int result = -1;
  for (int i = 0; i < o->nFaces; ++i) {
    if (!FaceReadable(o, i)) continue;
    const float d = (Centre(o, i) - p).Norme();
    if (d < best) best = d, result = i;
  }
  return result;
}

// An edge without a neighbour, from corner a to corner b (local positions) of
// a face facing n.
struct OpenEdge {
  int f, k;
  CVector a, b, n;
};

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// How far open edge e runs along d, the other way and with the same facing,
// within a ten-thousandth of d's length; 0 when it does not.
float Along(const OpenEdge& d, const OpenEdge& e) {
  const CVector u0 = d.b - d.a;
  const float L = u0.Norme();
  if (!(L > 0) || !(Dot(d.n, e.n) > 0.999f)) return 0;
  const CVector u = u0 * (1.0f / L);
  const float tol = 1e-4f * L;
  const float ta = Dot(e.a - d.a, u), tb = Dot(e.b - d.a, u);
  if (!(tb < ta)) return 0;
  if ((e.a - d.a - u * ta).Norme() > tol || (e.b - d.a - u * tb).Norme() > tol) return 0;
  const float lo = tb > 0 ? tb : 0, hi = ta < L ? ta : L;
  return hi - lo > tol ? hi - lo : 0;
}

// Merged coplanar faces can meet between their corners (T-junctions) or on
// copies of their corners: such an edge shares no two vertices with any face.
// Each open edge is linked to the face whose open edge runs along it over the
// longest stretch (the first of equals).
void LinkAlong(CObject3D* o) {
  std::vector<OpenEdge> open;
  for (int f = 0; f < o->nFaces; ++f) {
    if (!FaceReadable(o, f)) continue;
    const CFace& face = o->Faces[f];
    const CVector c[3] = {o->Vertices[face.v0].Stok, o->Vertices[face.v1].Stok, o->Vertices[face.v2].Stok};
    CVector n;
    n.cross(c[1] - c[0], c[2] - c[0]);
    const float l = n.Norme();
    if (!(l > 0)) continue;
    n = n * (1.0f / l);
    for (int k = 0; k < 3; ++k)
      if (Neighbour(o, f, k) < 0) open.push_back({f, k, c[k], c[(k + 1) % 3], n});
  }
  if (open.size() < 2) return;
  // Edges by cell of a grid over their boxes, a cell four mean lengths wide
  // (wider when the grid would pass 64 cells a side).
  CVector lo = open[0].a, hi = lo;
  double sum = 0;
  for (const OpenEdge& e : open) {
    for (const CVector* p : {&e.a, &e.b}) {
      lo.x = fminf(lo.x, p->x), lo.y = fminf(lo.y, p->y), lo.z = fminf(lo.z, p->z);
      hi.x = fmaxf(hi.x, p->x), hi.y = fmaxf(hi.y, p->y), hi.z = fmaxf(hi.z, p->z);
    }
    sum += (e.b - e.a).Norme();
  }
  float side = 4.0f * (float)(sum / (double)open.size());
  const float span = fmaxf(hi.x - lo.x, fmaxf(hi.y - lo.y, hi.z - lo.z));
  if (!(side > span / 64.0f)) side = span / 64.0f;
  if (!(side > 0) || !std::isfinite(side) || !std::isfinite(span)) return;
  const auto cell = [&](float v, float from) {
    const int c = (int)((v - from) / side);
    return c < 0 ? 0 : c > 64 ? 64 : c;
  };
  const auto range = [&](const OpenEdge& e, int r[6]) {
    r[0] = cell(fminf(e.a.x, e.b.x), lo.x), r[1] = cell(fmaxf(e.a.x, e.b.x), lo.x);
    r[2] = cell(fminf(e.a.y, e.b.y), lo.y), r[3] = cell(fmaxf(e.a.y, e.b.y), lo.y);
    r[4] = cell(fminf(e.a.z, e.b.z), lo.z), r[5] = cell(fmaxf(e.a.z, e.b.z), lo.z);
  };
  const auto key = [](int x, int y, int z) { return ((long long)x * 65 + y) * 65 + z; };
  std::unordered_map<long long, std::vector<int>> cells;
  for (int i = 0; i < (int)open.size(); ++i) {
    int r[6];
    range(open[i], r);
    for (int x = r[0]; x <= r[1]; ++x)
      for (int y = r[2]; y <= r[3]; ++y)
        for (int z = r[4]; z <= r[5]; ++z) cells[key(x, y, z)].push_back(i);
  }
  std::vector<int> seen(open.size(), -1);
  for (int i = 0; i < (int)open.size(); ++i) {
    const OpenEdge& d = open[i];
    int r[6], best = -1;
    float longest = 0;
    range(d, r);
    for (int x = r[0]; x <= r[1]; ++x)
      for (int y = r[2]; y <= r[3]; ++y)
        for (int z = r[4]; z <= r[5]; ++z) {
          const auto it = cells.find(key(x, y, z));
          if (it == cells.end()) continue;
          for (int j : it->second) {
            if (seen[j] == i || open[j].f == d.f) continue;
            seen[j] = i;
            const float l = Along(d, open[j]);
            if (l > longest || (l > 0 && l == longest && open[j].f < best)) longest = l, best = open[j].f;
          }
        }
    if (best < 0) continue;
    CFace& face = o->Faces[d.f];
    (d.k == 0 ? face.f01 : d.k == 1 ? face.f12 : face.f20) = best;
  }
}

void Adjacency(CObject3D* o) {
  if (o->F012) return;
  o->SetF012();
  LinkAlong(o);
}

// The edge midpoint nearest to dest that the walker does not stand on, or the
// face's centre.
CVector LocalStep(const CObject3D* o, int nf, const CVector& pos, const CVector& dest) {
  float best = 1000000.0f;
  bool any = false;
  CVector r;
  for (int k = 0; k < 3; ++k) {
    if (Neighbour(o, nf, k) < 0) continue;
    const CVector m = Midpoint(o, nf, k);
    const float d = (m - dest).Norme();
    if (d < best && (m - pos).Norme() > SMALLF3) best = d, r = m, any = true;
  }
  return any ? r : Centre(o, nf);
}

// One pass of the depth-limited walk from start toward goal over the face tags,
// in the visiting order of the recursive form, on an explicit stack.
class Walk {
 public:
  Walk(CObject3D* o, int goal, int max, bool second) : o_(o), goal_(goal), max_(max), second_(second) {}

  void From(int start) {
    std::vector<Frame> stack;
    bool value = false;
    if (Enter(start, 0, &value)) stack.push_back({start, 0, 0, false});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.k < 3) {
        const int k = top.k++;
        const int n = Neighbour(o_, top.f, k);
        if (n < 0) continue;
        const int d = top.d + 1;
        if (Enter(n, d, &value)) {
          stack.push_back({n, d, 0, false});
          continue;
        }
        Returned(&stack.back(), k, value);
        continue;
      }
      const bool result = top.d == 0 ? false : top.any;
      stack.pop_back();
      if (!stack.empty()) Returned(&stack.back(), stack.back().k - 1, result);
    }
  }

 private:
  struct Frame {
    int f, d, k;
    bool any;
  };

  // The visit's work before its neighbours: true when they are to be walked,
  // else false with the visit's value.
  bool Enter(int f, int d, bool* value) {
    int& tag = o_->Faces[f].tag;
    *value = false;
    if (d < max_) {
      if (tag != 0) return false;
      tag = 1;
      if (f == goal_) {
        if (d == 0) tag_rec_navmesh = 1;
        *value = true;
        return false;
      }
      return true;
    }
    if (f == goal_) {
      if (d == 0) tag_rec_navmesh = 1;
      *value = true;
      return false;
    }
    if (tag != 0) return false;
    tag = 1;
    const float D = (Centre(o_, f) - Centre(o_, goal_)).Norme();
    if (!(D > arr_rec_faces_nav_mesh_closest)) {
      arr_rec_faces_nav_mesh_closest = D;
      *value = second_;
    }
    return false;
  }

  static void Returned(Frame* parent, int k, bool value) {
    if (parent->d == 0) {
      if (value) arr_rec_faces_nav_mesh = k;
    } else {
      parent->any = parent->any || value;
    }
  }

  CObject3D* o_;
  int goal_, max_;
  bool second_;
};

// The tags a pass starts from: all free, or the script's array (beyond its
// length free), the start face free.
void StartTags(CObject3D* o, const Variable* avoid, int start) {
  const int listed = avoid ? ScriptVariableElements(avoid) : 0;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = i < listed ? avoid->idata[i] : 0;
  if (avoid) o->Faces[start].tag = 0;
}

bool FaceOk(const CObject3D* o, int f, const char* name) {
  const int count = FaceCount(o);
  if (f >= 0 && f < count && FaceReadable(o, f)) return true;
  ScriptRefuseOverbounds(name, f, count);
  return false;
}

int FindFlat(Variable* args, Table t, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!ok) return 0;
  const float* at = ArgVector(args, 1, name);
  if (!at) return 0;
  ValueTestIntersection = 0;
  if (FaceCount(o) == 0) return -1;
  CVector p = Get(at);
  for (int i = 0; i < o->nFaces; ++i)
    if (FaceReadable(o, i) && o->FaceApprox(p, &o->Faces[i])) {
      ValueTestIntersection = 1;
      return i;
    }
  return NearestCentre(o, p);
}

int FindAlong(Variable* args, Table t, bool vector, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!ok) return 0;
  const float* at = ArgVector(args, 1, name);
  const float* n = at && vector ? ArgVector(args, 2, name) : nullptr;
  if (!at || (vector && !n)) return 0;
  ValueTestIntersection = 0;
  if (FaceCount(o) == 0) return -1;
  CVector a = Get(at);
  const CVector b = a + (vector ? Get(n) : CVector{0, ArgFloat(args, 2), 0});
  for (int i = 0; i < o->nFaces; ++i) {
    if (!FaceReadable(o, i)) continue;
    CVector s = a, e = b;
    if (o->IntersectFaceApprox(s, e, &o->Faces[i])) {
      ValueTestIntersection = 1;
      return i;
    }
  }
  return NearestCentre(o, a);
}

int Next(Variable* args, Table t, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!ok) return 0;
  const int nf = ArgInt(args, 1);
  if (!FaceOk(o, nf, name)) return 0;
  const float* pos = ArgVector(args, 2, name);
  const float* dest = pos ? ArgVector(args, 3, name) : nullptr;
  float* res = dest ? ArgVector(args, 4, name) : nullptr;
  if (!res) return 0;
  Adjacency(o);
  Put(res, LocalStep(o, nf, Get(pos), Get(dest)));
  return 0;
}

int Search(Variable* args, Table t, bool avoiding, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!ok) return 0;
  const int start = ArgInt(args, 1), end = ArgInt(args, 2);
  if (!FaceOk(o, start, name) || !FaceOk(o, end, name)) return 0;
  const float* pos = ArgVector(args, 3, name);
  const float* dest = pos ? ArgVector(args, 4, name) : nullptr;
  float* res = dest ? ArgVector(args, avoiding ? 7 : 6, name) : nullptr;
  if (!res) return 0;
  const int max = ArgInt(args, 5);
  Adjacency(o);
  const Variable* avoid = nullptr;
  if (avoiding) {
    avoid = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 6), VAR_INT_ARRAY);
    if (!avoid) return 1;
  }
  StartTags(o, avoid, start);
  arr_rec_faces_nav_mesh = -1;
  arr_rec_faces_nav_mesh_closest = 100000.0f;
  tag_rec_navmesh = 0;
  Walk(o, end, max, false).From(start);
  StartTags(o, avoid, start);
  if (arr_rec_faces_nav_mesh < 0) Walk(o, end, max, true).From(start);
  const int k = arr_rec_faces_nav_mesh;
  const CVector p = Get(pos);
  CVector r = k >= 0 ? Midpoint(o, start, k) : LocalStep(o, start, p, Get(dest));
  if (k >= 0) {
    const float dx = p.x - r.x, dz = p.z - r.z;
    if (dx * dx + dz * dz < 0.01f) r = Centre(o, Neighbour(o, start, k));
  }
  Put(res, r);
  return tag_rec_navmesh;
}

}  // namespace

int script_int_tri_navmesh(Variable*) { return ValueTestIntersection; }
int script_get_tri_navmesh(Variable* args) { return FindFlat(args, kWorld, "getWorldNavMeshFace"); }
int script_get_tri_navmesh_added(Variable* args) { return FindFlat(args, kAdded, "getAddedNavMeshFace"); }
int script_get_tri_navmesh3d(Variable* args) { return FindAlong(args, kWorld, false, "getWorldNavMeshFace3D"); }
int script_get_tri_navmesh3d_added(Variable* args) {
  return FindAlong(args, kAdded, false, "getAddedNavMeshFace3D");
}
int script_get_tri_navmesh3dV(Variable* args) {
  return FindAlong(args, kWorld, true, "getWorldNavMeshFace3DVector");
}
int script_get_tri_navmesh3dV_added(Variable* args) {
  return FindAlong(args, kAdded, true, "getAddedNavMeshFace3DVector");
}
int script_get_next_tri_navmesh(Variable* args) { return Next(args, kWorld, "getWorldNavMeshNextFromVector"); }
int script_get_next_tri_navmesh_added(Variable* args) {
  return Next(args, kAdded, "getAddedNavMeshNextFromVector");
}
int script_get_next_tri_rec_navmesh(Variable* args) {
  return Search(args, kWorld, false, "getWorldRecNavMeshNextFromVector");
}
int script_get_next_tri_rec_navmesh_added(Variable* args) {
  return Search(args, kAdded, false, "getAddedRecNavMeshNextFromVector");
}
int script_get_next_tri_rec_navmesh_aa(Variable* args) {
  return Search(args, kWorld, true, "getWorldRecNavMeshNextFromVectorAvoid");
}
int script_get_next_tri_rec_navmesh_added_aa(Variable* args) {
  return Search(args, kAdded, true, "getAddedRecNavMeshNextFromVectorAvoid");
}
