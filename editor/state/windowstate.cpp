#include "editor/state/windowstate.h"

int XM = 0, YM = 0;
int SPRAYEDIT_MANIA_MOVE_WINDOW = 0, UNDOEDIT_MANIA_MOVE_WINDOW = 0;
int SPRAY_INIT_DONE = 0;
float FONT2_SCALE = 1.0f;
