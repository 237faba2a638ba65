// Object picking: the mouse ray from the camera through the pixel under the
// mouse, a line-sphere test and the perpendicular distance to reject objects
// cheaply, then the faces turned toward the ray (or away from it, for objects
// of a non-empty volume kind) tested in world space.
#include "editor/selection/picking.h"

#include <math.h>  // Required for: fabsf()

#include "editor/core/undo/editlog.h"     // Required for: ADDSCRIPT
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer, the pick switches
#include "editor/state/hooks_viewport.h"  // Required for: AltDOFrameThroughHook
#include "editor/state/modes.h"           // Required for: TOGGLE_POZGREEN, TOGGLE_POZADDED, TOGGLE_TEMPNOADDED
#include "editor/state/view.h"            // Required for: PointerDecalage, PointerDecalageWorld
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/viewport.h"     // Required for: GroupShown
#include "foundation/globals.h"           // Required for: Camera, FILTER_VOID, FILTER_FULL
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"
#include "render/api.h"
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION

namespace {

const float kStartBest = 50000.0f;
const float kFaceReach = 100000.0f;
const int kMultiSelectButton = 40164;

struct Ray {
  CVector a, b;  // the tested segment
  CVector d;     // the direction through the pixel
};

Ray MouseRay() {
  Ray r;
  const CVector p = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY);
  r.d = p - Camera;
  r.a = Camera;
  r.b = Camera + r.d * 1000.0f;
  return r;
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The line misses the sphere of `radius` about p.
bool SphereMissed(const Ray& ray, const CVector& p, float radius) {
  const double Dx = 1000.0 * ray.d.x, Dy = 1000.0 * ray.d.y, Dz = 1000.0 * ray.d.z;
  const double cx = (double)Camera.x - p.x, cy = (double)Camera.y - p.y, cz = (double)Camera.z - p.z;
  const double b = 2 * (Dx * cx + Dy * cy + Dz * cz);
  const double a = Dx * Dx + Dy * Dy + Dz * Dz;
  const double c = cx * cx + cy * cy + cz * cz - (double)radius * radius;
  return b * b - 4 * a * c < 0;
}

// Distance of p from the infinite line of the ray.
float LineDistance(const Ray& ray, const CVector& p) {
  const float dd = ray.d.dot(ray.d);
  if (!(dd > 0)) return (p - Camera).Norme();
  const float t = (p - Camera).dot(ray.d) / dd;
  return (p - (Camera + ray.d * t)).Norme();
}

// The volume-kind filters of the view's drawing switches.
bool VolumePasses(const CObject3D* o) {
  return (FILTER_VOID != 0 || o->Status == 2) && !(o->Status == 2 && FILTER_FULL == 0);
}

struct Hit {
  int face = -1;
  float distance = kFaceReach;
  CVector point = {0, 0, 0};
};

// The nearest hit among the faces of o that face the ray as `sign` says.
Hit NearestFace(const Ray& ray, CObject3D* o, float sign) {
  Hit best;
  if (!o->Faces) return best;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!(face.NormCalc.dot(ray.d) * sign < 0)) continue;
    if (!Scene.IntersectFace(ray.a, ray.b, &face)) continue;
    const CVector p = Scene.IntersectionPoint;
    const float d = (p - Camera).Norme();
    if (d < best.distance) {
      best.face = f;
      best.distance = d;
      best.point = p;
    }
  }
  return best;
}

// The results of a nearer hit on object o whose faces were tested.
void TakeHit(const CObject3D* o, const Hit& h, bool pointerRule) {
  const CFace& face = o->Faces[h.face];
  FACE = h.face;
  TEXTURE_FACE_POINTER = FACE_NT = face.nT;
  FACE_NT2 = face.nT2;
  if (o->Env) TEXTURE_FACE_POINTER2 = face.nT2;
  if (pointerRule) Pointer = h.point;
  PointerDecalageWorld = h.point;
  PointerDecalage = h.point - o->Coo;
  PointerDecalageWorldActive = 1;
}

CMatrix Placement(const CVector& position, const CVector& rotation, bool translated) {
  CMatrix m;
  m.Id();
  m.RotationDegre(rotation);
  if (translated) m.Translation(position);
  return m;
}

// Every object drawable, less those the height cut hides and, when asked, the instances.
void PrepareDrawn() {
  AllDrawnButFiltered();
  if (TAG_DONTDRAWIMP == 1)
    for (int i = 0; i < Count(Scene.nbAdded); ++i)
      if (Scene.Added[i] && Scene.Added[i]->Impostor >= 0) Scene.Added[i]->Drawn = 0;
}

