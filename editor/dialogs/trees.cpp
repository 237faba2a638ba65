#include "editor/dialogs/trees.h"
