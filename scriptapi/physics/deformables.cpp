#include "scriptapi/physics/deformables.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: SCALE_DEFORM, DEFORMABLE_FRICTION and their like
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/addedutils.h"  // Required for: ScriptAddedBoxes()
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"  // Required for: ScriptForgetJointLinks()
#include "scriptapi/physics/props.h"  // Required for: addaddedtoenv()
#include "scriptapi/sceneobjects.h"

int REAL_LINK_DEFORM = 1;
int LINK_RELAX = 0;
float JointsNodeSpring = -1.0f;
unsigned char JointsNodeUpFixed = 0;

namespace {

const float kDegrees = 57.295776f;
const float kLimit = 0.19634955f;  // pi / 16
const int kSphereSteps = 4;

QEL* S() { return ActualScene; }

// The fixing height of the fixed-up mode: the lowest sphere, plus 0.1 once they are made.
float valuemaxJointsNodeUpFixed = 100000.0f;

// What one joint build reads: the environment, the first body, the fixing
// height and whether chains may merge.
struct Build {
  QEL* q;
  CPhysic* e;
  CNode* root;
  int first;
  float H;
  bool merge, spring;
  std::vector<char> visited;
};

CObject3D* Sphere(const Build& b, const CNode* n) { return b.q->Added[b.first + n->Prop]; }
CPhysicObject* Body(const Build& b, const CNode* n) { return b.q->AddedBodies[b.first + n->Prop]; }

CVector Local(const CVector& X, const CObject3D* o) {
  CMatrix r;
  r.Id();
  r.RotationDegre(o->Rot);
  return (X - o->Coo) * r.Inverse4x4();
}

// 1 when every bone is listed as a child by one bone at most.
bool OneParentEach(CNode* const* table, int n) {
  std::vector<const CNode*> parent(size_t(n), nullptr);
  for (int i = 0; i < n; ++i) {
    const CNode* node = table[i];
    const int slots = std::min(node->NbChilds, int(NODE_MAX_CHILDS));
    for (int s = 0; s < slots; ++s) {
      const CNode* c = node->Childs[s];
      if (!c || c->Id < 0 || c->Id >= n) continue;
      if (parent[size_t(c->Id)] && parent[size_t(c->Id)] != node) return false;
      parent[size_t(c->Id)] = node;
    }
  }
  return true;
}

// A chained joint onto the group J heads, or (J absent or its group's slots
// full) a new base joint that heads the group from then on.
CPhysicJoint* Chained(Build& b, CPhysicJoint*& J, CPhysicObject* c, CPhysicObject* p, const CVector& xc,
                      const CVector& xp) {
  const float k = JointsNodeSpring;
  CPhysicJoint* j = nullptr;
  if (J) j = b.spring ? J->AddJointSpring(c, p, xc, xp, k) : J->AddJoint(c, p, xc, xp);
  if (!j) {
    j = b.spring ? b.e->AddBaseJointSpring(c, p, xc, xp, k) : b.e->AddBaseJoint(c, p, xc, xp);
    if (j) J = j;
  }
  return j;
}

CPhysicJoint* Plain(Build& b, CPhysicObject* c, CPhysicObject* p, const CVector& xc, const CVector& xp) {
  CPhysicJoint* j = b.spring ? b.e->AddBaseJointSpring(c, p, xc, xp, JointsNodeSpring)
                             : b.e->AddBaseJoint(c, p, xc, xp);
  if (j && REAL_LINK_DEFORM == 0) j->limitAngle = kLimit;
  return j;
}

void Joints(Build& b, CNode* N, CPhysicJoint* J) {
  if (N->Id < 0 || N->Id >= int(b.visited.size()) || b.visited[size_t(N->Id)] || N->Prop != N->Id) return;
  b.visited[size_t(N->Id)] = 1;
  const int slots = std::min(N->NbChilds, int(NODE_MAX_CHILDS));
  for (int s = 0; s < slots; ++s) {
    CNode* C = N->Childs[s];
    if (!C || C->Prop != C->Id || C->Prop < 0 || C->Prop >= int(b.visited.size())) continue;
    CObject3D* P = Sphere(b, N);
    CObject3D* Cs = Sphere(b, C);
    CPhysicObject* pb = Body(b, N);
    CPhysicObject* cb = Body(b, C);
    const CVector X = b.spring ? (P->Coo + Cs->Coo) * 0.5f : P->Coo * 0.7f + Cs->Coo * 0.3f;
    const CVector xc = Local(X, Cs), xp = Local(X, P);
    CPhysicJoint* j = nullptr;
    CPhysicJoint* below = nullptr;  // the head the branch below chains onto
    bool skeleton = false;
    if (!JointsNodeUpFixed || P->Coo.y >= b.H) {
      if (b.merge) {
        j = Chained(b, J, cb, pb, xc, xp);
        below = j ? J : nullptr;
        skeleton = true;
      } else {
        j = Plain(b, cb, pb, xc, xp);
      }
    } else if (Cs->Coo.y > b.H) {
      if (b.merge) {
        // The child held where the parent's sphere lies.
        j = b.e->AddBaseJointFixed(P->Coo, cb, P->Coo - Cs->Coo);
        if (!J) J = j;
        below = j;
        skeleton = true;
      } else {
        // The parent held where the child's sphere lies.
        j = b.e->AddBaseJointFixed(Cs->Coo, pb, Cs->Coo - P->Coo);
        if (j && REAL_LINK_DEFORM == 0) j->limitAngle = kLimit;
      }
    }
    if (j && skeleton) j->skeleton = 1;
    if (j && LINK_RELAX != 0) j->relax = 1;
    if (C != b.root) Joints(b, C, skeleton ? below : j);
  }
}

}  // namespace

