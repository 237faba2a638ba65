// World generation lines.
#include "editor/textcommands/lines.h"

const CommandRow kWorldRows[] = {
    {nullptr, nullptr, nullptr},
};
