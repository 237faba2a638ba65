// The dialogs' previews.
#include "editor/dialogs/preview.h"
