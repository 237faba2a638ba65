// The volume's vertex buffer and the metaball set shared by the script families.
#include "scriptapi/drawtargets.h"

CVertexBuffer* VB_VOLUM = nullptr;
CMetaballs META;
