#include "scriptapi/modelling/brush.h"

#include <math.h>    // Required for: isfinite(), sqrtf()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/modelling/metaballs.h"  // Required for: RadiusENV
#include "scriptapi/sceneobjects.h"
#include "scriptapi/script_anim.h"  // Required for: CentreENV

int BRUSH_OBJECT_IN_PROCESS = -1;
float ForceBrushMania = 0.02f, ScaleBrushMania = 0.4f, RadiusBrushMania_sc = -1.0f;
int SHOW_POINTER_BRUSH = 0;
CVector PointerBrushApply2D = {0, 0, 0};
int FACEBrushApply2D = -1;

namespace {

// The perimeter cache of the brush object's faces (negative: unknown).
std::vector<float> perimeters;

float Perimeter(const CObject3D* o, const CFace& f) {
  const CVector& a = o->Vertices[f.v0].Stok;
  const CVector& b = o->Vertices[f.v1].Stok;
  const CVector& c = o->Vertices[f.v2].Stok;
  return (b - a).Norme() + (c - b).Norme() + (a - c).Norme();
}

void ForgetPerimeters(const CObject3D* o) { perimeters.assign(o ? size_t(o->nFaces) : 0, -1.0f); }

// The brush object, when it is still an added object of the acting scene
// whose faces name its vertices.
CObject3D* BrushObject(int add, const char* name) {
  CObject3D* o = ScriptAddedObject(add, name);
  if (!o) return nullptr;
  if (!AllFaceCornersValid(*o)) {
    ScriptRefuseOverbounds(name, o->nVertices, o->nVertices);
    return nullptr;
  }
  if (perimeters.size() != size_t(o->nFaces)) ForgetPerimeters(o);
  o->SetFaces();
  return o;
}

// The pick under the view position (fractions of the render size): the face
// and point, or -1.
int Pick(CObject3D* o, float x, float y, CVector* hit) {
  o->Calculate();
  const CVector q = Render.PickVecteur(x * (float)RENDERX, y * (float)RENDERY, RENDERX, RENDERY);
  const CVector c = Camera, d = q - c;
  const float dd = d.Norme2();
  if (o->nFaces <= 0 || !(dd > 0)) return -1;
  const float s = (o->Coo - c).dot(d) / dd;
  const CVector foot = c + d * s;
  if (!((o->Coo - foot).Norme() < o->CalculateRadius())) return -1;
  const CVector e = c + d * 1000.0f;
  float best = 50000.0f;
  int face = -1;
  QEL* scene = ActualScene;
  for (int i = 0; i < o->nFaces; i++) {
    if (!(o->Faces[i].NormCalc.dot(d) < 0)) continue;
    if (!scene->IntersectFace(c, e, &o->Faces[i])) continue;
    const CVector h = scene->IntersectionPoint;
    const float dist = (h - c).Norme();
    if (dist < best) best = dist, face = i, *hit = h;
  }
  return face;
}

// The pick under the view position, recorded (and applied on request): 1 on a hit.
int PickAndRecord(Variable* a, bool apply, const char* name) {
  CObject3D* o = BrushObject(BRUSH_OBJECT_IN_PROCESS, name);
  if (!o) return 0;
  CVector h;
  const int face = Pick(o, ArgFloat(a, 0), ArgFloat(a, 1), &h);
  if (face < 0) return 0;
  PointerBrushApply2D = h;
  FACEBrushApply2D = face;
  if (apply) ApplyBrushMania(BRUSH_OBJECT_IN_PROCESS, face, h);
  return 1;
}

struct BrushTab {
  int object;
  float force, scale, radius;
  int pointer;
  CVector point;
  int face;
  CVector centre;
  float env_radius;
};

}  // namespace

long BrushTabBytes() { return long(sizeof(BrushTab)); }

void SaveBrushTab(void* block) {
  const BrushTab t{BRUSH_OBJECT_IN_PROCESS, ForceBrushMania,    ScaleBrushMania, RadiusBrushMania_sc, SHOW_POINTER_BRUSH,
                   PointerBrushApply2D,     FACEBrushApply2D,   CentreENV,       RadiusENV};
  memcpy(block, &t, sizeof t);
}

