// Link texts of any bytes read for one owner among 6 added objects with props
// in environment 0 (spheres of 44 vertices at rest placements, turned), as the
// owner's property text and as setLinksAddedString's text, inside or outside
// the merge window, with kinds 0 to 2 and the skeleton flag. No reading may
// fault; its result is 0 or -1; every joint made names the props or the world;
// a refusal is blamed on the reader or the built-in; vertex tags are 0 or 1.
// Input: [flags][text bytes]: flags bits 0-2 the owner, 3-4 the built-in,
// 5 the merge window, 6 the skeleton flag.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"     // Required for: Variable
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/links.h"
#include "scriptapi/physics/linktexts.h"
#include "scriptapi/physics/props.h"

namespace {

const int kObjects = 6;

void Build() {
  QEL& q = Scene;
  ActualScene = &Scene;
  q.nbWorld = q.nbAdded = 0;
  for (int k = 0; k < kObjects; ++k) {
    CObject3D* o = new CObject3D;
    o->Sphere(1, 7);
    o->Coo.Init(3.0f * float(k), -2, 0);
    o->Rot.Init(0, 30.0f * float(k), 0);
    Anim.startPositionAdded[k] = o->Coo;
    Anim.startRotationAdded[k] = o->Rot;
    q.Added[q.nbAdded] = o;
    q.AddedVisible[q.nbAdded++] = 1;
  }
  Variable env[1] = {};
  script_create_env_physic_void(env);
  for (int k = 0; k < kObjects; ++k) addaddedtoenv(0, k);
}

void Clear() {
  QEL& q = Scene;
  ScriptDeformablesStop(&q);
  q.FreePhysicEnvironments();
  for (int i = 0; i < q.nbAdded; ++i) {
    q.ReleaseAddedBody(i);
    DeleteObject(q.Added[i]);
    q.Added[i] = nullptr;
    Anim.startPositionAdded[i] = Anim.startRotationAdded[i] = CVector{0, 0, 0};
  }
  q.nbAdded = 0;
}

bool JointsNameTheProps() {
  std::set<const CPhysicObject*> bodies;
  for (int k = 0; k < kObjects; ++k) bodies.insert(Scene.AddedBodies[k]);
  const CPhysic* e = Scene.PhysicEnvironments[0];
  if (!e || e->nbBaseJoints < 0 || e->nbBaseJoints > PHYSIC_BASE_JOINTS) return false;
  for (int g = 0; g < e->nbBaseJoints; ++g) {
    if (!e->baseJoints[g]) return false;
    for (const CPhysicJoint* j = e->baseJoints[g]; j; j = j->next)
      if (!bodies.count(j->obj1) || (!bodies.count(j->obj2) && j->obj2 != &FIXED)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Build();
  const uint8_t flags = data[0];
  const int owner = flags % kObjects;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (int k = 0; k < Scene.Added[owner]->nVertices; ++k) Scene.Added[owner]->Vertices[k].tag = 0;
  free(Scene.Added[owner]->AnimString);
  Scene.Added[owner]->AnimString = strdup(text.c_str());
  SKELET_LINK_DEFORM = (flags >> 6) & 1;
  if ((flags >> 5) & 1) script_start_skelet(nullptr);
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Variable args[4] = {};
  args[0].ival = 0;
  args[1].ival = owner;
  args[2].fval = 2.5f;
  std::string copy = text.c_str();
  args[3].text = &copy[0];
  args[3].size = int(copy.size()) + 1;
  static const char* const names[] = {"setLinksAdded", "setLinksBallAdded", "setLinksSpringAdded",
                                      "setLinksAddedString"};
  const int which = (flags >> 3) & 3;
  int (*const calls[])(Variable*) = {script_process_links_in_script, script_process_links_in_script_ball,
                                     script_process_links_in_script_spring, script_process_links_in_string};
  const int result = calls[which](args);
  if (result != 0 && result != -1) __builtin_trap();
  if (SCRIPT_RUNTIME_ERROR_FN && strcmp(SCRIPT_RUNTIME_ERROR_FN, "ProcessLinksInScript") != 0 &&
      strcmp(SCRIPT_RUNTIME_ERROR_FN, names[which]) != 0)
    __builtin_trap();
  script_end_skelet(nullptr);
  if (!JointsNameTheProps()) __builtin_trap();
  const CObject3D* o = Scene.Added[owner];
  for (int k = 0; k < o->nVertices; ++k)
    if (o->Vertices[k].tag != 0 && o->Vertices[k].tag != 1) __builtin_trap();
  SKELET_LINK_DEFORM = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Clear();
  return 0;
}
