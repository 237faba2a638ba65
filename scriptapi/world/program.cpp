#include "scriptapi/world/program.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy(), strdup()

#include "foundation/globals.h"  // Required for: the play parameters
#include "foundation/random.h"   // Required for: FILE_RAND, pos_RAND
#include "image/imagedata.h"     // Required for: IMAGE_DATAS, ReDimWH()
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"    // Required for: Anim
#include "scene/probes.h"  // Required for: CreateNewTextureFromObjectSingle()
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"  // Required for: ScriptAddObjectDrop()
#include "scriptapi/world/worldhooks.h"

CObject3D* objlock = nullptr;
CVertexBuffer* vblock = nullptr;
char* str_objects[SCRIPT_OBJECT_TEXTS] = {};
char* str_objects_added[SCRIPT_OBJECT_TEXTS] = {};
int SETBACKGROUND = -1;

namespace {

// Where the lock was taken: the scene and the added object's number.
const QEL* lockScene = nullptr;
int lockIndex = -1;

constexpr int kLargestSide = 8192;

int ReadRandom() {
  const int v = FILE_RAND[pos_RAND];
  pos_RAND = (pos_RAND + 1) & (FILE_RAND_SIZE - 1);
  return v;
}

// One value, or two (d + 32768 d') from range `two` upward, unsigned.
unsigned long long Random(long long range, long long two) {
  unsigned long long d = unsigned(ReadRandom());
  if (range >= two) d += 32768ULL * unsigned(ReadRandom());
  return d;
}

Program* RunningProgram() {
  Fonction* f = ScriptCallingFunction();
  return f ? f->program : nullptr;
}

// The lock still names the same added object of the same scene with the same
// buffer; otherwise it is forgotten. The buffer, or null.
CVertexBuffer* Locked() {
  const QEL* q = ActualScene;
  if (objlock && (q != lockScene || !q || lockIndex < 0 || lockIndex >= q->nbAdded || lockIndex >= SCENE_OBJECTS ||
                  q->Added[lockIndex] != objlock || q->AddedVB[lockIndex] != vblock))
    ScriptUnlockBuffers();
  return objlock ? vblock : nullptr;
}

int Lock(Variable* args, bool indices, const char* name) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, name)) return 0;
  objlock = ActualScene->Added[n];
  vblock = objlock ? ActualScene->AddedVB[n] : nullptr;
  if (!objlock || !vblock) {
    ScriptUnlockBuffers();
    return 0;
  }
  lockScene = ActualScene;
  lockIndex = n;
  if (indices) vblock->LockIndices();
  else vblock->LockVertices();
  return 0;
}

int Unlock(bool indices) {
  if (CVertexBuffer* vb = Locked()) {
    if (indices) vb->UnlockIndices();
    else vb->UnlockVertices();
  }
  ScriptUnlockBuffers();
  return 0;
}

// Element n of a locked buffer of count elements; otherwise refused.
CVertexBuffer* Element(long long n, const char* name, bool triangles) {
  CVertexBuffer* vb = Locked();
  if (!vb) return nullptr;
  const int count = triangles ? vb->index_capacity / 3 : vb->vertex_capacity;
  if (n < 0 || n >= count) {
    ScriptRefuseOverbounds(name, n, count - 1);
    return nullptr;
  }
  return vb;
}

void Rebuild(CObject3D* o) {
  o->M.Id();
  o->M.RotationDegre(o->Rot);
  o->M.Translation(o->Coo);
  o->Flags = 512;
}

CVector Vector3(Variable* args) { return CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)}; }

int Place(CObject3D* o, const CVector* position, const CVector* rotation) {
  if (!o) return 0;
  if (position) o->Coo = *position;
  if (rotation) o->Rot = *rotation;
  Rebuild(o);
  return 0;
}

int SetText(char** table, int n, Variable* args) {
  free(table[n]);
  table[n] = strdup(ArgText(args, 1));
  return 0;
}

void DropLock(const QEL* scene, int table, int index, const CObject3D* obj) {
  if (table == SCRIPT_ADDED_TABLE && obj && obj == objlock) ScriptUnlockBuffers();
  (void)scene;
  (void)index;
}

}  // namespace

