// The physics built-ins of bone trees, links, particles and 2D worlds (the
// lines of tests/scriptapi/physics/lines.txt from setWOTreeRandom on, with the
// environment builds, deletions, steps and the base set's restore) called in
// runs of at most 64, each entry and argument chosen by the input. The scene
// holds four world objects, three of them carrying bone trees the input
// shapes (1 to 300 bones, id gaps, a bone with two parents, a child that is
// the root, an id past the deformable limit), clones of them, four added
// objects with props and link texts in environment 0, two textures for the
// sprite outlines, and the sixteen 2D worlds. No call may fault; a call that
// reports a refusal leaves every table as it was (the build settings a
// building built-in sets before its checks stay set, as they do for later
// builds); the tables stay within
// their bounds, every deformable names live spheres with bodies (outside
// their environment once it was made again) and a joint range inside that
// environment's table, and every joint names live bodies.
// Input: [tree byte, shape byte] x 3, then repeated [entry byte][one byte per argument].
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "builtin_call.h"
#include "cube_object.h"
#include "editor/prog/translate.h"
#include "foundation/random.h"
#include "foundation/runtime.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/particles.h"
#include "physics/physic.h"
#include "physics/physic2d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/program.h"
#include "script/registry.h"
#include "scriptapi/drawtargets.h"  // Required for: QuickBalls, nQuickBalls
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/linktexts.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"
#include "scriptapi/physics/world2d.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace {

const char kProgram[] = "{\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";

Program* Compiled() {
  static Program* program = BuiltinProgram(kProgram);
  return program;
}

// The environment built-ins the bone trees and links live in, called among the others.
const char* const kAlso[] = {"createEnvPhysic", "createEnvPhysicVoid", "deleteEnvPhysic", "calculateEnvPhysic",
                             "addAddedToEnvPhysic", "addProp", "delProp", "restoreBaseAdded"};

std::vector<const TranslationVars*> Entries() {
  std::vector<const TranslationVars*> rows;
  std::ifstream in(VELMORA_PHYSICS_LINES);
  bool second = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int e = atoi(line.c_str());
    if (e < 0 || e >= REGISTRY_SIZE) __builtin_trap();
    const TranslationVars& row = Translate[e];
    if (row.kind != TR_FUNCTION || !(row.int_function || row.float_function)) continue;
    second = second || strstr(row.text, " setWOTreeRandom(") != nullptr;
    bool also = false;
    for (const char* name : kAlso) {
      const char* at = strstr(row.text, name);
      also = also || (at && at[-1] == ' ' && at[strlen(name)] == '(');
    }
    if (second || also) rows.push_back(&row);
  }
  if (rows.size() != 147 + sizeof kAlso / sizeof kAlso[0]) __builtin_trap();  // the list changed
  return rows;
}

// The settings the built-ins write, as the program starts: each input starts from them.
struct Settings {
  int real = REAL_LINK_DEFORM, relax = LINK_RELAX, style = MESH_STYLE_DEFORMABLE, iterations = PHYSIC_ITERATIONS;
  int skelet = SKELET_LINK_DEFORM;
  float spring = JointsNodeSpring, scale = SCALE_DEFORM, normal = DEFORMABLE_FRICTION,
        fixed = DEFORMABLE_FRICTION_FIXED, velocity = CONSTANT_STATIC_VELOCITY, torque = CONSTANT_STATIC_TORQUE;
  unsigned char up = JointsNodeUpFixed;
  bool coll = BOOLEAN_LINKED_COLLISION;
  void Restore() const {
    REAL_LINK_DEFORM = real, LINK_RELAX = relax, MESH_STYLE_DEFORMABLE = style, PHYSIC_ITERATIONS = iterations;
    SKELET_LINK_DEFORM = skelet, JointsNodeSpring = spring, SCALE_DEFORM = scale, DEFORMABLE_FRICTION = normal;
    DEFORMABLE_FRICTION_FIXED = fixed, CONSTANT_STATIC_VELOCITY = velocity, CONSTANT_STATIC_TORQUE = torque;
    JointsNodeUpFixed = up, BOOLEAN_LINKED_COLLISION = coll;
    ACTIVE_SKELET_JOINTS = 0, SKELET_JOINTS = nullptr, SKELET_JOINTS_ENV = -1;
  }
};

