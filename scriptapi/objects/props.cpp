#include "scriptapi/objects/props.h"

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

constexpr float kNotFound = 100000.0f;

// The prop takes the character's tree when its own has exactly one bone.
bool TakeTree(QEL* q, int prop, int wo) {
  CTree* own = q->WorldTrees[prop];
  if (!own || own->NbEntries() != 1) return false;
  q->WorldTrees[prop] = q->WorldTrees[wo];
  return true;
}

void Bind(CVertex& v, unsigned short a, unsigned short b, const CRGBA& weights) {
  const unsigned short ids[4] = {a, b, 0, 0};
  SetBoneIndices(v, ids);
  v.Diffuse = weights;
}

CRGBA FullWeight() {
  CRGBA w;
  w.Init(1, 0, 0, 0);
  return w;
}

// Character vertices marked 1 inside the box (strictly) or all of them.
void Mark(CObject3D* character, bool all, const CVector& lo, const CVector& hi, bool world) {
  for (int k = 0; k < character->nVertices; ++k) {
    const CVector& p = world ? character->Vertices[k].Calc : character->Vertices[k].Stok;
    character->Vertices[k].tag =
        all || (lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z) ? 1 : 0;
  }
}

// Each prop vertex takes the bones of the nearest qualifying marked character vertex.
void Nearest(CObject3D* prop, const CObject3D* character, bool noNormal, bool world) {
  for (int i = 0; i < prop->nVertices; ++i) {
    CVertex& P = prop->Vertices[i];
    const CVector& pp = world ? P.Calc : P.Stok;
    const CVector& pn = world ? P.NormCalc : P.Norm;
    float best = kNotFound;
    int found = -1;
    for (int k = 0; k < character->nVertices; ++k) {
      const CVertex& C = character->Vertices[k];
      if (C.tag == 0) continue;
      const CVector d = pp - (world ? C.Calc : C.Stok);
      const float s = d.dot(pn);
      if (!noNormal && !(prop->Status == 0 ? s > 0 : s < 0)) continue;
      const float d2 = d.dot(d);
      if (d2 < best) {
        best = d2;
        found = k;
      }
    }
    if (found < 0) {
      Bind(P, 0, 0, FullWeight());
      continue;
    }
    unsigned short ids[4];
    GetBoneIndices(character->Vertices[found], ids);
    SetBoneIndices(P, ids);
    P.Diffuse = character->Vertices[found].Diffuse;
  }
}

void PlaceMatrices(const CVector& coo, const CVector& rot, CMatrix* R, CMatrix* M) {
  R->Id();
  R->RotationDegre(rot.x, rot.y, rot.z);
  *M = *R;
  M->Translation(coo.x, coo.y, coo.z);
}

// World positions and normals of the placed prop.
void PlaceProp(CObject3D* prop, const CMatrix& R, const CMatrix& M) {
  for (int k = 0; k < prop->nVertices; ++k) {
    prop->Vertices[k].Calc = prop->Vertices[k].Stok * M;
    prop->Vertices[k].NormCalc = prop->Vertices[k].Norm * R;
  }
}

// The prop's skinned buffer from a copy carrying the placement; the prop's own
// position and rotation become (0, 0, 0).
void PlacedBuffer(QEL* q, int prop, const CMatrix& R, const CMatrix& M) {
  CObject3D* o = q->World[prop];
  CObject3D* copy = o->Duplicate2();
  if (copy) {
    for (int k = 0; k < copy->nVertices; ++k) {
      copy->Vertices[k].Stok = copy->Vertices[k].Stok * M;
      copy->Vertices[k].Norm = copy->Vertices[k].Norm * R;
    }
    for (int f = 0; f < copy->nFaces; ++f) copy->Faces[f].Norm = copy->Faces[f].Norm * R;
    q->CalculateBonesDrawingVertexBuffer(prop, copy);
    DeleteObject(copy);
  }
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
}

