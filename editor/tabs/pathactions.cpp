// The move and turn steps on the tagged keys of the animation paths.
#include "editor/tabs/pathactions.h"

#include "editor/tabs/animpaths.h"  // Required for: CurrentPathKeyTracks()

#include "editor/state/extra_vlinks.h"  // Required for: tag_anim_*
#include "editor/text/editinput.h"      // Required for: TabKeys, Bouton
#include "scene/anim.h"
#include "scene/qel.h"

namespace {

float& Axis(CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Tagged(const int* tags, int k) { return k < ANIM_TAG_KEYS && tags[k]; }

}  // namespace

float DoACTPaths(int action, int) {
  Bouton[0] = Bouton[1] = 0;
  if (action < 0 || action > 11) return 0.0f;
  const bool fast = TabKeys[32] != 0;
  const float d = fast ? 0.5f : 0.05f;
  const float a = fast ? 10.0f : 1.0f;
  const int axis = (action % 6) / 2;
  const float sign = (action & 1) ? 1.0f : -1.0f;
  const bool turn = action >= 6;

  const PathKeyTracks tracks = CurrentPathKeyTracks();
  CVector* position = tracks.position;
  CVector* rotation = tracks.rotation;
  const int* tags = tracks.tags;
  CVector* moved = turn ? rotation : position;
  const float step = turn ? a : d;

  for (int k = 0; k <= Anim.nbFrames; ++k) {
    if (!turn) {
      if (Anim.cameraKeys && Tagged(tag_anim_camera, k)) Axis(Anim.cameraKeys[k], axis) += sign * d;
      if (Anim.targetKeys && Tagged(tag_anim_target, k)) Axis(Anim.targetKeys[k], axis) += sign * d;
    }
    if (moved && tags && Tagged(tags, k)) Axis(moved[k], axis) += sign * step;
  }
  return step;
}
