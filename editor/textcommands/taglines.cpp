// Tag and selection-mode lines.
#include "editor/textcommands/lines.h"

const CommandRow kTagRows[] = {
    {nullptr, nullptr, nullptr},
};
