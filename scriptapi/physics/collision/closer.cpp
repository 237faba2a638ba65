// Vertex queries: the octant cells a precalc stores in the vertices, the
// vertex nearest to a point (one cell first when precalculated), and the edge
// from a vertex to its farthest neighbour, plainly or along a direction.
#include <math.h>    // Required for: isnan()
#include <stdint.h>  // Required for: uint32_t
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace {

enum Table { kWorld, kAdded };
enum Frame { kLocal, kWorldFrame };

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }

CObject3D* Object(int n, Table t, const char* name, bool* ok) {
  *ok = t == kWorld ? WorldIndexOk(ActualScene, n, name) : AddedIndexOk(ActualScene, n, name);
  return *ok ? (t == kWorld ? ActualScene->World[n] : ActualScene->Added[n]) : nullptr;
}

// Truncation toward zero, saturated: a value past the int range or no number
// gives the nearest end (no number the lower one).
long long Truncated(float v) {
  if (isnan(v) || v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483647.0f) return INT32_MAX;
  return (long long)v;
}

}  // namespace

int PrecalcCell(const CVector& q, float radius) {
  const float c = 0.6666667f / radius;
  const long long cell = Truncated(q.x * c + 1) + 2 * Truncated(q.y * c + 1) + 4 * Truncated(q.z * c + 1);
  return int(uint32_t(cell));
}

namespace {

int StoredCell(const CVertex& v) {
  int cell;
  memcpy(&cell, &v.coef, sizeof cell);
  return cell;
}

const CVector& Position(const CVertex& v, Frame f) { return f == kLocal ? v.Stok : v.Calc; }

int Precalc(Variable* args, Table t, Frame f, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!o) return 0;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const int cell = PrecalcCell(f == kLocal ? v.Stok : v.Calc - o->Coo, o->Radius);
    memcpy(&v.coef, &cell, sizeof cell);
  }
  o->Precalc = 1;
  return 0;
}

int Closer(Variable* args, Table t, Frame f, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!o) return 0;
  const float* at = ArgVector(args, 1, name);
  if (!at) return 0;
  const CVector p = Get(at);
  const int count = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  if (count == 0) return -1;
  if (o->Precalc) {
    const CVector q = f == kLocal ? p : p - o->Coo;
    if (q.Norme() < 1.5f * o->Radius) {
      const int cell = PrecalcCell(q, o->Radius);
      float best = 10000000.0f;
      int result = -1;
      for (int i = 0; i < count; ++i) {
        if (StoredCell(o->Vertices[i]) != cell) continue;
        const float d = (Position(o->Vertices[i], f) - p).Norme2();
        if (d < best) best = d, result = i;
      }
      if (result >= 0) return result;
    }
  }
  float best = 10000000.0f;
  int result = -1;
  for (int i = 0; i < count; ++i) {
    const float d = (Position(o->Vertices[i], f) - p).Norme2();
    if (d < best) best = d, result = i;
  }
  return result;
}

int Longer(Variable* args, Table t, Frame f, bool along, const char* name) {
  bool ok = false;
  CObject3D* o = Object(ArgInt(args, 0), t, name, &ok);
  if (!ok) return 0;
  const int nv = ArgInt(args, 1);
  const int count = o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  if (nv < 0 || nv >= count) {
    ScriptRefuseOverbounds(name, nv, count);
    return -1;
  }
  CVector dir = {0, 0, 0};
  if (along) {
    const float* d = ArgVector(args, 2, name);
    if (!d) return -1;
    dir = Get(d);
    if (dir.Norme() > 0.0f) dir.Normalise();
  }
  float* out = ArgVector(args, along ? 3 : 2, name);
  if (!out) return -1;
  const CVector& from = Position(o->Vertices[nv], f);
  float best = 0;
  int chosen = -1;
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    const CFace& face = o->Faces[i];
    const int corners[3] = {face.v0, face.v1, face.v2};
    int at = -1;
    for (int k = 0; k < 3 && at < 0; ++k)
      if (corners[k] == nv) at = k;
    if (at < 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int other = corners[k];
      if (k == at || other < 0 || other >= count) continue;
      const CVector edge = Position(o->Vertices[other], f) - from;
      const float score = along ? edge.dot(dir) : edge.Norme2();
      if (score > best) best = score, chosen = other;
    }
  }
  const CVector r = chosen >= 0 ? Position(o->Vertices[chosen], f) - from : CVector{0, 0, 0};
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
  return 0;
}

}  // namespace

int script_set_precalc_world(Variable* args) { return Precalc(args, kWorld, kLocal, "setWorldPrecalc"); }
int script_set_precalc_world_calc(Variable* args) {
  return Precalc(args, kWorld, kWorldFrame, "setWorldPrecalcCalc");
}
int script_set_precalc_added(Variable* args) { return Precalc(args, kAdded, kLocal, "setAddedPrecalc"); }
int script_set_precalc_added_calc(Variable* args) {
  return Precalc(args, kAdded, kWorldFrame, "setAddedPrecalcCalc");
}
int script_get_closer_vertex(Variable* args) { return Closer(args, kWorld, kLocal, "getCloserVertex"); }
int script_get_closer_vertex_add(Variable* args) { return Closer(args, kAdded, kLocal, "getCloserVertexAdded"); }
int script_get_closer_vertex_calc(Variable* args) {
  return Closer(args, kWorld, kWorldFrame, "getCloserVertexCalc");
}
int script_get_closer_vertex_add_calc(Variable* args) {
  return Closer(args, kAdded, kWorldFrame, "getCloserVertexAddedCalc");
}
int script_get_longer_dir(Variable* args) { return Longer(args, kWorld, kLocal, false, "getLongerDirection"); }
int script_get_longer_dir_added(Variable* args) {
  return Longer(args, kAdded, kLocal, false, "getLongerDirectionAdded");
}
int script_get_longer_dir_calc(Variable* args) {
  return Longer(args, kWorld, kWorldFrame, false, "getLongerDirectionCalc");
}
int script_get_longer_dir_added_calc(Variable* args) {
  return Longer(args, kAdded, kWorldFrame, false, "getLongerDirectionAddedCalc");
}
int script_get_longer_dir_from(Variable* args) {
  return Longer(args, kWorld, kLocal, true, "getLongerDirectionFrom");
}
int script_get_longer_dir_from_added(Variable* args) {
  return Longer(args, kAdded, kLocal, true, "getLongerDirectionFromAdded");
}
int script_get_longer_dir_from_calc(Variable* args) {
  return Longer(args, kWorld, kWorldFrame, true, "getLongerDirectionFromCalc");
}
int script_get_longer_dir_from_added_calc(Variable* args) {
  return Longer(args, kAdded, kWorldFrame, true, "getLongerDirectionFromAddedCalc");
}
