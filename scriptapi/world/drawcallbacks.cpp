#include "scriptapi/world/drawcallbacks.h"

#include "foundation/globals.h"  // Required for: function_glow_draw, function_before_draw, function_after_draw, FOG_set
#include "foundation/runtime.h"  // Required for: PHYSIC_ITERATIONS and the other physics settings
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree
#include "render/api.h"                // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"  // Required for: FX_SHADOWOBJTREE
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES, popDataClones
#include "script/expression.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/drawtargets.h"  // Required for: VB_VOLUM, META
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/script_scenes.h"  // Required for: KeepCurrentLightmapList()
#include "scriptapi/world/camera.h"  // Required for: function_singleeye_draw
#include "scriptapi/world/clones.h"
#include "scriptapi/world/program.h"  // Required for: SETBACKGROUND
#include "scriptapi/world/text3d.h"   // Required for: VB_3DTEXT, VB_3DTEXTEDGES
#include "scriptapi/world/worldhooks.h"

int DA_wo = 0;
unsigned char DA_WorldWO = 0, DA_TreeWO = 0, DA_EdgesWO = 0, DA_EdgesWOnos = 0, DA_CloneWO = 0, DA_CloneEdgesWO = 0,
              DA_ActivatedDiffuse = 0;
int DA_CloneSecondary = -1;
int DA_ns = 0;
Fonction* DA_shader = nullptr;
CVector DA_coo = {0, 0, 0}, DA_rot = {0, 0, 0}, DA_scl = {0, 0, 0};
Fonction* executematrixfunc = nullptr;

