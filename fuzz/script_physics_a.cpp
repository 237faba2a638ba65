// The physics family's built-ins (tests/scriptapi/physics/lines.txt) called in
// runs of at most 64, each entry and argument chosen by the input: ints from
// -1, 0, the counts, 8191, 8192, 16384 and 2^31 - 1; floats NaN, infinite, huge,
// tiny and plain; vector and matrix records missing, short or whole; texts
// naming the program's callbacks, a missing function, or without room. The
// scene holds 3 world objects, 5 added objects (one without vertices, one
// drawing another's mesh, one with a navigation proxy), 2 clones and an
// impostor slot without a record. The callbacks step, delete and rebuild the
// environments from inside a step. No call may fault; a call refused leaves
// the tables whole; and with finite arguments of plain size no body may hold a
// value that is not a number.
// Input: repeated [entry byte][one byte per argument].
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "builtin_call.h"
#include "cube_object.h"
#include "editor/prog/translate.h"
#include "foundation/random.h"
#include "foundation/runtime.h"
#include "mesh/booleans/orthobsp.h"  // Required for: DIM_ORTHOBSP, BUILD_ORHOBSP_2D
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/program.h"
#include "script/registry.h"
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace {

const char kProgram[] =
    "{\n"
    "int calls;\n"
    "void rebuild()\n{\n calls = calls + 1;\n deleteEnvPhysic(0);\n createEnvPhysicVoid(0);\n"
    " addProp(0, 0);\n addPropClone(0, 0, 2);\n}\n"
    "void step()\n{\n calls = calls + 1;\n calculateEnvPhysic(0, 3.0);\n deleteEnvPhysic(1);\n"
    " createEnvPhysic(1);\n}\n"
    "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";

Program* Compiled() {
  static Program* program = BuiltinProgram(kProgram);
  return program;
}

std::vector<const TranslationVars*> Entries() {
  std::vector<const TranslationVars*> rows;
  std::ifstream in(VELMORA_PHYSICS_LINES);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int e = atoi(line.c_str());
    if (e < 0 || e >= REGISTRY_SIZE) __builtin_trap();
    const TranslationVars& row = Translate[e];
    if (row.kind == TR_FUNCTION && (row.int_function || row.float_function)) rows.push_back(&row);
  }
  if (rows.size() < 140) __builtin_trap();  // the list was not found
  return rows;
}

// The settings the built-ins write, as the program starts: each input starts from them.
struct Settings {
  float envResponse = ENV_RESPONSE, envFriction = ENV_FRICTION, objResponse = OBJ_RESPONSE,
        objFriction = OBJ_FRICTION, velocity = CONSTANT_STATIC_VELOCITY, torque = CONSTANT_STATIC_TORQUE,
        envelope = COEF_ENVELOPPE, dim = DIM_ORTHOBSP;
  int iterations = PHYSIC_ITERATIONS, toggle = PhysicMultithreadToggle, statics = STATIC_METHOD_VALUE,
      scaleMul = SCALE_TIME_MUL, lod = PHYSIC_LOD;
  unsigned char approximation = PHYSIC_APPROXIMATION, scaled = EnabledScaledTime, full = PHYSIC_FULL_PROCESSING,
                twoD = BUILD_ORHOBSP_2D;
  void Restore() const {
    ENV_RESPONSE = envResponse, ENV_FRICTION = envFriction, OBJ_RESPONSE = objResponse, OBJ_FRICTION = objFriction;
    CONSTANT_STATIC_VELOCITY = velocity, CONSTANT_STATIC_TORQUE = torque, COEF_ENVELOPPE = envelope;
    DIM_ORTHOBSP = dim, PHYSIC_ITERATIONS = iterations, PhysicMultithreadToggle = toggle;
    STATIC_METHOD_VALUE = statics, SCALE_TIME_MUL = scaleMul, PHYSIC_LOD = lod;
    PHYSIC_APPROXIMATION = approximation, EnabledScaledTime = scaled, PHYSIC_FULL_PROCESSING = full;
    BUILD_ORHOBSP_2D = twoD;
  }
};

