// Editor state that the panels and the texture strip read, at program load.
#include "editor/state/extra_menus.h"
