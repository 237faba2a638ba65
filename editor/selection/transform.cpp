// Object transforms by mode: vegetation, lights and bone trees first, then the
// current object. Vertex changes set the object's Modified flag so that the next
// frame rebuilds its buffer; moves and turns of the placement do not.
#include "editor/selection/transform.h"

#include <math.h>  // Required for: fabsf(), truncf()

#include "editor/state/extra_undo.h"  // Required for: CALC_METABALLS
#include "editor/state/extra_viewport.h"
#include "editor/state/messages.h"        // Required for: POK_NOTHING()
#include "editor/state/modes.h"           // Required for: TOGGLE_GREEN, TOGGLE_AMPOULES, TOGGLE_TREEEDIT, SelectedLight
#include "editor/text/editinput.h"        // Required for: TabKeys
#include "foundation/vector.h"            // Required for: SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/groups/jacobiaxes.h"  // Required for: CalcJacobiAxes()
#include "modelling/objecttags.h"  // Required for: TurnTaggedFacesOver()
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected
#include "world/vegetal.h"

namespace {

const int kLeftShift = 329, kReturn = 13, kControlR = 18;
const float kBoxStart = 10000000.0f;
const float kRadToDeg = 57.295776f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The current object of the table TOGGLE_ADDED names, or null.
CObject3D* Current(bool added) {
  const int n = Scene.Focus;
  if (added) return n >= 0 && n < Count(Scene.nbAdded) ? Scene.Added[n] : nullptr;
  return n >= 0 && n < Count(Scene.nbWorld) ? Scene.World[n] : nullptr;
}

CTree* CurrentTree() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Count(Scene.nbWorld) || !Scene.World[n]) return nullptr;
  CTree* t = Scene.WorldTrees[n];
  return t && t->Root ? t : nullptr;
}

bool HasTree(int n) { return n >= 0 && n < SCENE_OBJECTS && Scene.WorldTrees[n]; }

void MetaballCheck(const CObject3D* o) {
  if (o->Status == 666 || o->Status == 667) CALC_METABALLS = 1;
}

CMatrix Rotation(const CVector& degrees) {
  CMatrix m;
  m.Id();
  m.RotationDegre(degrees);
  return m;
}

// Translation(-c), the rotation, Translation(c).
CMatrix AboutCentre(const CVector& c, float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.Translation(-c);
  m.RotationDegre(x, y, z);
  m.Translation(c);
  return m;
}

// Tags every added object linked below the current one with its depth (the
// current one stays 0); the tagged ones are its linked children.
void TagChildren() {
  for (int i = 0; i < Count(Scene.nbAdded); ++i)
    if (Scene.Added[i]) Scene.Added[i]->LinkDepth = 0;
  Scene.TagAddedLink(0, Scene.Focus);
}

// The point an added object turns about: its link pivot in its parent's
// frame when it has a parent, else its own position.
CVector TurnPivot(int n, const CObject3D* o) {
  const int parent = Scene.Ancestor(n);
  if (parent < 0 || parent >= Count(Scene.nbAdded) || !Scene.Added[parent]) return o->Coo;
  const CObject3D* p = Scene.Added[parent];
  return p->Coo + Scene.Pivotfc(parent, n) * Rotation(p->Rot);
}

// Largest absolute local coordinate on each axis.
CVector Extents(const CObject3D* o) {
  CVector e = {0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (fabsf(p.x) > e.x) e.x = fabsf(p.x);
    if (fabsf(p.y) > e.y) e.y = fabsf(p.y);
    if (fabsf(p.z) > e.z) e.z = fabsf(p.z);
  }
  return e;
}

float Factor(float d, float e) { return e > SMALLF2 ? (d + e) / e : 1.0f; }

// The one factor of a metaball: from the last axis, in the order x, y, z,
// whose extent is above SMALLF2; 1 when none is.
float MetaballFactor(const CVector& d, const CVector& e) {
  float u = 1.0f;
  if (e.x > SMALLF2) u = Factor(d.x, e.x);
  if (e.y > SMALLF2) u = Factor(d.y, e.y);
  if (e.z > SMALLF2) u = Factor(d.z, e.z);
  return u;
}

// A bone tree's extent may be 0 (all pivots on the axis): that axis keeps 1.
float TreeFactor(float d, float e) { return e != 0 ? (d + e) / e : 1.0f; }

void ScaleNodePivots(int n, const CVector& f) {
  int count = Scene.WorldNodesCount[n];
  if (count < 0) count = 0;
  if (count > (int)SCENE_NODES) count = SCENE_NODES;
  for (int k = 0; k < count; ++k) {
    CNode* node = Scene.WorldNodes[n][k];
    if (!node) continue;
    node->Pivot.x *= f.x;
    node->Pivot.y *= f.y;
    node->Pivot.z *= f.z;
  }
}

