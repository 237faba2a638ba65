#include "scriptapi/world/clones.h"

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render, GetCloserLight
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

enum { kWorldTree = 0, kWorldMorph = 1, kAdded = 2, kAddedMorph = 3 };
const int kDayLight = -666;
// Squared distances from the camera past which no clone is picked.
const float kPickLine = 100000.0f;
const float kPickMouse = 10000000.0f;

int Count(const QEL& q) { return q.nbClones < 0 ? 0 : q.nbClones > SCENE_CLONES ? SCENE_CLONES : q.nbClones; }

CObject3D* TableObject(CObject3D* const* table, int count, int n) {
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return nullptr;
  return table[n];
}

CVector ReadVector(const float* v) { return CVector{v[0], v[1], v[2]}; }

void WriteVector(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// The sphere a clone stands for: its position and its object's radius.
// A clone whose object is gone has none.
bool Sphere(const QEL& q, const Clone& c, float* radius) {
  const CObject3D* o = CloneObject(q, c);
  if (!o) return false;
  *radius = o->Radius;
  return true;
}

bool LineMeets(const CVector& a, const CVector& b, const CVector& o, float r) {
  const CVector d = b - a;
  const float qa = d.x * d.x + d.y * d.y + d.z * d.z;
  const float qb = 2 * (d.x * (a.x - o.x) + d.y * (a.y - o.y) + d.z * (a.z - o.z));
  const float qc = o.x * o.x + o.y * o.y + o.z * o.z + a.x * a.x + a.y * a.y + a.z * a.z -
                   2 * (o.x * a.x + o.y * a.y + o.z * a.z) - r * r;
  return qb * qb - 4 * qa * qc >= 0;
}

CVector PickDirection() {
  CVector p = Render.PickVecteur(float(xMouse), float(yMouse), RENDERX, RENDERY) - Camera;
  p.Normalise();
  return p;
}

// The mouse ray as a line: the camera and a point 100 units along the pick direction.
CVector MouseFar() { return Camera + PickDirection() * 100.0f; }

// The live clone nearest the camera whose sphere the line through a and b
// meets, closer than the square root of bound; -1 none.
int NearestPicked(const CVector& a, const CVector& b, float bound) {
  if (!ActualScene) return -1;
  const QEL& q = *ActualScene;
  int result = -1;
  float best = bound;
  for (int i = 0; i < Count(q); ++i) {
    const Clone& c = q.Clones[i];
    float r = 0;
    if (c.Source < 0 || !Sphere(q, c, &r) || !LineMeets(a, b, c.Position, r)) continue;
    const CVector d = c.Position - Camera;
    const float s = d.x * d.x + d.y * d.y + d.z * d.z;
    if (s < best) {
      best = s;
      result = i;
    }
  }
  return result;
}

// Clone argument 0 and the vector of argument k, or null (refused).
Clone* CloneAndVector(Variable* args, int k, const char* name, float** v) {
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return nullptr;
  *v = ArgVector(args, k, name);
  return *v ? c : nullptr;
}

int SetPosition(Variable* args, const char* name) {
  float* v = nullptr;
  Clone* c = CloneAndVector(args, 1, name, &v);
  if (!c) return -1;
  c->Position = ReadVector(v);
  return 0;
}

// The position written into argument 1, and the clone, or null.
Clone* PositionOut(Variable* args, const char* name) {
  float* v = nullptr;
  Clone* c = CloneAndVector(args, 1, name, &v);
  if (!c) return nullptr;
  WriteVector(v, c->Position);
  return ArgVector(args, 2, name) ? c : nullptr;
}

int Ground(int clone, const CVector& p, const char* name) {
  Clone* c = ScriptClone(clone, name);
  if (!c) return -1;
  float offset = 0;
  if (c->CloneKind == kAdded) {
    const CObject3D* o = ScriptAddedObject(c->Source, name);
    if (!o) return 0;
    offset = o->Maxi.y;
  }
  c->Position = CVector{p.x, p.y - offset, p.z};
  c->GroundPlaced = 1;
  return 0;
}

int GetVector(Variable* args, const char* name, CVector Clone::*field) {
  float* v = nullptr;
  Clone* c = CloneAndVector(args, 1, name, &v);
  if (!c) return -1;
  WriteVector(v, c->*field);
  return 0;
}

}  // namespace

Clone* ScriptClone(int c, const char* name) {
  const int count = ActualScene ? Count(*ActualScene) : 0;
  if (c >= 0 && c < count) return &ActualScene->Clones[c];
  ScriptRefuseOverbounds(name, c, ActualScene ? ActualScene->nbClones : 0);
  return nullptr;
}

Clone* ScriptCloneSlot(int c, const char* name) {
  if (ActualScene && c >= 0 && c < SCENE_CLONES) return &ActualScene->Clones[c];
  ScriptRefuseOverbounds(name, c, SCENE_CLONES);
  return nullptr;
}

