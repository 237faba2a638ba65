// The script API's light stack: the renderer's lights kept aside around work
// that may change them. Lights made by scripts are not in this build, so there
// is nothing to keep: both do nothing.
#pragma once

#include "render/api.h"  // Required for: CLight3D, RENDER_LIGHTS

void PUSH_LIGHTS();
void POP_LIGHTS();
