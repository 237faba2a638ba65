#include "scriptapi/meshes/buffers.h"

#include <string.h>  // Required for: memcpy()

#include <new>  // Required for: std::bad_alloc

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/current.h"
#include "scriptapi/meshes/meshhooks.h"
#include "scriptapi/view.h"  // Required for: lights_save, n_lights_save

namespace {

enum { kNoShadow = 8, kMatrixPlaced = 512, kBlendBuild = 666 };

void Load(int n, const CLight3D& l) {
  Render.SetLightPoint(n, CVector{l.pos[0], l.pos[1], l.pos[2]}, l.color[0], l.color[1], l.color[2], l.attenuation,
                       l.range);
  Render.DisableLight(n);
}

int Rebuild(Variable* a, int mode, bool shadow, const char* name) {
  const int wo = ArgInt(a, 0);
  CObject3D* o = ScriptAddedObject(wo, name);
  if (!o) return -1;
  if (shadow) o->Status &= ~kNoShadow;
  else o->Status |= kNoShadow;
  ActualScene->SRCleanWOAdded(wo);
  ActualScene->CreateVertexBufferAdded(wo, mode);
  ScriptLightBracket();
  return 0;
}

int GetMatrix(Variable* a, bool world, bool orientation, const char* name) {
  CObject3D* o = world ? ScriptWorldObject(ArgInt(a, 0), name) : ScriptAddedObject(ArgInt(a, 0), name);
  if (!o) return -1;
  float* m = ArgMatrix(a, 1, name);
  if (!m) return -1;
  ScriptMatrixFromCMatrix(m, orientation ? o->MR : o->M);
  return 0;
}

// Stored placement k (0 to 3) of added object nobj; what 0, 1, 2 reads.
int Placement(Variable* a, int k, int what, const char* name) {
  if (!ScriptAddedObject(ArgInt(a, 0), name)) return -1;
  const AddedPlacement* p = ActualScene->AddedPlacements[ArgInt(a, 0)][k];
  if (!p) {
    ScriptRefuse(name, kScriptUnreferencedVar);
    return -1;
  }
  float* v = ArgVector(a, 1, name);
  if (!v) return -1;
  const CVector& c = what == 0 ? p->Position : what == 1 ? p->Rotation : p->Scaling;
  v[0] = c.x, v[1] = c.y, v[2] = c.z;
  return 0;
}

}  // namespace

void ScriptLightBracket() {
  QEL* q = ActualScene;
  if (!q) return;
  if (q == &Scene) {
    q->Boxes();
    return;
  }
  n_lights_save = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  memcpy(lights_save, Render.lights, sizeof(CLight3D) * (size_t)n_lights_save);
  const int count = q->nbLights < 0 ? 0 : q->nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : q->nbLights;
  // The scene's own records when it has an interface of its own; else the ones loaded.
  const CLight3D* scene_lights = q->Renderer && q->Renderer != &Render ? q->Renderer->lights : lights_save;
  const int available = q->Renderer && q->Renderer != &Render ? RENDER_LIGHTS : n_lights_save;
  for (int i = 0; i < count && i < available; i++) Load(i, scene_lights[i]);
  Render.lightCount = count;
  q->Boxes();
  Render.lightCount = n_lights_save;
  for (int i = 0; i < n_lights_save; i++) Load(i, lights_save[i]);
  memcpy(Render.lights, lights_save, sizeof(CLight3D) * (size_t)n_lights_save);
}

int script_vertexbuffer(Variable* a) { return Rebuild(a, 0, true, "vertexBuffer"); }
int script_vertexbuffer_noshadow(Variable* a) { return Rebuild(a, 0, false, "vertexBufferNoShadow"); }
int script_vertexbufferblending(Variable* a) { return Rebuild(a, kBlendBuild, true, "vertexBufferBlend"); }
int script_vertexbufferblending_noshadow(Variable* a) {
  return Rebuild(a, kBlendBuild, false, "vertexBufferNoShadowBlend");
}

int script_updatevertexbuffer(Variable* a) {
  const char* name = "updateVertexBuffer";
  const int wo = ArgInt(a, 0);
  CObject3D* o = ScriptAddedObject(wo, name);
  if (!o) return -1;
  if (o->nFaces <= 0 || o->nVertices <= 0) return 0;
  if (ActualScene->AddedVB[wo] || !SCRIPT_MESHES_HOOKS.UpdateAddedBuffer || ActualScene != &Scene) {
    ActualScene->SRCleanWOAdded(wo);
    ActualScene->CreateVertexBufferAdded(wo, 0);
  } else {
    SCRIPT_MESHES_HOOKS.UpdateAddedBuffer(wo);
  }
  o->Flags = 0;
  o->BoxCenter.Init(0, 0, 0);
  o->BoxRadius = o->Radius;
  ScriptLightBracket();
  return 0;
}