CObject3D* CloneObject(const QEL& q, const Clone& c) {
  switch (c.CloneKind) {
    case kWorldTree:
    case kWorldMorph:
      return TableObject(q.World, q.nbWorld, c.Source);
    case kAdded:
    case kAddedMorph:
      return TableObject(q.Added, q.nbAdded, c.Source);
    default:
      return nullptr;
  }
}

bool test_sphere_test(const CVector* a, const CVector* b, float x, float y, float z, float r) {
  return LineMeets(*a, *b, CVector{x, y, z}, r);
}

int script_reset_clones(Variable*) {
  if (ActualScene) ActualScene->resetClones();
  return 0;
}

// A count outside the table is refused: the drawing walks records 0 to count - 1.
int script_set_n_clones(Variable* args) {
  const int nb = ArgInt(args, 0);
  if (nb < 0 || nb > SCENE_CLONES) {
    ScriptRefuseOverbounds("setNBClones", nb, SCENE_CLONES);
    return -1;
  }
  if (ActualScene) ActualScene->nbClones = nb;
  return 0;
}

int script_set_clone_position(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setClonePosition");
  if (!c) return -1;
  c->Position = CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  return 0;
}

int script_set_clone_positionV(Variable* args) { return SetPosition(args, "setClonePositionV"); }

int script_set_clone_positionbot(Variable* args) {
  if (SetPosition(args, "setClonePositionBOT") != 0) return -1;
  ActualScene->Clones[ArgInt(args, 0)].Rotation = CVector{0, ArgFloat(args, 2), 0};
  return 0;
}

int script_set_clone_positionbot2(Variable* args) {
  if (SetPosition(args, "setClonePositionBOTScale") != 0) return -1;
  Clone& c = ActualScene->Clones[ArgInt(args, 0)];
  const float s = ArgFloat(args, 3);
  c.Rotation = CVector{0, ArgFloat(args, 2), 0};
  c.Scale = CVector{s, s, s};
  return 0;
}

int script_set_clone_position_ground(Variable* args) {
  return Ground(ArgInt(args, 0), CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)},
                "setClonePositionGround");
}

int script_set_clone_position_groundV(Variable* args) {
  const char* name = "setClonePositionGroundV";
  if (!ScriptClone(ArgInt(args, 0), name)) return -1;
  const float* v = ArgVector(args, 1, name);
  return v ? Ground(ArgInt(args, 0), ReadVector(v), name) : -1;
}

int script_set_clone_rotation(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneRotation");
  if (!c) return -1;
  c->Rotation = CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  return 0;
}

int script_set_clone_rotationV(Variable* args) {
  float* v = nullptr;
  Clone* c = CloneAndVector(args, 1, "setCloneRotationV", &v);
  if (!c) return -1;
  c->Rotation = ReadVector(v);
  return 0;
}

int script_set_clone_scale(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneScale");
  if (!c) return -1;
  c->Scale = CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  return 0;
}

int script_set_clone_scaleS(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneScaleS");
  if (!c) return -1;
  const float s = ArgFloat(args, 1);
  c->Scale = CVector{s, s, s};
  return 0;
}

// A negative height takes the object's radius; a clone whose object is gone gets 0.
int script_set_clone_height(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneHeight");
  if (!c) return -1;
  const float h = ArgFloat(args, 1);
  float r = 0;
  c->Height = h >= 0 ? h : Sphere(*ActualScene, *c, &r) ? r : 0.0f;
  return 0;
}

int script_get_clone_coo(Variable* args) { return GetVector(args, "getClonePosition", &Clone::Position); }

int script_get_clone_rot(Variable* args) { return GetVector(args, "getCloneRotation", &Clone::Rotation); }

int script_get_clone_scale(Variable* args) { return GetVector(args, "getCloneScale", &Clone::Scale); }

float script_get_clone_coo_dist(Variable* args) {
  const char* name = "getClonePositionDistance";
  const Clone* c = PositionOut(args, name);
  if (!c) return -1.0f;
  const CVector cam = ReadVector(ArgVector(args, 2, name));
  const float dx = c->Position.x - cam.x, dz = c->Position.z - cam.z;
  return __builtin_sqrtf(dx * dx + dz * dz);
}

float script_get_clone_coo_dist2(Variable* args) {
  const char* name = "getClonePositionFullDistance";
  const Clone* c = PositionOut(args, name);
  if (!c) return -1.0f;
  return (c->Position - ReadVector(ArgVector(args, 2, name))).Norme();
}

int script_set_clone_draw_status(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneForceDraw");
  if (!c) return -1;
  c->ForceDraw = ArgInt(args, 1);
  return 0;
}

