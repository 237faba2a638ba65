#include "scriptapi/objects/projection.h"

#include <math.h>    // Required for: atan2f(), cosf(), sinf(), fabsf(), sqrtf()
#include <string.h>  // Required for: strcmp()

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/objects/objecthooks.h"
#include "scriptapi/objects/tags.h"  // Required for: ScriptDistance()
#include "scriptapi/script_lights.h"

namespace {

constexpr float kSmall = 0.00001f;
constexpr float kToRadians = 0.017453294f;
constexpr float kToDegrees = 57.2957763671875f;
constexpr float kFar = 1000000.0f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CVector Homogeneous(const CVector& p, const CMatrix& m) {
  CVector4 q;
  q.Init(p);
  const CVector4 r = q * m;
  return CVector{r.x / r.w, r.y / r.w, r.z / r.w};
}

CVector ToCamera(const CVector& p) { return Homogeneous(p, Render.view); }
CVector ToScreen(const CVector& p) {
  return Homogeneous(Homogeneous(Homogeneous(p, Render.view), Render.proj), Render.screen);
}

void Write(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// Vertex nv (or the first vertex of face nf) of world object nobj into v.
int VertexQuery(Variable* args, bool face, bool screen, const char* name) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), name);
  if (!o) return 0;
  const int k = ArgInt(args, 1);
  const int count = face ? o->nFaces : o->nVertices;
  if (k < 0 || k >= count || (face ? !o->Faces : !o->Vertices)) {
    ScriptRefuseOverbounds(name, k, count);
    return 0;
  }
  const int vertex = face ? o->Faces[k].v0 : k;
  if (vertex < 0 || vertex >= o->nVertices || !o->Vertices) {
    ScriptRefuseOverbounds(name, vertex, o->nVertices);
    return 0;
  }
  float* v = ArgVector(args, 2, name);
  if (!v) return 0;
  const CVector p = o->Vertices[vertex].Stok;
  Write(v, screen ? ToScreen(p) : ToCamera(p));
  return 0;
}

int ObjectQuery(Variable* args, bool screen, const char* name) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), name);
  if (!o) return 0;
  float* v = ArgVector(args, 1, name);
  if (v) Write(v, screen ? ToScreen(o->Coo) : ToCamera(o->Coo));
  return 0;
}

CVector Location(const CObject3D* o) { return o->Flags == 512 ? o->M.Translation() : o->Coo; }

bool ArgPoint(Variable* args, int i, const char* name, CVector* p) {
  const float* v = ArgVector(args, i, name);
  if (!v) return false;
  *p = CVector{v[0], v[1], v[2]};
  return true;
}

// The added object nearest to p among those qualifying (first of equals), or -1.
template <class Qualifies, class Place>
int Nearest(const CVector& p, Qualifies qualifies, Place place) {
  QEL* q = ActualScene;
  if (!q) return -1;
  float best = kFar;
  int found = -1;
  for (int n = 0; n < Count(q->nbAdded); ++n) {
    const CObject3D* o = q->Added[n];
    if (!o || !qualifies(n, o)) continue;
    const float d = ScriptDistance(place(o), p);
    if (d < best) {
      best = d;
      found = n;
    }
  }
  return found;
}

bool IsTag(const CObject3D* o) { return strcmp(o->Name, "TAG") == 0; }
CVector Position(const CObject3D* o) { return o->Coo; }

int TagFind(Variable* args, int excluded, const char* name) {
  const int start = ArgInt(args, 0);
  CObject3D* s = ScriptAddedObject(start, name);
  if (!s) return 0;
  const int prev = ArgInt(args, 1), prev2 = excluded > 1 ? ArgInt(args, 2) : -1;
  return Nearest(s->Coo, [&](int n, const CObject3D* o) { return n != start && n != prev && n != prev2 && IsTag(o); },
                 Position);
}

int Copy(Variable* args, int added, const char* name) {
  const int wo = ArgInt(args, 0);
  if (!(added ? AddedIndexOk(ActualScene, wo, name) : WorldIndexOk(ActualScene, wo, name))) return 0;
  if (SCRIPT_OBJECTS_HOOKS.CopySelected) SCRIPT_OBJECTS_HOOKS.CopySelected(added, wo);
  return 0;
}

// v flattened to x and z and normalised; without x and z it cannot be (NaN).
CVector Flat(const float* v) {
  const float n = sqrtf(v[0] * v[0] + v[2] * v[2]);
  if (!(n > 0)) return CVector{NAN, 0, NAN};
  return CVector{v[0] / n, 0, v[2] / n};
}

float HeadingOf(const CVector& m, const CVector& u) {
  const float len = sqrtf(m.x * m.x + m.y * m.y + m.z * m.z);
  const float n = len > 0 ? 1.0f / len : NAN;
  if (fabsf(m.x * n) > kSmall) return atan2f(m.z * n, m.x * n) * kToDegrees;
  return u.z < 0 ? -90.0f : 90.0f;
}

}  // namespace

float HeadingStep(const CVector& u, float angle) {
  const float a = angle * kToRadians;
  const CVector w = {cosf(a), 0, sinf(a)};
  return HeadingOf((3.0f * w + u) * 0.25f, u);
}

