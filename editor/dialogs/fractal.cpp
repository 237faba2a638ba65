#include "editor/dialogs/fractal.h"
