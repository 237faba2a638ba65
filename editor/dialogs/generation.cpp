#include "editor/dialogs/generation.h"
