// The animation panel's key-frame tools on `Anim`: interpolation, shaping along
// the editable path, key resets and the resampling of the whole key set; and
// the clipboard upload through the editors' bridge.
#include "editor/tabs/animtools.h"

#include <math.h>    // Required for: sqrtf()
#include <float.h>   // Required for: FLT_MIN
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen()

#include "editor/state/extra_anim.h"   // Required for: INDEX_FLAG_OBJECT, INDEX_ADDED_FLAG_OBJECT
#include "editor/state/messages.h"     // Required for: TooltipMessage(), POK_NOTHING()
#include "editor/state/queues.h"       // Required for: FLAG_NEWOBJECT
#include "editor/text/edittextfns.h"   // Required for: SetClip()
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

CList<CVector>* AnimShapingPath = nullptr;

namespace {

// The largest last key a rebuilt key set may have (tags are read at key + 1).
const int kMaxLast = ANIM_SLOTS - 2;

int Count(int n) { return n < 0 ? 0 : n > ANIM_SLOTS ? ANIM_SLOTS : n; }
int Worlds() { return Count(Scene.nbWorld) < SCENE_OBJECTS ? Count(Scene.nbWorld) : SCENE_OBJECTS; }
int Addeds() { return Count(Scene.nbAdded) < SCENE_OBJECTS ? Count(Scene.nbAdded) : SCENE_OBJECTS; }

CObject3D* WorldAt(int i) { return i >= 0 && i < Worlds() ? Scene.World[i] : nullptr; }
CObject3D* AddedAt(int i) { return i >= 0 && i < Addeds() ? Scene.Added[i] : nullptr; }

bool Keyed() { return Anim.allocated && Anim.nbFrames > 0 && Anim.cameraKeys; }
// Keys a .. b can be read and written.
bool InKeys(int a, int b) { return Keyed() && a >= 0 && b >= a && b <= Anim.nbFrames; }

// Slot i has every world / added key array.
bool WorldKeys(int i) {
  return i >= 0 && i < ANIM_SLOTS && Anim.positionKeys[i] && Anim.rotationKeys[i] && Anim.morphKeys[i];
}
bool AddedKeys(int i) {
  return i >= 0 && i < ANIM_SLOTS && Anim.positionAddedKeys[i] && Anim.rotationAddedKeys[i] &&
         Anim.quaternionKeys[i] && Anim.morphAddedKeys[i];
}

CVector Lerp(const CVector& a, const CVector& b, float s) { return a + (b - a) * s; }
float Lerp(float a, float b, float s) { return a + (b - a) * s; }
CQuaternion Slerp(const CQuaternion& a, const CQuaternion& b, float s) {
  CQuaternion q;
  q.Slerp(&a, &b, s);
  return q;
}

CQuaternion EulerQuaternion(const CVector& r) {
  CQuaternion q;
  q.Id();
  q.SetEuler(r.x, r.y, r.z);
  return q;
}

// Key k of an object takes its current pose.
void WorldPoseKey(int i, int k) {
  CObject3D* o = WorldAt(i);
  if (!o || !WorldKeys(i)) return;
  Anim.positionKeys[i][k] = o->Coo;
  Anim.rotationKeys[i][k] = o->Rot;
  Anim.morphKeys[i][k] = 0;
}
void AddedPoseKey(int i, int k) {
  CObject3D* o = AddedAt(i);
  if (!o || !AddedKeys(i)) return;
  Anim.positionAddedKeys[i][k] = o->Coo;
  Anim.rotationAddedKeys[i][k].Init(0, 0, 0);
  Anim.quaternionKeys[i][k] = EulerQuaternion(o->Rot);
  Anim.morphAddedKeys[i][k] = 0;
}
void WorldPoseKeys(int i) {
  for (int k = Anim.key < 0 ? 0 : Anim.key; k <= Anim.nbFrames; ++k) WorldPoseKey(i, k);
}
void AddedPoseKeys(int i) {
  for (int k = Anim.key < 0 ? 0 : Anim.key; k <= Anim.nbFrames; ++k) AddedPoseKey(i, k);
}
void WorldStart(int i) {
  if (CObject3D* o = WorldAt(i)) {
    Anim.startPosition[i] = o->Coo;
    Anim.startRotation[i] = o->Rot;
  }
}
void AddedStart(int i) {
  if (CObject3D* o = AddedAt(i)) {
    Anim.startPositionAdded[i] = o->Coo;
    Anim.startRotationAdded[i] = o->Rot;
  }
}

// The added objects linked below n get LinkDepth 1 .. (the others 0).
void TagLinkedBelow(int n) {
  for (int i = 0; i < Addeds(); ++i)
    if (Scene.Added[i]) Scene.Added[i]->LinkDepth = 0;
  Scene.TagAddedLink(0, n);
}
bool LinkedBelow(int i) {
  CObject3D* o = AddedAt(i);
  return o && o->LinkDepth >= 1 && o->LinkDepth <= 15;
}

void InterpolAddedKey(int i, int o, float s) {
  const int p = Anim.prev, e = Anim.key;
  Anim.positionAddedKeys[i][o] = Lerp(Anim.positionAddedKeys[i][p], Anim.positionAddedKeys[i][e], s);
  Anim.rotationAddedKeys[i][o].Init(0, 0, 0);
  Anim.quaternionKeys[i][o] = Slerp(Anim.quaternionKeys[i][p], Anim.quaternionKeys[i][e], s);
}

// L's parent and its offset from the parent in the last link record naming L.
bool ParentOf(int l, int* parent, CVector* offset) {
  bool found = false;
  const int links = Scene.nbLinks < 0 ? 0 : Scene.nbLinks > (int)SCENE_LINKS ? (int)SCENE_LINKS : Scene.nbLinks;
  for (int r = 0; r < links; ++r) {
    const LinkRecord& rec = Scene.Links[r];
    if (rec.IsWorld) continue;
    const int nc = rec.nbChildren < 0 ? 0 : rec.nbChildren > (int)SCENE_LINK_CHILDREN ? (int)SCENE_LINK_CHILDREN : (int)rec.nbChildren;
    for (int c = 0; c < nc; ++c)
      if (rec.Children[c] == l && AddedKeys(rec.Parent) && AddedAt(rec.Parent)) {
        *parent = rec.Parent;
        *offset = rec.Offsets[c];
        found = true;
      }
  }
  return found;
}

CVector Attachment(int t, int k, const CVector& offset) {
  return Anim.positionAddedKeys[t][k] + offset * Anim.quaternionKeys[t][k].Transform();
}

// The linked objects keep at each in-between key the distance from their
// attachment point they had at key prev.
void InterpolLinked(int n) {
  const float f = 1.0f / (float)n;
  for (int i = 1; i < n; ++i) {
    const int o = Anim.prev + i;
    for (int pass = 0; pass < 4; ++pass)
      for (int level = 1; level <= 15; ++level)
        for (int l = 0; l < Addeds(); ++l) {
          if (!Scene.Added[l] || Scene.Added[l]->LinkDepth != level || !AddedKeys(l)) continue;
          if (pass == 0) InterpolAddedKey(l, o, (float)i * f);
          int t;
          CVector offset;
          if (!ParentOf(l, &t, &offset)) continue;
          const CVector a0 = Attachment(t, Anim.prev, offset), ao = Attachment(t, o, offset);
          const float d = (Anim.positionAddedKeys[l][Anim.prev] - a0).Norme();
          CVector u = ao - Anim.positionAddedKeys[l][o];
          const float len = u.Norme();
          if (len > 0) u = u / len;
          Anim.positionAddedKeys[l][o] = ao - u * d;
        }
  }
}

// Point i of count + 1 points spread evenly along the open path.
int PathPoints() { return AnimShapingPath ? AnimShapingPath->Count() : 0; }
CVector PathPoint(int e) {
  const CVector* p = AnimShapingPath ? (*AnimShapingPath)[e] : nullptr;
  CVector v;
  v.Init(0, 0, 0);
  return p ? *p : v;
}

CVector OpenPathPoint(int i, int count, int points) {
  const float d = (float)i * (float)(points - 1) / (float)count;
  int e = (int)d;
  if (e > points - 1) e = points - 1;
  if (e < 0) e = 0;
  const CVector a = PathPoint(e);
  const CVector b = e + 1 < points ? PathPoint(e + 1) : a;
  return a + (b - a) * (d - truncf(d));
}

// ---- Resampling ----

// The key arrays of a record, taken over from Anim so new ones can be made.
struct OldKeys {
  anim_class* rec = nullptr;
  int n = 0;
  bool Take() {
    rec = static_cast<anim_class*>(calloc(1, sizeof(anim_class)));
    if (!rec) return false;
    n = Anim.nbFrames;
    rec->keyBlock = Anim.keyBlock;
    rec->zoomKeys = Anim.zoomKeys;
    rec->cameraKeys = Anim.cameraKeys;
    rec->targetKeys = Anim.targetKeys;
    rec->decalKeys = Anim.decalKeys;
    memcpy(rec->positionKeys, Anim.positionKeys, sizeof Anim.positionKeys);
    memcpy(rec->rotationKeys, Anim.rotationKeys, sizeof Anim.rotationKeys);
    memcpy(rec->positionAddedKeys, Anim.positionAddedKeys, sizeof Anim.positionAddedKeys);
    memcpy(rec->rotationAddedKeys, Anim.rotationAddedKeys, sizeof Anim.rotationAddedKeys);
    memcpy(rec->quaternionKeys, Anim.quaternionKeys, sizeof Anim.quaternionKeys);
    memcpy(rec->morphKeys, Anim.morphKeys, sizeof Anim.morphKeys);
    memcpy(rec->morphAddedKeys, Anim.morphAddedKeys, sizeof Anim.morphAddedKeys);
    return true;
  }
  // Anim gets arrays of `entries` keys; on failure it keeps the old ones.
  bool Renew(int entries) {
    Anim.keyBlock = nullptr;
    if (AnimCarveKeys(&Anim, entries)) return true;
    Restore();
    return false;
  }
  void Restore() {
    Anim.keyBlock = rec->keyBlock;
    Anim.zoomKeys = rec->zoomKeys;
    Anim.cameraKeys = rec->cameraKeys;
    Anim.targetKeys = rec->targetKeys;
    Anim.decalKeys = rec->decalKeys;
    memcpy(Anim.positionKeys, rec->positionKeys, sizeof Anim.positionKeys);
    memcpy(Anim.rotationKeys, rec->rotationKeys, sizeof Anim.rotationKeys);
    memcpy(Anim.positionAddedKeys, rec->positionAddedKeys, sizeof Anim.positionAddedKeys);
    memcpy(Anim.rotationAddedKeys, rec->rotationAddedKeys, sizeof Anim.rotationAddedKeys);
    memcpy(Anim.quaternionKeys, rec->quaternionKeys, sizeof Anim.quaternionKeys);
    memcpy(Anim.morphKeys, rec->morphKeys, sizeof Anim.morphKeys);
    memcpy(Anim.morphAddedKeys, rec->morphAddedKeys, sizeof Anim.morphAddedKeys);
    free(rec);
    rec = nullptr;
  }
  // The old arrays go once the new ones are filled.
  void Release(int last, const char* message) {
    AnimReleaseKeys(rec);
    free(rec);
    rec = nullptr;
    Anim.nbFrames = last;
    Anim.key = 0;
    Anim.prev = 0;
    TooltipMessage(message);
  }
};

// Old key k of an array that may be missing reads as zero.
template <class T>
T At(const T* a, int k) {
  if (a) return a[k];
  T zero;
  memset(&zero, 0, sizeof zero);
  return zero;
}
CQuaternion AtQ(const CQuaternion* a, int k) {
  CQuaternion q;
  if (a)
    q = a[k];
  else
    q.Id();
  return q;
}

// Runs fn(old, new) on each camera array and each used object array of the
// kinds given (vectors, floats / key numbers, quaternions).
template <class V, class F, class Q, class CV, class CF>
void EachArray(const anim_class* o, V vec, F num, Q quat, CV camVec, CF camNum) {
  camVec(o->cameraKeys, Anim.cameraKeys);
  camVec(o->targetKeys, Anim.targetKeys);
  camVec(o->decalKeys, Anim.decalKeys);
  camNum(o->zoomKeys, Anim.zoomKeys);
  for (int i = 0; i < Worlds(); ++i) {
    vec(o->positionKeys[i], Anim.positionKeys[i]);
    vec(o->rotationKeys[i], Anim.rotationKeys[i]);
    num(o->morphKeys[i], Anim.morphKeys[i]);
  }
  for (int i = 0; i < Addeds(); ++i) {
    vec(o->positionAddedKeys[i], Anim.positionAddedKeys[i]);
    vec(o->rotationAddedKeys[i], Anim.rotationAddedKeys[i]);
    quat(o->quaternionKeys[i], Anim.quaternionKeys[i]);
    num(o->morphAddedKeys[i], Anim.morphAddedKeys[i]);
  }
}

// Camera rule of the smoothing: the last pair blends key n - 1 with key 0.
template <class T>
void SmoothCamera(const T* p, T* q, int n) {
  q[0] = At(p, 0);
  for (int i = 1; i <= n; ++i) {
    const T a = At(p, i - 1), b = At(p, i % n);
    q[2 * i - 1] = a * 0.75f + b * 0.25f;
    q[2 * i] = a * 0.25f + b * 0.75f;
  }
}

}  // namespace

