// The script API's light stack.
#include "scriptapi/script_lights.h"

void PUSH_LIGHTS() {}

void POP_LIGHTS() {}
