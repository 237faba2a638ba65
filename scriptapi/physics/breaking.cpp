#include "scriptapi/physics/breaking.h"

#include "foundation/matrix.h"
#include "foundation/random.h"   // Required for: FILE_RAND, pos_RAND
#include "foundation/runtime.h"  // Required for: STATIC_METHOD_VALUE
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/cut/boolcut.h"  // Required for: CuttingPlane()
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/addedutils.h"  // Required for: ScriptAddedBoxes()
#include "scriptapi/physics/deformqueries.h"  // Required for: DeformablesRemoveFrom()
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/events.h"  // Required for: CollisionPoint
#include "scriptapi/physics/props.h"
#include "scriptapi/sceneobjects.h"

namespace {

const float kDegrees = 57.295776f;

int Random(int k) { return FILE_RAND[(pos_RAND + k) % FILE_RAND_SIZE]; }
void Advance(int k) { pos_RAND = (pos_RAND + k) % FILE_RAND_SIZE; }

void Release(QEL* q, CObject3D* o) { ScriptReleaseObject(q, SCRIPT_ADDED_TABLE, -1, o); }

// What a break starts from once its checks passed.
struct Break {
  QEL* q;
  CPhysic* env;
  CPhysicObject* body;  // of the broken object
  CObject3D* o;         // the broken object
  CObject3D* source;    // the object cut: o, or the one whose mesh it draws
  CVector P;            // the first cut's normal
};

// The checks of both breaks (each refusal: -1, or 0 for an index outside the
// table, and nothing changed), then the object placed by its matrix and the
// first normal drawn.
bool Start(Variable* args, int pieces, bool inList, const char* name, Break* b, int* result) {
  QEL* q = ActualScene;
  const int e = ArgInt(args, 0), n = ArgInt(args, 1);
  *result = 0;
  if (!AddedIndexOk(q, n, name) || !q->Added[n]) return false;
  *result = -1;
  CPhysic* env = ScriptEnvironmentPresent(e, name);
  if (!env) return false;
  CPhysicObject* body = q->AddedBodies[n];
  if (!body || (inList && !env->isTemporary(body))) {
    ScriptRefuse(name, kScriptNotInitialized);
    return false;
  }
  if (q->nbAdded + pieces > SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return false;
  }
  CObject3D* o = q->Added[n];
  o->Coo = o->M.Translation();
  float x, y, z;
  o->M.Eulers(&x, &y, &z);
  o->Rot = CVector{x, y, z} * kDegrees;
  CVector R{float(Random(0) % 100), float(Random(1) % 100), float(Random(2) % 100)};
  Advance(3);
  R.Normalise();
  CVector V = body->velocity;
  V.Normalise();
  CVector base;
  base.Base(V, 0);
  CVector P = base + R;
  P.Normalise();
  CObject3D* source = o;
  if (o->Impostor >= 0 && o->Impostor < q->nbAdded && o->Impostor < SCENE_OBJECTS && q->Added[o->Impostor]) {
    source = q->Added[o->Impostor];
    source->Coo = o->Coo;
    source->Rot = o->Rot;
  }
  *b = Break{q, env, body, o, source, P};
  return true;
}

// The cut of obj along N; false, with what came out released, unless it gives two pieces.
bool Cut(QEL* q, CObject3D* obj, const CVector& N, CObject3D** first, CObject3D** second) {
  *first = *second = nullptr;
  CuttingPlane(obj, N.x, N.y, N.z, 0, first, second);
  if (*first && *second) return true;
  Release(q, *first);
  Release(q, *second);
  *first = *second = nullptr;
  return false;
}

// The broken object hidden and out of the environment; the pieces appended,
// shown, made props of environment env and sent off with the object's motion
// from the collision point. The first piece's number.
int Store(const Break& b, int env, int n, CObject3D* const* pieces, int count, const char* name) {
  QEL* q = b.q;
  for (int k = 0; k < count; ++k) pieces[k]->SceneID = q->SceneID;
  q->AddedVisible[n] = 0;
  if (b.env->isTemporary(b.body)) b.env->delTemporary(b.body);
  b.o->Flags = 0;
  const int first = q->nbAdded;
  for (int k = 0; k < count; ++k) {
    const int at = ScriptAppendObject(q, SCRIPT_ADDED_TABLE, pieces[k], name);  // room was checked
    q->AddedVisible[at] = 1;
    q->AddedAnimated[at] = 0;
    q->AddedProps[at] = (unsigned char)VALUE_MESHOUILLE;
  }
  for (int k = 0; k < count; ++k) {
    if (q->Built) q->CreateVertexBufferAdded(first + k);
    addaddedtoenv(env, first + k);
  }
  for (int k = 0; k < count; ++k) {
    CPhysicObject* piece = q->AddedBodies[first + k];
    if (!piece) continue;
    piece->restCount = STATIC_METHOD_VALUE;
    piece->velocity = b.body->velocity;
    piece->angularVelocity = b.body->angularVelocity;
    piece->resting = 0;
    piece->appliedForce.Init(0, 0, 0);
    piece->appliedPoint = CollisionPoint;
  }
  ScriptAddedBoxes(q, first);
  return first;
}

float Mass(QEL* q, int k) { return q->AddedBodies[k] ? q->AddedBodies[k]->mass : 0.0f; }
void Push(QEL* q, int k, const CVector& force) {
  if (q->AddedBodies[k]) q->AddedBodies[k]->appliedForce = force;
}

}  // namespace

