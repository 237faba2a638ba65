// The quarter height grid: its rows set from floats, a script variable or
// handed to a shader, a point bent by it, and the probe against an added
// object bent by it.
#include <math.h>   // Required for: isfinite(), isnan()
#include <stdio.h>  // Required for: snprintf()

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"  // Required for: CVertexBuffer::setVector4
#include "scene/qel.h"
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/physics/collision/tiles.h"
#include "scriptapi/script_anim.h"  // Required for: quarter_raw0 to quarter_raw3
#include "scriptapi/script_collision.h"

namespace {

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }

float Column(const CVector4& r, int c) { return c == 0 ? r.x : c == 1 ? r.y : c == 2 ? r.z : r.w; }

// The first of the two rows (columns) a parameter falls between, and the
// parameter within them, clamped to 0..1; -1 for no number.
int Pair(float t, float* within) {
  int first;
  if (t < 0.333f) first = 0;
  else if (t < 0.666f) first = 1;
  else if (t >= 0.666f) first = 2;
  else return -1;
  float s = t * 3.003003f - float(first);
  *within = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
  return first;
}

float Height(const CVector& p, const float* warp, const CVector& corner, const CVector& size, const CVector4* rows[4]) {
  if (!isfinite(size.x) || !isfinite(size.z) || size.x == 0.0f || size.z == 0.0f) return 0;
  float a = 0, b = 0;
  const int column = Pair((p.x - corner.x) / size.x, &a);
  const int row = Pair((p.z - corner.z) / size.z, &b);
  if (column < 0 || row < 0) return 0;
  if (warp) {
    a -= *warp * _M_sinf(6.2831855f * a);
    b -= *warp * _M_sinf(6.2831855f * b);
  }
  const CVector4& near = *rows[row];
  const CVector4& far = *rows[row + 1];
  const float E = Column(near, column), G = Column(near, column + 1);
  const float D = Column(far, column), C = Column(far, column + 1);
  const float left = E + (D - E) * b, right = G + (C - G) * b;
  return left + (right - left) * a;
}

// The 16 floats of the running function's global qs, or null with the refusal
// blamed on name: the global's number (Overbounds with the count of globals) or
// its size ("Pointer is invalid.").
const float* Sixteen(int qs, const char* name) {
  Fonction* f = ScriptCallingFunction();
  const int count = f && f->globals && f->nglobals > 0 ? f->nglobals : 0;
  if (qs < 0 || qs >= count) {
    ScriptRefuseOverbounds(name, qs, count);
    return nullptr;
  }
  const Variable& v = f->globals[qs];
  long long floats = 0;
  if (v.type == VAR_FLOAT_ARRAY) floats = ScriptVariableElements(&v);
  else if (v.type == VAR_STRUCT && v.size > 0) floats = v.size / 4;
  if (!v.fdata || floats < 16) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return nullptr;
  }
  return v.fdata;
}

CVector4 Row(const float* q) { return CVector4{q[0], q[1], q[2], q[3]}; }

// The quarter message for an added number outside the table, in a buffer of
// this thread's (a pending message is never rewritten).
void RefuseQuarter(const char* name, int add) {
  if (SCRIPT_RUNTIME_ERROR) return;
  static thread_local char message[160];
  snprintf(message, sizeof message, "Quarter %s with Additionnal (%d) in error.", name, add);
  ScriptRefuse(name, message);
}

enum Place { kRotated, kPosition };

int Quarter(Variable* args, const char* name, bool lod, Place place, bool sine) {
  const int add = ArgInt(args, 0);
  if (!ActualScene || add < 0 || add >= ActualScene->nbAdded || add >= SCENE_OBJECTS) {
    RefuseQuarter(name, add);
    return 0;
  }
  float* v[8] = {};
  const int read[] = {1, 2, 3, 4, 6, 7, 8};  // maxi (5) is not read
  const int count = place == kRotated ? 7 : 6;
  for (int k = 0; k < count; ++k)
    if (!(v[read[k] - 1] = ArgVector(args, read[k], name))) return 0;
  CObject3D* o = ActualScene->Added[add];
  if (place == kPosition) ScriptWakeObject(o);
  CObject3D* x = lod && o && o->child ? o->child : o;
  if (!x || !x->Vertices || !x->Faces) return 0;
  TileBend bend;
  bend.dec = Get(v[2]);
  bend.mini = Get(v[3]);
  bend.bound = Get(v[5]);
  bend.sine = sine;
  bend.k = sine ? ArgFloat(args, 8) : 0.0f;
  const CVector O = Get(v[0]), coo = Get(v[6]);
  const float half = bend.bound.Norme() * 0.5f;
  if (!(coo.x - half <= O.x && O.x <= coo.x + half && coo.z - half <= O.z && O.z <= coo.z + half)) return 0;
  CMatrix m;
  if (place == kRotated) m = PlacementMatrix(coo, Get(v[7]));
  PlaceWorking(x, place == kRotated ? &m : nullptr, coo, &bend);
  CVector a, b, d = Get(v[1]);
  d.Normalise();
  ProbeSegment(O, d, &a, &b);
  bool any = false;
  for (int i = 0; i < x->nFaces; ++i) {
    if (!FaceReadable(x, i)) continue;
    CFace* f = &x->Faces[i];
    if (!TextureTested(ActualScene, f->nT) || !CloseFace0123(x, i, O)) continue;
    const CVector n = WorkingNormal(x, *f);
    if (!(n.dot(d) < 0.0f) || !IntersectFaceMatrix(x, a, b, f, n)) continue;
    x->HitNormal.Normalise();
    ScriptRecordHit(*x, i, -1, add);
    any = true;
  }
  return any ? 1 : 0;
}

}  // namespace

