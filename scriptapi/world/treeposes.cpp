#include "scriptapi/world/treeposes.h"

#include <math.h>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"  // Required for: BuildBoneChain(), CalcMatricesAndLengths()
#include "render/api.h"                         // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/script_render.h"  // Required for: BlendMorphKeys()
#include "scriptapi/world/drawcallbacks.h"

namespace {

const char kShaderNotInitialized[] = "Shader not initialized.";
const int kTreeKeys = 1024;
// Tessellation passes of a diffuse point buffer, and the copy's vertex bound.
const int kDiffuseSteps = 8;
const int kDiffuseVertices = 250000;

QEL* Acting() { return ActualScene; }

int Count(int n) { return n < 0 ? 0 : n < SCENE_OBJECTS ? n : SCENE_OBJECTS; }

bool KeyOk(int k) { return k >= 0 && k < kTreeKeys; }

// The tree of the selected tree target, null when none is selected or the
// selection went stale.
CTree* TreeTarget() {
  const QEL* q = Acting();
  if (!DA_TreeWO || !q || DA_wo < 0 || DA_wo >= Count(q->nbWorld) || !q->World[DA_wo]) return nullptr;
  CTree* t = q->WorldTrees[DA_wo];
  return t && t->Root ? t : nullptr;
}

// The shader check, then the palette computed and loaded.
int LoadPalette(CTree* t, const char* array, const char* name) {
  if (DA_ns < 0) {
    ScriptRefuse(name, kShaderNotInitialized);
    return -1;
  }
  t->MatrixPalette();
  LoadTreePalette(t, array);
  return 0;
}

CNode* Bone(CTree* t, int id) {
  CNode* n = nullptr;
  t->GetNodeById(t->Root, &n, id);
  return n;
}

enum BoneEdit { kSet, kAdd, kGet };

int EditBone(Variable* args, CVector CNode::*field, BoneEdit edit, const char* name) {
  CTree* t = TreeTarget();
  if (!t) return 0;
  CNode* n = Bone(t, ArgInt(args, 0));
  if (!n) return 0;
  float* v = ArgVector(args, 1, name);
  if (!v) return -1;
  if (edit == kGet) {
    const CVector& c = n->*field;
    v[0] = c.x, v[1] = c.y, v[2] = c.z;
    return 0;
  }
  const CVector d{v[0], v[1], v[2]};
  n->*field = edit == kSet ? d : n->*field + d;
  return LoadPalette(t, "PALETTE", name);
}

int Interpolate(CTree* t, int k1, int k2, float t1, const char* array, const char* name) {
  t->InterpolateKeys(k1, k2, t1);
  return LoadPalette(t, array, name);
}

bool walking = false;

// The owner walk from bone b under parent; budget bounds the bones walked (a
// damaged tree may name one bone from several).
void Walk(int depth, CTree* t, CNode* b, const CMatrix& parent, int* budget) {
  if (!b || depth >= TREE_MAX_IDS || *budget <= 0) return;
  --*budget;
  CMatrix local;
  local.Id();
  local.Translation(-1.0f * b->Pivot);
  CMatrix f;
  f.Id();
  float script[16];
  ScriptMatrixFromCMatrix(script, f);
  const ScriptBound values[3] = {{SCRIPT_SHAPE_INT, depth, 0.0f, nullptr},
                                 {SCRIPT_SHAPE_INT, b->Id, 0.0f, nullptr},
                                 {SCRIPT_SHAPE_MATRIX, 0, 0.0f, script}};
  if (executematrixfunc) ScriptCallBound(executematrixfunc, values, 3, nullptr);
  CMatrixFromScriptMatrix(&f, script);
  local = local * f;
  local.Translation(b->Pivot);
  local.Translation(b->Translate);
  const CMatrix g = local * parent;
  if (t->Matrices && b->Id >= 0 && b->Id < t->MatrixCount) t->Matrices[b->Id] = g;
  for (int k = 0; k < b->NbChilds && k < NODE_CHILD_SLOTS; ++k)
    if (b->Childs[k] && b->Childs[k] != t->Root) Walk(depth + 1, t, b->Childs[k], g, budget);
}

CObject3D* Added(int n, const char* name) { return ScriptAddedObject(n, name); }

// The diffuse point buffer's object: four vertices at each vertex of the copy,
// mapped on a unit square, two faces each.
CObject3D* Quads(const CObject3D* copy) {
  CObject3D* q = new CObject3D;
  q->Init(4 * copy->nVertices, 2 * copy->nVertices);
  const CVector2 corners[4] = {{{0}, {0}}, {{1}, {0}}, {{1}, {1}}, {{0}, {1}}};
  for (int i = 0; i < copy->nVertices; ++i) {
    for (int k = 0; k < 4; ++k) {
      CVertex& v = q->Vertices[4 * i + k];
      v.Stok = copy->Vertices[i].Stok;
      v.Diffuse = copy->Vertices[i].Diffuse;
      v.Map = corners[k];
    }
    q->Faces[2 * i].Init(4 * i, 4 * i + 1, 4 * i + 2);
    q->Faces[2 * i + 1].Init(4 * i, 4 * i + 2, 4 * i + 3);
  }
  q->SetFaces();
  return q;
}

// The texel of a mapping value on a side of n texels, wrapped into it; false
// when the value is not a number or its texel leaves the range of int.
bool Texel(float u, int n, int* x) {
  if (!(u > -2.0e9f && u < 2.0e9f)) return false;
  if (u < 0) u = u - (truncf(u) - 1.0f);
  const float t = truncf(static_cast<float>(n) * u);
  if (!(t >= 0.0f && t < 2.0e9f)) return false;
  *x = static_cast<int>(t) % n;
  return true;
}

}  // namespace