int script_destroy_simple_added(Variable* args) {
  const char* name = "destroyAdded";
  Break b;
  int result;
  if (!Start(args, 2, false, name, &b, &result)) return result;
  CObject3D *first, *second;
  if (!Cut(b.q, b.source, b.P, &first, &second)) return -1;
  CObject3D* const pieces[2] = {second, first};
  const int k = Store(b, ArgInt(args, 0), ArgInt(args, 1), pieces, 2, name);
  // Equal and opposite pushes: each piece's force is the other's mass along P.
  const float mk = Mass(b.q, k), mk1 = Mass(b.q, k + 1);
  Push(b.q, k, b.P * mk1);
  Push(b.q, k + 1, b.P * -mk);
  return 0;
}

int script_destroy_added(Variable* args) {
  const char* name = "destroyAdded3Parts";
  Break b;
  int result;
  if (!Start(args, 3, true, name, &b, &result)) return result;
  CObject3D *A, *B;
  if (!Cut(b.q, b.source, b.P, &A, &B)) return -1;
  CMatrix I;
  I.Id();
  B->Calculate(&I, &I);
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, float(Random(0) % 70 + 20), 0);
  Advance(1);
  const CVector Q = (b.P * -1.0f) * turn;
  CObject3D *C, *D;
  if (!Cut(b.q, B, Q, &C, &D)) {
    Release(b.q, A);
    Release(b.q, B);
    return -1;
  }
  CObject3D* const pieces[3] = {A, C, D};
  const int k = Store(b, ArgInt(args, 0), ArgInt(args, 1), pieces, 3, name);
  const float mk = Mass(b.q, k), mk1 = Mass(b.q, k + 1);
  Push(b.q, k + 1, Q * mk1);
  Push(b.q, k + 2, Q * -mk);
  Release(b.q, B);
  return 0;
}

int script_restore_objects_added(Variable*) {
  QEL* q = ActualScene;
  if (!q || q->nbAdded <= q->BaseAddedCount) return 0;
  const int base = q->BaseAddedCount < 0 ? 0 : q->BaseAddedCount;
  DeformablesRemoveFrom(base);
  const int count = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int i = base; i < count; ++i) {
    // Its own buffers released, those it borrows forgotten, while it still counts: the slot keeps nothing stale.
    q->SRCleanWOAdded(i);
    q->KillAddedVB(i);
    ScriptReleaseObject(q, SCRIPT_ADDED_TABLE, i, q->Added[i]);
    q->Added[i] = nullptr;
    q->ReleaseAddedBody(i);  // out of every environment list first
    ScriptReleaseAddedCopy(q, i);
  }
  q->nbAdded = base;
  return 0;
}
