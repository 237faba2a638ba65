// Object calculation and matrices: the world positions and normals of an
// object from its placement, from a blend of two morph keys or from its bone
// tree, and the placement matrices of an added object for the script.
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"

namespace {

enum { kTreeKeys = 1024 };

enum Table { kWorld, kAdded };

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }


CObject3D* Object(int n, Table t, const char* name) {
  if (t == kWorld ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return nullptr;
  return t == kWorld ? ActualScene->World[n] : ActualScene->Added[n];
}

// v's palette matrix, or null for no bone or a bone past the palette.
const CMatrix* BoneMatrix(const CTree* tree, const CVertex& v) {
  const int bone = BoneIndex(v, 0);
  if (bone == 65535 || !tree->Matrices || bone >= tree->MatrixCount) return nullptr;
  return &tree->Matrices[bone];
}


// The tree posed between k1 and k2 at t, then each vertex by its bone and m;
// keys outside the tree's are refused and nothing is posed.
void PoseByTree(CObject3D* o, CTree* tree, const CMatrix& m, int k1, int k2, float t, const char* name) {
  for (int k : {k1, k2})
    if (k < 0 || k >= kTreeKeys) {
      ScriptRefuseOverbounds(name, k, kTreeKeys);
      return;
    }
  tree->InterpolateKeys(k1, k2, t);
  int count = 0;
  tree->GetNbEntries(tree->Root, &count);
  tree->MatrixPalette();
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const CMatrix* b = BoneMatrix(tree, v);
    v.Calc = (b ? v.Stok * *b : v.Stok) * m;
    v.NormCalc = TurnBy(b ? TurnBy(v.Norm, *b) : v.Norm, m);
  }
}

// Positions and normals blended between keys k1 and k2 at t, placed by m;
// keys outside the object's are refused and nothing is written.
void PoseByKeys(CObject3D* o, const CMatrix& m, int k1, int k2, float t, const char* name) {
  const int keys = KeyCount(o);
  for (int k : {k1, k2})
    if (k < 0 || k >= keys || !o->Keys[k]) {
      ScriptRefuseOverbounds(name, k, keys);
      return;
    }
  const CShortVertex* a = o->Keys[k1];
  const CShortVertex* b = o->Keys[k2];
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = a[i].Stok + (b[i].Stok - a[i].Stok) * t;
    const CVector n = a[i].Norm + (b[i].Norm - a[i].Norm) * t;
    o->Vertices[i].Calc = p * m;
    o->Vertices[i].NormCalc = TurnBy(n, m);
  }
}

// The tree (world objects) or morph calculation; the placement given when
// placed, else the object's own.
int TreeMorph(Variable* args, Table t, bool placed, const char* name) {
  const int n = ArgInt(args, 0);
  CObject3D* o = Object(n, t, name);
  if (!o || !o->Vertices) return 0;
  const int keys = placed ? 3 : 1;
  CMatrix m;
  if (placed) {
    const float* p = ArgVector(args, 1, name);
    const float* r = p ? ArgVector(args, 2, name) : nullptr;
    if (!r) return 0;
    m = PlacementMatrix(Get(p), Get(r));
  } else {
    m = PlacementMatrix(o->Coo, o->Rot);
  }
  const int k1 = ArgInt(args, keys), k2 = ArgInt(args, keys + 1);
  const float u = ArgFloat(args, keys + 2);
  CTree* tree = t == kWorld ? ActualScene->WorldTrees[n] : nullptr;
  if (tree && tree->Root) PoseByTree(o, tree, m, k1, k2, u, name);
  else if (KeyCount(o) <= 0) o->Calculate(&m, &m);
  else PoseByKeys(o, m, k1, k2, u, name);
  return 0;
}

int Matrix(Variable* args, bool turnOnly, const char* name) {
  const int n = ArgInt(args, 0);
  CObject3D* o = Object(n, kAdded, name);
  float* out = o ? ArgMatrix(args, 1, name) : nullptr;
  if (!out) return 0;
  ScriptMatrixFromCMatrix(out, PlacementMatrix(turnOnly ? CVector{0, 0, 0} : o->Coo, o->Rot));
  return 0;
}

}  // namespace

int script_object_calculate(Variable* args) {
  CObject3D* o = Object(ArgInt(args, 0), kWorld, "worldCalculate");
  if (!o) return 0;
  o->Calculate();
  o->CalculateFaceCenterCalc();
  return 0;
}

int script_object_added_calculate(Variable* args) {
  CObject3D* o = Object(ArgInt(args, 0), kAdded, "addedCalculate");
  if (!o) return 0;
  if (CObject3D* source = GeometrySource(ActualScene, o)) {
    CMatrix m = PlacementMatrix(o->Coo, o->Rot);
    source->Calculate(&m, &m);
    return 0;
  }
  o->Calculate();
  o->CalculateFaceCenterCalc();
  return 0;
}

int script_world_calculate_tree(Variable* args) { return TreeMorph(args, kWorld, false, "worldCalculateTreeMorph"); }
int script_added_calculate_tree(Variable* args) { return TreeMorph(args, kAdded, false, "addedCalculateTreeMorph"); }
int script_world_calculate_tree_m(Variable* args) {
  return TreeMorph(args, kWorld, true, "worldCalculateTreeMorphMatrix");
}
int script_added_calculate_tree_m(Variable* args) {
  return TreeMorph(args, kAdded, true, "addedCalculateTreeMorphMatrix");
}
int script_getmatrix_added(Variable* args) { return Matrix(args, false, "addedMatrix"); }
int script_getmatrixorientation_added(Variable* args) { return Matrix(args, true, "addedOrientationMatrix"); }
