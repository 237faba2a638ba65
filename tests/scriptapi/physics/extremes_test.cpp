// Every line the physics family binds, called through the editor's table on a
// small scene with environments, each argument in turn at its extremes: ints
// INT_MIN, -1, 8191, 8192 and INT_MAX; floats NaN and infinities; vector records
// without data, short or a literal's; texts a literal's, without room or null.
// A refusal is blamed on the built-in's script name and leaves the scene's
// objects, environments and fixed geometry as they were.
#include <limits.h>
#include <math.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "extreme_call.h"
#include "physics_fixture.h"
#include "registry_lines.h"
#include "signature_bits.h"
#include "scene_tables.h"
#include "scriptapi/physics/physics.h"
#include "world2d_fixture.h"

namespace physics_test {
namespace {

void PutPlacement(std::vector<uint32_t>* out, const CObject3D* o) {
  out->push_back(uint32_t(reinterpret_cast<uintptr_t>(o)));
  if (!o) return;
  PutBits(out, o->Coo);
  PutBits(out, o->Rot);
  out->push_back(uint32_t(o->Status));
  out->push_back(uint32_t(o->Key1));
  out->push_back(uint32_t(o->Key2));
  PutBits(out, o->KeyRatio);
}

// The bits of what a built-in of the family may change.
std::vector<uint32_t> SceneState() {
  std::vector<uint32_t> s = {uint32_t(Scene.nbWorld), uint32_t(Scene.nbAdded), uint32_t(PhysicGEN.nVertices),
                             uint32_t(PhysicGEN.nFaces),
                             uint32_t(reinterpret_cast<uintptr_t>(Scene.VoxelObject))};
  for (int i = 0; i < Scene.nbWorld; ++i) {
    PutPlacement(&s, Scene.World[i]);
    PutPlacement(&s, Scene.WorldPhysicObjects[i]);
  }
  for (int i = 0; i < Scene.nbAdded; ++i) {
    PutPlacement(&s, Scene.Added[i]);
    PutPlacement(&s, Scene.AddedPhysicObjects[i]);
    s.push_back(uint32_t(reinterpret_cast<uintptr_t>(Scene.AddedBodies[i])));
    s.push_back(uint32_t(Scene.AddedVisible[i]));
  }
  for (int i = 0; i < 2; ++i) s.push_back(uint32_t(reinterpret_cast<uintptr_t>(Scene.Impostors[i])));
  for (int n : {0, 1, 2, 8191}) {
    const CPhysic* env = Scene.PhysicEnvironments[n];
    s.push_back(uint32_t(reinterpret_cast<uintptr_t>(env)));
    PutPlacement(&s, Scene.WorldPhysicEnv[n]);
    s.push_back(uint32_t(Scene.PhysicFollowed[n]));
    if (!env) continue;
    s.push_back(uint32_t(env->nMeshes));
    s.push_back(uint32_t(env->nObjects));
    s.push_back(uint32_t(env->nPlanes));
    PutBits(&s, env->gravity);
    PutBits(&s, env->fluidDrag);
  }
  s.push_back(uint32_t(PH2D - PH2Ds));
  s.push_back(uint32_t(reinterpret_cast<uintptr_t>(ph)));
  for (const CPhysic2D& w : PH2Ds) {
    s.push_back(uint32_t(w.dynamicCount));
    s.push_back(uint32_t(w.staticCount));
    s.push_back(uint32_t(w.jointCount[0]));
    s.push_back(uint32_t(w.currentGroup));
  }
  if (ph) PutBits(&s, CVector{ph->position.x, ph->position.y, ph->angle});
  return s;
}

const std::vector<int> kInts = {INT_MIN, -1, 8191, 8192, INT_MAX};

using Extremes = PhysicsTest;

// World objects 0 and 1, added objects 0 and 1, object 0 of each with its
// collision copy; environment 0 from the fixed geometry, environment 1 empty;
// added object 0 a prop of environment 0, clone 0 of it with a body, impostor 0;
// 2D world 0 with a static body and two jointed balls, the first current.
void ExtremesScene() {
  Fresh2DWorlds();
  script_ph2d_add_static(Args().get());
  script_ph2d_add_dynamic_ball(Args().F(1).get());
  script_ph2d_add_dynamic_ball(Args().F(1).get());
  script_ph2d_set_dynamic_instance(Args().I(0).get());
  script_ph2d_addjoint(Args().I(0).I(1).F(0).F(0).get());
  for (int k = 0; k < 2; ++k) {
    AddWorld(Cube(1, float(k), 0, 0));
    AddAdded(Cube(1, 0, float(k), 0));
  }
  Scene.WorldPhysicObjects[0] = Cube();
  Scene.AddedPhysicObjects[0] = Cube();
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  script_add_fixed_object(Args().I(0).get());
  script_create_env_physic(Args().I(0).get());
  script_create_env_physic_void(Args().I(1).get());
  script_add_prop(Args().I(0).I(0).get());
  Scene.resetClones();
  Scene.Clones[0].Source = 0;
  Scene.Clones[0].CloneKind = 2;
  script_add_prop_clone(Args().I(0).I(0).I(1).get());
  script_add_prop_imp(Args().I(0).I(0).I(0).Vec().Vec().I(0).get());
}

TEST_F(Extremes, EveryLineRefusesWithoutChangingTheScene) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/../scriptapi/physics/lines.txt";
  const std::vector<int> lines = registry_lines::Lines(path);
  int refusals = 0, calls = 0;
  for (int entry : lines) {
    const TranslationVars& row = Translate[entry];
    ASSERT_EQ(row.kind, TR_FUNCTION) << entry;
    const std::string types = SignatureTypes(row.text, false);
    const std::string text = row.text;
    // combineEulersDegrees and addWorldToEnvPhysic are second names, and refuse as the first.
    const std::string name = entry == 2553   ? "combineEulers"
                             : entry == 2666 ? "addObjToEnvPhysic"
                                             : text.substr(text.find(' ') + 1, text.find('(') - text.find(' ') - 1);
    for (int at = 0; at < int(types.size()); at++)
      for (int which = 0;; which++) {
        ExtremeCall c;
        if (!c.Fill(types, at, which, kInts)) break;
        Scene.resetClones();
        EmptyScene();
        ExtremesScene();
        ClearErrors();
        function_in_execution = program_.loop;
        const std::vector<uint32_t> before = SceneState();
        if (row.int_function)
          row.int_function(c.args);
        else
          row.float_function(c.args);
        calls++;
        if (!SCRIPT_RUNTIME_ERROR) continue;
        refusals++;
        const std::string what = text + " argument " + std::to_string(at) + " extreme " + std::to_string(which) +
                                 ": " + Error();
        EXPECT_EQ(ErrorFn(), name) << what;
        EXPECT_TRUE(SceneState() == before) << what << " changed the scene";
      }
  }
  EXPECT_GT(calls, 150);
  EXPECT_GT(refusals, 80);
  Fresh2DWorlds();
}

}  // namespace
}  // namespace physics_test
