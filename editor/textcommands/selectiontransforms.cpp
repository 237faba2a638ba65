// The transforms of the command lines on the selected objects, and the placement
// point of a new primitive.
#include "editor/textcommands/selectiontransforms.h"

#include <math.h>  // Required for: fabsf(), isfinite()

#include <vector>

#include "editor/state/extra_modes.h"  // Required for: TOGGLE_SELECTPATHS_OBJECT
#include "editor/state/extra_undo.h"   // Required for: CALC_METABALLS
#include "editor/state/interface.h"    // Required for: PGEdit
#include "editor/state/modes.h"        // Required for: TOGGLE_TREEEDIT, TOGGLE_AMPOULES, SelectedLight
#include "editor/tabs/pathactions.h"   // Required for: DoACTPaths()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"  // Required for: script_ScaleVertices()
#include "editor/tools/shapingactions.h"       // Required for: DoACTShaping()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"    // Required for: CTree, CNode
#include "modelling/objecttags.h"  // Required for: TurnTaggedFacesOver()
#include "render/api.h"            // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

namespace {

CVector Transformed(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12], ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13],
                 ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14]};
}

CVector Placement(CObject3D* o) {
  if (!o) return CVector{0, 0, 0};
  o->Calculate();
  CVector lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    GrowBox(&lo, &hi, p);
  }
  o->Mini = lo;
  o->Maxi = hi;
  const float half = (float)(PGEdit.dy / 2);
  if (PGEdit.application == 1) return CVector{o->Coo.x, hi.y - half, o->Coo.z};
  if (PGEdit.application == 2) return CVector{o->Coo.x, lo.y + half, o->Coo.z};
  return o->Coo;
}

CObject3D* InTable(CObject3D* const* table, int count, int i) {
  return i >= 0 && i < count && i < SCENE_OBJECTS ? table[i] : nullptr;
}

// The scene's world object at the current index, with its bone tree.
CTree* CurrentTree(QEL* scene) {
  const int n = scene->Focus;
  return n >= 0 && n < scene->nbWorld && n < SCENE_OBJECTS ? scene->WorldTrees[n] : nullptr;
}

void Scale(CObject3D* o, float sx, float sy, float sz) {
  CMatrix M, I;
  M.Id();
  M.Scaling(sx, sy, sz);
  I.Id();
  o->Apply(M, I);
  o->Modified = 1;
}

// The pivots and first 256 translation keys of world object n's nodes.
void ScaleNodes(QEL* scene, int n, float sx, float sy, float sz) {
  int nodes = scene->WorldNodesCount[n];
  if (nodes > SCENE_NODES) nodes = SCENE_NODES;
  for (int k = 0; k < nodes; ++k) {
    CNode* node = scene->WorldNodes[n][k];
    if (!node) continue;
    node->Pivot = CVector{node->Pivot.x * sx, node->Pivot.y * sy, node->Pivot.z * sz};
    for (int key = 0; key < 256; ++key) {
      CVector& t = node->KeyTranslate[key];
      t = CVector{t.x * sx, t.y * sy, t.z * sz};
    }
  }
}

}  // namespace

CVector ProcessGenerateParametersSWorld() { return Placement(InTable(Scene.World, Scene.nbWorld, Scene.Focus)); }

CVector ProcessGenerateParametersSAdded() { return Placement(InTable(Scene.Added, Scene.nbAdded, Scene.Focus)); }

void script_RotSelectedWO(QEL* scene, int ax, int ay, int az) {
  if (!scene || scene->Focus < 0) return;
  const CVector angles{(float)ax, (float)ay, (float)az};
  if (scene->VertexTagsMode) {
    CObject3D* o = SelectedObject(scene);
    if (!o) return;
    int n = 0;
    const CVector c = TaggedMean(o, &n);
    if (n == 0) return;
    CMatrix M;
    M.Id();
    M.Translation(-c);
    M.RotationDegre(angles);
    M.Translation(c);
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) o->Vertices[i].Stok = Transformed(o->Vertices[i].Stok, M);
    o->Modified = 1;
  } else if (TOGGLE_TREEEDIT) {
    if (CTree* tree = CurrentTree(scene)) tree->Rotation = tree->Rotation + angles;
  } else if (CObject3D* o = SelectedObject(scene)) {
    o->Rot = o->Rot + angles;
  }
}