float height_translates(const CVector& p, const CVector& corner, const CVector&, const CVector& size,
                        const CVector4& r0, const CVector4& r1, const CVector4& r2, const CVector4& r3) {
  const CVector4* rows[4] = {&r0, &r1, &r2, &r3};
  return Height(p, nullptr, corner, size, rows);
}

float height_translates_sin(const CVector& p, float k, const CVector& corner, const CVector&, const CVector& size,
                            const CVector4& r0, const CVector4& r1, const CVector4& r2, const CVector4& r3) {
  const CVector4* rows[4] = {&r0, &r1, &r2, &r3};
  return Height(p, &k, corner, size, rows);
}

float TileHeight(const TileBend& bend, const CVector& p) {
  if (bend.sine)
    return height_translates_sin(p, bend.k, bend.mini, bend.bound, bend.bound, quarter_raw0, quarter_raw1,
                                 quarter_raw2, quarter_raw3);
  return height_translates(p, bend.mini, bend.bound, bend.bound, quarter_raw0, quarter_raw1, quarter_raw2,
                           quarter_raw3);
}

void PlaceWorking(CObject3D* x, const CMatrix* m, const CVector& coo, const TileBend* bend) {
  if (!x || !x->Vertices) return;
  for (int i = 0; i < x->nVertices; ++i) {
    CVertex& v = x->Vertices[i];
    CVector p = v.Stok;
    if (bend) p = p + bend->dec * TileHeight(*bend, v.Stok);
    v.Stok0 = m ? p * (*m) : p + coo;
  }
}

CVector WorkingNormal(const CObject3D* x, const CFace& f) {
  const CVector& p0 = x->Vertices[f.v0].Stok0;
  CVector n;
  n.cross(x->Vertices[f.v2].Stok0 - p0, x->Vertices[f.v1].Stok0 - p0);
  return n;
}

bool WallNormal(const CVector& unit) { return fabsf(unit.y) < 0.3f; }

int script_set_quarter_raw(Variable* args) {
  CVector4* rows[4] = {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3};
  const unsigned raw = unsigned(ArgInt(args, 0));
  if (raw < 4) *rows[raw] = CVector4{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4)};
  return 0;
}

int script_set_quarters_raw(Variable* args) {
  const float* q = Sixteen(ArgInt(args, 0), "setQuartersRaw");
  if (!q) return 0;
  quarter_raw0 = Row(q);
  quarter_raw1 = Row(q + 4);
  quarter_raw2 = Row(q + 8);
  quarter_raw3 = Row(q + 12);
  return 0;
}

int script_set_vactors_quarters_raw(Variable* args) {
  static const char kName[] = "setVectorQuartersRaw";
  if (SCRIPT_RUNTIME_ERROR) return -1;
  const int ns = ArgInt(args, 0);
  if (ns < 0 || ns >= SCENE_SCRIPT_SHADERS) {
    ScriptRefuse(kName, kScriptNotShader);
    return -1;
  }
  CVertexBuffer* fx = ActualScene ? ActualScene->ScriptShaders[ns] : nullptr;
  if (!fx) {
    ScriptRefuse(kName, kScriptShaderNotLoaded);
    return -1;
  }
  const float* q = Sixteen(ArgInt(args, 1), kName);
  if (!q) return -1;
  const char* names[4] = {"raw0", "raw1", "raw2", "raw3"};
  for (int r = 0; r < 4; ++r) fx->setVector4(names[r], Row(q + 4 * r));
  return 0;
}

int script_vertex_quarter(Variable* args) {
  static const char kName[] = "vertexQuarter";
  float* v[5] = {};
  for (int k : {0, 1, 2, 4})
    if (!(v[k] = ArgVector(args, k, kName))) return 0;
  TileBend bend;
  bend.dec = Get(v[1]);
  bend.mini = Get(v[2]);
  bend.bound = Get(v[4]);
  const CVector pos = Get(v[0]);
  const CVector moved = pos + bend.dec * TileHeight(bend, pos);
  v[0][0] = moved.x;
  v[0][1] = moved.y;
  v[0][2] = moved.z;
  return 0;
}

int script_collide_added_quarter(Variable* args) {
  return Quarter(args, "collideAddedQuarter", false, kRotated, false);
}
int script_collide_added_quarter_lod(Variable* args) {
  return Quarter(args, "collideAddedQuarterLOD", true, kRotated, false);
}
int script_collide_added_quarter2(Variable* args) {
  return Quarter(args, "collideAddedQuarterPosition", false, kPosition, false);
}
int script_collide_added_quarter_lod2(Variable* args) {
  return Quarter(args, "collideAddedQuarterLODPosition", true, kPosition, false);
}
int script_collide_added_quarter2_sin(Variable* args) {
  return Quarter(args, "collideAddedQuarterPositionSin", false, kPosition, true);
}
int script_collide_added_quarter_lod2_sin(Variable* args) {
  return Quarter(args, "collideAddedQuarterLODPositionSin", true, kPosition, true);
}
