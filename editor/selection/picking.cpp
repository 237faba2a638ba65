// Object picking: the mouse ray from the camera through the pixel under the
// mouse, a line-sphere test and the perpendicular distance to reject objects
// cheaply, then the faces turned toward the ray (or away from it, for objects
// of a non-empty volume kind) tested in world space.
#include "editor/selection/picking.h"

#include <math.h>  // Required for: fabsf(), isfinite()

#include "editor/state/editlog.h"     // Required for: ADDSCRIPT
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer, the pick switches
#include "editor/state/hooks_viewport.h"  // Required for: AltDOFrameThroughHook
#include "editor/state/modes.h"           // Required for: TOGGLE_POZGREEN, TOGGLE_POZADDED, TOGGLE_TEMPNOADDED
#include "editor/state/view.h"            // Required for: PointerDecalage, PointerDecalageWorld
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/viewport.h"     // Required for: GroupShown
#include "foundation/globals.h"           // Required for: Camera, FILTER_VOID, FILTER_FULL
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/bonetools.h"  // Required for: SegmentCrossesFace()
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION
#include "world/vegetal.h"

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

// The added object whose geometry instance o shows, or null (o then shows its own).
CObject3D* InstanceSource(const CObject3D* o) {
  const int k = o->Impostor;
  if (k < 0 || k >= Count(Scene.nbAdded)) return nullptr;
  return Scene.Added[k];
}

// Transforms added object o, or its source's geometry at o's placement; returns
// the object whose faces stand for o.
CObject3D* PrepareAdded(CObject3D* o) {
  CObject3D* source = InstanceSource(o);
  if (!source) {
    o->Calculate();
    return o;
  }
  CMatrix M = Placement(o->Coo, o->Rot, true), R = Placement(o->Coo, o->Rot, false);
  source->Calculate(&M, &R);
  return source;
}

// The first face of o, in face order, that faces the ray and is crossed.
Hit FirstFace(const Ray& ray, CObject3D* o, float sign) {
  Hit h;
  if (!o->Faces) return h;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!(face.NormCalc.dot(ray.d) * sign < 0)) continue;
    if (!Scene.IntersectFace(ray.a, ray.b, &face)) continue;
    h.face = f;
    h.point = Scene.IntersectionPoint;
    h.distance = (h.point - Camera).Norme();
    return h;
  }
  return h;
}

// A plane through the ray: a face whose corners all lie clearly on one side
// of it cannot be crossed. The margin, far above the rounding of the exact
// test, keeps the verdicts of that test unchanged.
struct RayPlane {
  bool usable = false;
  CVector n = {0, 0, 0};
  float offset = 0, margin = 0;

  RayPlane(const Ray& ray, const CObject3D* o) {
    const CVector D = ray.b - ray.a;
    const float ax = fabsf(D.x), ay = fabsf(D.y), az = fabsf(D.z);
    const CVector axis = ax <= ay && ax <= az ? CVector{1, 0, 0} : ay <= az ? CVector{0, 1, 0} : CVector{0, 0, 1};
    n.cross(D, axis);
    const float len = n.Norme();
    const float scale = ray.a.Norme() + o->Coo.Norme() + fabsf(o->Radius);
    if (!(len > 0) || !isfinite(len) || !isfinite(scale)) return;
    n = n * (1.0f / len);
    offset = n.dot(ray.a);
    margin = 1e-4f * scale + 1e-6f;
    usable = isfinite(offset);
  }

  // True only when the three corners are beyond the margin on the same side.
  bool Misses(const CFace& face) const {
    if (!usable || !face.v[0] || !face.v[1] || !face.v[2]) return false;
    const float s0 = n.dot(face.v[0]->Calc) - offset;
    const float s1 = n.dot(face.v[1]->Calc) - offset;
    const float s2 = n.dot(face.v[2]->Calc) - offset;
    return (s0 > margin && s1 > margin && s2 > margin) || (s0 < -margin && s1 < -margin && s2 < -margin);
  }
};

// The nearest crossed face of o by squared distance, faces of texture `skip` left out.
Hit NearestFaceSquared(const Ray& ray, CObject3D* o, float sign, int skip, float best) {
  Hit h;
  h.distance = best;
  if (!o->Faces) return h;
  const RayPlane plane(ray, o);
  // The segment test called directly; the scene keeps the last crossing as
  // its own test would have left it.
  bool crossed = false;
  CVector p = {0, 0, 0};
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (face.nT == skip) continue;
    if (!(face.NormCalc.dot(ray.d) * sign < 0)) continue;
    if (plane.Misses(face)) continue;
    float t;
    if (!SegmentCrossesFace(ray.a, ray.b, &face, face.NormCalc, &p, &t)) continue;
    crossed = true;
    const CVector u = p - Camera;
    const float d2 = u.dot(u);
    if (d2 < h.distance) {
      h.face = f;
      h.distance = d2;
      h.point = p;
    }
  }
  if (crossed) Scene.IntersectionPoint = p;
  return h;
}