// A bone tree shaped by two bytes. size: 1 to 32 bones, or from 0xf0 up 1 to
// 300 (their joints are slow to solve); shape: bit 0 leaves an id out, bit 1 gives a bone a second
// parent, bit 2 makes the root a child of the last bone, bit 3 gives the last
// bone id 2048, bits 4-7 seed the parents and pivots (some bones of length 0).
CTree* Tree(uint8_t size, uint8_t shape, std::vector<CNode*>* made) {
  const int n = 1 + (size >= 0xf0 ? (size - 0xf0) * 299 / 15 : (size & 0x1f));
  unsigned seed = 1u + (shape >> 4);
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::vector<CNode*> nodes;
  for (int i = 0; i < n; ++i) {
    int id = i;
    if ((shape & 1) && n > 1 && i >= n / 2) id = i + 1;
    if ((shape & 8) && i == n - 1 && n > 1) id = DEFORMABLE_MAX_IDS;
    CNode* b = new CNode(nullptr, id);
    nodes.push_back(b);
    made->push_back(b);
    if (i == 0) {
      b->Pivot.Init(0, 0, 0);
      continue;
    }
    CNode* parent = nodes[next() % unsigned(i)];
    if (parent->NbChilds >= NODE_MAX_CHILDS) parent = nodes[size_t(i) - 1];
    const unsigned r = next();
    const float l = (r & 7) == 0 ? 0.0f : 0.5f + float(r % 5) * 0.25f;
    b->Pivot = parent->Pivot + CVector{float(int(r % 3) - 1) * 0.3f, l, float(int((r >> 3) % 3) - 1) * 0.3f};
    parent->Add(b);
    b->Prev = parent;
  }
  if ((shape & 2) && n > 2 && nodes[0]->NbChilds < NODE_MAX_CHILDS) nodes[0]->Add(nodes[size_t(n) - 1]);
  if ((shape & 4) && n > 1 && nodes[size_t(n) - 1]->NbChilds < NODE_MAX_CHILDS) nodes[size_t(n) - 1]->Add(nodes[0]);
  CTree* t = new CTree;
  t->Root = nodes[0];
  t->MatrixPalette();
  return t;
}

std::vector<CNode*> g_nodes;
CTree* g_trees[3];