void ANIM_Interpol() {
  const int n = Anim.key - Anim.prev;
  if (n > 1 && InKeys(Anim.prev, Anim.key)) {
    const float f = 1.0f / (float)n;
    const int sel = Scene.Focus;
    if (TOGGLE_ADDED) {
      if (AddedAt(sel) && AddedKeys(sel)) {
        for (int i = 1; i < n; ++i) {
          const float s = (float)i * f;
          InterpolAddedKey(sel, Anim.prev + i, s);
          Anim.morphAddedKeys[sel][Anim.prev + i] =
              Lerp(Anim.morphAddedKeys[sel][Anim.prev], Anim.morphAddedKeys[sel][Anim.key], s);
        }
        TagLinkedBelow(sel);
        InterpolLinked(n);
      }
    } else if (WorldAt(sel) && WorldKeys(sel)) {
      for (int j = 1; j < n; ++j) {
        const float s = (float)j * f;
        const int o = Anim.prev + j;
        Anim.positionKeys[sel][o] = Lerp(Anim.positionKeys[sel][Anim.prev], Anim.positionKeys[sel][Anim.key], s);
        Anim.rotationKeys[sel][o] = Lerp(Anim.rotationKeys[sel][Anim.prev], Anim.rotationKeys[sel][Anim.key], s);
        Anim.morphKeys[sel][o] = Lerp(Anim.morphKeys[sel][Anim.prev], Anim.morphKeys[sel][Anim.key], s);
      }
    }
  }
  TooltipMessage("INTERPOLATION");
}

