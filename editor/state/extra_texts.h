// Editor state the panels' live texts read and the slots through which they
// reach the libraries above them: the secondary scenes, the 3D cursor, the
// status line and the play clock.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class QEL;
class Program;

// One loaded secondary scene: its scene, its compiled program (null for none)
// and 1 when a running script loaded it.
struct SecondarySceneRecord {
  QEL* scene;
  Program* program;
  int scriptLoaded;
};
enum { SECONDARY_SCENES = 8192 };
// The loaded secondary scenes by slot, null where none is loaded.
extern SecondarySceneRecord* SCENES[SECONDARY_SCENES];

// The scene's 3D cursor.
extern CVector Cursor3D;

// The editor's status comment line (default: "").
typedef const char* (*PanelStatusLineFunction)();
extern PanelStatusLineFunction PanelStatusLineHook;
// Milliseconds of play since the last reading (default: 0).
typedef float (*PanelPlayTimeFunction)();
extern PanelPlayTimeFunction PanelPlayTimeHook;
// The compiled scene script (default: none).
typedef Program* (*PanelSceneProgramFunction)();
extern PanelSceneProgramFunction PanelSceneProgramHook;
