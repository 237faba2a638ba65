// The button that refreshes the animation's start pose after an edit, and the
// restart of play from the first key.
#include "editor/frame/animprompt.h"

#include <math.h>    // Required for: sinf()
#include <string.h>  // Required for: memset(), strcmp()

#include "editor/menus/menus.h"          // Required for: GetPanelByName(), GetPanelItem()
#include "editor/state/extra_drawing.h"  // Required for: AddedDriver, ScenePlayMarker
#include "editor/state/modes.h"          // Required for: ANIM_DT, TAG_ANIM_EXECUTESCRIPT
#include "editor/state/queues.h"         // Required for: FLAG_NEWOBJECT
#include "editor/tabs/animkeys.h"        // Required for: ANIM_SetNbFrames(), ANIM_GetKey()
#include "editor/tabs/scriptanim.h"      // Required for: StartScriptAnim(), StopScriptAnim()
#include "editor/tabs/vertexbuffers.h"   // Required for: ANIM_Update_Whole
#include "editor/text/editinput.h"       // Required for: RENDERX, RENDERY, xMouse, Bouton
#include "editor/toolkit/fonte.h"        // Required for: Rfont
#include "editor/toolkit/panel.h"        // Required for: WItem
#include "foundation/globals.h"          // Required for: ANIM
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"      // Required for: TimeInit()
#include "render/api.h"                  // Required for: Render
#include "scene/anim.h"                  // Required for: Anim
#include "scene/qel.h"                   // Required for: Scene

float SIN_FLAG_NEWOBJECT = 0;

namespace {

const char* const kAnimationPanel = "Render Parameters / Animations";
const char* const kUpdateButton = "Update Animation >";
const float kButtonScale = 0.35f;

void SetItem(int id, int value) {
  if (WItem* it = GetPanelItem(GetPanelByName(kAnimationPanel), id)) it->value = value;
}

// The animation set up again with n frames, both key sliders at 0 of n.
void ResetFrames(int n) {
  ANIM_SetNbFrames(0);
  ANIM_SetNbFrames(n);
  Anim.nbFrames = n;
  WPanel* panel = GetPanelByName(kAnimationPanel);
  for (int id : {3, 4})
    if (WItem* it = GetPanelItem(panel, id)) {
      it->second = n;
      it->value = 0;
    }
}

}  // namespace

void StoreStartPose() { AnimStoreStartPose(&Anim); }

void DrawAnimationPrompt() {
  if (FLAG_NEWOBJECT != 999 && FLAG_NEWOBJECT != 888) return;
  const int n = Anim.nbFrames;
  if (FLAG_NEWOBJECT == 999) {
    ANIM_Update_Whole = 1;
    FLAG_NEWOBJECT = 888;
  }
  if (n == 1) {
    ResetFrames(1);
    FLAG_NEWOBJECT = 0;
    StoreStartPose();
    ANIM_Update_Whole = 0;
    FLAG_NEWOBJECT = 0;
    return;
  }
  if (n == 0) {
    ANIM_Update_Whole = 0;
    FLAG_NEWOBJECT = 0;
    return;
  }

  const float h = (float)Rfont.bitmapHeight;
  const float w = Rfont.LenString(kUpdateButton) * kButtonScale;
  const float x = RENDERX - w - 10;
  const float y = RENDERY - 10 - kButtonScale * h;
  Render.SetParams(6, 1);
  const bool over = xMouse > x && xMouse < RENDERX && yMouse > RENDERY - h - 10 && yMouse < RENDERY;
  if (over && Bouton[0]) {
    FLAG_NEWOBJECT = 1;
    if (n >= 1) ResetFrames(n);
    FLAG_NEWOBJECT = 0;
    if (Anim.nbFrames >= 1) StoreStartPose();
    Bouton[0] = 0;
  }
  if (over) {
    Rfont.AffString2(x, y, kUpdateButton, 1, 0, 0, kButtonScale);
  } else {
    const float grey = 0.8f + 0.2f * sinf(SIN_FLAG_NEWOBJECT);
    Rfont.AffString2(x, y, kUpdateButton, grey, grey, grey, kButtonScale);
  }
  SIN_FLAG_NEWOBJECT += 0.1f * LEVELEDIT_TIME_DT;
  Render.SetParams(6, 0);
}

void Replay() {
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
  if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim(1);
  ANIM_DT = 0;
  ANIM = 0;
  ScenePlayMarker = 0;
  SetItem(15, 0);
  SetItem(3, 0);
  SetItem(4, 0);
  Anim.key = Anim.prev = 0;
  ANIM_GetKey(-1);
  FLAG_NEWOBJECT = 0;
  if (Anim.nbFrames > 0) StoreStartPose();
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = Scene.Added[i];
    // Tag markers stay hidden while playing.
    Scene.AddedVisible[i] = o && strcmp(o->Name, "TAG") == 0 ? 0 : 1;
    Scene.AddedAnimated[i] = 1;
  }
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) Scene.WorldVisible[i] = 1;
  SetItem(15, 1);
  ANIM = 1;
  ANIM_DT = 0;
  LEVELEDIT_TIME_DT = 1.0f;
  for (int& d : AddedDriver) d = -666;
  if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
  TimeInit();
}
