// The object the clouds dialog made.
#include "editor/state/extra_creation.h"

CObject3D* obj_generated = nullptr;
