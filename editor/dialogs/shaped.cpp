#include "editor/dialogs/shaped.h"
