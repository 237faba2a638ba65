// The play camera as every family of built-ins resolves it: the added object
// or clone that carries the eye or the target, tracking at an offset, the fixed
// point, the view matrix they give (SetViewMatrix) and its five products; the
// scene-switch function; the renderer's lights kept aside while a secondary
// scene draws. The editor fills the two hooks of its own camera.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "render/api.h"  // Required for: CLight3D, RENDER_LIGHTS

class Fonction;

// Stereo eyes: 1 while an eye is drawn and per-eye window drawings still to
// come (the eye drawn and its script function are the camera built-ins'); calls
// into secondary scenes then carry the eye matrix and set up the view.
extern int TAG_VARIABLE_VR;

// The camera mode: 0 editor camera with attachments, 1 tracking (the eye at
// Target + zobie), 666 the scene's stored pair unchanged.
extern int TAG_CAMERA;
// The added object whose position is the eye (-1 none); the added object whose
// position is the target (-1 none), or at -2 and below clone -n - 2, the eye then
// at its position + zobie.
extern int TAG_ATTACH_CAMERA;
extern int TAG_ATTACH_TARGET;
// Non-zero: the target is zobie2 and the eye zobie2 + zobie.
extern int ZOBIOS;
extern CVector zobie, zobie2;
// The eye and target the last view resolved.
extern CVector TMP_Camera, TMP_Target;

// What the resolution runs of the editor's camera; unset, nothing.
struct ScriptViewHooks {
  // The orbit eye written to Camera (the editor's SetCamera()).
  void (*OrbitEye)();
  // The focused object's position as the target, the eye moved with it.
  void (*FocusObject)();
};
extern ScriptViewHooks SCRIPT_VIEW_HOOKS;

// Below this distance from the eye a target gives no view direction.
constexpr float kScriptViewDegenerate = 1e-6f;

// MVIEW = the view from eye toward target turned by roll, times the acting
// scene's eye matrix when eyeMatrix is set. An eye on its target (closer than
// 1e-6) leaves MVIEW as it was: false. Nothing is loaded.
bool ScriptRebuildView(const CVector& eye, const CVector& target, float roll, bool eyeMatrix);

// The camera and target from the attachments, tracking and the fixed point
// (the scene's stored pair in mode 666). An attachment that names no added
// object of the acting scene, or no clone record, is passed over.
void ScriptResolveView();

// The whole play view: the editor's orbit eye and focus, the resolution, the
// eye and target kept in TMP_Camera, TMP_Target and the scene's stored pair, the
// view rebuilt with ROLL and loaded, then the five products of the renderer's
// matrices (WORLD_VIEW ... VIEW_PROJ_VIEWPORT).
void SetViewMatrix();

// The scene-switch function that executeQEL runs; null none.
extern Fonction* executeqelfunc;

// The renderer's light table kept while a secondary scene draws.
extern int n_lights_save;
extern CLight3D lights_save[RENDER_LIGHTS];

// The tab part of the camera state and the kept lights: its bytes, saved into a
// tab's block and put back (flag 1), or the start values for a fresh tab (flag 0).
long ViewTabBytes();
void SaveViewTab(void* block);
void LoadViewTab(const void* block, int flag);
