// Play of the key-frame animation: the play time, its end and its wrap, and
// the camera and objects placed between the two keys around it.
#include "editor/tabs/animplay.h"

#include <math.h>  // Required for: truncf(), sinf(), cosf(), isfinite()

#include "editor/state/capture.h"  // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_vframe.h"
#include "editor/state/hooks_tabs.h"  // Required for: TabsSetPanelItem
#include "editor/state/modes.h"       // Required for: ANIM_DT, TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA
#include "editor/state/view.h"        // Required for: Decalage
#include "editor/tabs/animkeys.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/tabsinfo.h"  // Required for: kAnimationPanel
#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"     // Required for: ANIM, Camera, Target
#include "modelling/bones/bonetree.h"     // Required for: CTree::InterpolateKeys
#include "scene/qel.h"
#include "script/registry.h"          // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/script_render.h"  // Required for: DoMorphAdded
#include "scriptapi/world/worldhooks.h"

namespace {

// Bone trees and morphs hold at most this many keys.
constexpr int kTreeKeys = 1024;

CVector Lerp(const CVector& a, const CVector& b, float t) {
  return CVector{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }

// Both keys exist in the record's arrays: 0 .. nbFrames, within the tag table.
bool KeysInRecord(const anim_class* a, int k0, int k1) {
  const int last = a->nbFrames < ANIM_SLOTS - 1 ? a->nbFrames : ANIM_SLOTS - 1;
  return a->allocated && k0 >= 0 && k1 >= 0 && k0 <= last && k1 <= last;
}

bool ObjectKeys(const anim_class* a, int k0, int k1) {
  return KeysInRecord(a, k0, k1) && k0 < a->frame && k1 < a->frame;
}

int Clamped(int n) { return n < 0 ? 0 : n > ANIM_SLOTS ? ANIM_SLOTS : n; }

// NaN and numbers outside 0 .. n - 1 are no key.
bool KeyNumber(float c, int n) { return c >= 0.0f && c < (float)n; }

// The play time kept to the record: a time that is no number or past the tag
// table starts again at 0.
float PlayTime(float dt) { return dt >= 0.0f && dt < (float)(ANIM_SLOTS - 2) ? dt : 0.0f; }

int LastKey(const anim_class* a) { return a->nbFrames < 0 ? 0 : a->nbFrames > ANIM_SLOTS - 2 ? ANIM_SLOTS - 2 : a->nbFrames; }

// o->M as M.Id(), M.RotationDegre(o->Rot), M.Mq(q), M.Translation(o->Coo)
// make it, built straight from the rotation's and the quaternion's 3 x 3 parts
// with the same products and sums in the same order. The terms of the 4 x 4
// products that are 0 or 1 are left out, but for a last + 0, which turns -0
// into 0 as they do. Angles or a quaternion part that are no finite number take
// the products themselves, whose zero terms spread the NaN.
void PlaceByRotationAndQuaternion(CObject3D* o, const CQuaternion& q) {
  const float s = q.s, x = q.x, y = q.y, z = q.z;
  const float m[9] = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + s * z),         2.0f * (x * z - s * y),
                      2.0f * (x * y - s * z),         1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + s * x),
                      2.0f * (x * z + s * y),         2.0f * (y * z - s * x),         1.0f - 2.0f * (x * x + y * y)};
  const float ax = o->Rot.x * 0.017453294f, ay = o->Rot.y * 0.017453294f, az = o->Rot.z * 0.017453294f;
  bool finite = isfinite(ax) && isfinite(ay) && isfinite(az);
  for (float v : m) finite = finite && isfinite(v);
  if (!finite) {
    o->M.Id();
    o->M.RotationDegre(o->Rot);
    o->M.Mq(q);
    o->M.Translation(o->Coo);
    return;
  }
  const float cx = cosf(ax), sx = sinf(ax);
  const float cy = cosf(ay), sy = sinf(ay);
  const float cz = cosf(az), sz = sinf(az);
  const float r[9] = {cy * cz + 0.0f,
                      -cy * sz + 0.0f,
                      sy + 0.0f,
                      cx * sz + sx * sy * cz + 0.0f,
                      cx * cz - sx * sy * sz + 0.0f,
                      -sx * cy + 0.0f,
                      sx * sz - cx * sy * cz + 0.0f,
                      sx * cz + cx * sy * sz + 0.0f,
                      cx * cy + 0.0f};
  float* out = o->M.m;
  for (int i = 0; i < 3; ++i) {
    const float* a = r + 3 * i;
    for (int j = 0; j < 3; ++j) out[4 * i + j] = a[0] * m[j] + a[1] * m[3 + j] + a[2] * m[6 + j] + 0.0f;
    out[4 * i + 3] = 0.0f;
  }
  out[12] = 0.0f + o->Coo.x;
  out[13] = 0.0f + o->Coo.y;
  out[14] = 0.0f + o->Coo.z;
  out[15] = 1.0f;
}