void script_ScaleSelectedWOraw(QEL* scene, float sx, float sy, float sz) {
  if (!scene) return;
  // A mirror turns the faces over so that they keep facing outward.
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) {
          Scale(o, sx, sy, sz);
          o->CalculateNormals(-1);
          o->InverseOrientation();
        }
    return;
  }
  if (TOGGLE_TREEEDIT || TOGGLE_AMPOULES) return;
  CObject3D* o = SelectedObject(scene);
  if (!o) return;
  Scale(o, sx, sy, sz);
  o->InverseOrientation();
  o->CalculateNormals(-1);
  if (!TOGGLE_ADDED && !scene->VertexTagsMode) ScaleNodes(scene, scene->Focus, sx, sy, sz);
}

static float& Coordinate(CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

float FlipSidePivot(CObject3D* o, int a) {
  CVector c = o->Center(), lo, hi;
  Box(o, lo, hi);
  return (Coordinate(lo, a) + Coordinate(hi, a)) * 0.5f >= Coordinate(c, a) ? Coordinate(lo, a) : Coordinate(hi, a);
}

void ShiftVertices(CObject3D* o, int a, float d) {
  for (int i = 0; i < o->nVertices; ++i) Coordinate(o->Vertices[i].Stok, a) += d;
}

void script_ScaleSelectedWOa(QEL* scene, float sx, float sy, float sz) {
  CObject3D* o = scene ? SelectedObject(scene) : nullptr;
  if (!o) return;
  const bool world = !TOGGLE_ADDED;
  if (world && CurrentTree(scene)) return;
  Scale(o, sx, sy, sz);
  if (!world || scene->VertexTagsMode) return;
  ScaleNodes(scene, scene->Focus, sx, sy, sz);
}

void InvSelectedWOaa(QEL* scene) { TurnTaggedFacesOver(scene ? SelectedObject(scene) : nullptr); }

CVector AxisX = {1, 0, 0}, AxisY = {0, 1, 0}, AxisZ = {0, 0, 1};

namespace {

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// The renderer's light at SelectedLight, or null.
CLight3D* EditedLight() {
  const int count = Clamped(Render.lightCount, RENDER_LIGHTS);
  return SelectedLight >= 0 && SelectedLight < count ? &Render.lights[SelectedLight] : nullptr;
}

// Normals again; the normal pass uses the vertex tags as its own marks, so the
// selection is kept aside.
void Renormal(CObject3D* o) {
  std::vector<int> tags((size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) tags[(size_t)i] = o->Vertices[i].tag;
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = tags[(size_t)i];
}

// Largest absolute local coordinate per axis, grown into e.
void GrowExtent(const CObject3D* o, CVector* e) {
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (fabsf(p.x) > e->x) e->x = fabsf(p.x);
    if (fabsf(p.y) > e->y) e->y = fabsf(p.y);
    if (fabsf(p.z) > e->z) e->z = fabsf(p.z);
  }
}

float Grow(float d, float m) { return m > SMALLF2 ? (d + m) / m : 1.0f; }

// The light's range grows by the sum of the steps and never drops below 0.1:
// the product of the steps would be 0 for any one-axis step.
void GrowLight(float dx, float dy, float dz) {
  CLight3D* l = EditedLight();
  if (!l) return;
  const float range = l->range + dx + dy + dz;
  l->range = isfinite(range) && range > 0.1f ? range : 0.1f;
}

void ScaleTree(CTree* tree, float dx, float dy, float dz) {
  if (!tree || !tree->Root) return;
  float x = 0, y = 0, z = 0;
  tree->GetScale_x(tree->Root, &x);
  tree->GetScale_y(tree->Root, &y);
  tree->GetScale_z(tree->Root, &z);
  tree->Scale(Grow(dx, fabsf(x)), Grow(dy, fabsf(y)), Grow(dz, fabsf(z)));
}

// The pivots of world object n's nodes, multiplied component-wise.
void ScalePivots(QEL* scene, int n, const CVector& f) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  const int nodes = Clamped(scene->WorldNodesCount[n], SCENE_NODES);
  for (int k = 0; k < nodes; ++k)
    if (CNode* node = scene->WorldNodes[n][k])
      node->Pivot = CVector{node->Pivot.x * f.x, node->Pivot.y * f.y, node->Pivot.z * f.z};
}

}  // namespace

CVector TaggedMean(const CObject3D* o, int* tagged) {
  CVector c{0, 0, 0};
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) c = c + o->Vertices[i].Stok, ++n;
  *tagged = n;
  return n ? c / (float)n : c;
}

