// Editor state the panels' live texts read and the slots through which they
// reach the libraries above them: the 3D cursor, the status line and the play
// clock. The secondary scenes they list are scene/secondaryscene.h's SCENES.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class Program;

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
// The information text of the current object that the attribute dialogs show
// (default: "").
typedef const char* (*AttributesInfosFunction)();
extern AttributesInfosFunction AttributesInfosHook;