int script_updatevertexbufferblending(Variable* a) {
  const char* name = "updateVertexBufferBlend";
  const int wo = ArgInt(a, 0);
  CObject3D* o = ScriptAddedObject(wo, name);
  if (!o) return -1;
  CVertexBuffer* vb = ActualScene->AddedVB[wo];
  if (vb && vb->vertex_count != o->nVertices) {
    // A buffer of another vertex count is built again, in blend mode.
    ActualScene->SRCleanWOAdded(wo);
    ActualScene->CreateVertexBufferAdded(wo, kBlendBuild);
  } else if (vb) {
    vb->LockVertices();
    for (int j = 0; j < o->nVertices; j++) {
      const CVertex& v = o->Vertices[j];
      vb->SetVertex(j, v.Stok);
      vb->SetNormal(j, v.Norm);
      vb->SetTexCoo(j, v.Map);
      for (int k = 0; k < 4; k++) vb->SetWeights(j, k, BoneWeight(v, k));
      for (int k = 0; k < 4; k++) vb->SetMatrixIndex(j, k, BoneIndex(v, k) & 0xFF);
    }
    vb->UnlockVertices();
    if (CVertexBuffer* edges = ActualScene->AddedEdgesVB[wo]) {
      if (AllFaceCornersValid(*o)) {
        o->InverseOrientation();
        edges->FillMorphStreamEDGESDG(0, o);
        o->InverseOrientation();
      }
    }
  }
  ScriptLightBracket();
  return 0;
}

int script_init_keys(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  const int n = ArgInt(a, 0);
  if (n > MAX_KEYS) {
    ScriptRefuseOverbounds("initKeys", n, MAX_KEYS + 1LL);
    return -1;
  }
  DropKeys(o);
  if (n <= 0) return 0;
  try {
    for (int k = 0; k < n; k++) o->Keys[k] = o->nVertices > 0 ? new CShortVertex[o->nVertices]() : nullptr;
  } catch (const std::bad_alloc&) {
    for (int k = 0; k < n; k++) {
      delete[] o->Keys[k];
      o->Keys[k] = nullptr;
    }
    ScriptRefuse("initKeys", kScriptNotInitialized);
    return -1;
  }
  o->nKeys = n;
  return 0;
}

int script_set_vertice_key(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  const int n = ArgInt(a, 0), k = ArgInt(a, 1);
  if (n < 0 || n >= o->nVertices || k < 0 || k >= KeyCount(o) || !o->Keys[k]) return -1;
  const float* v = ArgVector(a, 2, "setVertexKey");
  if (!v) return -1;
  o->Keys[k][n].Stok.Init(v[0], v[1], v[2]);
  return 0;
}

int script_set_matrices(Variable* a) {
  const char* name = "setAddedMatrices";
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), name);
  if (!o) return -1;
  const float* m = ArgMatrix(a, 1, name);
  const float* mr = m ? ArgMatrix(a, 2, name) : nullptr;
  if (!mr) return -1;
  CMatrixFromScriptMatrix(&o->M, m);
  CMatrixFromScriptMatrix(&o->MR, mr);
  return 0;
}
int script_get_add_matrices(Variable* a) { return GetMatrix(a, false, false, "getAddedMatrix"); }
int script_get_add_or_matrices(Variable* a) { return GetMatrix(a, false, true, "getAddedOrientationMatrix"); }
int script_get_wld_matrices(Variable* a) { return GetMatrix(a, true, false, "getWorldMatrix"); }
int script_get_wld_or_matrices(Variable* a) { return GetMatrix(a, true, true, "getWorldOrientationMatrix"); }

int script_toggle_matrices(Variable* a) {
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "toggleAddedMatrices");
  if (!o) return -1;
  o->Flags = ArgInt(a, 1) ? kMatrixPlaced : 0;
  return 0;
}

int script_get_world_matrix(Variable* a) {
  float* m = ArgMatrix(a, 0, "getMatrixWorld");
  if (m) ScriptMatrixFromCMatrix(m, Render.world);
  return 0;
}

float script_value_near(Variable*) { return Render.zNear; }
float script_value_far(Variable*) { return Render.zFar; }

int script_position1(Variable* a) { return Placement(a, 0, 0, "getPositionAdded1"); }
int script_position2(Variable* a) { return Placement(a, 1, 0, "getPositionAdded2"); }
int script_position3(Variable* a) { return Placement(a, 2, 0, "getPositionAdded3"); }
int script_position4(Variable* a) { return Placement(a, 3, 0, "getPositionAdded4"); }
int script_rotation1(Variable* a) { return Placement(a, 0, 1, "getRotationAdded1"); }
int script_rotation2(Variable* a) { return Placement(a, 1, 1, "getRotationAdded2"); }
int script_rotation3(Variable* a) { return Placement(a, 2, 1, "getRotationAdded3"); }
int script_rotation4(Variable* a) { return Placement(a, 3, 1, "getRotationAdded4"); }
int script_scaling1(Variable* a) { return Placement(a, 0, 2, "getScalingAdded1"); }
int script_scaling2(Variable* a) { return Placement(a, 1, 2, "getScalingAdded2"); }
int script_scaling3(Variable* a) { return Placement(a, 2, 2, "getScalingAdded3"); }
int script_scaling4(Variable* a) { return Placement(a, 3, 2, "getScalingAdded4"); }