float VolumeSign(const CObject3D* o) { return o->Status == 0 ? 1.0f : -1.0f; }

// Metaball objects are picked whatever their group.
bool WorldLayerPasses(const CObject3D* o) {
  const bool metaball = o->Status == 666 || o->Status == 667;
  return metaball || GroupShown(Scene, o->Layer);
}

// The object of the current slot of a table, or null.
CObject3D* CurrentOf(bool added) {
  const int n = Scene.Focus;
  const int count = Count(added ? Scene.nbAdded : Scene.nbWorld);
  if (n < 0 || n >= count) return nullptr;
  return added ? Scene.Added[n] : Scene.World[n];
}

// One object, every facing face tried, the nearest hit by squared distance.
int FaceOfObject(int index, CObject3D* o, float sign, int skip) {
  const Ray ray = MouseRay();
  FACE = -1;
  if (!o) return -1;
  o->Radius = o->CalculateRadius();
  o->Calculate();
  if (!(LineDistance(ray, o->Coo) < o->Radius)) return -1;
  const Hit h = NearestFaceSquared(ray, o, sign, skip, kStartBest);
  if (h.face < 0) return -1;
  FACE = h.face;
  Pointer = h.point;
  return index;
}

// No texture number has this value: no face is skipped.
const int kSkipNone = -0x7fffffff;

// The light pickers: the current object, nearest hit by distance.
int LightPick(bool added) {
  const Ray ray = MouseRay();
  FACE = -1;
  CObject3D* o = CurrentOf(added);
  if (!o) return -1;
  o->Radius = o->CalculateRadius();
  o->Calculate();
  if (!(LineDistance(ray, o->Coo) < o->Radius)) return -1;
  const Hit h = NearestFace(ray, o, added ? 1.0f : (o->Status > 0 ? -1.0f : 1.0f));
  if (h.face < 0 || !(h.distance < kStartBest)) return -1;
  FACE = h.face;
  Pointer = h.point;
  return Scene.Focus;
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
      if (!WorldLayerPasses(o) || o->Drawn == 0) continue;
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
        CObject3D* tested = PrepareAdded(o);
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

int QuickGetObjectMouseCloser() {
  const Ray ray = MouseRay();
  FACE = -1;
  QUICK_PICK_ADDED = 0;
  Precalcs();
  float best = kStartBest;
  int result = -1;
  const auto offer = [&](int i, bool added, const CObject3D* o, const Hit& h) {
    if (h.face < 0 || !(h.distance < best)) return;
    best = h.distance;
    result = i;
    QUICK_PICK_ADDED = added ? 1 : 0;
    FACE = h.face;
    if (fabsf(o->Faces[h.face].NormCalc.y) < 0.1f) Pointer = h.point;
  };
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || !VolumePasses(o)) continue;
    if (!(LineDistance(ray, o->Coo) < o->Radius)) continue;
    const bool tree = Scene.WorldTrees[i] != nullptr;
    if (!tree) o->Calculate();
    offer(i, false, o, FirstFace(ray, o, tree ? -1.0f : VolumeSign(o)));
  }
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o) continue;
    CObject3D* tested = PrepareAdded(o);
    if (!(LineDistance(ray, o->Coo) < tested->Radius)) continue;
    offer(i, true, tested, FirstFace(ray, tested, VolumeSign(tested)));
  }
  return result;
}

int GetObjectMouseCloserLight() { return LightPick(false); }
int GetObjectAddedMouseCloserLight() { return LightPick(true); }

int GetObjectMouseCloserTag() {
  const Ray ray = MouseRay();
  FACE = -1;
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* o = CurrentOf(added);
  if (!o) return -1;
  float sign = 1.0f;
  if (added) {
    o->Calculate();
  } else if (Scene.WorldTrees[Scene.Focus]) {
    AltDOFrameThroughHook(Scene.Focus);
    sign = -1.0f;
  } else {
    o->Calculate();
    sign = VolumeSign(o);
  }
  const Hit h = NearestFace(ray, o, sign);
  if (h.face < 0 || !(h.distance < kStartBest)) return -1;
  FACE = h.face;
  Pointer = h.point;
  return Scene.Focus;
}

int GetFaceObjectMouse(int skipTexture) {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* o = CurrentOf(added);
  if (!o) {
    FACE = -1;
    return -1;
  }
  return FaceOfObject(Scene.Focus, o, added ? 1.0f : VolumeSign(o), skipTexture);
}