void ANIM_InterpolKeyMorph() {
  const int n = Anim.key - Anim.prev;
  if (n > 1 && InKeys(Anim.prev, Anim.key)) {
    const int sel = Scene.Focus;
    float* m = nullptr;
    if (TOGGLE_ADDED && AddedAt(sel) && AddedKeys(sel)) m = Anim.morphAddedKeys[sel];
    if (!TOGGLE_ADDED && WorldAt(sel) && WorldKeys(sel)) m = Anim.morphKeys[sel];
    if (m) {
      const float c = m[Anim.prev], e = m[Anim.key], f = 1.0f / (float)n;
      for (int i = 1; i < n; ++i) m[Anim.prev + i] = c + (e - c) * (float)i * f;
    }
  }
  TooltipMessage("INTERPOLATION");
}

void ANIM_InterpolCamera() {
  const int n = Anim.key - Anim.prev;
  if (n > 1 && InKeys(Anim.prev, Anim.key) && Anim.targetKeys && Anim.decalKeys && Anim.zoomKeys) {
    const int p = Anim.prev, e = Anim.key;
    for (int j = 1; j < n; ++j) {
      const float s = (float)j / (float)n;
      Anim.cameraKeys[p + j] = Lerp(Anim.cameraKeys[p], Anim.cameraKeys[e], s);
      Anim.targetKeys[p + j] = Lerp(Anim.targetKeys[p], Anim.targetKeys[e], s);
      Anim.decalKeys[p + j] = Lerp(Anim.decalKeys[p], Anim.decalKeys[e], s);
      Anim.zoomKeys[p + j] = Lerp(Anim.zoomKeys[p], Anim.zoomKeys[e], s);
    }
  }
  TooltipMessage("CAMERA INTERPOL");
}

