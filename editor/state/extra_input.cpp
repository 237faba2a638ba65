// The key and mouse state of the 3D view shared with other editor parts, at
// their start-up values.
#include "editor/state/extra_input.h"

int TOGGLE_SELECTGROUPFACES = 0;
int TOGGLE_SELECTELEMENT = 0;
int TOGGLE_SELECTELEMENT_ADD = 0;
int TOGGLE_SELECTSINGLEFACE = 0;

int SPRAY_WIDTH = 16;
float SPRAY_OPACITY = 1.0f;

int TOGGLE_TRANSLATEBONES = 0;

int EDITION_ROTATE_FREE = 0;
int TOGGLE_ONINTERAC = 1;
int TOGGLE_INFOS_USER_FRIENDLY = 1;
int TAG_DRAW_TOOLTIP = 0;
int POZADDED_SELECTMODE = 0;

int MAPPEREDIT_MANIA_MOVE_WINDOW = 0;
int SELECTION_MAPPEREDIT = 0;
