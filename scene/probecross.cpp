// The six-face probe cross, the placement of one face into it, the half turn of
// a finished map and the cube face table.
#include "scene/probes.h"

const ProbeCubeFace ProbeCubeFaces[6] = {
    {{0, 0, 1}, 1, 1, 0, 0},   // +Z
    {{0, 0, -1}, 1, 3, 1, 1},  // -Z
    {{1, 0, 0}, 2, 1, 0, 0},   // +X
    {{-1, 0, 0}, 0, 1, 0, 0},  // -X
    {{0, 1, 0}, 1, 2, 0, 0},   // +Y
    {{0, -1, 0}, 1, 0, 0, 0},  // -Y
};

// Placeholders until the stage lands.
IMAGE_DATAS probic;
int size_probic = 0;
bool setDataToProbe(unsigned char*, int, int, int, int) { return false; }
unsigned char* flippy(unsigned char*, int) { return nullptr; }