// The light and bone-tree forms shared by the scalings; true when one applied.
bool ScaleLightOrTree(float x, float y, float z) {
  if (TOGGLE_AMPOULES == 1 && SelectedLight >= 0) {
    if (SelectedLight < Render.lightCount && SelectedLight < RENDER_LIGHTS) {
      const CLight3D& l = Render.lights[SelectedLight];
      const CVector p = {l.pos[0], l.pos[1], l.pos[2]};
      Render.SetLightPoint(SelectedLight, p, l.color[0], l.color[1], l.color[2], l.attenuation * x * y * z, 50);
    }
    return true;
  }
  if (TOGGLE_TREEEDIT) {
    CTree* t = CurrentTree();
    if (!t) return false;
    float ex = 0, ey = 0, ez = 0;
    t->GetScale_x(t->Root, &ex);
    t->GetScale_y(t->Root, &ey);
    t->GetScale_z(t->Root, &ez);
    t->Scale(TreeFactor(x, ex), TreeFactor(y, ey), TreeFactor(z, ez));
    return true;
  }
  return false;
}

// The rotation step of added object o about pivot p: its new position and angles.
void TurnAbout(CObject3D* o, const CMatrix& R, const CVector& p) {
  const CMatrix W = CalcMatricePivot(p, o, R);
  o->Coo = W.Translation();
  float ax, ay, az;
  W.Eulers(&ax, &ay, &az);
  o->Rot = CVector{ax * kRadToDeg, ay * kRadToDeg, az * kRadToDeg};
}

}  // namespace

void MoveSelectedWO(float x, float y, float z) {
  if (TabKeys[kLeftShift] == 1) x *= 0.5f, y *= 0.5f, z *= 0.5f;
  const CVector d = {x, y, z};
  if (TOGGLE_GREEN) {
    const int k = Scene.Focus;
    if (k < 0 || k >= Count(Scene.nbVegetals)) return;
    VegetalPair& pair = Scene.Vegetals[k];
    if (pair.Near) pair.Near->position += d;
    if (pair.Far && pair.Far != pair.Near) pair.Far->position += d;
    return;
  }
  if (TOGGLE_AMPOULES == 1) {
    if (SelectedLight >= 0 && SelectedLight < Render.lightCount && SelectedLight < RENDER_LIGHTS) {
      float* p = Render.lights[SelectedLight].pos;
      p[0] += x, p[1] += y, p[2] += z;
    }
    return;
  }
  if (TOGGLE_TREEEDIT) {
    if (CTree* t = CurrentTree()) t->Translate(x, y, z);
    return;
  }
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* o = Current(added);
  if (!o) return;
  MetaballCheck(o);
  o->Coo += d;
  if (!added) return;
  TagChildren();
  for (int i = 0; i < Count(Scene.nbAdded); ++i)
    if (Scene.Added[i] && Scene.Added[i]->LinkDepth != 0) Scene.Added[i]->Coo += d;
}

void RotSelectedWO(float x, float y, float z) {
  // Like the move and the scalings, the tree's turn needs only the tree.
  if (TOGGLE_TREEEDIT) {
    if (CTree* t = CurrentTree()) t->Rotation += CVector{x, y, z};
    return;
  }
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* o = Current(added);
  if (!o) return;
  MetaballCheck(o);
  o->Modified = 1;
  if (Scene.VertexTagsMode) {
    CVector c = {0, 0, 0};
    int tagged = 0;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++tagged;
    if (tagged == 0) return;
    c *= 1.0f / (float)tagged;
    const CMatrix M = AboutCentre(c, x, y, z);
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) o->Vertices[i].Stok = o->Vertices[i].Stok * M;
    return;
  }
  if (!added) {
    o->Rot += CVector{x, y, z};
    return;
  }
  CVector axis = {x, y, z};
  const float angle = axis.Norme();
  if (!(angle > 0)) return;
  axis.Normalise();
  if (!TabKeys[kControlR]) axis = axis * Rotation(o->Rot);
  CMatrix R;
  R.Id();
  R.RotationAngleVecteurDegre(axis, -angle);
  const CVector p = TurnPivot(Scene.Focus, o);
  TurnAbout(o, R, p);
  TagChildren();
  for (int i = 0; i < Count(Scene.nbAdded); ++i)
    if (Scene.Added[i] && Scene.Added[i]->LinkDepth != 0) TurnAbout(Scene.Added[i], R, p);
}

void RotSelectedWOs2(float x, float y, float z) {
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* const* table = added ? Scene.Added : Scene.World;
  const int count = Count(added ? Scene.nbAdded : Scene.nbWorld);
  auto candidate = [&](int i) { return table[i] && WorldObjectSelected[i] && (added || !HasTree(i)); };
  CVector mn = {kBoxStart, kBoxStart, kBoxStart}, mx = {-kBoxStart, -kBoxStart, -kBoxStart};
  for (int i = 0; i < count; ++i) {
    if (!candidate(i)) continue;
    CObject3D* o = table[i];
    o->Calculate();
    for (int v = 0; v < o->nVertices; ++v) GrowBox(&mn, &mx, o->Vertices[v].Calc);
  }
  const CVector c = (mn + mx) * 0.5f;
  const CMatrix M = AboutCentre(c, x, y, z);
  for (int i = 0; i < count; ++i) {
    if (!candidate(i)) continue;
    CObject3D* o = table[i];
    o->Modified = 1;
    o->Coo = o->Coo * M;
    o->Rot += CVector{x, y, z};
  }
}

