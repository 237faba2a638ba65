// The drag rectangle of the path-selection mode and the tagging of the key
// points it holds on screen.
#include "editor/tabs/animpaths.h"

#include <string.h>  // Required for: memset()

#include "editor/state/extra_vlinks.h"  // Required for: tag_anim_*
#include "foundation/matrix.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

CVector4 Divided(CVector4 p) {
  if (p.w != 0.0f) {
    p.x /= p.w;
    p.y /= p.w;
    p.z /= p.w;
    p.w = 1.0f;
  }
  return p;
}

struct DragBox {
  float x0, y0, x1, y1;
  bool Holds(const CVector& p) const {
    CVector4 q;
    q.Init(p);
    q = Divided(q * Render.view);
    q = Divided(q * Render.proj);
    q = Divided(q * Render.screen);
    return q.x > x0 && q.x < x1 && q.y > y0 && q.y < y1;
  }
};

// The point 0.25 below the object's key, turned with the key's angles.
CVector ObjectPoint(const CVector& position, const CVector& rotation) {
  CMatrix R;
  R.Id();
  R.RotationDegre(rotation);
  return position + CVector{0, -0.25f, 0} * R;
}

}  // namespace

PathKeyTracks CurrentPathKeyTracks() {
  PathKeyTracks t;
  const int j = Scene.Focus;
  if (TOGGLE_ADDED == 1) {
    if (j >= 0 && j < Scene.nbAdded && j < ANIM_SLOTS) {
      t.position = Anim.positionAddedKeys[j];
      t.rotation = Anim.rotationAddedKeys[j];
      t.tags = tag_anim_added;
    }
  } else if (j >= 0 && j < Scene.nbWorld && j < ANIM_SLOTS) {
    t.position = Anim.positionKeys[j];
    t.rotation = Anim.rotationKeys[j];
    t.tags = tag_anim_world;
  }
  return t;
}

void SelectVerticesPaths(int x0, int y0, int x1, int y1) {
  if (!Anim.allocated) return;
  memset(tag_anim_camera, 0, 1000 * sizeof(int));
  memset(tag_anim_target, 0, 1000 * sizeof(int));
  memset(tag_anim_world, 0, 1000 * sizeof(int));
  memset(tag_anim_added, 0, 1000 * sizeof(int));

  Render.SetParams(6, 1);
  Render.SetTexture(1023);
  Render.Quad((float)x0, (float)y0, (float)(x1 - x0), (float)(y1 - y0), 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f);
  Render.SetParams(6, 0);
  Render.Line((float)x0, (float)y0, (float)x1, (float)y0, 1, 1, 1);
  Render.Line((float)x1, (float)y0, (float)x1, (float)y1, 1, 1, 1);
  Render.Line((float)x1, (float)y1, (float)x0, (float)y1, 1, 1, 1);
  Render.Line((float)x0, (float)y1, (float)x0, (float)y0, 1, 1, 1);

  const DragBox box = {(float)(x0 < x1 ? x0 : x1), (float)(y0 < y1 ? y0 : y1), (float)(x0 < x1 ? x1 : x0),
                   (float)(y0 < y1 ? y1 : y0)};
  // The tag tables end at ANIM_TAG_KEYS: later keys are left alone.
  int last = Anim.nbFrames;
  if (last >= ANIM_TAG_KEYS) last = ANIM_TAG_KEYS - 1;
  const PathKeyTracks tracks = CurrentPathKeyTracks();
  const CVector* position = tracks.position;
  const CVector* rotation = tracks.rotation;
  int* tags = tracks.tags;
  for (int k = 0; k <= last; ++k) {
    if (Anim.cameraKeys && Anim.decalKeys) tag_anim_camera[k] = box.Holds(Anim.cameraKeys[k] + Anim.decalKeys[k]);
    if (Anim.targetKeys) tag_anim_target[k] = box.Holds(Anim.targetKeys[k]);
    if (tags && position && rotation) tags[k] = box.Holds(ObjectPoint(position[k], rotation[k]));
  }
}
