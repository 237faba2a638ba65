// Metaball objects of the scene: balls, tubes, and objects turned into balls.
#include "mesh/volumes/scene/metaballobjects.h"