float HeadingBlend(const CVector& u, float angle, float t) {
  const float a = angle * kToRadians;
  const CVector w = {cosf(a), 0, sinf(a)};
  return HeadingOf(w * t + u * (1.0f - t), u);
}

float HeadingSet(const CVector& u) {
  float a = 0;
  for (int k = 0; k < 32; ++k) {
    const float r = a * kToRadians;
    const float wx = cosf(r), wz = sinf(r);
    const float mx = (3.0f * wx + u.x) * 0.25f;
    if (fabsf(mx) > kSmall)
      a = atan2f((u.z + 3.0f * wz) * 0.25f, mx) * kToDegrees;
    else
      a = (u.z < 0 ? -1.5707964f : 1.5707964f) * kToDegrees;
  }
  return a;
}

int script_get_vector_object(Variable* args) { return VertexQuery(args, false, false, "getVectorObject"); }
int script_get_vector_object_2d(Variable* args) { return VertexQuery(args, false, true, "getVectorObject2d"); }
int script_get_vector_object_face(Variable* args) { return VertexQuery(args, true, false, "getVectorObjectFace"); }
int script_get_object(Variable* args) { return ObjectQuery(args, false, "getObject"); }
int script_get_object_2d(Variable* args) { return ObjectQuery(args, true, "getObject2d"); }
int script_world_copytoclipboard(Variable* args) { return Copy(args, 0, "worldCopyToClipboard"); }
int script_added_copytoclipboard(Variable* args) { return Copy(args, 1, "addedCopyToClipboard"); }

int script_world_occlusion(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, n, "testOcclusionWorld")) return 0;
  return ActualScene->OcclusionWO(n, 1) ? 1 : 0;
}

int script_added_occlusion(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "testOcclusionAdded")) return 0;
  return ActualScene->OcclusionADDED(n, 1) ? 1 : 0;
}

int script_occlusion(Variable* args) {
  CVector p;
  if (!ArgPoint(args, 0, "testOcclusion", &p) || !ActualScene) return 0;
  return ActualScene->Occlusion(p, ArgFloat(args, 1)) ? 1 : 0;
}

int script_world_closer(Variable* args) {
  CVector p;
  if (!ArgPoint(args, 0, "worldCloser", &p) || !ActualScene) return -1;
  return ActualScene->WO_w(p);
}

int script_added_closer(Variable* args) {
  CVector p;
  if (!ArgPoint(args, 0, "addedCloser", &p)) return -1;
  const QEL* q = ActualScene;
  return Nearest(p, [&](int n, const CObject3D* o) {
    const float* b = o->Bounds;
    return q->AddedVisible[n] == 1 && b[0] < p.x && p.x < b[1] && b[4] < p.z && p.z < b[5] && p.y < b[3];
  }, Location);
}

int script_added_closer_undrawn(Variable* args) {
  CVector p;
  if (!ArgPoint(args, 0, "nonVisibleAddedCloser", &p)) return -1;
  const QEL* q = ActualScene;
  return Nearest(p, [&](int n, const CObject3D*) { return q->AddedVisible[n] == 0; }, Location);
}

int script_added_closer_undrawn_find(Variable* args) {
  const int start = ArgInt(args, 0), prev = ArgInt(args, 1);
  CObject3D* s = ScriptAddedObject(start, "nonVisibleAddedCloserFind");
  if (!s) return 0;
  const QEL* q = ActualScene;
  return Nearest(Location(s), [&](int n, const CObject3D*) {
    return n != start && n != prev && q->AddedVisible[n] == 0;
  }, Location);
}

int script_added_closer_tag(Variable* args) {
  CVector p;
  if (!ArgPoint(args, 0, "addedTAGCloser", &p)) return -1;
  return Nearest(p, [](int, const CObject3D* o) { return IsTag(o); }, Position);
}

int script_added_closer_tag_find(Variable* args) { return TagFind(args, 1, "addedTAGCloserFind"); }
int script_added_closer_tag_find2(Variable* args) { return TagFind(args, 2, "addedTAGCloserFind2"); }

float script_added_distance(Variable* args) {
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "distanceToAdded");
  CVector p;
  if (!o || !ArgPoint(args, 1, "distanceToAdded", &p)) return 0.0f;
  return ScriptDistance(p, o->Coo);
}

float script_angle_vector(Variable* args) {
  const float* v = ArgVector(args, 0, "angleRotateY");
  return v ? HeadingStep(Flat(v), ArgFloat(args, 1)) : 0.0f;
}

float script_angle_vector_int(Variable* args) {
  const float* v = ArgVector(args, 0, "angleRotateYInterpole");
  return v ? HeadingBlend(Flat(v), ArgFloat(args, 1), ArgFloat(args, 2)) : 0.0f;
}

float script_angle_vector_set(Variable* args) {
  const float* v = ArgVector(args, 0, "angleRotateSetY");
  return v ? HeadingSet(Flat(v)) : 0.0f;
}

int script_calc(Variable*) {
  QEL* q = ActualScene;
  if (!q) return 0;
  const bool other = q != &Scene;
  if (other) PUSH_LIGHTS(q);
  q->Boxes();
  if (other) POP_LIGHTS();
  return 0;
}
