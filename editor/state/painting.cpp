// The spray tool's shared state.
#include "editor/state/painting.h"

CVector4 SPRAY_COLOR = {1.0f, 0.0f, 0.0f, 1.0f};
CVector4 ColorPicked = {1.0f, 1.0f, 1.0f, 1.0f};

unsigned char SPRAY_UPDATE = 0;
CList<int> ListTEX;
int K_ITER_SPRAY = 8;
CObject3D* TAG_BUMP_COLOR_SPRAY_BASE_OBJECT = nullptr;
int TAG_BUMP_COLOR_SPRAY_FACE = -1;
int TAG_BUMP_COLOR_SPRAY_W = 0, TAG_BUMP_COLOR_SPRAY_H = 0;
CObject3D* TAG_BUMP_COLOR_SPRAY_OBJ = nullptr;