// The bone of the pivot nearest to p (pivots through C when given), -1 when none
// lies within the bound; missing ids are skipped.
int NearestBone(CTree* tree, const CVector& p, const CMatrix* C) {
  std::vector<CNode*> bones(TREE_MAX_IDS, nullptr);
  const int n = tree->Bones(bones.data());
  float best = kNotFound;
  int found = -1;
  for (int id = 0; id < n; ++id) {
    const CNode* b = bones[size_t(id)];
    if (!b) continue;
    const CVector pivot = C ? b->Pivot * *C : b->Pivot;
    const float d2 = (pivot - p).dot(pivot - p);
    if (d2 < best) {
      best = d2;
      found = id;
    }
  }
  return found;
}

void BindAll(CObject3D* prop, int bone) {
  for (int k = 0; k < prop->nVertices; ++k) {
    const unsigned short b = static_cast<unsigned short>(bone < 0 ? 0 : bone);
    Bind(prop->Vertices[k], b, bone < 0 ? 0 : b, FullWeight());
  }
}

CVector Centroid(const CObject3D* o, bool world) {
  CVector sum = {0, 0, 0};
  for (int k = 0; k < o->nVertices; ++k) sum = sum + (world ? o->Vertices[k].Calc : o->Vertices[k].Stok);
  return o->nVertices > 0 ? sum * (1.0f / float(o->nVertices)) : sum;
}

// Both objects checked, with their trees (and affect against the character's bones).
int Check(Variable* args, bool node, int affectArg, const char* name) {
  const int prop = ArgInt(args, 0), wo = ArgInt(args, 1);
  if (!WorldIndexOk(ActualScene, prop, name) || !WorldIndexOk(ActualScene, wo, name)) return 0;
  CTree* own = ActualScene->WorldTrees[prop];
  CTree* character = ActualScene->WorldTrees[wo];
  if (!own || !own->Root || !character || !character->Root || !ActualScene->World[prop] || !ActualScene->World[wo]) {
    ScriptRefuse(name, kScriptNotBonesTree);
    return -1;
  }
  if (node) {
    const int affect = ArgInt(args, affectArg), count = character->NbEntries();
    if (affect >= count) {
      ScriptRefuseOverbounds(name, affect, count);
      return -1;
    }
  }
  return 1;
}

int Front(Variable* args, int all, bool noNormal, const char* name) {
  const int ok = Check(args, false, 0, name);
  if (ok != 1) return ok;
  PropTree(ArgInt(args, 0), ArgInt(args, 1), all, noNormal);
  return 0;
}

int PlacedFront(Variable* args, int all, bool noNormal, const char* name) {
  const int ok = Check(args, false, 0, name);
  if (ok != 1) return ok;
  const float* coo = ArgVector(args, 2, name);
  const float* rot = coo ? ArgVector(args, 3, name) : nullptr;
  if (!rot) return 0;
  Placed(ArgInt(args, 0), ArgInt(args, 1), CVector{coo[0], coo[1], coo[2]}, CVector{rot[0], rot[1], rot[2]}, all,
         noNormal);
  return 0;
}

}  // namespace

void PropTree(int prop, int wo, int all, bool noNormal) {
  QEL* q = ActualScene;
  if (!TakeTree(q, prop, wo)) return;
  CObject3D* p = q->World[prop];
  CObject3D* c = q->World[wo];
  CVector lo, hi;
  Box(p, lo, hi);
  Mark(c, all != 0, lo, hi, false);
  Nearest(p, c, noNormal, false);
  q->CalculateBonesDrawingVertexBuffer(prop);
}

