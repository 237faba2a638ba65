// The volume's vertex buffer and the metaball set: the modelling built-ins fill
// them, the world built-ins draw them as targets of their own. The quick-ball
// list: the world and physics built-ins fill it, the world built-ins draw it.
#pragma once

#include "mesh/volumes/metaballs.h"  // Required for: CMetaballs

class CVertexBuffer;

extern CVertexBuffer* VB_VOLUM;
extern CMetaballs META;

enum { QUICKBALLS_MAX = 65536 };
// Each ball: x, y, z, R.
extern float QuickBalls[QUICKBALLS_MAX][4];
extern int nQuickBalls;
