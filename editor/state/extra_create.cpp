// The pose-added settings of the "Modes" panel.
#include "editor/state/extra_create.h"

int MODE1 = 0, MODE2 = 1, MODE3 = 0, MODE4 = 0, MODE5 = 0, MODE6 = 0;
int MODECUT = 0;
int SPOUZE_FORMS = 0;
int POZADDED_SINGLE = 0;
int old_act_texture_selection = -1;
