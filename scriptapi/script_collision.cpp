// The last collision or intersection result of the scripts' queries.
#include "scriptapi/script_collision.h"

CVector script_vpointI = {0, 0, 0}, script_vnormalI = {0, 0, 0}, script_vresultI = {0, 0, 0};
int script_vfaceI = -1, script_vworldI = -1, script_vaddedI = -1;
float script_vtI = 0;
