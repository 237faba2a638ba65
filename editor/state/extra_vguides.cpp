// The view's background state at program load.
#include "editor/state/extra_vguides.h"

char NameOfBackGroundImagePrev[BACKGROUND_NAME_SIZE] = "";
int BACKGROUND = 1;
unsigned char init_back = 0;