CRGBA GetColorTexture(int t, CVector2 uv) {
  CRGBA c;
  c.Init(0, 0, 0, 0);
  const QEL* q = Acting();
  if (!q || t < 0 || t >= SCENE_SLOTS) return c;
  const TextureSlot& s = q->Textures[t];
  if (!s.Present || !s.Pixels || s.Width <= 0 || s.Height <= 0) return c;
  int x = 0, y = 0;
  // A mapping that is not a number, or runs out of int, reads texel (0, 0).
  if (!Texel(uv.x, s.Width, &x) || !Texel(uv.y, s.Height, &y)) x = y = 0;
  const unsigned char* p = s.Pixels + 4 * (static_cast<long long>(y) * s.Width + x);
  const float k = 0.003921569f;
  c.Init(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
  return c;
}

int script_draw_treeset(Variable* args) {
  CTree* t = TreeTarget();
  if (!t) return 0;
  const int k1 = ArgInt(args, 0), k2 = ArgInt(args, 1);
  const bool ok = KeyOk(k1) && KeyOk(k2);
  return Interpolate(t, ok ? k1 : 0, ok ? k2 : 0, ok ? ArgFloat(args, 2) : 0.0f, "PALETTE",
                     "drawTreeInterpolateKeys");
}

int script_draw_treesettwo(Variable* args) {
  const char* name = "drawTreeInterpolateTwoKeys";
  CTree* t = TreeTarget();
  if (!t) return 0;
  const int keys[4] = {ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 3), ArgInt(args, 4)};
  for (int k : keys)
    if (!KeyOk(k)) {
      ScriptRefuseOverbounds(name, k, kTreeKeys);
      return -1;
    }
  t->InterpolateKeysTwoAnim(keys[0], keys[1], ArgFloat(args, 2), keys[2], keys[3], ArgFloat(args, 5),
                            ArgFloat(args, 6));
  return LoadPalette(t, "PALETTE", name);
}

int script_draw_treeset_name(Variable* args) {
  const char* name = "drawTreeInterpolateKeysName";
  CTree* t = TreeTarget();
  if (!t) return 0;
  const int k1 = ArgInt(args, 1), k2 = ArgInt(args, 2);
  for (int k : {k1, k2})
    if (!KeyOk(k)) {
      ScriptRefuseOverbounds(name, k, kTreeKeys);
      return -1;
    }
  return Interpolate(t, k1, k2, ArgFloat(args, 3), ArgText(args, 0), name);
}

int script_draw_treeset_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kSet, "drawTreeSetEulers");
}
int script_draw_treeget_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kGet, "drawTreeGetEulers");
}
int script_draw_treeadd_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kAdd, "drawTreeAddEulers");
}
int script_draw_treeset_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kSet, "drawTreeSetTranslate");
}
int script_draw_treeget_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kGet, "drawTreeGetTranslate");
}
int script_draw_treeadd_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kAdd, "drawTreeAddTranslate");
}

int script_drawtree_orientation_eulers_bones(Variable* args) {
  const char* name = "drawTreeGetRotationPivotBone";
  if (!DA_TreeWO) return 0;
  if (!ScriptWorldObject(DA_wo, name)) return 0;
  CTree* t = TreeTarget();
  if (!t) return 0;
  const int pivot = ArgInt(args, 0);
  if (!t->Matrices || pivot < 0 || pivot >= t->MatrixCount) {
    ScriptRefuseOverbounds(name, pivot, t->Matrices ? t->MatrixCount : 0);
    return -1;
  }
  float* p = ArgVector(args, 1, name);
  if (!p) return -1;
  const CMatrix m = t->Matrices[pivot] * DA_mat;
  float x = 0, y = 0, z = 0;
  m.Eulers(&x, &y, &z);
  p[0] = x * 57.295776f, p[1] = y * 57.295776f, p[2] = z * 57.295776f;
  return 0;
}

int script_drawtree_get_xyz_pivot(Variable* args) {
  const char* name = "drawTreeGetPositionPivotBone";
  if (!DA_TreeWO) return 0;
  if (!ScriptWorldObject(DA_wo, name)) return 0;
  CTree* t = TreeTarget();
  if (!t) return 0;
  const int pivot = ArgInt(args, 0);
  CNode* b = Bone(t, pivot);
  if (!b || BuildBoneChain(b, t->Root) == 0) {
    ScriptRefuseOverbounds(name, pivot, t->NbEntries());
    return -1;
  }
  float* p = ArgVector(args, 1, name);
  if (!p) return -1;
  CalcMatricesAndLengths();
  const CVector at = positions[0] * DA_mat;
  p[0] = at.x, p[1] = at.y, p[2] = at.z;
  return 0;
}

