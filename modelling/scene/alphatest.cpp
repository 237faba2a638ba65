// The alpha test of a texture under a triangle: not built yet.
#include "modelling/scene/alphatest.h"

bool AlphaTest(int, CVector2&, CVector2&, CVector2&) { return false; }