void ANIM_Shape() {
  if (!Keyed()) return;
  const int points = PathPoints();
  if (Anim.prev >= Anim.key || points <= 0 || !InKeys(Anim.prev, Anim.key)) {
    POK_NOTHING();
    return;
  }
  const int sel = Scene.Focus, count = Anim.key - Anim.prev;
  CVector* keys = nullptr;
  if (TOGGLE_ADDED && AddedAt(sel) && AddedKeys(sel)) keys = Anim.positionAddedKeys[sel];
  if (!TOGGLE_ADDED && WorldAt(sel) && WorldKeys(sel)) keys = Anim.positionKeys[sel];
  if (keys)
    for (int i = 0; i <= count; ++i) keys[Anim.prev + i] = OpenPathPoint(i, count, points);
  TooltipMessage("OBJECT MOVES TO SHAPE");
}

void ANIM_ToShape() {
  if (!Keyed()) return;
  if (Anim.prev >= Anim.key || !InKeys(Anim.prev, Anim.key)) {
    POK_NOTHING();
    return;
  }
  const int sel = Scene.Focus;
  const CVector* keys = nullptr;
  if (TOGGLE_ADDED && AddedAt(sel) && AddedKeys(sel)) keys = Anim.positionAddedKeys[sel];
  if (!TOGGLE_ADDED && WorldAt(sel) && WorldKeys(sel)) keys = Anim.positionKeys[sel];
  if (keys && AnimShapingPath) {
    AnimShapingPath->Free();
    for (int k = Anim.prev; k <= Anim.key; ++k) AnimShapingPath->Add(keys[k]);
  }
  TooltipMessage("OBJECT MOVES TO SHAPE");
}