void Texture(int s, int w, int h, int cut) {
  TextureSlot& t = Scene.Textures[s];
  t = TextureSlot{};
  t.Present = 1;
  t.Width = w;
  t.Height = h;
  t.Pixels = static_cast<unsigned char*>(calloc(size_t(w) * size_t(h), 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t.Pixels[(y * w + x) * 4 + 3] = (x >= cut && y >= cut && x < w - cut && y < h - cut) ? 255 : 0;
}

const char kDoor[] = "door12";
const char kText0[] = "SLINK [1] (THIS)\nDLINK [2] (THIS)\nSSPRING (2) (XYZ 1 2 3)\n";
const char kText1[] = "SPIVOT X [0] (4 4 5)\nDPIVOTX [3] (THIS)\nSLINK [9] (THIS)\n";

void Build(const uint8_t* head) {
  static const Settings start;
  start.Restore();
  QEL& q = Scene;
  ActualScene = &Scene;
  q.nbWorld = q.nbAdded = 0;
  for (int k = 0; k < 4; ++k) {
    q.World[q.nbWorld] = FuzzCube(float(k) * 4.0f, 1);
    if (k < 3) q.WorldTrees[q.nbWorld] = g_trees[k] = Tree(head[2 * k], head[2 * k + 1], &g_nodes);
    q.WorldVisible[q.nbWorld++] = 1;
  }
  const char* const texts[] = {kText0, kText1, kDoor, nullptr};
  for (int k = 0; k < 4; ++k) {
    q.Added[q.nbAdded] = FuzzCube(float(k) * 3.0f, 1);
    q.Added[q.nbAdded]->Coo.y = -4;
    Anim.startPositionAdded[k] = q.Added[q.nbAdded]->Coo;
    Anim.startRotationAdded[k] = CVector{0, 0, 0};
    if (texts[k]) q.Added[q.nbAdded]->AnimString = strdup(texts[k]);
    q.AddedVisible[q.nbAdded++] = 1;
  }
  q.resetClones();
  q.Clones[0].Source = 0;
  q.Clones[1].Source = 1;
  q.Clones[1].Scale.Init(2, 2, 2);
  q.Clones[1].Rotation.Init(0, 90, 0);
  q.Clones[2].Source = 2;
  q.Clones[2].Position.Init(0, -5, 3);
  q.nbClones = 3;
  q.BaseAddedCount = q.nbAdded;
  Texture(0, 16, 16, 4);
  Texture(1, 1, 1, 0);
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
  Variable env[1] = {};
  script_create_env_physic_void(env);
  for (int k = 0; k < 4; ++k) addaddedtoenv(0, k);
  for (CPhysic2D& w : PH2Ds) w.Reset();
  PH2D = &PH2Ds[0];
  ph = nullptr;
  base_ph_px = base_ph_py = base_ph_w = 0;
  nQuickBalls = 0;
  pos_RAND = 0;
}

void Clear() {
  QEL& q = Scene;
  ScriptDeformablesStop(&q);
  q.resetClones();
  q.CleanImpostorsClones();
  q.FreePhysicEnvironments();
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    q.ReleaseAddedBody(i);
    DeleteObject(q.WorldPhysicObjects[i]), q.WorldPhysicObjects[i] = nullptr;
    DeleteObject(q.AddedPhysicObjects[i]), q.AddedPhysicObjects[i] = nullptr;
  }
  DeleteObject(q.VoxelObject), q.VoxelObject = nullptr;
  for (int i = 0; i < q.nbAdded && i < SCENE_OBJECTS; ++i) {
    DeleteObject(q.Added[i]), q.Added[i] = nullptr;
    q.AddedVisible[i] = 0;
  }
  for (int i = 0; i < SCENE_OBJECTS && i < q.nbAdded + 8; ++i)
    Anim.startPositionAdded[i] = Anim.startRotationAdded[i] = CVector{0, 0, 0};
  for (int i = 0; i < q.nbWorld; ++i) {
    DeleteObject(q.World[i]), q.World[i] = nullptr;
    if (q.WorldTrees[i]) {
      q.WorldTrees[i]->Root = nullptr;  // the bones go below, each once
      DeleteTree(q.WorldTrees[i]);
      q.WorldTrees[i] = nullptr;
    }
  }
  for (CNode* b : g_nodes) delete b;
  g_nodes.clear();
  for (int s = 0; s < 2; ++s) {
    free(q.Textures[s].Pixels);
    q.Textures[s] = TextureSlot{};
  }
  q.nbWorld = q.nbAdded = q.nbClones = 0;
  for (CPhysic2D& w : PH2Ds) w.Reset();
  PH2D = &PH2Ds[0];
  ph = nullptr;
  nQuickBalls = 0;
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
}

// FNV-1a over what the built-ins change.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  template <class T>
  void Of(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Of(const CVector& v) { Of(v.x), Of(v.y), Of(v.z); }
};

uint64_t State() {
  const QEL& q = Scene;
  Digest d;
  d.Of(q.nbAdded), d.Of(q.nbWorld), d.Of(q.nbClones);
  for (int i = 0; i < q.nbAdded && i < SCENE_OBJECTS; ++i) {
    d.Of(q.Added[i]), d.Of(q.Added[i]->Coo), d.Of(q.AddedVisible[i]), d.Of(q.AddedBodies[i]);
  }
  const DeformableTable& t = ScriptDeformables(&q);
  d.Of(t.count);
  d.Bytes(t.entries, sizeof(DeformableEntry) * size_t(t.count >= 0 && t.count <= SCRIPT_DEFORMABLES ? t.count : 0));
  d.Bytes(t.world, sizeof t.world);
  for (int k = 0; k < 3; ++k) {
    const CTree* tree = q.WorldTrees[k];
    if (!tree) continue;
    d.Of(tree->Mapping);
    for (CNode* b : g_nodes) d.Of(b->Euler), d.Of(b->Prop);
  }
  for (int c = 0; c < q.nbClones; ++c) {
    const Clone& k = q.Clones[c];
    d.Of(k.PivotsMode), d.Of(k.Deformable), d.Of(k.DeformablePivot), d.Of(k.Pivots);
  }
  for (int e = 0; e < 4; ++e) {
    const CPhysic* env = q.PhysicEnvironments[e];
    d.Of(env);
    if (!env) continue;
    d.Of(env->nObjects), d.Of(env->nbBaseJoints), d.Of(env->nParticles);
    for (int i = 0; i < env->nObjects && i < PHYSIC_BODIES; ++i)
      if (env->objects[i]) d.Of(env->objects[i]->position), d.Of(env->objects[i]->velocity);
    for (int g = 0; g < env->nbBaseJoints && g < PHYSIC_BASE_JOINTS; ++g)
      for (const CPhysicJoint* j = env->baseJoints[g]; j; j = j->next) d.Of(j), d.Of(j->obj1), d.Of(j->obj2);
    for (int i = 0; i < env->nParticles; ++i) {
      const CParticle& p = env->Particles()[i];
      d.Of(p.pos), d.Of(p.vit), d.Of(p.push), d.Of(p.time), d.Of(p.active), d.Of(p.wind), d.Of(p.gravity);
      d.Of(p.dependency);
    }
  }
  for (const CPhysic2D& w : PH2Ds) {
    d.Of(w.dynamicCount), d.Of(w.staticCount), d.Of(w.groupsInUse), d.Of(w.currentGroup), d.Of(w.subStepCount);
    d.Bytes(w.jointCount, sizeof w.jointCount);
    for (int i = 0; i < w.dynamicCount; ++i) d.Of(w.dynamics[i]);
    for (int i = 0; i < w.staticCount; ++i) d.Of(w.statics[i]);
  }
  d.Of(PH2D), d.Of(ph), d.Of(base_ph_px), d.Of(base_ph_py), d.Of(base_ph_w);
  d.Of(nQuickBalls);
  if (nQuickBalls > 0 && nQuickBalls <= QUICKBALLS_MAX) d.Bytes(QuickBalls, sizeof QuickBalls[0] * size_t(nQuickBalls));
  d.Of(pos_RAND), d.Of(PHYSIC_ITERATIONS), d.Of(REAL_LINK_DEFORM), d.Of(LINK_RELAX);
  d.Of(ACTIVE_SKELET_JOINTS), d.Of(SKELET_JOINTS), d.Of(SKELET_JOINTS_ENV);
  return d.h;
}

// Which check of TablesHold failed, for the report.
int g_broken = 0;
bool Broken(int check) {
  g_broken = check;
  return false;
}

// The tables within their bounds, every deformable naming live spheres with
// bodies and a joint range inside its environment's table, the joints of the
// first four environments naming live bodies.
bool TablesHold() {
  const QEL& q = Scene;
  if (q.nbWorld < 0 || q.nbWorld > SCENE_OBJECTS || q.nbAdded < 0 || q.nbAdded > SCENE_OBJECTS) return Broken(1);
  for (int i = 0; i < q.nbAdded; i++)
    if (!q.Added[i]) return Broken(2);
  std::set<const CPhysicObject*> props;
  for (int i = 0; i < q.nbAdded; ++i)
    if (q.AddedBodies[i]) props.insert(q.AddedBodies[i]);
  std::vector<std::set<const CPhysicObject*>> bodies(4);
  for (int n = 0; n < PHYSIC_ENVIRONMENTS; ++n) {
    const CPhysic* env = q.PhysicEnvironments[n];
    if (!env) continue;
    if (env->nObjects < 0 || env->nObjects > PHYSIC_BODIES || env->nbBaseJoints < 0 ||
        env->nbBaseJoints > PHYSIC_BASE_JOINTS || env->nParticles < 0 || env->nParticles > PARTICLES_MAX)
      return Broken(3);
    if (n < 4) bodies[size_t(n)].insert(env->objects, env->objects + env->nObjects);
  }
  // A joint names a live body: the world, one of an environment, a prop taken
  // out of its environment (or joined from another one), or an immovable body
  // of its group (read: a released one is a use after free).
  for (int n = 0; n < 4; ++n) {
    const CPhysic* env = q.PhysicEnvironments[n];
    if (!env) continue;
    auto named = [&](const CPhysicObject* b) {
      if (b == &FIXED || props.count(b)) return true;
      for (int m = 0; m < 4; ++m)
        if (bodies[size_t(m)].count(b)) return true;
      return b && b->immovable;
    };
    for (int g = 0; g < env->nbBaseJoints; ++g) {
      if (!env->baseJoints[g]) return Broken(4);
      for (const CPhysicJoint* j = env->baseJoints[g]; j; j = j->next)
        if (!named(j->obj1) || !named(j->obj2)) return Broken(5);
    }
  }
  const DeformableTable& t = ScriptDeformables(&q);
  if (t.count < 0 || t.count > SCRIPT_DEFORMABLES) return Broken(6);
  for (int n = 0; n < t.count; ++n) {
    const DeformableEntry& e = t.entries[n];
    if (e.FirstBody < 0 || e.FirstBody > e.EndBody || e.EndBody > q.nbAdded) return Broken(7);
    if (e.Environment < 0 || e.Environment >= PHYSIC_ENVIRONMENTS || e.WorldObject < 0 || e.WorldObject >= q.nbWorld)
      return Broken(8);
    const CPhysic* env = q.PhysicEnvironments[e.Environment];
    if (e.FirstJoint < 0 || e.FirstJoint > e.EndJoint || (env && e.EndJoint > env->nbBaseJoints) ||
        (!env && e.FirstJoint != e.EndJoint))
      return Broken(9);
    for (int b = e.FirstBody; b < e.EndBody; ++b)
      if (env && !q.AddedBodies[b]) return Broken(10);
  }
  for (int w = 0; w < SCRIPT_DEFORMABLE_WORLD; ++w)
    if (t.world[w] < -1 || t.world[w] >= SCRIPT_DEFORMABLES) return Broken(11);
  for (const CPhysic2D& w : PH2Ds) {
    if (w.dynamicCount < 0 || w.dynamicCount > PHYSIC2D_BODIES || w.staticCount < 0 ||
        w.staticCount > PHYSIC2D_BODIES || w.groupsInUse < 0 || w.groupsInUse > PHYSIC2D_GROUPS ||
        w.currentGroup < 0 || w.currentGroup >= PHYSIC2D_GROUPS)
      return Broken(12);
    for (int g = 0; g < PHYSIC2D_GROUPS; ++g) {
      if (w.jointCount[g] < 0 || w.jointCount[g] > PHYSIC2D_GROUP_JOINTS) return Broken(13);
      for (int j = 0; j < w.jointCount[g]; ++j)
        if (!w.ownsBody(w.joints[g][j].bodyA) || (w.joints[g][j].bodyB && !w.ownsBody(w.joints[g][j].bodyB)))
          return Broken(14);
    }
  }
  bool owned = !ph;
  for (const CPhysic2D& w : PH2Ds) owned = owned || w.ownsBody(ph);
  if (!owned) return Broken(15);
  return nQuickBalls >= 0 && nQuickBalls <= QUICKBALLS_MAX;
}

const int kInts[] = {7,    15,   16,    31,    32,      63,      64,      299,     300,     511,     512,
                     1023, 1024, 2047,  2048,  8191,    8192,    16383,   16384,   65535,   65536,   1048576,
                     1048577, INT_MAX, INT_MIN, -2,   -1000, 100,   255,     256,     20,      10};
const float kFloats[] = {NAN,  INFINITY, -INFINITY, 1e30f, 1e-30f, 0.0f, 0.5f,  2.0f,
                         -3.0f, 1.5f,    40.0f,     0.035f, 10.0f, -1.0f, 90.0f, 0.25f};

int IntOf(uint8_t b) { return b < 128 ? int(b % 8) - 1 : kInts[b % (sizeof kInts / sizeof kInts[0])]; }
const char* const kWords[] = {"door", "", kText0, kText1, "DLINK (THIS", "SLINK [1] ( )", "SSPRING (XYZ 1 2) [1]",
                              "door12345678901234567890"};
const BuiltinArgKinds kKinds = {IntOf, kFloats, int(sizeof kFloats / sizeof kFloats[0]), kWords, 8, 160, nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const TranslationVars*> entries = Entries();
  static const uint8_t kHead[6] = {};
  Program* program = Compiled();
  Build(size >= 6 ? data : kHead);
  function_in_execution = program->loop;
  static BuiltinCall call;
  size_t p = size >= 6 ? 6 : size;
  if (!TablesHold()) abort();
  for (int calls = 0; calls < 64 && p < size; ++calls) {
    const TranslationVars& row = *entries[data[p++] % entries.size()];
    call.Read(row, kKinds, data, size, &p);
    Variable* args = call.args;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    const uint64_t before = State();
    if (row.int_function)
      row.int_function(args);
    else
      row.float_function(args);
    if (!TablesHold()) {
      fprintf(stderr, "tables out of bounds (check %d) after %s\n", g_broken, row.text);
      abort();
    }
    if (SCRIPT_RUNTIME_ERROR && State() != before) {
      fprintf(stderr, "%s refused (%s) and changed the tables\n", row.text, SCRIPT_RUNTIME_ERROR);
      abort();
    }
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = nullptr;
  Clear();
  return 0;
}