void LoadBrushTab(const void* block, int flag) {
  BrushTab t{-1, 0.02f, 0.4f, -1.0f, 0, {0, 0, 0}, -1, {0, 0, 0}, 10.0f};
  if (flag) memcpy(&t, block, sizeof t);
  BRUSH_OBJECT_IN_PROCESS = t.object;
  ForceBrushMania = t.force, ScaleBrushMania = t.scale, RadiusBrushMania_sc = t.radius;
  SHOW_POINTER_BRUSH = t.pointer;
  PointerBrushApply2D = t.point;
  FACEBrushApply2D = t.face;
  CentreENV = t.centre;
  RadiusENV = t.env_radius;
  perimeters.clear();
}

void InitBrushManiaScripts() {
  ScaleBrushMania = 0.4f;
  ForceBrushMania = 0.02f;
  RadiusBrushMania_sc = -1.0f;
  BRUSH_OBJECT_IN_PROCESS = -1;
  perimeters.clear();
}

bool ApplyBrushMania(int add, int face, CVector p) {
  const char* name = "brushApply";
  CObject3D* o = BrushObject(add, name);
  if (!o) return false;
  if (face < 0 || face >= o->nFaces) {
    ScriptRefuseOverbounds(name, face, o->nFaces);
    return false;
  }
  o->Calculate();
  float sum = 0;
  for (int i = 0; i < o->nFaces; i++) {
    if (perimeters[size_t(i)] < 0) perimeters[size_t(i)] = Perimeter(o, o->Faces[i]);
    sum += perimeters[size_t(i)];
  }
  const float r_old = o->Radius;
  RadiusBrushMania_sc = r_old;
  const float b = r_old * ScaleBrushMania;
  CVector U, V;
  U.Base(o->Faces[face].Norm, 0);
  V.Base(o->Faces[face].Norm, 1);
  std::vector<CVector> plane(size_t(o->nVertices));
  for (int i = 0; i < o->nVertices; i++) {
    CVertex& v = o->Vertices[i];
    v.tag = 0;
    const CVector D = p - v.Calc;
    if (D.Norme2() > b * b) v.tag = 1;
    plane[size_t(i)] = CVector{U.dot(D) / b, V.dot(D) / b, 0};
  }
  bool inside = false;
  for (int i = 0; i < o->nFaces; i++) {
    CFace& f = o->Faces[i];
    f.tag = o->Vertices[f.v0].tag && o->Vertices[f.v1].tag && o->Vertices[f.v2].tag ? 1 : 0;
    inside = inside || !f.tag;
  }
  if (inside) {
    for (int i = 0; i < o->nVertices; i++) {
      CVertex& v = o->Vertices[i];
      if (v.tag) continue;
      const float r = plane[size_t(i)].Norme();
      const float k = (1.0f - (r < 1.0f ? r : 1.0f)) * ForceBrushMania;
      v.Stok = v.Stok + v.Norm * k;
    }
    bool split = false;
    for (int i = 0; i < o->nFaces; i++) {
      CFace& f = o->Faces[i];
      f.tag = 0;
      if (perimeters[size_t(i)] > 0) {
        const float P = Perimeter(o, f);
        if (P > SMALLF3 && P > 1.51f * sum / (float)o->nFaces) f.tag = 1, split = true;
      }
    }
    CObject3D* target = o;
    if (split) {
      for (int i = 0; i < o->nVertices; i++) o->Vertices[i].tag = 0;
      for (int i = 0; i < o->nFaces; i++) {
        const CFace& f = o->Faces[i];
        if (!f.tag) continue;
        o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
      }
      CObject3D* n = o->SplitEdges2();
      if (n) {
        ActualScene->Added[add] = n;
        ScriptReleaseObject(ActualScene, SCRIPT_ADDED_TABLE, add, o);
        target = n;
      }
    }
    target->CalculateNormals(-1);
    target->Modified = 1;
    ForgetPerimeters(target);
    const float r_new = target->CalculateRadius();
    RadiusBrushMania_sc = r_new;
    target->Radius = r_new;
    // A radius of 0 (or not finite) would lose the brush's scale.
    if (r_new != 0 && isfinite(r_new) && isfinite(r_old * ScaleBrushMania / r_new))
      ScaleBrushMania = r_old * ScaleBrushMania / r_new;
  }
  if (SHOW_POINTER_BRUSH) {
    Render.Line(p - CVector{20, 0, 0}, p + CVector{20, 0, 0}, 0, 0, 1);
    Render.Line(p - CVector{0, 20, 0}, p + CVector{0, 20, 0}, 0, 0, 1);
    Render.Line(p - CVector{0, 0, 20}, p + CVector{0, 0, 20}, 0, 0, 1);
  }
  return true;
}