void ScriptUnlockBuffers() {
  objlock = nullptr;
  vblock = nullptr;
  lockScene = nullptr;
  lockIndex = -1;
}

void RegisterBufferLockDrop() { ScriptAddObjectDrop(DropLock); }

int script_reinit(Variable*) {
  if (Program* p = RunningProgram()) {
    p->ReInit();
    p->CleanupFuncs();
  }
  return 0;
}

int script_cleanup_funcs(Variable*) {
  if (Program* p = RunningProgram()) p->CleanupFuncs();
  return 0;
}

int script_cleanup_mainfuncs(Variable*) {
  if (Program* p = RunningProgram()) p->CleanupMainFuncs();
  return 0;
}

int script_cleanup_var(Variable* args) {
  if (Program* p = RunningProgram()) p->CleanupVariableGlobale(ArgText(args, 0));
  return 0;
}

int script_rand(Variable* args) {
  const long long range = ArgInt(args, 0);
  if (range == 0) return 0;
  const unsigned long long d = Random(range, 32768);
  return int(d % (unsigned long long)(unsigned)(int)range);
}

int script_randsign(Variable* args) {
  const long long range = ArgInt(args, 0);
  if (range == 0) return 0;
  const unsigned long long d = Random(range, 16384);
  // Twice the range in 64 bits: no overflow at the ends of int.
  const unsigned long long span = (unsigned long long)(2 * range);
  return int((unsigned)((long long)(d % span) - range));
}

float script_floatrand(Variable*) { return float(ReadRandom()) * 3.0518509e-5f; }

float script_floatrand2(Variable* args) { return float(ReadRandom()) * 3.0518509e-5f * ArgFloat(args, 0); }

float script_floatrand3(Variable* args) {
  const float sc = ArgFloat(args, 0);
  return float(ReadRandom()) * 6.1037019e-5f * sc - sc;
}

int script_lockindices(Variable* args) { return Lock(args, true, "VIlock"); }
int script_unlockindices(Variable*) { return Unlock(true); }
int script_lockvertices(Variable* args) { return Lock(args, false, "VBlock"); }
int script_unlockvertices(Variable*) { return Unlock(false); }

int script_set_indices(Variable* args) {
  const char* name = "setIndices";
  CVertexBuffer* vb = Element(ArgInt(args, 0), name, true);
  if (!vb) return 0;
  for (int k = 1; k <= 3; ++k) {
    const int v = ArgInt(args, k);
    if (v < 0 || v >= vb->vertex_capacity) {
      ScriptRefuseOverbounds(name, v, vb->vertex_capacity - 1);
      return 0;
    }
  }
  vb->SetIndices(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3));
  return 0;
}

int script_set_vertex(Variable* args) {
  CVertexBuffer* vb = Element(ArgInt(args, 0), "setVertex", false);
  const float* v = vb ? ArgVector(args, 1, "setVertex") : nullptr;
  if (v) vb->SetVertex(ArgInt(args, 0), v[0], v[1], v[2]);
  return 0;
}

int script_set_normal(Variable* args) {
  CVertexBuffer* vb = Element(ArgInt(args, 0), "setNormal", false);
  const float* v = vb ? ArgVector(args, 1, "setNormal") : nullptr;
  if (v) vb->SetNormal(ArgInt(args, 0), v[0], v[1], v[2]);
  return 0;
}

int script_set_texcoo(Variable* args) {
  if (CVertexBuffer* vb = Element(ArgInt(args, 0), "setTexCoo", false))
    vb->SetTexCoo(ArgInt(args, 0), ArgFloat(args, 1), ArgFloat(args, 2));
  return 0;
}

