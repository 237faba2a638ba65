// The script API's light stack.
#include "scriptapi/script_lights.h"

void PUSH_LIGHTS() {}

void POP_LIGHTS() {}

CLight3D lights_save[RENDER_LIGHTS];
int n_lights_save = 0;