namespace {

enum { kVolum = -666, k3DText = -777, k3DTextEdges = -778, k3DTextEdgesShort = -779, kMetaballs = -999 };

QEL* Acting() { return ActualScene; }

int Count(int n) { return n < 0 ? 0 : n < SCENE_OBJECTS ? n : SCENE_OBJECTS; }

CObject3D* WorldOf(const QEL* q, int n) {
  return q && n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr;
}
CObject3D* AddedOf(const QEL* q, int n) {
  return q && n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr;
}
int CloneCount(const QEL* q) {
  if (!q || q->nbClones < 0) return 0;
  return q->nbClones < SCENE_CLONES ? q->nbClones : SCENE_CLONES;
}

// A secondary scene that exists, or null (a slot outside the table counts as none).
SecondaryScene* Secondary(int scn) {
  if (scn < 0 || scn >= SECONDARY_SCENES) return nullptr;
  SecondaryScene* s = SCENES[scn];
  return s && s->scene ? s : nullptr;
}

// The selection of a new target: kind flags cleared, no shader, the acting scene.
void Select(int wo, unsigned char* kind) {
  DA_WorldWO = DA_TreeWO = DA_EdgesWO = DA_EdgesWOnos = DA_CloneWO = DA_CloneEdgesWO = DA_ActivatedDiffuse = 0;
  if (kind) *kind = 1;
  DA_wo = wo;
  DA_ns = -1;
  DA_CloneSecondary = -1;
}

int SelectAdded(Variable* args, unsigned char* kind, const char* name) {
  const int wo = ArgInt(args, 0);
  if (!AddedIndexOk(Acting(), wo, name)) return 0;
  Select(wo, kind);
  return 0;
}

int SelectWorld(Variable* args, unsigned char* kind, const char* name) {
  const int wo = ArgInt(args, 0);
  if (!WorldIndexOk(Acting(), wo, name)) return 0;
  Select(wo, kind);
  return 0;
}

void TakePlacement(const Clone& c) {
  DA_coo = c.Position;
  DA_rot = c.Rotation;
  DA_scl = c.Scale;
}

// A clone of the acting scene: refused outside the count with nothing changed;
// the number is kept before its object is tested.
int SelectClone(Variable* args, unsigned char* kind, const char* name) {
  const int wo = ArgInt(args, 0);
  const Clone* c = ScriptClone(wo, name);
  if (!c) return 0;
  DA_wo = wo;
  const QEL* q = Acting();
  const bool added = c->CloneKind > 1;
  if (added ? !AddedIndexOk(q, c->Source, name) : !WorldIndexOk(q, c->Source, name)) return 0;
  Select(wo, kind);
  TakePlacement(*c);
  return 0;
}

// The whole selection of a target of secondary scene scn, set before any test;
// the scene with its clone data brought in, or null when it does not exist.
SecondaryScene* SelectSecondary(Variable* args, unsigned char* kind) {
  Select(ArgInt(args, 1), kind);
  DA_CloneSecondary = ArgInt(args, 0);
  SecondaryScene* s = Secondary(DA_CloneSecondary);
  if (s) popDataClones(s);
  return s;
}

int SelectSecondaryClone(Variable* args, unsigned char* kind, const char* name) {
  const int wo = ArgInt(args, 1);
  SecondaryScene* s = SelectSecondary(args, kind);
  if (!s) return 0;
  if (wo < 0 || wo >= CloneCount(s->scene)) {
    ScriptRefuseOverbounds(name, wo, CloneCount(s->scene));
    return -1;
  }
  TakePlacement(s->scene->Clones[wo]);
  return 0;
}

int SelectSecondaryAdded(Variable* args, unsigned char* kind, const char* name) {
  const int wo = ArgInt(args, 1);
  SecondaryScene* s = SelectSecondary(args, kind);
  if (!s) return 0;
  const int count = Count(s->scene->nbAdded);
  if (wo < 0 || wo >= count) {
    ScriptRefuseOverbounds(name, wo, count);
    return -1;
  }
  if (const CObject3D* o = s->scene->Added[wo]) {
    DA_coo = o->Coo;
    DA_rot = o->Rot;
  }
  DA_scl = CVector{1, 1, 1};
  return 0;
}

int SetVector(Variable* args, CVector* v) {
  *v = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int SetVectorV(Variable* args, CVector* v, const char* name) {
  const float* p = ArgVector(args, 0, name);
  if (!p) return -1;
  *v = CVector{p[0], p[1], p[2]};
  return 0;
}

CMatrix Built() {
  CMatrix m;
  m.Id();
  m.Scaling(DA_scl);
  m.RotationDegre(DA_rot);
  m.Translation(DA_coo);
  return m;
}

int SetCallback(Variable* args, void** slot) {
  *slot = ScriptFunctionByName(ArgText(args, 0));
  return 0;
}

CVertexBuffer* ChosenEffect() { return DrawShaderEffect(); }

// One draw of vb: the matrix, the shader function, the slot's effect (as it
// stands after the function), the buffer.
void DrawBuffer(CVertexBuffer* vb) {
  if (!vb) return;
  Render.LoadWorldMatrix(DA_mat);
  if (DA_shader) DA_shader->intExecute(nullptr, nullptr);
  CVertexBuffer* fx = ChosenEffect();
  if (!fx) return;
  Render.SetEffect(fx);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
}

// The short form of an edge buffer: its sides without the caps.
void DrawShort(CVertexBuffer* edges) {
  if (!edges) return;
  const long long sides = 3LL * edges->edge_triangle_count;
  if (sides > 0 && sides <= edges->index_capacity) edges->index_count = static_cast<int>(sides);
  DrawBuffer(edges);
  edges->index_count = edges->index_capacity;
}

// Morph keys k1 and k2 (clamped to the object's keys) and t into vb.
void StoreKeys(CVertexBuffer* vb, const CObject3D* o, int k1, int k2, float t) {
  if (!vb) return;
  const int n = o->nKeys;
  auto clamp = [n](int k) { return n <= 0 || k < 0 ? 0 : k >= n ? n - 1 : k; };
  vb->stream_a = clamp(k1);
  vb->stream_b = clamp(k2);
  vb->interpolant = t;
}

// Clone DA_wo of q; the kinds are tested in the order 0, 1, 3, 2, each on the
// record as the draw before it left it.
void DrawClone(QEL* q, bool edges) {
  auto clone = [&]() -> const Clone* { return DA_wo >= 0 && DA_wo < CloneCount(q) ? &q->Clones[DA_wo] : nullptr; };
  const Clone* c = clone();
  if (c && c->CloneKind == 0) {
    const int o = c->Source;
    CTree* tree = WorldOf(q, o) ? q->WorldTrees[o] : nullptr;
    if (tree && tree->Root) {
      tree->InterpolateKeys(c->Key1, c->Key2, c->Interpolation);
      tree->MatrixPalette();
      LoadTreePalette(tree, "PALETTE");
      DrawBuffer(edges ? q->WorldEdgesVB[o] : q->WorldVB[o]);
    }
  }
  c = clone();
  if (c && c->CloneKind == 1) {
    if (const CObject3D* o = WorldOf(q, c->Source)) {
      CVertexBuffer* vb = edges ? q->WorldEdgesVB[c->Source] : q->WorldVB[c->Source];
      StoreKeys(vb, o, c->Key1, c->Key2, c->Interpolation);
      DrawBuffer(vb);
    }
  }
  c = clone();
  if (c && c->CloneKind == 3) {
    if (const CObject3D* o = AddedOf(q, c->Source)) {
      CVertexBuffer* vb = edges ? q->AddedEdgesVB[c->Source] : q->AddedVB[c->Source];
      StoreKeys(vb, o, c->Key1, c->Key2, c->Interpolation);
      DrawBuffer(vb);
    }
  }
  c = clone();
  if (c && c->CloneKind == 2 && AddedOf(q, c->Source))
    DrawBuffer(edges ? q->AddedEdgesVB[c->Source] : q->AddedVB[c->Source]);
}

// The skinned buffer and the edge buffer of a tree target, made at its first draw.
void MakeTreeBuffers(QEL* q, int wo) {
  if (q->WorldVB[wo]) return;
  CObject3D* o = q->World[wo];
  q->WorldVB[wo] = Render.CreateMultiGroupFrom(o, 0x808D);
  if (CVertexBuffer* vb = q->WorldVB[wo])
    if (CVertexBuffer* skin = q->currentBump2Effect()) vb->CloneVertexProgram(skin);
  if (q->WorldEdgesVB[wo] || o->nVertices <= 0 || o->nFaces <= 0) return;
  CVertexBuffer* edges = new CVertexBuffer;
  edges->api = &Render;
  edges->CreateDegeneratedEdgesDynamicMerged(o, 0x900D);
  if (!edges->initialised || edges->vertex_count <= 0) {
    DELETEVERTEXBUFFER(edges);
    return;
  }
  if (CVertexBuffer* fx = q->SceneEffects[FX_SHADOWOBJTREE]) edges->CloneVertexProgram(fx);
  q->WorldEdgesVB[wo] = edges;
}

int Draw() {
  QEL* q = Acting();
  if (!q || !ChosenEffect()) return 0;
  Render.SetEffectContext(nullptr);
  if (DA_CloneWO || DA_CloneEdgesWO) {
    const bool edges = DA_CloneEdgesWO != 0;
    if (DA_CloneSecondary == -1) {
      DrawClone(q, edges);
      return 0;
    }
    SecondaryScene* s = Secondary(DA_CloneSecondary);
    if (!s) return -1;
    popDataClones(s);
    KeepCurrentLightmapList();
    Render.SetTextureContainer(s->textures);
    Render.SetLightmapContainer(s->lightmaps);
    Render.lightmaps = s->lightmapList;
    DrawClone(s->scene, edges);
    if (SCRIPT_WORLD_HOOKS.DefaultContainers) SCRIPT_WORLD_HOOKS.DefaultContainers();
    return 0;
  }
  if (DA_EdgesWOnos) {
    if (AddedOf(q, DA_wo)) DrawShort(q->AddedEdgesVB[DA_wo]);
    return 0;
  }
  if (DA_EdgesWO) {
    if (AddedOf(q, DA_wo)) DrawBuffer(q->AddedEdgesVB[DA_wo]);
    return 0;
  }
  if (DA_WorldWO) {
    if (WorldOf(q, DA_wo)) DrawBuffer(q->WorldLightingMode[DA_wo] ? q->WorldVB[DA_wo] : q->WorldDynamicVB[DA_wo]);
    return 0;
  }
  if (DA_TreeWO) {
    CTree* tree = WorldOf(q, DA_wo) ? q->WorldTrees[DA_wo] : nullptr;
    if (!tree || tree->Applied != 1) return 0;
    MakeTreeBuffers(q, DA_wo);
    DrawBuffer(q->WorldVB[DA_wo]);
    return 0;
  }
  switch (DA_wo) {
    case kMetaballs:
      DrawBuffer(META.VB);
      return 0;
    case k3DTextEdgesShort:
      DrawShort(VB_3DTEXTEDGES);
      return 0;
    case k3DTextEdges:
      DrawBuffer(VB_3DTEXTEDGES);
      return 0;
    case k3DText:
      DrawBuffer(VB_3DTEXT);
      return 0;
    case kVolum:
      DrawBuffer(VB_VOLUM);
      return 0;
    default:
      break;
  }
  const CObject3D* o = AddedOf(q, DA_wo);
  if (!o) return 0;
  CVertexBuffer* vb = q->AddedVB[DA_wo];
  if (o->nKeys > 0 && vb)
    if (CVertexBuffer* fx = ChosenEffect()) fx->setFloat("Interpolant", vb->interpolant);
  DrawBuffer(DA_ActivatedDiffuse ? q->AddedDiffuseVB[DA_wo] : vb);
  return 0;
}

// The scene's own draw of added object n, for light nlight.
int DrawThroughScene(Variable* args, bool extended, const char* name) {
  QEL* q = Acting();
  const int n = ArgInt(args, 0), nlight = ArgInt(args, 1);
  CObject3D* o = ScriptAddedObject(n, name);
  if (!o) return 0;
  const unsigned char shadowsOnly = q->addedShadowToggle[n];
  q->addedShadowToggle[n] = 0;
  q->lightPass = nlight;
  if (o->Env) q->drawingStage = nlight == 1 ? 1 : nlight >= 2 ? 2 : q->drawingStage;
  if (o->Flags != 512) {
    CMatrix m;
    m.Id();
    m.RotationDegre(o->Rot);
    m.Translation(o->Coo);
    m.RotationDegre(q->placementRotation);
    m.Translation(q->placementTranslation);
    m.Mul(q->placementMatrix);
    o->M = m;
  }
  const CMatrix world = o->M;
  if (extended)
    q->DrawAddedExt(n, -666, world.Translation(), world, Render.reflection, -1, -1, 0, nullptr, q);
  else
    q->DrawAdded(n, world.Translation(), world, Render.reflection, -1, -1, 0, 0, q);
  q->lightPass = -1;
  q->drawingStage = 0;
  q->addedShadowToggle[n] = shadowsOnly;
  return 0;
}

bool drawing = false;

}  // namespace

void LoadTreePalette(CTree* tree, const char* array) {
  CVertexBuffer* fx = DrawShaderEffect();
  if (!fx || !tree->Matrices) return;
  const int n = tree->NbEntries() < tree->MatrixCount ? tree->NbEntries() : tree->MatrixCount;
  for (int i = 0; i < n; ++i) fx->setMatrixArrayElement(array, i, tree->Matrices[i] * DA_mat);
}

CVertexBuffer* DrawShaderEffect() {
  const QEL* q = ActualScene;
  if (!q || DA_ns < 0 || DA_ns >= SCENE_SCRIPT_SHADERS) return nullptr;
  return q->ScriptShaders[DA_ns];
}

void ForgetDrawFunctions() {
  function_glow_draw = function_before_draw = function_after_draw = nullptr;
  function_singleeye_draw = nullptr;
  DA_shader = nullptr;
  executematrixfunc = nullptr;
}

int script_set_draw_func2(Variable* args) { return SetCallback(args, &function_before_draw); }
int script_set_draw_func(Variable* args) { return SetCallback(args, &function_after_draw); }
int script_set_draw_glow_func(Variable* args) { return SetCallback(args, &function_glow_draw); }

int script_draw_reflection(Variable* args) {
  Fonction* f = ScriptFunctionByName(ArgText(args, 0));
  if (f && Acting()) Acting()->reflectionHook = f;
  return 0;
}

int script_reset_draw_func(Variable*) {
  function_glow_draw = function_before_draw = function_after_draw = nullptr;
  if (Acting()) Acting()->reflectionHook = nullptr;
  return 0;
}

int script_reset_settings(Variable*) {
  function_glow_draw = function_before_draw = function_after_draw = nullptr;
  if (SCRIPT_WORLD_HOOKS.ResetBrush) SCRIPT_WORLD_HOOKS.ResetBrush();
  if (SCRIPT_WORLD_HOOKS.ResetGlow) SCRIPT_WORLD_HOOKS.ResetGlow();
  PHYSIC_ITERATIONS = 10;
  CONSTANT_STATIC_VELOCITY = 0.03f;
  CONSTANT_STATIC_TORQUE = 0.03f;
  PhysicMultithreadToggle = 1;
  SETBACKGROUND = -1;
  FOG_set = 0;
  return 0;
}

int script_draw_added_setwo(Variable* args) { return SelectAdded(args, nullptr, "drawAddedSetWO"); }
int script_draw_added_setwo_diffuse(Variable* args) {
  return SelectAdded(args, &DA_ActivatedDiffuse, "drawAddedSetDiffuseWO");
}
int script_draw_added_setwo_edges(Variable* args) { return SelectAdded(args, &DA_EdgesWO, "drawAddedSetWOEdges"); }
int script_draw_added_setwo_edges_nos(Variable* args) {
  return SelectAdded(args, &DA_EdgesWOnos, "drawAddedSetWOEdgesSimple");
}
int script_draw_added_setwo_tree(Variable* args) { return SelectWorld(args, &DA_TreeWO, "drawAddedSetWOTree"); }
int script_draw_added_setwo_world(Variable* args) { return SelectWorld(args, &DA_WorldWO, "drawWorldSetWO"); }

int script_draw_added_setvolum(Variable*) {
  Select(kVolum, nullptr);
  return 0;
}
int script_draw_added_set3dtext(Variable*) {
  Select(k3DText, nullptr);
  return 0;
}
int script_draw_added_set3dtextedges(Variable* args) {
  Select(ArgInt(args, 0) == 0 ? k3DTextEdges : k3DTextEdgesShort, nullptr);
  return 0;
}
int script_draw_added_setmeta(Variable*) {
  Select(kMetaballs, nullptr);
  return 0;
}

int script_draw_added_setclone(Variable* args) { return SelectClone(args, &DA_CloneWO, "drawCloneSetWO"); }
int script_draw_added_setcloneedges(Variable* args) {
  return SelectClone(args, &DA_CloneEdgesWO, "drawCloneEdgesSetWO");
}
int script_draw_added_secondary_setclone(Variable* args) {
  return SelectSecondaryClone(args, &DA_CloneWO, "drawSecondaryCloneSetWO");
}
int script_draw_added_secondary_setcloneedges(Variable* args) {
  return SelectSecondaryClone(args, &DA_CloneEdgesWO, "drawSecondaryCloneEdgesSetWO");
}
int script_draw_added_secondary_setadded(Variable* args) {
  return SelectSecondaryAdded(args, nullptr, "drawSecondaryAddedSetWO");
}
int script_draw_added_secondary_setaddededges(Variable* args) {
  return SelectSecondaryAdded(args, &DA_EdgesWO, "drawSecondaryAddedEdgesSetWO");
}

int script_draw_added_setcoo(Variable* args) { return SetVector(args, &DA_coo); }
int script_draw_added_setcoo_(Variable* args) { return SetVectorV(args, &DA_coo, "drawAddedSetPositionV"); }
int script_draw_added_setscl(Variable* args) { return SetVector(args, &DA_scl); }
int script_draw_added_setscl_(Variable* args) { return SetVectorV(args, &DA_scl, "drawAddedSetScaleV"); }
int script_draw_added_setrot(Variable* args) { return SetVector(args, &DA_rot); }
int script_draw_added_setrot_(Variable* args) { return SetVectorV(args, &DA_rot, "drawAddedSetRotationV"); }

int script_draw_added_setmat(Variable* args) {
  const float* m = ArgMatrix(args, 0, "drawAddedSetMatrix");
  if (!m) return -1;
  CMatrixFromScriptMatrix(&DA_mat, m);
  return 0;
}

int script_draw_added_calcmat(Variable*) {
  DA_mat = Built();
  return 0;
}

int script_draw_added_calcmat_second(Variable* args) {
  const float* s = ArgMatrix(args, 0, "drawAddedCalculateMatrixSecondary");
  if (!s) return -1;
  CMatrix m;
  CMatrixFromScriptMatrix(&m, s);
  DA_mat = Built() * m;
  return 0;
}

int script_draw_added_propmatrix(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "drawAddedPropMatrix");
  if (!o) return 0;
  DA_mat = o->Physic.ActualMatrix();
  return 0;
}