namespace {

// Environment, world object and tree of a build, or null with the refusal.
CTree* Source(int env, int wo, const char* name) {
  QEL* q = S();
  if (!ScriptEnvironmentPresent(env, name)) return nullptr;
  if (!WorldIndexOk(q, wo, name)) return nullptr;
  CTree* tree = q->World[wo] ? q->WorldTrees[wo] : nullptr;
  if (!tree) ScriptRefuse(name, kScriptNotInitialized);
  return tree;
}

}  // namespace

int DeformableBuildCheck(int env, int wo, const char* name) {
  QEL* q = S();
  CTree* tree = Source(env, wo, name);
  if (!tree) return -1;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int n = tree->Bones(table.data());
  bool whole = n <= DEFORMABLE_MAX_IDS;
  for (int i = 0; whole && i < n; ++i) whole = table[size_t(i)] != nullptr;
  if (!whole) {
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  const CPhysic* e = q->PhysicEnvironments[env];
  if (q->nbAdded < 0 || q->nbAdded > SCENE_OBJECTS - n || e->nObjects > PHYSIC_BODIES - n) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return -1;
  }
  if (ScriptDeformables(q).count >= SCRIPT_DEFORMABLES) {
    ScriptRefuseOverbounds(name, ScriptDeformables(q).count, SCRIPT_DEFORMABLES);
    return -1;
  }
  return n;
}

int DeformableSpheres(int env, int wo, int n, const CMatrix& M, const CMatrix& R, bool visible) {
  QEL* q = S();
  CTree* tree = q->WorldTrees[wo];
  std::vector<CNode*> table(TREE_MAX_IDS);
  tree->Bones(table.data());
  CObject3D* shape = new CObject3D;
  shape->Sphere(0.7f * SCALE_DEFORM, kSphereSteps);
  float shortest = 10000.0f, longest = 0.0f;
  bool pairs = false;
  for (int i = 0; i < n; ++i) {
    const CNode* node = table[size_t(i)];
    const int slots = std::min(node->NbChilds, int(NODE_MAX_CHILDS));
    for (int s = 0; s < slots; ++s) {
      if (!node->Childs[s]) continue;
      const CVector d = node->Childs[s]->Pivot - node->Pivot;
      const float l = d.Norme();
      shortest = std::min(shortest, l);
      longest = std::max(longest, l);
      pairs = true;
    }
  }
  // Without a parent-child pair the spheres keep their own size.
  const float s = pairs ? (0.7f * shortest + 0.3f * longest) * 0.5f : 1.0f;
  CMatrix scale, id;
  scale.Id();
  scale.Scaling(s, s, s);
  id.Id();
  float ex, ey, ez;
  R.Eulers(&ex, &ey, &ez);
  const CVector turn = CVector{ex, ey, ez} * kDegrees;
  const int first = q->nbAdded;
  valuemaxJointsNodeUpFixed = 100000.0f;
  for (int i = 0; i < n; ++i) {
    CNode* node = table[size_t(i)];
    CObject3D* W = shape->Duplicate2();
    W->Apply(scale, id);
    W->Rot = turn;
    const CVector p = i < tree->MatrixCount ? node->Pivot * tree->Matrices[i] : node->Pivot;
    W->Coo = p * M;
    if (JointsNodeUpFixed && W->Coo.y < valuemaxJointsNodeUpFixed) valuemaxJointsNodeUpFixed = W->Coo.y;
    node->Prop = i;
    W->Status = 2;
    W->CalculateNormals(-1);
    CMatrix rw;
    rw.Id();
    rw.RotationDegre(W->Rot);
    W->Apply(rw, rw);
    W->Rot.Init(0, 0, 0);
    ScriptAppendObject(q, SCRIPT_ADDED_TABLE, W, "setWOtoDeformable");  // room checked before
  }
  DeleteObject(shape);
  valuemaxJointsNodeUpFixed += 0.1f;
  const int k = MESH_STYLE_DEFORMABLE;
  for (int b = first; b < first + n; ++b) {
    q->AddedVisible[b] = visible ? 1 : 0;
    q->AddedAnimated[b] = 0;
    q->AddedProps[b] = (unsigned char)k;
    if (q->Built) q->CreateVertexBufferAdded(b);
    addaddedtoenv(env, b);
    if (CPhysicObject* body = q->AddedBodies[b]) {
      body->jointDamping = JointsNodeUpFixed ? DEFORMABLE_FRICTION_FIXED : DEFORMABLE_FRICTION;
      body->jointGroup = first;
      body->jointed = 1;
      body->linkCollision = BOOLEAN_LINKED_COLLISION ? 1 : 0;
    }
  }
  return first;
}

