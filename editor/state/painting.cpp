#include "editor/state/painting.h"

CVector4 SPRAY_COLOR = {1.0f, 0.0f, 0.0f, 1.0f};
CVector4 ColorPicked = {1.0f, 1.0f, 1.0f, 1.0f};
