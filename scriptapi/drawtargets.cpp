// The volume's vertex buffer, the metaball set and the quick-ball list shared by the script families.
#include "scriptapi/drawtargets.h"

CVertexBuffer* VB_VOLUM = nullptr;
CMetaballs META;
float QuickBalls[QUICKBALLS_MAX][4];
int nQuickBalls = 0;
