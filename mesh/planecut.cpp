#include "mesh/object3d.h"