void ANIM_ShapeOr(int axis) {
  if (!Keyed()) return;
  const int sel = Scene.Focus, points = PathPoints();
  if (Anim.prev >= Anim.key || !TOGGLE_ADDED || !InKeys(Anim.prev, Anim.key)) {
    POK_NOTHING();
    return;
  }
  if (points <= 0) return;
  if (AddedAt(sel) && AddedKeys(sel)) {
    const int count = Anim.key - Anim.prev;
    for (int i = 0; i <= count; ++i) {
      const float d = (float)i * (float)points / (float)(count + 1);
      const int e = ((int)d % points + points) % points, e2 = (e + 1) % points;
      const CVector a = PathPoint(e), b = PathPoint(e2);
      CVector dir = b - a;
      const float len = dir.Norme();
      if (len > 0) dir = dir / len;
      CVector origin;
      origin.Init(0, 0, 0);
      CMatrix m;
      m.Id();
      if (axis == 1)
        m.Orientation_y(origin, dir);
      else if (axis == 2)
        m.Orientation_z(origin, dir);
      else
        m.Orientation_x(origin, dir);
      const int k = Anim.prev + i;
      Anim.positionAddedKeys[sel][k] = a + (b - a) * (d - truncf(d));
      Anim.rotationAddedKeys[sel][k].Init(0, 0, 0);
      Anim.quaternionKeys[sel][k].From(m);
    }
  }
  TooltipMessage("OBJECT MOVES TO SHAPE");
}

static void ShapeCameraArrays(CVector* points, CVector* zeroed, float* zeroZoom, const char* message) {
  if (Keyed()) {
    const int count = Anim.key - Anim.prev, n = PathPoints();
    if (count <= 0 || n <= 0 || !InKeys(Anim.prev, Anim.key) || !points) {
      POK_NOTHING();
    } else {
      for (int i = 0; i <= count; ++i) {
        const int k = Anim.prev + i;
        points[k] = OpenPathPoint(i, count, n);
        if (zeroed) zeroed[k].Init(0, 0, 0);
        if (zeroZoom) zeroZoom[k] = 0;
      }
    }
  }
  TooltipMessage(message);
}

void ANIM_ShapeCamera() {
  ShapeCameraArrays(Anim.cameraKeys, Anim.decalKeys, nullptr, "CAMERA TO SHAPE");
}

void ANIM_ShapeTarget() {
  ShapeCameraArrays(Anim.targetKeys, nullptr, Anim.zoomKeys, "TARGET TO SHAPE");
}

void ANIM_ResetObject() {
  if (!Keyed()) return;
  const int sel = Scene.Focus;
  const bool inRange = Anim.key <= Anim.nbFrames;
  if (TOGGLE_ADDED) {
    if (TOGGLE_SELECTION) {
      for (int i = 0; i < Addeds() && inRange; ++i)
        if (WorldObjectSelected[i]) AddedPoseKeys(i);
      TooltipMessage("ADDITIONNALS RESETED");
    } else {
      if (AddedAt(sel) && inRange) {
        AddedPoseKeys(sel);
        TagLinkedBelow(sel);
        for (int i = 0; i < Addeds(); ++i)
          if (LinkedBelow(i)) AddedPoseKeys(i);
      }
      TooltipMessage("ADDITIONNAL RESETED");
    }
  } else if (TOGGLE_SELECTION) {
    for (int i = 0; i < Worlds() && inRange; ++i)
      if (WorldObjectSelected[i]) WorldPoseKeys(i);
    TooltipMessage("OBJECTS RESETED");
  } else {
    if (WorldAt(sel) && inRange) WorldPoseKeys(sel);
    TooltipMessage("OBJECT RESETED");
  }
}

