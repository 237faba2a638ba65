// Globals of the view's overlays and of the frame's editor layer.
#include "editor/state/extra_overlays.h"

float SMALLFSC = 0.02f * 1024;
char str_flyvertices[FLYVERTICES_SIZE] = "";
int MAINTAIN_SPRAY_MANIA_X = -1, MAINTAIN_SPRAY_MANIA_Y = -1;
int DONT_DRAW_REGION_SELECT = 0;
int SELECTION_FACES_QUADSELECT = 0;
int RADIUS_SELECT_TAG = 0;
int ENTER_MOVING_OBJECT = 0;
unsigned char KeyDownReInit = 0;
