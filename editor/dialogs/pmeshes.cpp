#include "editor/dialogs/pmeshes.h"
