// What the world, rendering and effect built-ins reach of the editor, through
// hooks the editor installs at start-up (tests install their own). An unset
// hook does nothing and reads 0.
#pragma once

class QEL;
struct anim_class;

struct ScriptWorldHooks {
  // Milliseconds since the play clock was last read; the reading restarts it.
  float (*TimeGetPlay)();
  // The wait cursor while an effect file compiles, and the arrow again.
  void (*Wait)();
  void (*EndWait)();
  // Draws the editor's view of the scene once (not the main view).
  void (*UpdateView)();
  // The "Render Parameters / Animations" panel shows the play parameters.
  void (*ShowPlayParameters)();
  // The renderer's texture and light-map containers and light-map list go back
  // to the current tab's own.
  void (*DefaultContainers)();
  // The play's placement between keys k0 and k1 at t of the record's camera,
  // world object and added object (its morph keys blended too).
  void (*InterpolateCamera)(QEL* scene, anim_class* anim, int k0, int k1, float t);
  void (*InterpolateWorld)(QEL* scene, anim_class* anim, int object, int k0, int k1, float t);
  void (*InterpolateAdded)(QEL* scene, anim_class* anim, int object, int k0, int k1, float t);
  // The "Bones Edit" panel shows key as the current bone key.
  void (*ShowBoneKey)(int key);
  // The script blended added object n of the editor scene this frame: the play's
  // own blend of its morph keys leaves it alone.
  void (*ScriptMorphed)(int n);
  // The brush's start values (its perimeters released) and the glow levels' (-1).
  void (*ResetBrush)();
  void (*ResetGlow)();
};
extern ScriptWorldHooks SCRIPT_WORLD_HOOKS;
