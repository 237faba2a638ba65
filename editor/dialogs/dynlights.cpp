#include "editor/dialogs/dynlights.h"
