// The object under the mouse: the ray from the eye through the mouse pixel,
// each object rejected by its sphere and its distance from the ray, then its
// faces walked in order up to the first one the ray crosses; the segment test
// of one face; the preview of the vegetal about to be placed.
#include "editor/viewport/hoverpick.h"

#include <math.h>  // Required for: fabsf()

#include "editor/viewport/boneframe.h"    // Required for: AltDOFrame()
#include "editor/state/extra_objdraw.h"      // Required for: STATE_TOGGLE_ADDED
#include "editor/state/extra_viewport.h"   // Required for: FACE, FACE_NT, Pointer, TAG_DONTDRAWIMP, the placing switches
#include "editor/state/modes.h"            // Required for: TOGGLE_POZGREEN, TOGGLE_POZADDED, VEGETAL_SELECTED
#include "editor/text/editinput.h"         // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "editor/viewport/viewport.h"      // Required for: GroupShown()
#include "foundation/globals.h"            // Required for: Camera, FILTER_FULL, FILTER_VOID
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/bonetools.h"  // Required for: SegmentCrossesFace()
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION
#include "world/vegetal.h"

namespace {

// Hits farther than this are not taken, whatever the ray's length.
const float kStartDistance = 50000.0f;
// Objects with more faces are too slow to walk every fourth frame.
const int kMostFaces = 524287;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

struct MouseRay {
  CVector origin;  // the eye
  CVector dir;     // toward the world point under the mouse; not normalised
  CVector end;     // origin + 1000 dir: the faces are tested against origin-end
};

MouseRay RayUnderMouse() {
  MouseRay r;
  r.origin = Camera;
  r.dir = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY) - Camera;
  r.end = Camera + r.dir * 1000.0f;
  return r;
}

// Whether the ray's line meets the sphere (c, radius). In double: the segment
// vector is a thousand times the ray's, its square loses a float's digits.
bool SphereMet(const MouseRay& r, const CVector& c, float radius) {
  const double ex = 1000.0 * r.dir.x, ey = 1000.0 * r.dir.y, ez = 1000.0 * r.dir.z;
  const double ox = (double)r.origin.x - c.x, oy = (double)r.origin.y - c.y, oz = (double)r.origin.z - c.z;
  const double b = 2 * (ex * ox + ey * oy + ez * oz);
  const double e2 = ex * ex + ey * ey + ez * ez;
  const double c2 = ox * ox + oy * oy + oz * oz - (double)radius * radius;
  return b * b - 4 * e2 * c2 >= 0;
}

// Distance of p from the ray's line; NaN for a ray of no length, which every
// comparison rejects.
float RayDistance(const MouseRay& r, const CVector& p) {
  const float t = (p - r.origin).dot(r.dir) / r.dir.dot(r.dir);
  return (p - (r.origin + r.dir * t)).Norme();
}

// The display filters of the toolbar: exterior objects, and all the others.
bool VolumeShown(const CObject3D* o) {
  if (o->Status == 2) return FILTER_FULL != 0;
  return FILTER_VOID != 0;
}

bool Metaball(const CObject3D* o) { return o->Status == 666 || o->Status == 667; }

// The first face of o, in order, that turns toward the eye as sign says and
// that the segment crosses, -1 none; its crossing is the scene's
// intersection point. Nearer faces listed later are not looked at.
int FirstCrossed(const MouseRay& r, CObject3D* o, float sign) {
  if (!o->Faces) return -1;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (face.NormCalc.dot(r.dir) * sign >= 0) continue;
    if (Scene.IntersectFace(r.origin, r.end, &face)) return f;
  }
  return -1;
}

struct Search {
  MouseRay ray;
  bool hover;  // write the hover results at each nearer hit
  float best = kStartDistance;
  int result = -1;
  CVector point = {0, 0, 0};
};

// Takes the first crossed face f of `walked` for object `index` when it is
// nearer than the best so far; an equal distance keeps the earlier object.
void Offer(Search& s, int index, bool added, const CObject3D* walked, int f) {
  const CVector H = Scene.IntersectionPoint;
  const float h = (H - s.ray.origin).Norme();
  if (!(h < s.best)) return;
  s.best = h;
  s.result = index;
  s.point = H;
  const CFace& face = walked->Faces[f];
  if (!s.hover) {
    FACE = f;
    TEXTURE_FACE_POINTER = FACE_NT = face.nT;
    if (walked->Env) TEXTURE_FACE_POINTER2 = FACE_NT2 = face.nT2;
    return;
  }
  // The face goes with the object it belongs to, so the face tools edit the winner's.
  FACE = f;
  TEXTURE_FACE_POINTER = FACE_NT = face.nT;
  if (walked->Env) TEXTURE_FACE_POINTER2 = FACE_NT2 = face.nT2;
  STATE_TOGGLE_ADDED = added ? 1 : 0;
  // Empty world objects and added objects give the point on walls, the other
  // world objects on floors and ceilings.
  const float ny = fabsf(face.NormCalc.y);
  const bool walls = added || walked->Status == 0;
  if (walls ? ny < 0.1f : ny > 0.1f) Pointer = H;
}

