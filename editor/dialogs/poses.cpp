#include "editor/dialogs/poses.h"
