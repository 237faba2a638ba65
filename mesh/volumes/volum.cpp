// Voxel volumes: the iso-surface of a cube of byte voxels.
#include "mesh/volumes/volum.h"
