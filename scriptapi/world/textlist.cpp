// The 2D text records of scene scripts.
#include "scriptapi/world/textlist.h"

TextRecord list_text[TEXT_RECORDS];
