// The scene script while the editor plays: the run-time state brought up
// before OPEN, one LOOP a frame, CLOSE and the edited scene restored at the
// stop, the run-time error report, the play clock, and the resting state of a
// freshly loaded scene.
#pragma once

#include "scriptapi/script_scenes.h"  // Required for: PrecalcObjCoef1()

class CObject3D;

extern double PLAY_prevdt;  // last reading of the play clock, seconds
extern int ScriptAnimSelectedWO;  // the current object at play start
extern char backup_current_path[1024];
// The near and far planes of the view as the editor starts, put back at the stop.
extern float SAVE_FRONT_VALUE, SAVE_BACK_VALUE;
// STARTING_ANGLE_FOURTY (the spot lights' opening as the editor starts, put back
// when a script starts) is scene/qel.h's.
extern int DEFERRED_PROCESSING;  // 1 while deferred texture loads remain
// Each object's navigation mesh: the index of the added object named "NAV<i>"
// (world object i) or "NAVADD<i>" (added object i), -1 none; set by play start
// and scene loading.
extern int navMeshWorld[8192], navMeshAdded[8192];

// Runs OPEN after bringing the scene into its run-time state.
void StartScriptAnim();
// One script frame: the view matrices, LOOP, the added objects' methods, 3D sounds.
void PlayScriptAnim();
// Runs CLOSE and frees what the script made; restore 1 also puts the edited
// scene back (StopScriptAnimBasic).
void StopScriptAnim(int restore);
void StopScriptAnim();
void StopScriptAnimBasic();
// Reports the pending run-time error in the script editor and stops play.
void ScriptManageDebugMode();
// One slice of the deferred texture loads of the scene and its secondary
// scenes; true while work remains.
bool DeferringProcessing();
// A freshly loaded scene in its resting state.
void InitScene();
void TimeInitPLAY();
float TimeGetPLAY();  // milliseconds since the last reading
double getPLAYTime();  // now, in seconds
// PrecalcObjCoef1: scriptapi/script_scenes.h.
// The 16 thunder banks (scene/fogbolts.h) emptied and bank 0 made current.
void ResetAllBankThunders();
// The object transformed, and its box (Mini, Maxi) from the transformed
// vertices, relative to its position.
void BoxFromTransformedVertices(CObject3D* object);
// The added object named "NAV<i>" (or "NAVADD<i>"), -1 when none.
int SearchNavigationMesh(int i);
int SearchNavigationMeshAdded(int i);
