// Editor state of the 3D view's frame, at program load.
#include "editor/state/extra_vframe.h"

float FRAME_CLIGNO = 0;
int count_tempwo = 0;
int TMPSELWO = -1;
float KT = 0;
float angle = 0;
float Ts = 0;
int DONOTAFFECTTEMPNODE = 0;
int ScenexDep = 0, SceneyDep = 0;
int SUPERRENDU = 0;
int MINIPLAY = 0;
int START_KEY_MINIPLAY = 0, END_KEY_MINIPLAY = 0;
float T_MINIPLAY = 0;
int STEREO_VR_PROCESS_WINDOWING = 0;
void (*AnimationStepHook)() = nullptr;