void script_MoveSelectedWO(QEL* scene, float dx, float dy, float dz) {
  if (!scene || scene->Focus < 0) return;
  const CVector d{dx, dy, dz};
  if (TOGGLE_GREEN) {
    const int v = scene->Focus;
    if (v >= Clamped(scene->nbVegetals, SCENE_OBJECTS)) return;
    CVegetal* near = scene->Vegetals[v].Near;
    CVegetal* far = scene->Vegetals[v].Far;
    if (near) near->position = near->position + d;
    if (far && far != near) far->position = far->position + d;
  } else if (TOGGLE_AMPOULES == 1) {
    if (CLight3D* l = EditedLight())
      for (int k = 0; k < 3; ++k) l->pos[k] += k == 0 ? dx : k == 1 ? dy : dz;
  } else if (TOGGLE_TREEEDIT) {
    if (CTree* tree = CurrentTree(scene)) tree->Position = tree->Position + d;
  } else if (CObject3D* o = SelectedObject(scene)) {
    o->Coo = o->Coo + d;
    o->Modified = 1;
  }
}

void script_ScaleSelectedWO(QEL* scene, float dx, float dy, float dz) {
  if (!scene || scene->Focus < 0) return;
  if (TOGGLE_AMPOULES) {
    GrowLight(dx, dy, dz);
    return;
  }
  if (TOGGLE_TREEEDIT) {
    ScaleTree(CurrentTree(scene), dx, dy, dz);
    return;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return;
  CVector m{0, 0, 0};
  GrowExtent(o, &m);
  Scale(o, Grow(dx, m.x), Grow(dy, m.y), Grow(dz, m.z));
}

void script_ScaleSelectedWOmulti(QEL* scene, int keepSize, float dx, float dy, float dz, float ex, float ey, float ez,
                                 CVector c) {
  if (!scene) return;
  if (TOGGLE_AMPOULES || TOGGLE_TREEEDIT) {
    script_ScaleSelectedWO(scene, dx, dy, dz);
    return;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return;
  const bool world = !TOGGLE_ADDED;
  if (world && CurrentTree(scene)) return;
  const CVector f{Grow(dx, ex), Grow(dy, ey), Grow(dz, ez)};
  if (o->Status >= 666) {
    // A metaball keeps its shape: the first axis with an extent gives one factor.
    const float u = ex > SMALLF2 ? f.x : ey > SMALLF2 ? f.y : ez > SMALLF2 ? f.z : 1.0f;
    Scale(o, u, u, u);
    CALC_METABALLS = 1;
    if (world) ScalePivots(scene, scene->Focus, CVector{u, u, u});
    return;
  }
  if (!keepSize) Scale(o, f.x, f.y, f.z);
  const CVector p = o->Coo - c;
  o->Coo = CVector{p.x * f.x, p.y * f.y, p.z * f.z} + c;
  o->Modified = 1;
  if (world) ScalePivots(scene, scene->Focus, f);
}

void SPOSNEGXYZ(QEL* scene, int code, int large, int keepSize) {
  if (!scene || code < 0 || code > 5) return;
  const CVector axis = code >= 4 ? CVector{1, 0, 0} : code >= 2 ? CVector{0, 1, 0} : CVector{0, 0, 1};
  const float sign = code % 2 ? 1.0f : -1.0f;
  const float s = large ? sign : 0.1f * sign;
  if (TOGGLE_SELECTPATHS == 1) {
    DoACTPaths(17 - code, TOGGLE_SELECTPATHS_OBJECT);
    return;
  }
  if (TOGGLE_SELECTSHAPE == 1) {
    DoACTShaping(17 - code);
    return;
  }
  if (scene->VertexTagsMode) {
    if (CObject3D* o = SelectedObject(scene)) script_ScaleVertices(o, axis, s);
    return;
  }
  if (TOGGLE_SELECTION == 1) {
    CVector c{0, 0, 0}, e{0, 0, 0};
    int n = 0;
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (const CObject3D* o = ActiveObject(scene, i)) c = c + o->Coo, GrowExtent(o, &e), ++n;
    if (n == 0) return;
    c = c / (float)n;
    const CVector d = axis * s;
    const int kept = scene->Focus;
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i] && ActiveObject(scene, i)) {
        scene->Focus = i;
        script_ScaleSelectedWOmulti(scene, keepSize, d.x, d.y, d.z, e.x, e.y, e.z, c);
      }
    scene->Focus = kept;
    return;
  }
  const CVector d = axis * s;
  script_ScaleSelectedWO(scene, d.x, d.y, d.z);
}

