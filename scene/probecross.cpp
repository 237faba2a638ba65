// The six-face probe cross, the placement of one face into it, the half turn of
// a finished map and the cube face table.
#include "scene/probes.h"

// Placeholders until the stage lands.
IMAGE_DATAS probic;
int size_probic = 0;
const ProbeCubeFace ProbeCubeFaces[6] = {};
bool setDataToProbe(unsigned char*, int, int, int, int) { return false; }
unsigned char* flippy(unsigned char*, int) { return nullptr; }