void Placed(int prop, int wo, const CVector& coo, const CVector& rot, int all, bool noNormal) {
  QEL* q = ActualScene;
  CMatrix R, M;
  PlaceMatrices(coo, rot, &R, &M);
  if (!TakeTree(q, prop, wo)) return;
  CObject3D* p = q->World[prop];
  CObject3D* c = q->World[wo];
  PlaceProp(p, R, M);
  c->Calculate();
  CVector lo = {kNotFound, kNotFound, kNotFound}, hi = {-kNotFound, -kNotFound, -kNotFound};
  for (int k = 0; k < p->nVertices; ++k) {
    const CVector& w = p->Vertices[k].Calc;
    lo = CVector{w.x < lo.x ? w.x : lo.x, w.y < lo.y ? w.y : lo.y, w.z < lo.z ? w.z : lo.z};
    hi = CVector{w.x > hi.x ? w.x : hi.x, w.y > hi.y ? w.y : hi.y, w.z > hi.z ? w.z : hi.z};
  }
  Mark(c, all != 0, lo, hi, true);
  Nearest(p, c, noNormal, true);
  PlacedBuffer(q, prop, R, M);
}

void PropTreeNode(int prop, int wo, int affect) {
  QEL* q = ActualScene;
  if (!TakeTree(q, prop, wo)) return;
  CObject3D* p = q->World[prop];
  const int bone = affect >= 0 ? affect : NearestBone(q->WorldTrees[wo], Centroid(p, false), nullptr);
  BindAll(p, bone);
  q->CalculateBonesDrawingVertexBuffer(prop);
}

void PlacedNode(int prop, int wo, const CVector& coo, const CVector& rot, int affect) {
  QEL* q = ActualScene;
  CMatrix R, M;
  PlaceMatrices(coo, rot, &R, &M);
  if (!TakeTree(q, prop, wo)) return;
  CObject3D* p = q->World[prop];
  PlaceProp(p, R, M);
  const CObject3D* c = q->World[wo];
  CMatrix C;
  C.Id();
  C.RotationDegre(c->Rot.x, c->Rot.y, c->Rot.z);
  C.Translation(c->Coo.x, c->Coo.y, c->Coo.z);
  const int bone = affect >= 0 ? affect : NearestBone(q->WorldTrees[wo], Centroid(p, true), &C);
  BindAll(p, bone);
  PlacedBuffer(q, prop, R, M);
}

int script_create_tree_prop(Variable* args) { return Front(args, 0, false, "createPropBonesTree"); }
int script_create_tree_prop_full(Variable* args) { return Front(args, 1, false, "createPropFullBonesTree"); }
int script_create_tree_prop_norm(Variable* args) { return Front(args, 0, true, "createPropBonesTreeNoNorm"); }
int script_create_tree_prop_full_norm(Variable* args) { return Front(args, 1, true, "createPropFullBonesTreeNoNorm"); }
int script_create_tree_prop2(Variable* args) { return PlacedFront(args, 0, false, "createPropPlacedBonesTree"); }
int script_create_tree_prop2_full(Variable* args) {
  return PlacedFront(args, 1, false, "createPropPlacedFullBonesTree");
}
int script_create_tree_prop2_norm(Variable* args) {
  return PlacedFront(args, 0, true, "createPropPlacedBonesTreeNoNorm");
}
int script_create_tree_prop2_full_norm(Variable* args) {
  return PlacedFront(args, 1, true, "createPropPlacedFullBonesTreeNoNorm");
}

int script_create_tree_prop2_node(Variable* args) {
  static const char kName[] = "createPropNodeBonesTree";
  const int ok = Check(args, true, 2, kName);
  if (ok != 1) return ok;
  PropTreeNode(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2));
  return 0;
}

int script_create_tree_prop2_node_placed(Variable* args) {
  static const char kName[] = "createPropPlacedNodeBonesTree";
  const int ok = Check(args, true, 4, kName);
  if (ok != 1) return ok;
  const float* coo = ArgVector(args, 2, kName);
  const float* rot = coo ? ArgVector(args, 3, kName) : nullptr;
  if (!rot) return 0;
  PlacedNode(ArgInt(args, 0), ArgInt(args, 1), CVector{coo[0], coo[1], coo[2]}, CVector{rot[0], rot[1], rot[2]},
             ArgInt(args, 4));
  return 0;
}
