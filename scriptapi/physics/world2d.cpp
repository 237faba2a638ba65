#include "scriptapi/physics/world2d.h"

#include <math.h>    // Required for: cosf(), sinf()

#include <memory>
#include <utility>  // Required for: std::swap()

#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "physics/physic2d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/tabstore.h"

CPhysic2D* PH2D = &PH2Ds[0];
CPhysicObject2D* ph = nullptr;
float base_ph_px = 0, base_ph_py = 0, base_ph_w = 0;

namespace {

const float kDegree = 0.017453294f;  // the factor of degrees, kept as it is

// The current body, or null with "Parameters not initialized." under name.
CPhysicObject2D* Body(const char* name) {
  if (!ph) ScriptRefuse(name, kScriptNotInitialized);
  return ph;
}

// Whether n is a place of a body table; otherwise the Overbounds message.
bool BodyNumber(int n, const char* name) {
  if (n >= 0 && n < PHYSIC2D_BODIES) return true;
  ScriptRefuseOverbounds(name, n, PHYSIC2D_BODIES);
  return false;
}

// The number of body b, just added to the end of its table, or -1 without it.
int Added(const CPhysicObject2D* b) {
  if (!b) return -1;
  return b->kind == PHYSIC2D_STATIC ? PH2D->staticCount - 1 : PH2D->dynamicCount - 1;
}

// Deletes body slot of table (dynamic or static) of the current world; the
// current body is forgotten when it goes.
int Delete(int slot, bool dynamic, const char* name) {
  if (!BodyNumber(slot, name)) return -1;
  CPhysic2D* w = PH2D;
  const int count = dynamic ? w->dynamicCount : w->staticCount;
  if (slot >= count) return 0;
  CPhysicObject2D* gone = dynamic ? w->dynamics[slot] : w->statics[slot];
  if (gone && ph == gone) ph = nullptr;
  if (dynamic) w->delDynamic(slot);
  else w->delStatic(slot);
  return 0;
}

int Select(int slot, bool dynamic, const char* name) {
  if (!BodyNumber(slot, name)) return -1;
  const CPhysic2D* w = PH2D;
  const int count = dynamic ? w->dynamicCount : w->staticCount;
  ph = slot < count ? (dynamic ? w->dynamics[slot] : w->statics[slot]) : nullptr;
  return 0;
}

int Empty() {
  Script2DForget(PH2D);
  PH2D->free();
  return 0;
}

// Which coordinate of a segment a getter reads.
enum Coordinate { kX1, kY1, kX2, kY2 };

// Segment n of the current body by its cursor: from the first segment without
// one (index -1), else from the cursor's node, stopping at the ends; the cursor
// keeps n, not the index reached.
float Segment(int n, Coordinate c, bool world, const char* name) {
  CPhysicObject2D* b = Body(name);
  if (!b) return -1.0f;
  CList<CSeg2D>& l = b->outline;
  if (!l.First) return 0.0f;
  CElement<CSeg2D>* e;
  int k;
  if (b->segmentIndex == -1 || !b->segmentNode) {
    e = l.First;
    k = 0;
  } else {
    e = b->segmentNode;
    k = b->segmentIndex;
  }
  for (; k < n && e->next; ++k) e = e->next;
  for (; k > n && e->prev; --k) e = e->prev;
  b->segmentIndex = n;
  b->segmentNode = e;
  const CSeg2D& s = e->data;
  switch (c) {
    case kX1: return world ? s.worldStartX : s.startX;
    case kY1: return world ? s.worldStartY : s.startY;
    case kX2: return world ? s.worldEndX : s.endX;
    default: return world ? s.worldEndY : s.endY;
  }
}

// The image of texture slot nt of the texture scene, or null.
const TextureSlot* Image(int nt) {
  const QEL* q = ActualTextureScene ? ActualTextureScene : &Scene;
  if (!q || nt < 0 || nt >= SCENE_SLOTS) return nullptr;
  const TextureSlot& s = q->Textures[nt];
  if (!s.Present || !s.Pixels || s.Width <= 0 || s.Height <= 0) return nullptr;
  return &s;
}

// A tab's worlds, current body and base frame.
struct Physics2DTab {
  std::unique_ptr<CPhysic2D[]> worlds{new CPhysic2D[PHYSIC2D_WORLDS]};
  CPhysicObject2D* body = nullptr;
  float px = 0, py = 0, w = 0;
};

void Exchange2D(Physics2DTab& t) {
  for (int k = 0; k < PHYSIC2D_WORLDS; ++k) PH2Ds[k].swap(t.worlds[k]);
  std::swap(ph, t.body);
  std::swap(base_ph_px, t.px);
  std::swap(base_ph_py, t.py);
  std::swap(base_ph_w, t.w);
}

using Part = TabPart<Physics2DTab, Exchange2D>;

}  // namespace