int GetFaceObjectMouse() { return GetFaceObjectMouse(kSkipNone); }

int GetFaceObjectMouseObject(int index, CObject3D* obj, float sign) {
  return FaceOfObject(index, obj, sign, kSkipNone);
}

int GetFaceObjectMouseObj(CObject3D* obj, float sign) {
  return FaceOfObject(Scene.Focus, obj, sign, kSkipNone) < 0 ? -1 : Scene.Focus;
}

int GetFaceObjectMouseAddedOrWorld() {
  const Ray ray = MouseRay();
  FACE = -1;
  const bool added = TOGGLE_ADDED != 0;
  const int count = Count(added ? Scene.nbAdded : Scene.nbWorld);
  float best = kStartBest;
  int result = -1;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = added ? Scene.Added[i] : Scene.World[i];
    if (!o) continue;
    o->Radius = o->CalculateRadius();
    o->Calculate();
    if (!(LineDistance(ray, o->Coo) < o->Radius)) continue;
    const Hit h = NearestFaceSquared(ray, o, added ? 1.0f : VolumeSign(o), kSkipNone, best);
    if (h.face < 0) continue;
    best = h.distance;
    result = i;
    FACE = h.face;
    Pointer = h.point;
  }
  return result;
}

CObject3D* CubeVegetal(CVegetal* vegetal) {
  if (!vegetal) return nullptr;
  const CVector c = vegetal->position;
  CMatrix M;
  M.Id();
  M.Translation(c);
  CVector lo = c, hi = c;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    const CObject3D* mesh = vegetal->objects[k];
    if (!mesh || !mesh->Vertices) continue;
    for (int v = 0; v < mesh->nVertices; ++v) {
      const CVector q = mesh->Vertices[v].Stok * M;
      const CVector e = c + (q - c) * 1.05f;
      lo.x = fminf(lo.x, e.x), lo.y = fminf(lo.y, e.y), lo.z = fminf(lo.z, e.z);
      hi.x = fmaxf(hi.x, e.x), hi.y = fmaxf(hi.y, e.y), hi.z = fmaxf(hi.z, e.z);
    }
  }
  const CVector centre = (lo + hi) * 0.5f;
  CObject3D* box = new CObject3D();
  box->Cube(hi.x - centre.x, hi.y - centre.y, hi.z - centre.z);
  box->Coo = centre;
  box->Rot = CVector{0, 0, 0};
  return box;
}

int GetVegetalMouseCloser() {
  const Ray ray = MouseRay();
  FACE = -1;
  float best = kStartBest;
  int result = -1;
  for (int i = 0; i < Count(Scene.nbVegetals); ++i) {
    CObject3D* box = CubeVegetal(Scene.Vegetals[i].Near);
    if (!box) continue;
    const float r = LineDistance(ray, box->Coo);
    box->Radius = box->CalculateRadius();
    box->Calculate();
    if (r < box->Radius) {
      const Hit h = FirstFace(ray, box, 1.0f);
      if (h.face >= 0 && h.distance < best) {
        result = i;
        best = h.distance;
        FACE = h.face;
        if (fabsf(box->Faces[h.face].NormCalc.y) < 0.1f) Pointer = h.point;
      }
    }
    box->Free();
    delete box;
  }
  return result;
}

bool IntersectObjet(CVector a, CVector b, CObject3D* obj, int skipTag) {
  if (!obj || !obj->Vertices || !obj->Faces) return false;
  const CMatrix M = Placement(obj->Coo, obj->Rot, true);
  for (int v = 0; v < obj->nVertices; ++v) obj->Vertices[v].Calc = obj->Vertices[v].Stok * M;
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& face = obj->Faces[f];
    if (face.tag == skipTag) continue;
    if (Scene.IntersectFace(a, b, &face)) return true;
  }
  return false;
}

bool IntersectFace2(CVector a, CVector b, CFace* face) {
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return false;
  const CVector n = face->Norm;
  const CVector q[3] = {face->v[0]->Stok, face->v[1]->Stok, face->v[2]->Stok};
  const float k = n.dot(q[0]);
  const float sa = n.dot(a) - k, sb = n.dot(b) - k;
  if (!(sa * sb < 0)) return false;
  const float t = sa / (n.dot(a) - n.dot(b));
  if (!(t > 0)) return false;
  const CVector p = a + (b - a) * t;
  for (int e = 0; e < 3; ++e) {
    const CVector& qi = q[e];
    const CVector& qj = q[(e + 1) % 3];
    CVector c;
    c.cross(p - qi, qj - qi);
    if (c.dot(n) < 0) return false;
  }
  Intersection = p;
  return true;
}
