// The volume's vertex buffer and the metaball set: the modelling built-ins fill
// them, the world built-ins draw them as targets of their own.
#pragma once

#include "mesh/volumes/metaballs.h"  // Required for: CMetaballs

class CVertexBuffer;

extern CVertexBuffer* VB_VOLUM;
extern CMetaballs META;
