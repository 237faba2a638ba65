#include "editor/dialogs/prompts.h"