int script_draw_added_animmatrix(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "drawAddedAnimMatrix");
  if (!o) return 0;
  DA_mat = o->M;
  return 0;
}

int script_draw_world_animmatrix(Variable* args) {
  const CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "drawWorldAnimMatrix");
  if (!o) return 0;
  DA_mat = o->M;
  return 0;
}

int script_draw_added_getanimmat(Variable* args) {
  const char* name = "getMatrixAnimAdded";
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  if (!o) return 0;
  float* m = ArgMatrix(args, 1, name);
  if (!m) return -1;
  ScriptMatrixFromCMatrix(m, o->M);
  return 0;
}

int script_draw_added_setshader(Variable* args) {
  const int ns = ArgInt(args, 0);
  if (ns < 0 || ns >= SCENE_SCRIPT_SHADERS) return -1;
  if (!Acting() || !Acting()->ScriptShaders[ns]) return 0;
  DA_shader = ScriptFunctionByName(ArgText(args, 1));
  DA_ns = ns;
  return 0;
}

int script_draw_added_setshader2(Variable* args) {
  const int ns = ArgInt(args, 0);
  if (ns < 0 || ns >= SCENE_SCRIPT_SHADERS) return -1;
  if (!Acting() || !Acting()->ScriptShaders[ns]) return 0;
  Fonction* f = ScriptFunctionByReference(ArgInt(args, 1));
  if (!f) {
    const bool pending = SCRIPT_RUNTIME_ERROR != nullptr;
    ScriptRefuse("drawAddedSetShaderPtr", kScriptNotReferenced);
    return pending ? 0 : -1;
  }
  DA_shader = f;
  DA_ns = ns;
  return 0;
}

