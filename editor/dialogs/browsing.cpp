// The browsing dialogs' shared browser.
#include "editor/dialogs/browsing.h"