void ANIM_ResetObjectStart() {
  TooltipMessage("START POSITION");
  if (Anim.nbFrames <= 0) return;
  const int sel = Scene.Focus;
  if (TOGGLE_SELECTION) {
    const int n = TOGGLE_ADDED ? Addeds() : Worlds();
    for (int i = 0; i < n; ++i)
      if (WorldObjectSelected[i]) TOGGLE_ADDED ? AddedStart(i) : WorldStart(i);
  } else if (TOGGLE_ADDED) {
    if (!AddedAt(sel)) return;
    AddedStart(sel);
    TagLinkedBelow(sel);
    for (int i = 0; i < Addeds(); ++i)
      if (LinkedBelow(i)) AddedStart(i);
  } else {
    WorldStart(sel);
  }
}


void ANIM_ResetThisKey(int k) {
  if (!Keyed() || k < 0 || k > Anim.nbFrames) return;
  for (int i = 0; i < Addeds(); ++i) {
    CObject3D* o = AddedAt(i);
    if (!o) continue;
    if (AddedKeys(i)) {
      Anim.positionAddedKeys[i][k] = Anim.startPositionAdded[i];
      Anim.rotationAddedKeys[i][k] = Anim.startRotationAdded[i];
      Anim.quaternionKeys[i][k].Id();
      Anim.morphAddedKeys[i][k] = 0;
    }
    o->Coo = Anim.startPositionAdded[i];
    o->Rot = Anim.startRotationAdded[i];
  }
  for (int i = 0; i < Worlds(); ++i) {
    CObject3D* o = WorldAt(i);
    if (!o) continue;
    if (WorldKeys(i)) {
      Anim.positionKeys[i][k] = Anim.startPosition[i];
      Anim.rotationKeys[i][k] = Anim.startRotation[i];
      Anim.morphKeys[i][k] = 0;
    }
    o->Coo = Anim.startPosition[i];
    o->Rot = Anim.startRotation[i];
  }
  TooltipMessage("RESET THIS KEYS WITH START FRAME");
}

void ANIM_ResetAll() {
  if (!Keyed()) return;
  for (int i = 0; i < Addeds(); ++i) {
    AddedStart(i);
    AddedPoseKeys(i);
  }
  for (int i = 0; i < Worlds(); ++i) {
    WorldStart(i);
    WorldPoseKeys(i);
  }
  TooltipMessage("RESET ALL KEYS WITH FRAME");
}

void ANIM_StartAndReset() {
  FLAG_NEWOBJECT = 0;
  for (int i = 0; i < Addeds(); ++i) AddedStart(i);
  for (int i = 0; i < Worlds(); ++i) WorldStart(i);
  if (!Keyed()) return;
  for (int i = INDEX_ADDED_FLAG_OBJECT < 0 ? 0 : INDEX_ADDED_FLAG_OBJECT; i < Addeds(); ++i) AddedPoseKeys(i);
  for (int i = INDEX_FLAG_OBJECT < 0 ? 0 : INDEX_FLAG_OBJECT; i < Worlds(); ++i) WorldPoseKeys(i);
  TooltipMessage("UPDATE ANIMATION");
}

