// The file browsers' nodes: listing, filter, natural order and icons.
#include "editor/toolkit/filesystemnode.h"