void ScaleSelectedWO(float x, float y, float z) {
  if (ScaleLightOrTree(x, y, z)) return;
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* o = Current(added);
  if (!o || (!added && HasTree(Scene.Focus))) return;
  MetaballCheck(o);
  o->Modified = 1;
  const CVector e = Extents(o);
  CVector f;
  if (o->Status < 666) {
    f = CVector{Factor(x, e.x), Factor(y, e.y), Factor(z, e.z)};
    ScaleObjectBy(o, f);
    if (o->child) ScaleObjectBy(o->child, f);
  } else {
    const float u = MetaballFactor(CVector{x, y, z}, e);
    f = CVector{u, u, u};
    ScaleObjectBy(o, f);
    CALC_METABALLS = 1;
  }
  if (!added) ScaleNodePivots(Scene.Focus, f);
}

namespace {

// The growth of one member of a group about the group's centre c, from the
// extents e (the object's own when null). A metaball, when it has a case of
// its own, grows uniformly in place.
void ScaleAbout(float x, float y, float z, const CVector* extents, const CVector& c, bool metaballCase) {
  if (ScaleLightOrTree(x, y, z)) return;
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* o = Current(added);
  if (!o || (!added && HasTree(Scene.Focus))) return;
  MetaballCheck(o);
  o->Modified = 1;
  const CVector e = extents ? *extents : Extents(o);
  CVector f;
  if (metaballCase && o->Status >= 666) {
    const float u = MetaballFactor(CVector{x, y, z}, e);
    f = CVector{u, u, u};
    ScaleObjectBy(o, f);
    CALC_METABALLS = 1;
  } else {
    f = CVector{Factor(x, e.x), Factor(y, e.y), Factor(z, e.z)};
    if (TabKeys[kReturn] != 1) ScaleObjectBy(o, f);
    o->Coo = CVector{(o->Coo.x - c.x) * f.x + c.x, (o->Coo.y - c.y) * f.y + c.y, (o->Coo.z - c.z) * f.z + c.z};
  }
  if (!added) ScaleNodePivots(Scene.Focus, f);
}

}  // namespace

void ScaleSelectedWOmulti(float x, float y, float z, CVector c) { ScaleAbout(x, y, z, nullptr, c, true); }

void ScaleSelectedWOmultiXYZ(float x, float y, float z, float ex, float ey, float ez, CVector c) {
  const CVector e = {ex, ey, ez};
  ScaleAbout(x, y, z, &e, c, false);
}

// The current object scaled along its principal axes, the longest (the second)
// clearly longer than the other two; world objects with a bone tree refused.
void ScaleSelectedWOJacobi(float x, float y, float z) {
  const bool added = TOGGLE_ADDED == 1;
  CObject3D* o = Current(added);
  if (!o) {
    POK_NOTHING();
    return;
  }
  if (!added && HasTree(Scene.Focus)) return;
  CVector a[3];
  CalcJacobiAxes(o, a[0], a[1], a[2]);
  const float e[3] = {a[0].Norme(), a[1].Norme(), a[2].Norme()};
  if (!(e[1] > 1.2f * e[0] && e[1] > 1.2f * e[2])) return;
  CMatrix B;
  B.Id();
  for (int r = 0; r < 3; ++r) {
    a[r].Normalise();
    B.m[4 * r] = a[r].x, B.m[4 * r + 1] = a[r].y, B.m[4 * r + 2] = a[r].z;
  }
  const CMatrix Binv = B.Inverse4x4();
  CMatrix S, id;
  S.Id();
  S.Scaling(Factor(x, e[0]), Factor(y, e[1]), Factor(z, e[2]));
  id.Id();
  o->Modified = 1;
  for (CObject3D* m : {o, o->child}) {
    if (!m) continue;
    CMatrix to = Binv, back = B;
    m->Apply(to, to);
    m->Apply(S, id);
    m->Apply(back, back);
  }
}

CMatrix CalcMatricePivot(const CVector& pivot, const CObject3D* o, const CMatrix& M) {
  CMatrix W;
  W.Id();
  W.RotationDegre(o->Rot);
  W.Translation(o->Coo);
  W.Translation(-pivot);
  W = W * M;
  W.Translation(pivot);
  return W;
}

float basemodulo(float a) { return truncf(a * 0.15915494f) * 6.2831855f; }

float modulo(float a) { return a - basemodulo(a); }

void ScaleObjectBy(CObject3D* o, const CVector& f) {
  CMatrix m, id;
  m.Id();
  m.Scaling(f.x, f.y, f.z);
  id.Id();
  o->Apply(m, id);
}

void InvSelectedWO() {
  CObject3D* o = Current(TOGGLE_ADDED != 0);
  if (o && o->Faces) TurnTaggedFacesOver(o);
}
