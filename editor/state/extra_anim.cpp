// The animation panels' slots into higher libraries, empty until the program fills them.
#include "editor/state/extra_anim.h"

AnimPanelSlots ANIM_PANEL_SLOTS = {};
unsigned char ANIM_FILE_SHIFT = 0;
int INDEX_FLAG_OBJECT = 0, INDEX_ADDED_FLAG_OBJECT = 0;
