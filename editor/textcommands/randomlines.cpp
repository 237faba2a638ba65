// Randomising, alpha tessellation and vertical orientation lines.
#include "editor/textcommands/lines.h"

const CommandRow kRandomRows[] = {
    {nullptr, nullptr, nullptr},
};