int script_draw_treeowner(Variable* args) {
  const char* name = "drawTreeOwnerMatrix";
  CTree* t = TreeTarget();
  // With an error pending the walk's function would stop at once and take the
  // report over: nothing is walked.
  if (!t || walking || SCRIPT_RUNTIME_ERROR) return 0;
  Fonction* f = ScriptFunctionByName(ArgText(args, 0));
  float probe[16] = {};
  const ScriptBound shape[3] = {{SCRIPT_SHAPE_INT, 0, 0.0f, nullptr},
                                {SCRIPT_SHAPE_INT, 0, 0.0f, nullptr},
                                {SCRIPT_SHAPE_MATRIX, 0, 0.0f, probe}};
  if (!ScriptFunctionTakes(f, shape, 3)) {
    executematrixfunc = nullptr;
    const bool pending = SCRIPT_RUNTIME_ERROR != nullptr;
    ScriptRefuse(name, kScriptNotReferenced);
    return pending ? 0 : -1;
  }
  executematrixfunc = f;
  // The palette sized for every bone, then each one placed by the walk.
  t->MatrixPalette();
  walking = true;
  int budget = TREE_MAX_IDS;
  Walk(0, t, t->Root, DA_mat, &budget);
  walking = false;
  if (DA_ns < 0) {
    ScriptRefuse(name, kShaderNotInitialized);
    return -1;
  }
  LoadTreePalette(t, "PALETTE");
  return 0;
}

int script_draw_morphset(Variable* args) {
  QEL* q = Acting();
  if (DA_CloneWO || DA_CloneEdgesWO || DA_TreeWO || DA_WorldWO || !q) return 0;
  if (DA_wo < 0 || DA_wo >= Count(q->nbAdded)) return 0;
  const CObject3D* o = q->Added[DA_wo];
  if (!o || o->nKeys <= 0) return 0;
  const int k1 = ArgInt(args, 0), k2 = ArgInt(args, 1);
  const float t = ArgFloat(args, 2);
  if (q->SuperRendu) {
    const int n = o->nKeys;
    auto clamp = [n](int k) { return k < 0 ? 0 : k >= n ? n - 1 : k; };
    for (CVertexBuffer* vb : {q->AddedEdgesVB[DA_wo], q->AddedVB[DA_wo]}) {
      if (!vb) continue;
      vb->stream_a = clamp(k1);
      vb->stream_b = clamp(k2);
      vb->interpolant = t;
    }
    return 0;
  }
  BlendMorphKeys(q, DA_wo, k1, k2, t, 1.0f, false);
  return 0;
}

int script_create_vb_diffuse(Variable* args) {
  const char* name = "drawCreateVertexBufferDiffuse";
  const int n = ArgInt(args, 0), step = ArgInt(args, 1);
  CObject3D* o = Added(n, name);
  if (!o) return 0;
  const long long passes = step < 0 ? -static_cast<long long>(step) : step;
  if (passes > kDiffuseSteps) {
    ScriptRefuseOverbounds(name, step, kDiffuseSteps);
    return 0;
  }
  const float d = 0.5f * (step > 0 ? o->CalculateAverageFaceLength() : o->CalculateLargestFaceLength());
  CObject3D* copy = o->Duplicate2();
  if (!copy) return 0;
  for (long long k = 0; k < passes; ++k) {
    if (copy->nVertices > kDiffuseVertices / 4) {
      Logg("script", "drawCreateVertexBufferDiffuse: the copy is tessellated no further (250,000 vertices)");
      break;
    }
    CObject3D* finer = copy->TesselateLength2(d);
    if (!finer) break;
    DeleteObject(copy);
    copy = finer;
  }
  for (int f = 0; f < copy->nFaces; ++f) {
    const CFace& face = copy->Faces[f];
    for (int v : {face.v0, face.v1, face.v2})
      if (v >= 0 && v < copy->nVertices) copy->Vertices[v].Diffuse = GetColorTexture(face.nT, copy->Vertices[v].Map);
  }
  CObject3D* quads = Quads(copy);
  DeleteObject(copy);
  QEL* q = Acting();
  ReleaseVertexBuffer(q->AddedDiffuseVB[n]);
  CVertexBuffer* vb = new CVertexBuffer;
  vb->api = &Render;
  vb->CreateFrom2(quads, 0x200087);
  q->AddedDiffuseVB[n] = vb;
  DeleteObject(quads);
  return 0;
}

int script_free_vb_diffuse(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!Added(n, "drawFreeVertexBufferDiffuse")) return 0;
  ReleaseVertexBuffer(Acting()->AddedDiffuseVB[n]);
  return 0;
}
