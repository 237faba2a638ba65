// The status comment line.
#include "editor/state/extra_cat.h"

char str_comment_velmora[1024] = "";