void PlaceAddedByOwnPose(CObject3D* o) {
  o->M.Id();
  o->M.RotationDegre(o->Rot);
  o->M.Translation(o->Coo);
}

// Objects are far apart in memory: the fields and keys that the placement of
// an added object reads are fetched this many objects ahead.
constexpr int kAhead = 6;

void Prefetch(const QEL* scene, const anim_class* a, int i, int k0, int k1) {
  if (const CObject3D* o = scene->Added[i]) {
    __builtin_prefetch(&o->Coo);
    __builtin_prefetch(&o->M.m[0], 1);
    __builtin_prefetch(&o->M.m[15], 1);
    __builtin_prefetch(&o->nKeys);
  }
  if (const CVector* p = a->positionAddedKeys[i]) __builtin_prefetch(p + k0), __builtin_prefetch(p + k1);
  if (const CVector* r = a->rotationAddedKeys[i]) __builtin_prefetch(r + k0), __builtin_prefetch(r + k1);
  if (const CQuaternion* q = a->quaternionKeys[i]) __builtin_prefetch(q + k0), __builtin_prefetch(q + k1);
}

// The camera and every driven object at play time ANIM_DT of scene's record,
// after the wrap; false when interpolation is suspended.
bool PlaceAll(QEL* scene, anim_class* a, int e, bool camera) {
  const int k0 = (int)ANIM_DT % e;
  const int k1 = (k0 + 1) % e;
  const float t = ANIM_DT - (float)(int)ANIM_DT;
  if (camera) InterpolationAnimationCamera(scene, a, k0, k1, t);
  for (int i = 0; i < Clamped(scene->nbWorld); ++i)
    if (!frozen[i] && scene->WorldAnimated[i] && !(scene->World[i] && scene->World[i]->EnvPhysic))
      InterpolationAnimationWorldObject(scene, a, i, k0, k1, t);
  const int added = Clamped(scene->nbAdded);
  const bool keys = ObjectKeys(a, k0, k1);
  for (int i = 0; i < added; ++i) {
    if (keys && i + kAhead < added) Prefetch(scene, a, i + kAhead, k0, k1);
    if (scene->AddedEnvironments[i] >= 0) continue;
    if (scene->AddedAnimated[i])
      InterpolationAnimationWorldObjectAdded(scene, a, i, k0, k1, t);
    else if (CObject3D* o = scene->Added[i])
      PlaceAddedByOwnPose(o);
  }
  return true;
}

}  // namespace

unsigned char frozen[ANIM_SLOTS];
unsigned char scriptMorph[ANIM_SLOTS];
int RENDER_RENDERED = 0;