int script_brush_set(Variable* a) {
  const int add = ArgInt(a, 0);
  CObject3D* o = BrushObject(add, "brushSet");
  if (!o) return 0;
  RadiusBrushMania_sc = -1.0f;
  BRUSH_OBJECT_IN_PROCESS = add;
  ForgetPerimeters(o);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].tag = 0, o->Faces[i].tag2 = 0;
  for (int i = 0; i < o->nVertices; i++) o->Vertices[i].tag = 0, o->Vertices[i].tag2 = 0;
  o->Radius = o->CalculateRadius();
  return 0;
}

int script_brush_setforce(Variable* a) {
  ForceBrushMania = ArgFloat(a, 0);
  return 0;
}
int script_brush_setscale(Variable* a) {
  ScaleBrushMania = ArgFloat(a, 0);
  return 0;
}
float script_brush_force(Variable*) { return ForceBrushMania; }
float script_brush_scale(Variable*) { return ScaleBrushMania; }
int script_brush_enable_pointer(Variable* a) {
  SHOW_POINTER_BRUSH = ArgInt(a, 0);
  return 0;
}

int script_brush_mania(Variable* a) {
  const float* pv = ArgVector(a, 0, "brushApply");
  if (!pv) return 0;
  CObject3D* o = BrushObject(BRUSH_OBJECT_IN_PROCESS, "brushApply");
  if (!o) return 0;
  const CVector p{pv[0], pv[1], pv[2]};
  o->Calculate();
  int best = -1;
  float nearest = 1e10f;
  for (int i = 0; i < o->nFaces; i++) {
    const CFace& f = o->Faces[i];
    const CVector c = (o->Vertices[f.v0].Calc + o->Vertices[f.v1].Calc + o->Vertices[f.v2].Calc) / 3.0f;
    const float d = (c - p).Norme2();
    if (d < nearest) nearest = d, best = i;
  }
  if (best >= 0) ApplyBrushMania(BRUSH_OBJECT_IN_PROCESS, best, p);
  return 0;
}

int script_brush_mania_FACE(Variable* a) {
  const float* pv = ArgVector(a, 1, "brushApplyFace");
  if (!pv) return 0;
  CObject3D* o = BrushObject(BRUSH_OBJECT_IN_PROCESS, "brushApplyFace");
  if (!o) return 0;
  const int face = ArgInt(a, 0);
  if (face < 0 || face >= o->nFaces) {
    ScriptRefuseOverbounds("brushApplyFace", face, o->nFaces);
    return 0;
  }
  PointerBrushApply2D = CVector{pv[0], pv[1], pv[2]};
  FACEBrushApply2D = face;
  ApplyBrushMania(BRUSH_OBJECT_IN_PROCESS, face, PointerBrushApply2D);
  return 0;
}

int script_brush_mania_2d(Variable* a) { return PickAndRecord(a, true, "brushApply2D"); }
int script_brush_mania_calc_2d(Variable* a) { return PickAndRecord(a, false, "brushCalc2D"); }

int script_brush_mania_pi(Variable* a) {
  float* p = ArgVector(a, 0, "brushGetPointer");
  if (p) p[0] = PointerBrushApply2D.x, p[1] = PointerBrushApply2D.y, p[2] = PointerBrushApply2D.z;
  return 0;
}

int script_brush_mania_get_FACE(Variable*) { return FACEBrushApply2D; }