void ANIM_SmoothAll() {
  const int n = Anim.nbFrames;
  if (!Anim.allocated || n < 1 || 2 * n > kMaxLast) return;
  OldKeys old;
  if (!old.Take() || !old.Renew(2 * n + 1)) return;
  auto vec = [n](const CVector* p, CVector* q) {
    q[0] = At(p, 0);
    for (int l = 0; l < n; ++l) {
      const CVector a = At(p, l), b = At(p, l + 1);
      q[2 * l + 1] = a * 0.75f + b * 0.25f;
      q[2 * l + 2] = a * 0.25f + b * 0.75f;
    }
  };
  auto num = [n](const float* p, float* q) {
    q[0] = At(p, 0);
    for (int l = 0; l < n; ++l) q[2 * l + 1] = q[2 * l + 2] = At(p, l);
  };
  auto quat = [n](const CQuaternion* p, CQuaternion* q) {
    q[0] = AtQ(p, 0);
    for (int l = 0; l < n; ++l) {
      q[2 * l + 1] = Slerp(AtQ(p, l), AtQ(p, l + 1), 0.25f);
      q[2 * l + 2] = Slerp(AtQ(p, l), AtQ(p, l + 1), 0.75f);
    }
  };
  auto camVec = [n](const CVector* p, CVector* q) { SmoothCamera(p, q, n); };
  auto camNum = [n](const float* p, float* q) { SmoothCamera(p, q, n); };
  EachArray(old.rec, vec, num, quat, camVec, camNum);
  old.Release(2 * n, "SMOOTH ANIMATION");
}

void ANIM_SmoothAllLoop() {
  const int n = Anim.nbFrames;
  if (!Anim.allocated || n < 1 || 2 * n + 1 > kMaxLast) return;
  OldKeys old;
  if (!old.Take() || !old.Renew(2 * n + 3)) return;
  const int ring = n + 1;
  auto vec = [n, ring](const CVector* p, CVector* q) {
    for (int i = 0; i <= n; ++i) {
      const CVector c = At(p, i), a = At(p, (i + n) % ring), b = At(p, (i + 1) % ring);
      q[2 * i] = c * 0.75f + a * 0.25f;
      q[2 * i + 1] = c * 0.75f + b * 0.25f;
    }
  };
  auto num = [n](const float* p, float* q) {
    for (int i = 0; i <= n; ++i) q[2 * i] = q[2 * i + 1] = At(p, i);
  };
  auto quat = [n, ring](const CQuaternion* p, CQuaternion* q) {
    for (int i = 0; i <= n; ++i) {
      q[2 * i] = Slerp(AtQ(p, (i + n) % ring), AtQ(p, i), 0.75f);
      q[2 * i + 1] = Slerp(AtQ(p, i), AtQ(p, (i + 1) % ring), 0.25f);
    }
  };
  // The camera's last key closes the loop on key 0.
  auto camVec = [n](const CVector* p, CVector* q) {
    SmoothCamera(p, q, n);
    q[2 * n + 1] = q[0];
  };
  auto camNum = [n](const float* p, float* q) {
    SmoothCamera(p, q, n);
    q[2 * n + 1] = q[0];
  };
  EachArray(old.rec, vec, num, quat, camVec, camNum);
  old.Release(2 * n + 1, "SMOOTH ANIMATION LOOP");
}

