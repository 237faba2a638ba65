// Navigation boxes of the scene's objects: the box of an owner by its bounds,
// its selected faces or all faces but a texture's, placed as the owner is and
// appended to the added table under the owner's name.
#include "world/scene/navboxes.h"

#include <stdio.h>  // Required for: snprintf()

#include "foundation/matrix.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/objecttags.h"      // Required for: resetobjecttags()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

CObject3D* Owner(int added, int index) {
  const int n = Count(added ? Scene.nbAdded : Scene.nbWorld);
  if (index < 0 || index >= n) return nullptr;
  return added ? Scene.Added[index] : Scene.World[index];
}

// The box the mode asks for, in S's frame (local for the negative modes, world
// for the texture mode); false when no face takes part.
bool Fit(CObject3D* S, int mode, CPOB* box) {
  if (mode >= 0) {
    bool any = false;
    for (int f = 0; f < S->nFaces; ++f) any = any || S->Faces[f].nT != mode;
    if (!any) return false;
    CPOBGenerator g;
    CPOB* b = g.POBFromEvictNT(S, mode);
    if (!b) return false;
    *box = *b;
    S->Physic.FreePob(b);
    return true;
  }
  CVector lo = {10000000, 10000000, 10000000}, hi = {-10000000, -10000000, -10000000};
  for (int i = 0; i < S->nVertices; ++i) {
    S->Vertices[i].tag = 0;
    GrowBox(&lo, &hi, S->Vertices[i].Stok);
  }
  bool selected = false;
  for (int f = 0; f < S->nFaces; ++f) {
    CFace& face = S->Faces[f];
    face.tag = face.tag2;
    if (face.tag2 == 0) continue;
    selected = true;
    S->Vertices[face.v0].tag = S->Vertices[face.v1].tag = S->Vertices[face.v2].tag = 1;
  }
  if (!selected) {
    for (int i = 0; i < S->nVertices; ++i) S->Vertices[i].tag = 1;
    for (int f = 0; f < S->nFaces; ++f) S->Faces[f].tag = 1;
  }
  if (mode == NAVBOX_SELECTED) {
    CPOBGenerator g;
    CPOB* b = g.POBFrom2zero(S, 1, 0);
    if (!b) return false;
    *box = *b;
    S->Physic.FreePob(b);
    return true;
  }
  *box = CPOB{};
  box->centre.Init(0, 0, 0);
  box->axis[0].Init(1, 0, 0);
  box->axis[1].Init(0, 1, 0);
  box->axis[2].Init(0, 0, 1);
  box->extentMax[0] = hi.x, box->extentMax[1] = hi.y, box->extentMax[2] = hi.z;
  box->extentMin[0] = lo.x, box->extentMin[1] = lo.y, box->extentMin[2] = lo.z;
  return true;
}

}  // namespace

bool NavMesh(int added, int index, int mode) {
  CObject3D* owner = Owner(added, index);
  if (!owner || Count(Scene.nbAdded) >= SCENE_OBJECTS) return false;
  // An added instance shows another's mesh: that mesh at the instance's place.
  CObject3D* S = owner;
  if (added && owner->Impostor >= 0) {
    CObject3D* source = Owner(1, owner->Impostor);
    if (!source) return false;
    S = source;
    CMatrix m, r;
    m.Id();
    m.RotationDegre(owner->Rot);
    m.Translation(owner->Coo);
    r.Id();
    r.RotationDegre(owner->Rot);
    S->Calculate(&m, &r);
  } else {
    S->Calculate();
  }
  if (S->nVertices <= 0 || S->nFaces <= 0 || !AllFaceCornersValid(*S)) return false;
  const CVector place = owner->Coo, turn = owner->Rot;
  CPOB box{};
  if (!Fit(S, mode, &box)) return false;

  const float k = mode == NAVBOX_BOUNDS ? 1.0f : 0.1f;
  float m[3];
  for (int a = 0; a < 3; ++a) m[a] = (box.extentMax[a] - box.extentMin[a]) * k;
  CObject3D* N = new CObject3D;
  N->CubeWorld(box.extentMin[0] + m[0], box.extentMin[1] + m[1], box.extentMin[2] + m[2], box.extentMax[0] - m[0],
               box.extentMax[1] - m[1], box.extentMax[2] - m[2]);
  N->Coo = box.centre;
  CMatrix axes;
  axes.Id();
  for (int a = 0; a < 3; ++a) {
    axes.m[4 * a] = box.axis[a].x;
    axes.m[4 * a + 1] = box.axis[a].y;
    axes.m[4 * a + 2] = box.axis[a].z;
  }
  float ex, ey, ez;
  axes.Eulers(&ex, &ey, &ez);
  N->Rot.Init(ex * 57.295776f, ey * 57.295776f, ez * 57.295776f);
  if (mode == NAVBOX_BOUNDS)
    N->Rot.Init(0, -turn.y, 0);
  else
    N->Rot.x = N->Rot.z = 0;

  S->Modified = 1;
  N->SetTexture(1023);
  N->Modified = 1;
  N->Calculate();
  N->InverseOrientation();
  CMatrix T;
  T.Id();
  T.RotationDegre(0, turn.y, 0);
  T.Translation(N->Coo);
  const CMatrix back = T.Inverse4x4();
  for (int i = 0; i < N->nVertices; ++i) {
    CVertex& v = N->Vertices[i];
    v.Stok = v.Calc * back;
    v.Norm = v.NormCalc;
  }
  for (int f = 0; f < N->nFaces; ++f) {
    N->Faces[f].Norm = N->Faces[f].NormCalc;
    N->Faces[f].nL = 1;
  }
  N->Coo = place;
  N->Rot.Init(0, turn.y, 0);

  snprintf(N->Name, sizeof N->Name, added ? "NAVADD%d" : "NAV%d", index);
  const int n = Count(Scene.nbAdded);
  Scene.Added[n] = N;
  N->SceneID = Scene.SceneID;
  resetobjecttags(N);
  N->Status = 2;
  Scene.nbAdded = n + 1;
  return true;
}

NavBoxesResult NavigationMeshes(int mode) {
  const int added = TOGGLE_ADDED ? 1 : 0;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < Count(added ? Scene.nbAdded : Scene.nbWorld); ++i) {
      if (!WorldObjectSelected[i]) continue;
      if (Count(Scene.nbAdded) >= SCENE_OBJECTS) return NAVBOXES_FULL;
      NavMesh(added, i, mode);
    }
    return NAVBOXES_MADE;
  }
  if (!Owner(added, Scene.Focus)) return NAVBOXES_NOTHING;
  if (Count(Scene.nbAdded) >= SCENE_OBJECTS) return NAVBOXES_FULL;
  NavMesh(added, Scene.Focus, mode);
  return NAVBOXES_MADE;
}
