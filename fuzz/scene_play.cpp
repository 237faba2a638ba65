// Fuzzes key-frame play of a loaded scene: the input's first bytes choose the
// play state (time, step tags, driven objects, bone and morph key numbers),
// the rest is a scene file loaded into the editor's scene. Ten play frames run
// without a script, then the key recording and the key tools. The key count,
// the frame word and the play time must stay within the tag table.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "editor/state/modes.h"     // Required for: ANIM_DT, TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA
#include "editor/tabs/animkeys.h"
#include "editor/tabs/animplay.h"
#include "editor/tabs/animtools.h"
#include "editor/tabs/scriptedit.h"  // Required for: SetAnimUpdate()
#include "editor/text/editinput.h"   // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene_fuzz.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

float FloatAt(const uint8_t* p) {
  float f;
  memcpy(&f, p, sizeof f);
  return f;
}

void CheckBounds() {
  const anim_class* a = &Anim;
  Check(a->nbFrames >= 0 && a->nbFrames <= ANIM_SLOTS - 2);
  Check(a->allocated == 0 || a->allocated == 1);
  // Without keys play reads no time, so the time it was given stays.
  if (a->allocated) Check(ANIM_DT >= 0.0f && ANIM_DT <= (float)(ANIM_SLOTS - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPlay = 16;
  if (size < kPlay || size > kFuzzSceneBytes) return 0;
  std::vector<char> image;
  ANIM = 0;
  ANIM_Init();
  FuzzLoadEditorScene(image, data + kPlay, size - kPlay, nullptr);
  SetAnimUpdate();
  // A scene without keys gets a few, so that play has something to read.
  if (!Anim.allocated) ANIM_SetNbFrames(data[0] % 12);
  else if (Anim.nbFrames > ANIM_SLOTS - 2 || Anim.nbFrames < 0) return 0;  // the reader's cap holds it

  TAG_ANIM_EXECUTESCRIPT = 0;
  TAG_ANIM_CAMERA = data[1] & 1;
  TAG_ANIM_SINGLE = (data[1] >> 1) & 1;
  Scene.animDisabled = (data[1] >> 2) & 1;
  LEVELEDIT_TIME_DT = (float)data[2];
  const int tagged = Anim.nbFrames + 1 < ANIM_SLOTS ? Anim.nbFrames + 1 : ANIM_SLOTS;
  for (int k = 0; k < tagged; ++k) Anim.tags[k] = (uint8_t)((data[3] >> (k % 8)) & 1);
  for (int i = 0; i < 4 && i < Scene.nbAdded; ++i) {
    Scene.AddedAnimated[i] = (data[4] >> (2 * i)) & 3 ? (data[4] & 0x80 ? 111 : 1) : 0;
    Scene.AddedEnvironments[i] = (data[5] >> i) & 1 ? 0 : -666;
  }
  for (int i = 0; i < 4 && i < Scene.nbWorld; ++i) Scene.WorldAnimated[i] = (data[6] >> i) & 1;
  if (Anim.allocated) {
    // Bone and morph key numbers of slot 0 from the input, NaN and huge included.
    const float c0 = FloatAt(data + 8), c1 = FloatAt(data + 12);
    for (int k = 0; k <= Anim.nbFrames; ++k) {
      if (Anim.morphKeys[0]) Anim.morphKeys[0][k] = k & 1 ? c1 : c0;
      if (Anim.morphAddedKeys[0]) Anim.morphAddedKeys[0][k] = k & 1 ? c0 : c1;
    }
  }
  ANIM_DT = FloatAt(data + 4);
  ANIM = 1;
  for (int f = 0; f < 10 && ANIM; ++f) {
    ANIM_Play();
    CheckBounds();
  }
  ANIM = 0;
  ANIM_DT = 0;

  // Recording and the key tools on the range the input picks.
  const int n = Anim.nbFrames;
  Anim.key = n > 0 ? data[7] % (n + 1) : 0;
  Anim.prev = n > 0 ? data[0] % (n + 1) : 0;
  ANIM_SetKey(Anim.key);
  ANIM_SetCameraKey(Anim.key);
  ANIM_GetKey(Anim.prev);
  ANIM_GetKey(-1);
  ANIM_Interpol();
  ANIM_InterpolCamera();
  ANIM_SmoothAll();
  ANIM_SetNbFrames(data[2] % 20);
  CheckBounds();
  ANIM_Reset();
  ANIM_KillReset();
  CheckBounds();
  for (int i = 0; i < 4; ++i) Scene.AddedEnvironments[i] = -666;
  Scene.animDisabled = 0;
  return 0;
}