void ANIM_LinearAll() {
  const int n = Anim.nbFrames;
  if (!Anim.allocated || n < 2 || n > kMaxLast) return;
  // Largest move of an added object over each segment D (keys D, D + 1).
  static float m[ANIM_SLOTS];
  static int K[ANIM_SLOTS];
  for (int D = 0; D <= n - 2; ++D) {
    float big = 0;
    for (int i = 0; i < Addeds(); ++i) {
      const CVector* p = Anim.positionAddedKeys[i];
      if (!p) continue;
      const float d = (p[D + 1] - p[D]).Norme();
      if (d > big) big = d;
    }
    m[D] = big;
  }
  float dmin = 10000;
  for (int D = 0; D <= n - 2; ++D)
    if (m[D] > SMALLF2 && m[D] < dmin) dmin = m[D];
  // Segments that barely move take no part in the scale and get no keys.
  float s = 1;
  for (int D = 0; D <= n - 2; ++D) {
    if (m[D] <= SMALLF2) continue;
    const float q = m[D] / dmin;
    const float r = q < FLT_MIN ? 0 : sqrtf(q);
    if (r < 1 && r > 0) s = 1 / r;
  }
  long long total = 0;
  for (int D = 0; D <= n - 2; ++D) {
    K[D] = 0;
    if (Addeds() > 0 && m[D] > SMALLF2) {
      const float c = sqrtf(m[D] / dmin) * s + 0.1f;
      K[D] = c > (float)kMaxLast ? kMaxLast : (int)c;
    }
    total += K[D] + 1;
  }
  if (total > kMaxLast) {
    POK_NOTHING();
    return;
  }
  const int last = (int)total;
  OldKeys old;
  if (!old.Take() || !old.Renew(last + 1)) return;
  // Groups of old keys I = 1 .. n - 1: the point a third into segment I - 1,
  // then the arc from there to the point a third into segment I.
  auto vec = [n](const CVector* p, CVector* q) {
    int w = 0;
    q[w++] = At(p, 0);
    for (int I = 1; I <= n - 1; ++I) {
      const CVector a = At(p, I - 1), b = At(p, I), c = At(p, I + 1);
      const CVector S = a * 0.666f + b * 0.333f, C = a * 0.333f + b * 0.666f, E = b * 0.666f + c * 0.333f;
      const int k = K[I - 1];
      q[w++] = S;
      for (int j = 1; j <= k; ++j) q[w++] = BezierCalc(S, C, E, k, j);
    }
  };
  auto num = [n](const float* p, float* q) {
    int w = 0;
    q[w++] = At(p, 0);
    for (int I = 1; I <= n - 1; ++I)
      for (int j = 0; j <= K[I - 1]; ++j) q[w++] = At(p, I);
  };
  auto quat = [n](const CQuaternion* p, CQuaternion* q) {
    int w = 0;
    q[w++] = AtQ(p, 0);
    for (int I = 1; I <= n - 1; ++I)
      for (int j = 0; j <= K[I - 1]; ++j) q[w++] = AtQ(p, I);
  };
  auto camNum = [n](const float* p, float* q) {
    int w = 0;
    q[w++] = At(p, 0);
    for (int I = 1; I <= n - 1; ++I) {
      const float a = At(p, I - 1), b = At(p, I), c = At(p, I + 1);
      const float S = a * 0.666f + b * 0.333f, C = a * 0.333f + b * 0.666f, E = b * 0.666f + c * 0.333f;
      const int k = K[I - 1];
      q[w++] = S;
      for (int j = 1; j <= k; ++j) q[w++] = BezierCalcFloat(S, C, E, k, j);
    }
  };
  EachArray(old.rec, vec, num, quat, vec, camNum);
  old.Release(last, "LINEARIZE ANIMATION");
}

void ANIM_Repeat() {
  const int n = Anim.nbFrames;
  if (!Anim.allocated || n <= 2 || n > kMaxLast) return;
  const int c = (int)((float)n * 1.4f);
  if (c - 1 > kMaxLast || c < n + 1) return;
  OldKeys old;
  if (!old.Take() || !old.Renew(c)) return;
  auto vec = [n, c](const CVector* p, CVector* q) {
    for (int i = 0; i <= n; ++i) q[i] = At(p, i);
    for (int i = n + 1; i < c; ++i) q[i] = Lerp(At(p, n), At(p, 0), (float)(i - n) / (float)(c - n));
  };
  auto num = [n, c](const float* p, float* q) {
    for (int i = 0; i <= n; ++i) q[i] = At(p, i);
    for (int i = n + 1; i < c; ++i) q[i] = Lerp(At(p, n), At(p, 0), (float)(i - n) / (float)(c - n));
  };
  auto quat = [n, c](const CQuaternion* p, CQuaternion* q) {
    for (int i = 0; i <= n; ++i) q[i] = AtQ(p, i);
    for (int i = n + 1; i < c; ++i) q[i] = Slerp(AtQ(p, n), AtQ(p, 0), (float)(i - n) / (float)(c - n));
  };
  EachArray(old.rec, vec, num, quat, vec, num);
  old.Release(c - 1, "ANIMATION LOOPED");
}

CVector BezierCalc(CVector p0, CVector p1, CVector p2, int steps, int k) {
  if (k == 0) return p0;
  if (steps <= 0 || k < 1 || k > steps) return p2;
  const float step = 1.0f / (float)(steps + 1);
  float t = 0, u = 1;
  for (int j = 0; j < k; ++j) {
    t += step;
    u -= step;
  }
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

float BezierCalcFloat(float a0, float a1, float a2, int steps, int k) {
  if (k == 0) return a0;
  if (steps <= 0 || k < 1 || k > steps) return 0;
  const float step = 1.0f / (float)(steps + 1);
  float t = 0, u = 1;
  for (int j = 0; j < k; ++j) {
    t += step;
    u -= step;
  }
  return a0 * (u * u) + a1 * (2 * u * t) + a2 * (t * t);
}

void UploadClipboard(char* text) {
  if (text) SetClip(text, (int)strlen(text) + 1);
}