int script_draw_added_draw(Variable*) {
  // With an error pending the shader function would stop before its first
  // operation and take the report over: nothing is drawn.
  if (drawing || SCRIPT_RUNTIME_ERROR) return 0;
  drawing = true;
  const int r = Draw();
  drawing = false;
  return r;
}

int script_draw_added_drawshd(Variable* args) {
  QEL* q = Acting();
  if (DA_CloneWO || DA_CloneEdgesWO || DA_TreeWO || DA_WorldWO || !AddedOf(q, DA_wo)) return 0;
  q->DrawAddedShadowVolume(DA_wo, ArgInt(args, 0), DA_mat);
  return 0;
}

float script_draw_added_int(Variable*) {
  if (DA_CloneWO || DA_CloneEdgesWO || DA_TreeWO || DA_wo < 0) return 0.0f;
  const QEL* q = Acting();
  const CVertexBuffer* vb = AddedOf(q, DA_wo) ? q->AddedVB[DA_wo] : nullptr;
  return vb ? vb->interpolant : 0.0f;
}

int script_draw_added_get_type(Variable*) {
  if (!DA_CloneWO && !DA_CloneEdgesWO) return -1;
  const QEL* q = Acting();
  if (DA_CloneSecondary != -1) {
    const SecondaryScene* s = Secondary(DA_CloneSecondary);
    q = s ? s->scene : nullptr;
  }
  if (!q || DA_wo < 0 || DA_wo >= CloneCount(q)) return -1;
  return q->Clones[DA_wo].CloneKind;
}

int script_draw_added_is_morph(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "drawAddedIsMorph");
  return o && o->nKeys > 0 ? 1 : 0;
}

int script_draw_added_is_envmapping(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "drawAddedIsEnvMapping");
  return o ? o->Env : 0;
}

int script_is_added_envmapping(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "isAddedEnvMapping");
  return o ? o->Env : 0;
}

int script_draw_added_is_glass(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "drawAddedIsGlass");
  return o && (o->Behaviour & 7) == 4 ? 1 : 0;
}

int script_draw_world_is_morph(Variable* args) {
  const CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "drawWorldIsMorph");
  return o && o->nKeys > 0 ? 1 : 0;
}

int script_draw_world_is_tree(Variable* args) {
  const int wo = ArgInt(args, 0);
  if (!ScriptWorldObject(wo, "drawWorldIsTree")) return 0;
  return Acting()->WorldTrees[wo] ? 1 : 0;
}

int script_draw_added(Variable* args) { return DrawThroughScene(args, false, "drawAdded"); }
int script_draw_added_ext(Variable* args) { return DrawThroughScene(args, true, "drawAddedExt"); }