void Script2DBasePoint(float x, float y, float* wx, float* wy) {
  const float c = cosf(base_ph_w), s = sinf(base_ph_w);
  *wx = base_ph_px + x * c + y * s;
  *wy = base_ph_py - x * s + y * c;
}

CPhysicObject2D* Script2DDynamic(int n, const char* name) {
  if (!BodyNumber(n, name)) return nullptr;
  CPhysicObject2D* b = n < PH2D->dynamicCount ? PH2D->dynamics[n] : nullptr;
  if (!b) ScriptRefuse(name, kScriptNotInitialized);
  return b;
}

void Script2DForget(const CPhysic2D* w) {
  if (ph && w && w->ownsBody(ph)) ph = nullptr;
}

// World built-ins.

int script_ph2d_choose(Variable* args) {
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= PHYSIC2D_WORLDS) {
    ScriptRefuseOverbounds("choose2DPhysics", n, PHYSIC2D_WORLDS);
    return -1;
  }
  PH2D = &PH2Ds[n];
  return 0;
}
int script_ph2d_init(Variable*) { return Empty(); }
int script_ph2d_free(Variable*) { return Empty(); }
int script_ph2d_reset(Variable*) {
  PH2D->reset();
  return 0;
}
int script_ph2d_process(Variable* args) {
  PH2D->process(ArgFloat(args, 0));
  return 0;
}
int script_ph2d_set_gravity(Variable* args) {
  PH2D->gravity = ArgFloat(args, 0);
  return 0;
}
int script_ph2d_set_iter(Variable* args) {
  const int it = ArgInt(args, 0);
  PH2D->subStepCount = it > SCRIPT_PH2D_ITERATIONS_MAX ? SCRIPT_PH2D_ITERATIONS_MAX : it;
  return 0;
}
int script_ph2d_levels(Variable* args) {
  PH2D->linearRest = ArgFloat(args, 0);
  PH2D->angularRest = ArgFloat(args, 1);
  return 0;
}

// Creation, deletion and selection.

int script_ph2d_add_static(Variable*) { return Added(PH2D->addStatic()); }
int script_ph2d_add_dynamic(Variable*) { return Added(PH2D->addDynamic()); }
int script_ph2d_add_dynamic_ball(Variable* args) { return Added(PH2D->addDynamicBall(ArgFloat(args, 0))); }
int script_ph2d_del_dynamic(Variable* args) { return Delete(ArgInt(args, 0), true, "delDynamic"); }
int script_ph2d_del_static(Variable* args) { return Delete(ArgInt(args, 0), false, "delStatic"); }
int script_ph2d_set_dynamic_instance(Variable* args) { return Select(ArgInt(args, 0), true, "setDynamicInstance"); }
int script_ph2d_set_static_instance(Variable* args) { return Select(ArgInt(args, 0), false, "setStaticInstance"); }

// Property setters.

#define PH2D_SETTER(fn, script, statement) \
  int fn(Variable* args) {                 \
    CPhysicObject2D* b = Body(script);     \
    if (!b) return -1;                     \
    statement;                             \
    return 0;                              \
  }

PH2D_SETTER(script_ph2d_set_coo_r, "setProp", {
  Script2DBasePoint(ArgFloat(args, 0), ArgFloat(args, 1), &b->position.x, &b->position.y);
  b->angle = base_ph_w + ArgFloat(args, 2);
})
PH2D_SETTER(script_ph2d_set_vit_w, "setPropVel", {
  b->velocity.x = ArgFloat(args, 0);
  b->velocity.y = ArgFloat(args, 1);
  b->angularVelocity = ArgFloat(args, 2);
})
PH2D_SETTER(script_ph2d_set_force, "setForce", {
  b->force.x = ArgFloat(args, 0);
  b->force.y = ArgFloat(args, 1);
})
PH2D_SETTER(script_ph2d_set_mass, "setMass", b->mass = ArgFloat(args, 0))
PH2D_SETTER(script_ph2d_set_friction, "setFriction", b->friction = ArgFloat(args, 0))
PH2D_SETTER(script_ph2d_set_restitution, "setRestitution", b->restitution = ArgFloat(args, 0))
PH2D_SETTER(script_ph2d_set_el, "setElasticity", b->elasticity = ArgFloat(args, 0))
PH2D_SETTER(script_ph2d_set_momentum, "setMomentum", b->momentum = ArgFloat(args, 0))
PH2D_SETTER(script_ph2d_enable_collision, "enableCollision", b->collisionOff = ArgInt(args, 0) ? 0 : 1)
PH2D_SETTER(script_ph2d_set_falling, "setFalling", b->acceleration.y = -PH2D->gravity)
PH2D_SETTER(script_ph2d_center, "center", b->center())
PH2D_SETTER(script_ph2d_add, "add", b->add(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)))