void InterpolationAnimationWorldObject(QEL* scene, anim_class* a, int i, int k0, int k1, float t) {
  if (!scene || !a || i < 0 || i >= Clamped(scene->nbWorld) || !ObjectKeys(a, k0, k1)) return;
  CObject3D* o = scene->World[i];
  if (!o || !a->positionKeys[i] || !a->rotationKeys[i]) return;
  const CVector* p = a->positionKeys[i];
  const CVector* r = a->rotationKeys[i];
  if (a->tags[k0]) {
    o->Coo = Add(p[k0], GlobalCoo);
    o->Rot = Add(r[k0], GlobalRot);
    return;
  }
  o->Coo = Add(Lerp(p[k0], p[k1], t), GlobalCoo);
  o->Rot = Add(Lerp(r[k0], r[k1], t), GlobalRot);
  o->M.Id();
  o->M.RotationDegre(o->Rot);
  o->M.Translation(o->Coo);
  CTree* tree = scene->WorldTrees[i];
  if (!tree || !a->morphKeys[i]) return;
  const float c0 = a->morphKeys[i][k0], c1 = a->morphKeys[i][k1];
  if (!KeyNumber(c0, kTreeKeys) || !KeyNumber(c1, kTreeKeys)) return;
  const int ka = (int)c0, kb = (int)c1;
  if (ka - kb >= -1 && ka - kb <= 1) {
    const float m = c0 + (c1 - c0) * t;
    tree->InterpolateKeys((int)m, (int)m + 1, m - truncf(m));
  } else {
    tree->InterpolateKeys(ka, kb, 0.0f);
  }
}

void InterpolationAnimationWorldObjectAdded(QEL* scene, anim_class* a, int i, int k0, int k1, float t) {
  if (!scene || !a || i < 0 || i >= Clamped(scene->nbAdded) || !ObjectKeys(a, k0, k1)) return;
  CObject3D* o = scene->Added[i];
  if (!o || !a->positionAddedKeys[i] || !a->rotationAddedKeys[i] || !a->quaternionKeys[i]) return;
  const CVector* p = a->positionAddedKeys[i];
  const CVector* r = a->rotationAddedKeys[i];
  const bool step = a->tags[k0] != 0;
  CQuaternion q;
  if (scene->AddedAnimated[i] == 111) {
    o->Coo = step ? p[k0] : Lerp(p[k0], p[k1], t);
    q.Id();
  } else {
    o->Coo = step ? p[k0] : Lerp(p[k0], p[k1], t);
    o->Rot = step ? r[k0] : Lerp(r[k0], r[k1], t);
    q.Slerp(&a->quaternionKeys[i][k0], &a->quaternionKeys[i][k1], t);
  }
  o->Coo = Add(o->Coo, GlobalCoo);
  o->Rot = Add(o->Rot, GlobalRot);
  o->Flags = 512;
  PlaceByRotationAndQuaternion(o, q);
  if (o->nKeys < 1 || step || scriptMorph[i] || !a->morphAddedKeys[i]) return;
  const int n = o->nKeys < kTreeKeys ? o->nKeys : kTreeKeys;
  const float c0 = a->morphAddedKeys[i][k0], c1 = a->morphAddedKeys[i][k1];
  if (!KeyNumber(c0, n) || !KeyNumber(c1, n)) return;
  const int ka = (int)c0, kb = (int)c1;
  if (ka - kb >= -1 && ka - kb <= 1) {
    const float m = c0 + (c1 - c0) * t;
    DoMorphAdded(i, (int)m, (int)m + 1, m - truncf(m));
  } else {
    DoMorphAdded(i, ka, kb, t);
  }
}

void InterpolationAnimationCamera(QEL* scene, anim_class* a, int k0, int k1, float t) {
  if (!scene || !a || !KeysInRecord(a, k0, k1)) return;
  if (!a->cameraKeys || !a->targetKeys || !a->decalKeys || !a->zoomKeys) return;
  if (a->tags[k0]) {
    Camera = a->cameraKeys[k0];
    Target = a->targetKeys[k0];
    Decalage = a->decalKeys[k0];
  } else {
    Camera = Lerp(a->cameraKeys[k0], a->cameraKeys[k1], t);
    Target = Lerp(a->targetKeys[k0], a->targetKeys[k1], t);
    Decalage = Lerp(a->decalKeys[k0], a->decalKeys[k1], t);
  }
  scene->CamZoom = a->zoomKeys[k0] + (a->zoomKeys[k1] - a->zoomKeys[k0]) * t;
}

