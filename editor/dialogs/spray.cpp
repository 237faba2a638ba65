#include "editor/dialogs/spray.h"