void script_RotSelectedWOm(QEL* scene, float ax, float ay, float az) {
  if (!scene) return;
  CVector lo{100000, 100000, 100000}, hi{-100000, -100000, -100000};
  int vertices = 0;
  for (int i = 0; i < ActiveCount(scene); ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(scene, i) : nullptr;
    if (!o) continue;
    o->Calculate();
    for (int k = 0; k < o->nVertices; ++k, ++vertices) {
      const CVector& p = o->Vertices[k].Calc;
      GrowBox(&lo, &hi, p);
    }
  }
  if (vertices == 0) return;
  const CVector c = (lo + hi) / 2.0f;
  CMatrix M;
  M.Id();
  M.Translation(-c);
  M.RotationDegre(ax, ay, az);
  M.Translation(c);
  for (int i = 0; i < ActiveCount(scene); ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(scene, i) : nullptr;
    if (!o) continue;
    const CVector p = Transformed(o->Coo, M);
    for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].Stok = Transformed(o->Vertices[k].Calc, M) - p;
    o->Coo = p;
    o->Rot = CVector{0, 0, 0};
    Renormal(o);
    o->Modified = 1;
  }
}

void script_MoveVertices(CObject3D* object, CVector delta) {
  if (!object || !object->Vertices) return;
  const CVector q = delta / 4.0f;
  const int keys = KeyCount(object);
  for (int i = 0; i < object->nVertices; ++i) {
    CVertex& v = object->Vertices[i];
    if (!v.tag) continue;
    v.Stok = v.Stok + q;
    if (keys == 0) continue;
    // The move in the vertex's frame (two tangents and the normal) ...
    CVector n = v.Norm, a, b;
    const bool framed = n.Norme() > SMALLF2;
    if (framed) n.Normalise();
    a.Base(n, 0);
    b.Base(n, 1);
    const float la = q.dot(a), lb = q.dot(b), ln = q.dot(n);
    for (int k = 0; k < keys; ++k) {
      CShortVertex* key = object->Keys[k];
      if (!key) continue;
      // ... given back in the key vertex's own frame.
      CVector kn = key[i].Norm, ka, kb;
      if (!framed || kn.Norme() <= SMALLF2) {
        key[i].Stok = key[i].Stok + q;
        continue;
      }
      kn.Normalise();
      ka.Base(kn, 0);
      kb.Base(kn, 1);
      key[i].Stok = key[i].Stok + ka * la + kb * lb + kn * ln;
    }
  }
  object->Modified = 1;
}

void CalculateAxisVertexCloud(CObject3D* object) {
  if (!object || !object->Vertices) return;
  int n = 0;
  const CVector c = TaggedMean(object, &n);
  if (n == 0) return;
  float s[3][3] = {};
  for (int i = 0; i < object->nVertices; ++i) {
    if (!object->Vertices[i].tag) continue;
    const CVector d = object->Vertices[i].Stok - c;
    const float v[3] = {d.x, d.y, d.z};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) s[r][k] += v[r] * v[k];
  }
  CMatrix C, E;
  C.Id();
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) C.m[4 * r + k] = s[r][k] / (float)n;
  E.Jacobi(C);
  CVector* axes[3] = {&AxisX, &AxisY, &AxisZ};
  for (int r = 0; r < 3; ++r) {
    CVector a = E.row(r);
    if (a.Norme() > 0) a.Normalise();
    *axes[r] = a;
  }
}

bool insideobject(CObject3D* object, int face) {
  if (!object || !object->Faces || face < 0 || face >= object->nFaces) return false;
  auto closed = [object](int f) {
    return f >= 0 && f < object->nFaces && object->Face_01(f) >= 0 && object->Face_12(f) >= 0 &&
           object->Face_20(f) >= 0;
  };
  if (!closed(face)) return false;
  for (int f : {object->Face_01(face), object->Face_12(face), object->Face_20(face)})
    if (!closed(f)) return false;
  const CFace& c = object->Faces[face];
  for (int f = 0; f < object->nFaces; ++f) {
    const CFace& g = object->Faces[f];
    bool shares = false;
    for (int a : {c.v0, c.v1, c.v2}) shares = shares || a == g.v0 || a == g.v1 || a == g.v2;
    if (shares && !closed(f)) return false;
  }
  return true;
}

int setTagsBeforeApply(CObject3D* object) {
  if (!object || !object->Faces) return 0;
  int tagged = 0;
  for (int f = 0; f < object->nFaces; ++f) {
    object->Faces[f].tag = object->Faces[f].tag2;
    if (object->Faces[f].tag2) ++tagged;
  }
  return tagged;
}