int script_render_to_texture(Variable* args) {
  const char* name = "renderAddedToTexture";
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  const float* cam = o ? ArgVector(args, 1, name) : nullptr;
  const float* tgt = cam ? ArgVector(args, 2, name) : nullptr;
  if (!tgt) return 0;
  Variable* buffer = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 3), VAR_STRING);
  if (!buffer || !buffer->text) return 0;
  const int w = ArgInt(args, 4), h = ArgInt(args, 5);
  for (int side : {w, h})
    if (side < 1 || side > kLargestSide) {
      ScriptRefuseOverbounds(name, side, kLargestSide);
      return 0;
    }
  const long long bytes = 4LL * w * h;
  if (buffer->size < bytes) {
    ScriptRefuseOverbounds(name, bytes, buffer->size);
    return 0;
  }
  IMAGE_DATAS image = {};
  CreateNewTextureFromObjectSingle(o, &image, CVector{cam[0], cam[1], cam[2]}, CVector{tgt[0], tgt[1], tgt[2]}, 1,
                                   ArgInt(args, 6));
  image.grayscale = 0;
  if (ReDimWH(&image, w, h)) memcpy(buffer->text, image.data, size_t(bytes));
  ImageFree(&image);
  return 0;
}

int script_set_object_position(Variable* args) {
  const CVector p = Vector3(args);
  return Place(ScriptWorldObject(ArgInt(args, 0), "setObjectPosition"), &p, nullptr);
}

int script_set_object_rotation(Variable* args) {
  const CVector r = Vector3(args);
  return Place(ScriptWorldObject(ArgInt(args, 0), "setObjectRotation"), nullptr, &r);
}

int script_set_object_added_position(Variable* args) {
  const CVector p = Vector3(args);
  return Place(ScriptAddedObject(ArgInt(args, 0), "setObjectAddedPosition"), &p, nullptr);
}

int script_set_object_added_rotation(Variable* args) {
  const CVector r = Vector3(args);
  return Place(ScriptAddedObject(ArgInt(args, 0), "setObjectAddedRotation"), nullptr, &r);
}

int script_set_object_added_position_added(Variable* args) {
  const char* name = "setObjectAddedToAdded";
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  const CObject3D* from = o ? ScriptAddedObject(ArgInt(args, 1), name) : nullptr;
  if (!from) return 0;
  const CVector p = from->Coo, r = from->Rot;
  return Place(o, &p, &r);
}

int script_set_object_added_start_position(Variable* args) {
  const int n = ArgInt(args, 0);
  CObject3D* o = ScriptAddedObject(n, "setObjectAddedStartPosition");
  if (!o || n >= ANIM_SLOTS) return 0;
  const CVector p = Anim.startPositionAdded[n], r = Anim.startRotationAdded[n];
  return Place(o, &p, &r);
}

int script_set_object_start_position(Variable* args) {
  const int n = ArgInt(args, 0);
  CObject3D* o = ScriptWorldObject(n, "setObjectStartPosition");
  if (!o || n >= ANIM_SLOTS) return 0;
  o->Coo = Anim.startPosition[n];
  o->Rot = Anim.startRotation[n];
  return 0;
}

int script_set_object_text(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, n, "setObjectText") || n >= SCRIPT_OBJECT_TEXTS) return 0;
  return SetText(str_objects, n, args);
}

int script_set_object_added_text(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "setObjectAddedText") || n >= SCRIPT_OBJECT_TEXTS) return 0;
  return SetText(str_objects_added, n, args);
}

int script_param_state(Variable* args) {
  int* const parameters[8] = {&TAG_ANIM_DRAWENV,       &TAG_ANIM_CAMERA, &TAG_ANIM_SHOWINFOS, &TAG_ANIM_SHOWGRID,
                              &TAG_ANIM_EXECUTESCRIPT, &TAG_ANIM_SINGLE, &TAG_ANIM_LIGHTS,    &TAG_ANIM_OBJINFOS};
  const int n = ArgInt(args, 0);
  if (n >= 1 && n <= 8) *parameters[n - 1] = ArgInt(args, 1);
  if (SCRIPT_WORLD_HOOKS.ShowPlayParameters) SCRIPT_WORLD_HOOKS.ShowPlayParameters();
  return 0;
}

int script_set_background(Variable* args) {
  SETBACKGROUND = ArgInt(args, 0);
  return 0;
}

int script_full_draw(Variable* args) {
  if (ActualScene) ActualScene->fullDrawDynamicLight = ArgInt(args, 0) != 0;
  return 0;
}

int script_recurs_niter_draw(Variable* args) {
  if (ActualScene) ActualScene->dynamicLightRecursDepth = ArgInt(args, 0);
  return 0;
}