void WalkWorld(Search& s) {
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o) continue;
    // A posed tree may reach out of the sphere of its rest shape.
    const bool tree = Scene.WorldTrees[i] != nullptr;
    if ((!tree || !s.hover) && !SphereMet(s.ray, o->Coo, o->RadiusCalc)) continue;
    if (o->nFaces > kMostFaces || !VolumeShown(o)) continue;
    if (!Metaball(o) && !GroupShown(Scene, o->Layer)) continue;
    if (o->Drawn == 0) continue;
    const float d = RayDistance(s.ray, o->Coo);
    float sign;
    if (tree && !s.hover) {
      // Posing takes a tree object as last posed.
      if (!(d < o->Radius)) continue;
      sign = -1;
    } else if (tree) {
      if (!(d < 3 * o->Radius)) continue;
      // A tree without a root poses nothing: the object stands where it is placed.
      if (!AltDOFrame(i)) o->Calculate();
      sign = -1;
    } else {
      if (!(d < o->Radius)) continue;
      o->Calculate();
      sign = o->Status == 0 ? 1.0f : -1.0f;
    }
    const int f = FirstCrossed(s.ray, o, sign);
    if (f >= 0) Offer(s, i, false, o, f);
  }
}

// The added object whose faces stand for o: the impostor it names when that
// is an object of the table, null otherwise (o then shows its own faces).
CObject3D* Impostor(const CObject3D* o) {
  const int k = o->Impostor;
  if (k < 0 || k >= Count(Scene.nbAdded)) return nullptr;
  return Scene.Added[k];
}

void WalkAdded(Search& s) {
  for (int n = 0; n < Count(Scene.nbAdded); ++n) {
    CObject3D* o = Scene.Added[n];
    if (!o || !SphereMet(s.ray, o->Coo, o->RadiusCalc)) continue;
    if (o->nFaces > kMostFaces || !GroupShown(Scene, o->Layer) || o->Drawn == 0) continue;
    const float d = RayDistance(s.ray, o->Coo);
    CObject3D* walked = Impostor(o);
    if (walked) {
      if (!(d < walked->Radius)) continue;
      // The impostor's faces at this object's placement; the impostor stays there.
      CMatrix M, R;
      M.Id();
      M.RotationDegre(o->Rot);
      R = M;
      M.Translation(o->Coo);
      walked->Calculate(&M, &R);
    } else {
      if (!(d < o->Radius)) continue;
      o->Calculate();
      walked = o;
    }
    const int f = FirstCrossed(s.ray, walked, 1.0f);
    if (f >= 0) Offer(s, n, true, walked, f);
  }
}

// Every object drawable but those the height filter hides and, when they are
// hidden, the objects shown through an impostor.
void PrepareDrawFlags() {
  AllDrawnButFiltered();
  if (TAG_DONTDRAWIMP != 1) return;
  for (int n = 0; n < Count(Scene.nbAdded); ++n)
    if (Scene.Added[n] && Scene.Added[n]->Impostor >= 0) Scene.Added[n]->Drawn = 0;
}

}  // namespace

int TempGetObjectMouseCloser() {
  PrepareDrawFlags();
  Search s;
  s.ray = RayUnderMouse();
  s.hover = true;
  FACE = -1;
  WalkWorld(s);
  // The placing tools put things on world objects only.
  const bool placing = TOGGLE_POZGREEN || TOGGLE_POZADDED || ADD_PET_ON_FACE || ADD_REP_SEGMENT;
  if (!placing) WalkAdded(s);
  return s.result;
}

bool IntersectFaceSigned(CObject3D* obj, float, CVector& a, CVector& b, CFace* face) {
  if (!obj || !face) return false;
  CVector P;
  float t;
  if (!SegmentCrossesFace(a, b, face, face->NormCalc, &P, &t)) return false;
  obj->HitPoint = P;
  obj->HitRatio = t;
  obj->HitNormal = face->NormCalc;
  return true;
}

namespace {

int Posing(bool added) {
  PrepareDrawFlags();
  TEXTURE_FACE_POINTER = TEXTURE_FACE_POINTER2 = -1;
  FACE = -1;
  Search s;
  s.ray = RayUnderMouse();
  s.hover = false;
  const bool multiple = TOGGLE_SELECTION != 0;
  if (!multiple || TOGGLE_ADDED == 0) WalkWorld(s);
  if (added && (!multiple || TOGGLE_ADDED != 0)) WalkAdded(s);
  if (s.result >= 0) Pointer = s.point;
  return s.result;
}

}  // namespace

int GetObjectMouseCloserPOZ() { return Posing(true); }
int GetObjectMouseCloserPOZNOADD() { return Posing(false); }

void PoseGreenVegetalsDraw() {
  const int v = VEGETAL_SELECTED;
  if (v < 0 || v >= Count(Scene.nbVegetals)) return;
  CVegetal* vegetal = Scene.Vegetals[v].Near;
  if (!vegetal || GetObjectMouseCloserPOZ() < 0) return;
  CMatrix m;
  m.Id();
  m.Translation(Pointer);
  Render.LoadWorldMatrix(m);
  Render.SetParams(4, 5);
  vegetal->draw(Camera, Scene.DayLightVector);
}
