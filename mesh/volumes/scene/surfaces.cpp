// Implicit surfaces: a formula typed as text, polygonised on a grid around the origin.
#include "mesh/volumes/scene/surfaces.h"
