// The script API's light bracket: the renderer's lights kept aside while a
// scene's own lights stand in them, and put back after. Brackets nest up to
// eight deep; the first level is lights_save / n_lights_save (scriptapi/view.h),
// which the scene tab keeps.
#pragma once

#include "render/api.h"  // Required for: CLight3D, RENDER_LIGHTS

class QEL;

enum { LIGHT_BRACKET_LEVELS = 8 };

// Saves the renderer's light table (count clamped to it), then installs the
// scene's lights, each sent and switched off, and the scene's count. Past the
// eighth level nothing is saved or installed, with one log line.
void PUSH_LIGHTS(QEL* scene);
// Puts back the table of the matching push, each light sent again and switched
// off; nothing for a push that saved nothing, or without a push.
void POP_LIGHTS();
// Open brackets, those past the levels included.
int LightBracketDepth();