int script_set_clone_shadow(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneShadow");
  if (!c) return -1;
  c->CastShadow = static_cast<unsigned char>(ArgInt(args, 1) & 0xff);
  return 0;
}

int script_set_clone_enviro(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneDrawEnviro");
  if (!c) return -1;
  c->DrawEnviro = ArgInt(args, 1) != 0;
  return 0;
}

int script_set_clone_shadows(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneOnlyShadow");
  if (!c) return -1;
  c->OnlyShadow = ArgInt(args, 1) == 1;
  return 0;
}

int script_set_clone_value(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneValue");
  if (!c) return -1;
  const int n = ArgInt(args, 1);
  if (n >= 0 && n < 4) c->Values[n] = ArgInt(args, 2);
  return 0;
}

int script_set_clone_fvalue(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneFloatValue");
  if (!c) return -1;
  const int n = ArgInt(args, 1);
  if (n >= 0 && n < 4) c->FloatValues[n] = ArgFloat(args, 2);
  return 0;
}

int script_get_clone_value(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneValue");
  if (!c) return -1;
  const int n = ArgInt(args, 1);
  return n >= 0 && n < 4 ? c->Values[n] : 0;
}

float script_get_clone_fvalue(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneFloatValue");
  if (!c) return -1.0f;
  const int n = ArgInt(args, 1);
  return n >= 0 && n < 4 ? c->FloatValues[n] : 0.0f;
}

int script_set_clone_param(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneParam");
  if (!c) return -1;
  c->Param = ArgInt(args, 1);
  return 0;
}

int script_get_clone_param(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneParam");
  return c ? c->Param : -1;
}

int script_get_clone_wo(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneWO");
  return c ? c->Source : -1;
}

int script_get_clone_typ(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneType");
  return c ? c->CloneKind : -1;
}

int script_get_clone_visible(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneVisible");
  return c ? c->Visible : -1;
}

int script_get_clone_visiblecalc(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneVisibleCalc");
  if (!c) return -1;
  float r = 0;
  return Sphere(*ActualScene, *c, &r) && ActualScene->Occlusion(c->Position, r) ? 1 : 0;
}

int script_get_clone_tag(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneTag");
  return c ? c->Tag : -1;
}

int script_get_clone_tagcalc(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneTagCalc");
  return c ? ActualScene->WO_w_added(c->Position) : -1;
}

float script_get_clone_radius(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneRadius");
  if (!c) return -1.0f;
  float r = 0;
  return Sphere(*ActualScene, *c, &r) ? r : 0.0f;
}

// The tagged world object's own light, the day light for an exterior object,
// or the renderer's nearest enabled light.
int script_get_clone_light(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneLight");
  if (!c) return -1;
  const QEL& q = *ActualScene;
  if (const CObject3D* w = TableObject(q.World, q.nbWorld, c->Tag)) {
    if (w->Status != 0) return kDayLight;
    return w->Properties[0] == kDayLight ? w->Properties[1] : w->Properties[0];
  }
  const CObject3D* a = TableObject(q.Added, q.nbAdded, c->Source);
  if (a && (a->Status2 & 3) == 2) return kDayLight;
  return GetCloserLight(&Render, c->Position);
}

int script_is_selected_ball(Variable* args) {
  const char* name = "testSphereVectorIntersect";
  const float* a = ArgVector(args, 0, name);
  const float* b = a ? ArgVector(args, 1, name) : nullptr;
  const float* o = b ? ArgVector(args, 2, name) : nullptr;
  if (!o) return 0;
  return LineMeets(ReadVector(a), ReadVector(b), ReadVector(o), ArgFloat(args, 3)) ? 1 : 0;
}

int script_is_selected_mouse_ball(Variable* args) {
  const float* o = ArgVector(args, 0, "testSphereMouseIntersect");
  if (!o) return 0;
  return LineMeets(Camera, MouseFar(), ReadVector(o), ArgFloat(args, 1)) ? 1 : 0;
}

int script_get_pickvecteur(Variable* args) {
  float* v = ArgVector(args, 0, "getPickVector");
  if (v) WriteVector(v, PickDirection());
  return 0;
}

int script_wich_clone_picked(Variable* args) {
  const float* a = ArgVector(args, 0, "witchClonePicked");
  const float* b = a ? ArgVector(args, 1, "witchClonePicked") : nullptr;
  if (!b) return -1;
  return NearestPicked(ReadVector(a), ReadVector(b), kPickLine);
}

int script_wich_clone_picked_mouse(Variable*) {
  if (!ActualScene || Count(*ActualScene) == 0) return -1;
  return NearestPicked(Camera, MouseFar(), kPickMouse);
}

int script_is_clone_picked(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "isClonePicked");
  if (!c) return -1;
  float r = 0;
  return Sphere(*ActualScene, *c, &r) && LineMeets(Camera, MouseFar(), c->Position, r) ? 1 : 0;
}