void InstallAnimationHooks() {
  SCRIPT_WORLD_HOOKS.InterpolateCamera = InterpolationAnimationCamera;
  SCRIPT_WORLD_HOOKS.InterpolateWorld = InterpolationAnimationWorldObject;
  SCRIPT_WORLD_HOOKS.InterpolateAdded = InterpolationAnimationWorldObjectAdded;
  SCRIPT_WORLD_HOOKS.ScriptMorphed = [](int n) {
    if (n >= 0 && n < ANIM_SLOTS) scriptMorph[n] = 1;
  };
}

void ANIM_Play() {
  anim_class* a = &Anim;
  EYE_TYPE_VR = 0;
  Scene.SetFrame();
  for (int i = 0; i < Clamped(Scene.nbAdded); ++i) scriptMorph[i] = 0;
  if (!SCRIPT_RUNTIME_ERROR && TAG_ANIM_EXECUTESCRIPT) {
    PlayScriptAnim();
    if (SCRIPT_RUNTIME_ERROR) return;
  }
  GlobalCoo.Init(0, 0, 0);
  GlobalRot.Init(0, 0, 0);
  if (!a->allocated) return;

  ANIM_DT = PlayTime(ANIM_DT);
  const int key = (int)ANIM_DT;
  a->key = key;
  // A step key jumps to the next key unless that one is tagged 1.
  if (a->tags[key] && a->tags[key + 1] != 1)
    ANIM_DT = (float)(key + 1);
  else
    ANIM_DT += LEVELEDIT_TIME_DT * 0.001f * (float)a->speed;

  const int e = LastKey(a) + 1;
  if (ANIM_DT > (float)e && (TAG_ANIM_SINGLE == 1 || SAVE_ANIM_DIRECTX_RENDERING)) {
    if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim(1);
    ANIM_DT = 0;
    ANIM = 0;
    TabsSetPanelItem(kAnimationPanel, 15, 0);
    TabsSetPanelItem(kAnimationPanel, 3, 0);
    TabsSetPanelItem(kAnimationPanel, 4, 0);
    a->key = a->prev = 0;
    ANIM_GetKey(-1);
    return;
  }
  if (!ANIM_PLAY_FIRST) RENDER_RENDERED = 0;
  ANIM_PLAY_FIRST = 1;
  if (ANIM_DT > (float)e) {
    ANIM_DT -= (float)e;
    a->loops++;
  }
  ANIM_DT = PlayTime(ANIM_DT);
  TabsSetPanelItem(kAnimationPanel, 3, (float)((int)ANIM_DT % e));
  if (Scene.animDisabled) return;
  PlaceAll(&Scene, a, e, TAG_ANIM_CAMERA != 0);
}

int ANIM_PlayActual() {
  GlobalCoo.Init(0, 0, 0);
  GlobalRot.Init(0, 0, 0);
  QEL* scene = ActualScene;
  if (!scene || !scene->anim || !scene->anim->allocated) return 0;
  anim_class* a = scene->anim;
  ANIM_DT = PlayTime(ANIM_DT);
  const int key = (int)ANIM_DT;
  if (a->tags[key] && a->tags[key + 1] != 1)
    ANIM_DT = (float)(key + 1);
  else
    ANIM_DT += LEVELEDIT_TIME_DT * 0.001f * (float)a->speed;
  const int last = LastKey(a);
  if (ANIM_DT > (float)last && TAG_ANIM_SINGLE == 1) return 1;
  const int e = last + 1;
  if (ANIM_DT > (float)e) {
    ANIM_DT -= (float)e;
    a->loops++;
  }
  ANIM_DT = PlayTime(ANIM_DT);
  if (scene->animDisabled) return 0;
  PlaceAll(scene, a, e, TAG_ANIM_CAMERA != 0);
  return 0;
}

int envmapping_shadow_misc(int, int, int, int, int) { return 1022; }