void DeformableJoints(int env, CTree* tree, int first) {
  QEL* q = S();
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int n = tree->Bones(table.data());
  if (!tree->Root || n <= 0) return;
  Build b{q, q->PhysicEnvironments[env], tree->Root, first, valuemaxJointsNodeUpFixed, false,
          JointsNodeSpring > 0, std::vector<char>(size_t(n), 0)};
  b.merge = REAL_LINK_DEFORM != 0 && OneParentEach(table.data(), n);
  Joints(b, tree->Root, nullptr);
}

int GenerateDeformableFrom(int env, int wo, const char* name) {
  QEL* q = S();
  CTree* tree = Source(env, wo, name);
  if (!tree) return -1;
  if (tree->Mapping >= 0) return 0;
  const int n = DeformableBuildCheck(env, wo, name);
  if (n < 0) return -1;
  const CObject3D* o = q->World[wo];
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  const CMatrix R = M;
  M.Translation(o->Coo);
  tree->MatrixPalette();
  tree->Mapping = q->nbAdded;
  if (n > 0) {
    const int first = DeformableSpheres(env, wo, n, M, R, false);
    DeformableTable& t = ScriptDeformables(q);
    DeformableEntry& d = t.entries[t.count];
    d.FirstBody = first;
    d.EndBody = first + n;
    t.world[wo] = t.count;
    d.Environment = env;
    d.WorldObject = wo;
    d.FirstJoint = q->PhysicEnvironments[env]->nbBaseJoints;
    DeformableJoints(env, tree, first);
    d.EndJoint = q->PhysicEnvironments[env]->nbBaseJoints;
    d.Rotation = o->Rot;
    ++t.count;
    ScriptAddedBoxes(q, first);
  }
  return ScriptDeformables(q).count - 1;
}

namespace {

std::map<const QEL*, std::unique_ptr<DeformableTable>>& Tables() {
  static std::map<const QEL*, std::unique_ptr<DeformableTable>> tables;
  return tables;
}

}  // namespace

DeformableTable& ScriptDeformables(const QEL* q) {
  std::unique_ptr<DeformableTable>& t = Tables()[q];
  if (!t) t.reset(new DeformableTable);
  return *t;
}

void ScriptDeformablesStop(QEL* q) {
  Tables().clear();
  ScriptForgetJointLinks();
  if (!q) return;
  for (CTree* t : q->WorldTrees)
    if (t && t->Mapping >= 0) t->Mapping = -1;
}

void DeformablePush(const DeformableEntry& d, const CVector& a, const CVector* point) {
  QEL* q = S();
  for (int b = d.FirstBody; b < d.EndBody; ++b) {
    CPhysicObject* body = b >= 0 && b < SCENE_OBJECTS ? q->AddedBodies[b] : nullptr;
    if (!body) continue;
    body->resting = 0;
    body->appliedForce = a * body->mass;
    body->appliedPoint = point ? *point : body->position;
    body->restCount = STATIC_METHOD_VALUE;
  }
}

namespace {

int Convert(Variable* args, float spring, bool fixed, const char* name) {
  JointsNodeSpring = spring;
  JointsNodeUpFixed = fixed ? 1 : 0;
  return GenerateDeformableFrom(ArgInt(args, 0), ArgInt(args, 1), name);
}

}  // namespace

int script_convert_to_deformable(Variable* args) { return Convert(args, -1.0f, false, "setWOtoDeformable"); }
int script_convert_to_deformable_s(Variable* args) {
  return Convert(args, ArgFloat(args, 2), false, "setWOtoDeformableSpring");
}
int script_convert_to_deformable_fixup(Variable* args) {
  return Convert(args, -1.0f, true, "setWOtoDeformableFixedUp");
}
int script_convert_to_deformable_fixup_s(Variable* args) {
  return Convert(args, ArgFloat(args, 2), true, "setWOtoDeformableSpringFixedUp");
}

int script_set_deform_scale(Variable* args) {
  SCALE_DEFORM = ArgFloat(args, 0);
  return 0;
}

int script_deform_reallink(Variable* args) {
  REAL_LINK_DEFORM = ArgInt(args, 0);
  LINK_RELAX = ArgInt(args, 1);
  return 0;
}

int script_deform_prop(Variable* args) {
  MESH_STYLE_DEFORMABLE = ArgInt(args, 0);
  return 0;
}

int script_deform_friction(Variable* args) {
  if (ArgFloat(args, 0) >= 0) DEFORMABLE_FRICTION = ArgFloat(args, 0);
  if (ArgFloat(args, 1) >= 0) DEFORMABLE_FRICTION_FIXED = ArgFloat(args, 1);
  return 0;
}

int script_deform_coll(Variable* args) {
  BOOLEAN_LINKED_COLLISION = ArgInt(args, 0) == 1;
  return 0;
}
