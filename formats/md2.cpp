// Frames of animated MD2 and MD3 objects, before their importer exists.
#include "formats/md2.h"

void MD2_GetPos(CObject3D*, int) {}