void Build() {
  static const Settings start;
  start.Restore();
  QEL& q = Scene;
  q.nbWorld = q.nbAdded = 0;
  q.World[q.nbWorld++] = FuzzCube(0, 10);
  q.World[q.nbWorld++] = FuzzCube(3, 1);
  q.World[q.nbWorld++] = FuzzCube(-3, 1);
  q.World[2]->Status = 1;
  for (int k = 0; k < 4; ++k) {
    q.Added[q.nbAdded] = FuzzCube(float(k) - 1.5f, k == 3 ? 2.0f : 1.0f);
    q.Added[q.nbAdded]->Coo.y = -6;
    q.AddedProps[q.nbAdded] = (unsigned char)(k % 7);
    q.AddedVisible[q.nbAdded++] = 1;
  }
  q.Added[q.nbAdded] = new CObject3D;  // without vertices
  q.AddedVisible[q.nbAdded++] = 1;
  q.Added[2]->Impostor = 1;
  q.Added[0]->Flags = 512;
  q.resetClones();
  q.Clones[0].Source = 0;
  q.Clones[0].CloneKind = 2;
  q.Clones[0].Position.Init(1, -8, 0);
  q.Clones[1].Source = 4;
  q.Clones[1].CloneKind = 2;
  q.nbClones = 2;
  q.BaseAddedCount = q.nbAdded;
  ActualScene = &Scene;
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  // Added object 3 stands in for object 1 in collisions.
  SCRIPT_PHYSICS_HOOKS.AddedNavigation = [](int n) { return n == 1 ? 3 : -1; };
  SCRIPT_PHYSICS_HOOKS.MoveAgainstWorld = nullptr;
  ACTIVATE_LOD_FOR_PHYSIC = false;
  VALUE_SPHERE_PARTITION = -1;
  VALUE_MESHOUILLE = 6;
  MASSADDENV = -1;
  K_MUL_MASS = 10, MUL_MASS_SECONDARY = 1;
  SEUIL_VREL_SOUND = 3.2f, K_SEUIL_VREL = 1.5f;
  pos_RAND = 0;
}

void Clear() {
  QEL& q = Scene;
  q.resetClones();
  q.CleanImpostorsClones();
  q.FreePhysicEnvironments();
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    q.ReleaseAddedBody(i);
    DeleteObject(q.WorldPhysicObjects[i]), q.WorldPhysicObjects[i] = nullptr;
    DeleteObject(q.AddedPhysicObjects[i]), q.AddedPhysicObjects[i] = nullptr;
  }
  for (int i = 0; i < q.nbWorld; ++i) DeleteObject(q.World[i]), q.World[i] = nullptr;
  for (int i = 0; i < q.nbAdded && i < SCENE_OBJECTS; ++i) DeleteObject(q.Added[i]), q.Added[i] = nullptr;
  DeleteObject(q.VoxelObject), q.VoxelObject = nullptr;
  q.nbWorld = q.nbAdded = q.nbClones = 0;
  ScriptDeformablesStop(&q);  // deformables, joint links and the merge window with them
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
}

bool TablesHold() {
  const QEL& q = Scene;
  if (q.nbWorld < 0 || q.nbWorld > SCENE_OBJECTS || q.nbAdded < 0 || q.nbAdded > SCENE_OBJECTS) return false;
  for (int i = 0; i < q.nbAdded; i++)
    if (!q.Added[i]) return false;
  for (const CPhysic* env : q.PhysicEnvironments)
    if (env && (env->nObjects < 0 || env->nObjects > PHYSIC_BODIES || env->nMeshes < 0 ||
                env->nMeshes > PHYSIC_MESHES))
      return false;
  return true;
}

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// Every body of every environment holds numbers.
bool BodiesHoldNumbers() {
  for (const CPhysic* env : Scene.PhysicEnvironments) {
    if (!env) continue;
    for (int i = 0; i < env->nObjects; ++i) {
      const CPhysicObject* b = env->objects[i];
      if (b && !(Finite(b->position) && Finite(b->velocity) && Finite(b->angularVelocity))) return false;
    }
  }
  return true;
}

const int kInts[] = {-1, 0, 1, 2, 3, 4, 5, 8191, 8192, 16384, INT_MAX, 6};
const float kFloats[] = {NAN, INFINITY, -INFINITY, 1e30f, 1e-30f, 0.0f, 0.5f, 2.0f, -3.0f, 1.5f, 40.0f, 0.035f};

bool Plain(float f) { return isfinite(f) && fabsf(f) <= 1000.0f; }

int IntOf(uint8_t b) { return kInts[b % (sizeof kInts / sizeof kInts[0])]; }
const char* const kWords[] = {"rebuild", "step", "nobody", ""};
const BuiltinArgKinds kKinds = {IntOf, kFloats, int(sizeof kFloats / sizeof kFloats[0]), kWords, 4, 64, Plain};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const TranslationVars*> entries = Entries();
  Program* program = Compiled();
  Build();
  function_in_execution = program->loop;
  static BuiltinCall call;
  bool plain = true;
  size_t p = 0;
  for (int calls = 0; calls < 64 && p < size; ++calls) {
    const TranslationVars& row = *entries[data[p++] % entries.size()];
    call.Read(row, kKinds, data, size, &p);
    plain = plain && call.plain;
    Variable* args = call.args;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    if (row.int_function)
      row.int_function(args);
    else
      row.float_function(args);
    if (!TablesHold()) abort();
    if (plain && !BodiesHoldNumbers()) {
      fprintf(stderr, "not a number after %s\n", row.text);
      abort();
    }
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = nullptr;
  Clear();
  return 0;
}
