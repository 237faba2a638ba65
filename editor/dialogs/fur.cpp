#include "editor/dialogs/fur.h"