#undef PH2D_SETTER

int script_ph2d_addsprite(Variable* args) {
  CPhysicObject2D* b = Body("addSprite");
  if (!b) return -1;
  const TextureSlot* t = Image(ArgInt(args, 0));
  if (!t) return 0;
  Physic2DAddSprite(b, t->Pixels, t->Width, t->Height, ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3),
                    ArgFloat(args, 4), ArgInt(args, 5), ArgFloat(args, 6));
  return 0;
}

// Base frame.

int script_ph2d_set_coo_default(Variable* args) {
  base_ph_px = ArgFloat(args, 0);
  base_ph_py = ArgFloat(args, 1);
  base_ph_w = ArgFloat(args, 2);
  return 0;
}
int script_ph2d_set_coo_default_deg(Variable* args) {
  base_ph_px = ArgFloat(args, 0);
  base_ph_py = ArgFloat(args, 1);
  base_ph_w = ArgFloat(args, 2) * kDegree;
  return 0;
}

// Getters.

#define PH2D_GETTER(type, fn, script, value) \
  type fn(Variable*) {                       \
    const CPhysicObject2D* b = Body(script); \
    if (!b) return type(-1);                 \
    return type(value);                      \
  }

PH2D_GETTER(float, script_ph2d_get_x, "getPropX", b->position.x)
PH2D_GETTER(float, script_ph2d_get_y, "getPropY", b->position.y)
PH2D_GETTER(float, script_ph2d_get_w, "getPropW", b->angle)
PH2D_GETTER(float, script_ph2d_get_vx, "getPropVX", b->velocity.x)
PH2D_GETTER(float, script_ph2d_get_vy, "getPropVY", b->velocity.y)
PH2D_GETTER(float, script_ph2d_get_vw, "getPropVW", b->angularVelocity)
PH2D_GETTER(float, script_ph2d_get_R, "getPropR", b->radius)
PH2D_GETTER(int, script_ph2d_is_ball, "isBall", b->shape == PHYSIC2D_BALL ? 1 : 0)
PH2D_GETTER(int, script_ph2d_static, "isStatic", b->resting ? 1 : 0)
PH2D_GETTER(int, script_ph2d_c_ground, "isCollisionsGround", b->hitStatic ? 1 : 0)
PH2D_GETTER(int, script_ph2d_c_object, "isCollisionsObject", b->hitDynamic ? 1 : 0)
PH2D_GETTER(int, script_ph2d_get_nb_seg, "getNBSegments", b->outline.Length)

#undef PH2D_GETTER

float script_ph2d_get_seg_x1(Variable* args) { return Segment(ArgInt(args, 0), kX1, true, "getSegmentsX1"); }
float script_ph2d_get_seg_y1(Variable* args) { return Segment(ArgInt(args, 0), kY1, true, "getSegmentsY1"); }
float script_ph2d_get_seg_x2(Variable* args) { return Segment(ArgInt(args, 0), kX2, true, "getSegmentsX2"); }
float script_ph2d_get_seg_y2(Variable* args) { return Segment(ArgInt(args, 0), kY2, true, "getSegmentsY2"); }
float script_ph2d_get_seg_x1a(Variable* args) { return Segment(ArgInt(args, 0), kX1, false, "getSegmentsBaseX1"); }
float script_ph2d_get_seg_y1a(Variable* args) { return Segment(ArgInt(args, 0), kY1, false, "getSegmentsBaseY1"); }
float script_ph2d_get_seg_x2a(Variable* args) { return Segment(ArgInt(args, 0), kX2, false, "getSegmentsBaseX2"); }
float script_ph2d_get_seg_y2a(Variable* args) { return Segment(ArgInt(args, 0), kY2, false, "getSegmentsBaseY2"); }

long Physics2DTabBytes() { return Part::Bytes(); }
void SavePhysics2DTab(void* block) { Part::Save(block); }
void LoadPhysics2DTab(const void* block, int flag) { Part::Load(block, flag); }
void ReleasePhysics2DTab(void* block) { Part::Release(block); }