// The added object whose geometry instance n shows, or null.
CObject3D* InstanceSource(const CObject3D* o) {
  const int k = o->Impostor;
  if (k < 0 || k >= Count(Scene.nbAdded)) return nullptr;
  return Scene.Added[k];
}

}  // namespace

void Precalcs() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    CTree* tree = Scene.WorldTrees[i];
    if (!o || !tree || !tree->Root) continue;
    tree->CalcMatrix(Placement(o->Coo, o->Rot, true), tree->Root);
  }
}

int GetObjectMouseCloser(int switchMode) {
  const int remembered = TOGGLE_ADDED;
  PointerDecalage = CVector{0, 0, 0};
  PointerDecalageWorld = CVector{0, 0, 0};
  PointerDecalageWorldActive = 0;
  Precalcs();
  TEXTURE_FACE_POINTER = TEXTURE_FACE_POINTER2 = -1;
  PrepareDrawn();
  const Ray ray = MouseRay();
  FACE = -1;
  float best = kStartBest;
  int result = -1;

  if (TOGGLE_SELECTION == 0 || TOGGLE_ADDED == 0) {
    for (int i = 0; i < Count(Scene.nbWorld); ++i) {
      CObject3D* o = Scene.World[i];
      if (!o) continue;
      const bool tree = Scene.WorldTrees[i] != nullptr;
      if (!tree && SphereMissed(ray, o->Coo, o->RadiusCalc)) continue;
      if (!VolumePasses(o)) continue;
      const bool metaball = o->Status == 666 || o->Status == 667;
      if (!metaball && !GroupShown(Scene, o->Layer)) continue;
      if (o->Drawn == 0) continue;
      const float r = LineDistance(ray, o->Coo);
      if (!tree) {
        if (!(r < o->Radius)) continue;
        o->Calculate();
      } else {
        if (!(r < 3 * o->Radius)) continue;
        AltDOFrameThroughHook(i);
      }
      const float sign = tree ? -1.0f : (o->Status == 0 ? 1.0f : -1.0f);
      const Hit h = NearestFace(ray, o, sign);
      if (h.face < 0 || !(h.distance < best)) continue;
      result = i;
      best = h.distance;
      if (switchMode == 1) TOGGLE_ADDED = 0;
      const float ny = fabsf(o->Faces[h.face].NormCalc.y);
      TakeHit(o, h, (o->Status == 0 && ny < 0.1f) || (o->Status != 0 && ny > 0.1f));
    }
  }

  const bool placing = TOGGLE_POZADDED != 0 || ADD_PET_ON_FACE != 0 || ADD_REP_SEGMENT != 0;
  if (!TOGGLE_POZGREEN && !placing && Count(Scene.nbAdded) > 0) {
    if (TOGGLE_SELECTION == 0 || TOGGLE_ADDED != 0) {
      for (int i = 0; i < Count(Scene.nbAdded); ++i) {
        CObject3D* o = Scene.Added[i];
        if (!o) continue;
        if (SphereMissed(ray, o->Coo, o->RadiusCalc)) continue;
        if (!GroupShown(Scene, o->Layer) || o->Drawn == 0) continue;
        CObject3D* tested = o;
        if (o->Impostor >= 0) {
          CObject3D* source = InstanceSource(o);
          if (!source) continue;
          CMatrix M = Placement(o->Coo, o->Rot, true), R = Placement(o->Coo, o->Rot, false);
          source->Calculate(&M, &R);
          tested = source;
        } else {
          o->Calculate();
        }
        const float r = LineDistance(ray, o->Coo);
        if (!(r < tested->Radius)) continue;
        const Hit h = NearestFace(ray, tested, 1.0f);
        if (h.face < 0 || !(h.distance < best)) continue;
        result = i;
        best = h.distance;
        if (switchMode == 1) TOGGLE_ADDED = 1;
        TOGGLE_TEMPNOADDED = 0;
        TakeHit(tested, h, fabsf(tested->Faces[h.face].NormCalc.y) < 0.1f);
      }
      SendMessage(1, 12, kMultiSelectButton, TOGGLE_ADDED != 0 ? 3 : 1);
    } else {
      SendMessage(1, 12, kMultiSelectButton, 1);
    }
  }

  if (TOGGLE_ADDED != remembered) ADDSCRIPT("TOGGLE ADDED");
  return result;
}

int GetObjectMouseCloser() { return GetObjectMouseCloser(1); }

int GetObjectMouseCloserLight() { return -1; }
int GetObjectAddedMouseCloserLight() { return -1; }
int GetVegetalMouseCloser() { return -1; }
