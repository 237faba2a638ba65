// Box meshes of oriented boxes, the union of a tree's box meshes as a
// navigation mesh, and the star of crossed planes that stands in for an object.
#include "physics/navmesh.h"

#include <initializer_list>  // Required for: the child loop
#include <new>               // Required for: std::nothrow

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF2, f_abs()
#include "mesh/builder/builder.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "mesh/volumes/metaballs.h"
#include "modelling/weld/weld.h"
#include "modelling/objecttags.h"

unsigned char genpobmeshscale = 0;
NavMeshAppendFunction NavMeshAppendHook = nullptr;

namespace {

const int kBuilderRoom = 10000;

// A sleeping object is woken first.
bool HasArrays(CObject3D* obj) {
  if (obj && obj->Asleep == 1) obj->awake();
  return obj && obj->Vertices && obj->Faces && obj->nVertices > 0 && obj->nFaces > 0;
}

// The selection marks become the face tags; without any, every face and vertex
// is tagged 1.
void SelectFaces(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;
  bool any = false;
  for (int f = 0; f < obj->nFaces; f++) {
    obj->Faces[f].tag = obj->Faces[f].tag2;
    any = any || obj->Faces[f].tag2 != 0;
  }
  if (any) return;
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 1;
  for (int f = 0; f < obj->nFaces; f++) obj->Faces[f].tag = 1;
}

CMatrix ObjectMatrix(const CObject3D* obj) {
  CMatrix W;
  W.Id();
  W.RotationDegre(obj->Rot);
  W.Translation(obj->Coo);
  return W;
}

// Hands the result to the scene, or frees it.
void Hand(CObject3D* result, int index, int added) {
  if (!NavMeshAppendHook || !NavMeshAppendHook(result, index, added)) DeleteObject(result);
}

// The result takes the object's placement; its world-space vertices go back
// into the object's frame.
void Place(CObject3D* result, const CObject3D* obj, bool fromWorld) {
  if (fromWorld) {
    const CMatrix inverse = ObjectMatrix(obj).Inverse4x4();
    for (int i = 0; i < result->nVertices; i++) result->Vertices[i].Stok = result->Vertices[i].Stok * inverse;
  }
  result->Coo = obj->Coo;
  result->Rot = obj->Rot;
  resetobjecttags(result);
  result->CalculateNormals(-1);
}

// The union of the gathered box meshes of a centre-split tree of the given depth.
CObject3D* BoxUnion(CObject3D* obj, int mode, int depth) {
  CPOBGenerator generator;
  CPOB* tree = generator.POBFrom2zero(obj, 1, depth);
  if (!tree) return nullptr;
  CGenerator* g = NewGenerator(kBuilderRoom, kBuilderRoom);
  CObject3D* result = nullptr;
  if (g) {
    CPOB* boxes[16];
    const int n = GatherNavMeshBoxes(tree, mode, boxes);
    for (int i = 0; i < n; i++) {
      CObject3D* m = genPOBMesh(obj, boxes[i]);
      if (!m) continue;
      AddCalcGrowing(g, m);
      DeleteObject(m);
    }
    result = g->pResObjet();
    DeleteGenerator(g);
  }
  obj->Physic.FreePob(tree);
  return result;
}

// Factors of the four quads' corners: x = 0, z = 0 and the two diagonals.
const float kStar[4][4][3] = {
    {{0, -2, 2}, {0, -2, -2}, {0, 2, -2}, {0, 2, 2}},
    {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}},
    {{-1.4142f, -2, 1.4142f}, {1.4142f, -2, -1.4142f}, {1.4142f, 2, -1.4142f}, {-1.4142f, 2, 1.4142f}},
    {{-1.4142f, -2, -1.4142f}, {1.4142f, -2, 1.4142f}, {1.4142f, 2, 1.4142f}, {-1.4142f, 2, -1.4142f}},
};
const float kStarMap[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

float StarCoordinate(float f, float lo, float hi) { return f < 0 ? 0.5f * -f * lo : 0.5f * f * hi; }

CObject3D* Star(CObject3D* obj) {
  CVector lo, hi;
  Box(obj, lo, hi);
  CObject3D* r = new CObject3D;
  r->Init(32, 16);
  for (int q = 0; q < 4; q++)
    for (int copy = 0; copy < 2; copy++)
      for (int c = 0; c < 4; c++) {
        CVertex& v = r->Vertices[8 * q + 4 * copy + c];
        const float* f = kStar[q][c];
        v.Stok.Init(StarCoordinate(f[0], lo.x, hi.x), StarCoordinate(f[1], lo.y, hi.y),
                    StarCoordinate(f[2], lo.z, hi.z));
        v.Map.Init(kStarMap[c][0], kStarMap[c][1]);
        v.tag = v.tag2 = 0;
      }
  for (int q = 0; q < 4; q++) {
    const int b = 8 * q;
    const int corners[4][3] = {{b + 3, b + 2, b + 1}, {b + 3, b + 1, b}, {b + 7, b + 5, b + 6}, {b + 7, b + 4, b + 5}};
    for (int k = 0; k < 4; k++) {
      CFace& f = r->Faces[4 * q + k];
      f.Init(corners[k][0], corners[k][1], corners[k][2]);
      f.nT = 0;
      f.tag = 0;
      f.tag2 = 0;
    }
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

// Rows 0-2: the box's unit axes in the world; row 3: its centre in the world.
CMatrix BoxMatrix(const CObject3D* obj, const CPOB* box) {
  CVector axis[3] = {box->axis[0], box->axis[1], box->axis[2]};
  for (CVector& a : axis) PhysicNormalise(a);
  CMatrix M;
  M.Id();
  for (int k = 0; k < 3; k++) {
    M.m[4 * k + 0] = axis[k].x;
    M.m[4 * k + 1] = axis[k].y;
    M.m[4 * k + 2] = axis[k].z;
  }
  M.Translation(box->centre);
  M.RotationDegre(obj->Rot);
  M.Translation(obj->Coo);
  return M;
}

// The smooth surface about the gathered boxes of a depth-4 tree, welded; null
// when the surface is empty.
CObject3D* MetaballSurface(CObject3D* obj) {
  CPOBGenerator generator;
  CPOB* tree = generator.POBFrom2zero(obj, 1, 4);
  if (!tree) return nullptr;
  CMetaballs* set = new (std::nothrow) CMetaballs;
  if (!set) {
    obj->Physic.FreePob(tree);
    return nullptr;
  }
  set->nBalls = set->nTubes = 0;
  set->Centring = set->VertexBuffer = set->Normals = 0;
  const float r = obj->CalculateRadius();
  obj->Radius = r;
  CPOB* boxes[16];
  const int n = GatherNavMeshBoxes(tree, 2, boxes);
  for (int i = 0; i < n; i++) AddPOBMeta(set, obj, boxes[i]);
  obj->Physic.FreePob(tree);
  CObject3D* result = nullptr;
  // A radius of 0 (or not a number) gives no level to draw the surface at.
  if (r > 0) {
    set->SetEquipotentielle(36.0f / r, 0.0001f);
    set->Result.nVertices = set->Result.nFaces = 0;
    set->CellSize = r * 0.142857f;
    set->Calculate();
    if (set->Result.nFaces > 0 && set->Result.Faces && set->Result.Vertices)
      result = ConvertLinear(&set->Result, SMALLF, 100.0f, 1);
  }
  set->Free();
  delete set;
  return result;
}

}  // namespace

void AddPOBMeta(CMetaballs* set, CObject3D* obj, CPOB* box) {
  if (!set || !obj || !box) return;
  const CMatrix M = BoxMatrix(obj, box);
  const CVector C = M.getTranslation();
  const float h[3] = {box->extentMax[0], box->extentMax[1], box->extentMax[2]};
  for (int k = 0; k < 3; k++) {
    if (!(h[k] >= h[(k + 1) % 3] && h[k] >= h[(k + 2) % 3])) continue;
    const CVector row{M.m[4 * k + 0], M.m[4 * k + 1], M.m[4 * k + 2]};
    set->AddMetaballTube(C + h[k] * row, C - h[k] * row, 0.6f * h[k], 0.6f * h[k]);
  }
}

CObject3D* genPOBMesh(CObject3D* obj, CPOB* box) {
  if (!obj || !box) return nullptr;
  const float s = genpobmeshscale ? 1.5f : 2.0f;
  CObject3D* m = new CObject3D;
  m->Cube2(s * box->extentMax[0], s * box->extentMax[1], s * box->extentMax[2]);
  CMatrix M = BoxMatrix(obj, box);
  CMatrix I;
  I.Id();
  m->Calculate(&M, &I);
  return m;
}

bool POBValid(CPOB* box) {
  if (!box) return false;
  for (int k = 0; k < 3; k++)
    if (!(f_abs(box->extentMax[k]) >= SMALLF2)) return false;
  return true;
}

int GatherNavMeshBoxes(CPOB* root, int mode, CPOB* boxes[16]) {
  if (!root) return 0;
  int n = 0;
  CPOB* A = root->first;
  CPOB* B = root->second;
  if (!A && !B) {
    boxes[n++] = root;
    return n;
  }
  CPOB* G[4] = {A ? A->first : nullptr, A ? A->second : nullptr, B ? B->first : nullptr, B ? B->second : nullptr};
  bool fine = true;
  for (CPOB* g : G) fine = fine && POBValid(g);
  if (fine) {
    for (CPOB* g : G) {
      if (mode == 0 || (!g->first && !g->second)) {
        boxes[n++] = g;
        continue;
      }
      for (CPOB* c : {g->first, g->second}) {
        if (!c) continue;
        if (c->first && c->second && POBValid(c->first) && POBValid(c->second)) {
          boxes[n++] = c->first;
          boxes[n++] = c->second;
        } else {
          boxes[n++] = c;
        }
      }
    }
    return n;
  }
  if ((!A || POBValid(A)) && (!B || POBValid(B))) {
    if (A) boxes[n++] = A;
    if (B) boxes[n++] = B;
  } else {
    boxes[n++] = root;
  }
  return n;
}

bool AddCalcGrowing(CGenerator* g, CObject3D* obj) {
  if (!g || !obj) return false;
  const int nv = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0;
  const int heldV = HeldVertices(*g), heldF = HeldFaces(*g);
  if (heldV + nv > g->nVerticesMax || heldF + nf > g->nFacesMax || !g->Vertices || !g->Faces) {
    const long wantV = (long)heldV + nv, wantF = (long)heldF + nf;
    if (wantV > (1L << 28) || wantF > (1L << 28)) return false;
    const int roomV = (int)(wantV > 2L * g->nVerticesMax ? wantV : 2L * g->nVerticesMax);
    const int roomF = (int)(wantF > 2L * g->nFacesMax ? wantF : 2L * g->nFacesMax);
    CVertex* v = new (std::nothrow) CVertex[roomV > 0 ? roomV : 1]();
    CFace* f = new (std::nothrow) CFace[roomF > 0 ? roomF : 1]();
    if (!v || !f) {
      delete[] v;
      delete[] f;
      return false;
    }
    for (int i = 0; i < heldV; i++) v[i] = g->Vertices[i];
    for (int i = 0; i < heldF; i++) f[i] = g->Faces[i];
    delete[] g->Vertices;
    delete[] g->Faces;
    g->Vertices = v;
    g->Faces = f;
    g->nVertices = heldV;
    g->nFaces = heldF;
    g->nVerticesMax = roomV;
    g->nFacesMax = roomF;
  }
  g->AddCalc(obj);
  return true;
}

void CreateNavMeshPOB(int index, CObject3D* obj, int mode, int added) {
  if (!HasArrays(obj) || mode < 0 || mode > 2) return;
  SelectFaces(obj);
  CObject3D* result = mode == 2 ? MetaballSurface(obj) : BoxUnion(obj, mode, 2 * mode + 2);
  if (!result) return;
  Place(result, obj, true);
  Hand(result, index, added);
}

void CreateNavMeshPOB2(int index, CObject3D* obj, int mode, int added) {
  if (!HasArrays(obj) || (mode != 1 && mode != 2)) return;
  SelectFaces(obj);
  CObject3D* result = nullptr;
  if (mode == 2) {
    result = Star(obj);
  } else {
    genpobmeshscale = 1;
    result = BoxUnion(obj, mode, 2 * mode + 2);
    genpobmeshscale = 0;
  }
  if (!result) return;
  Place(result, obj, mode == 1);
  Hand(result, index, added);
}
