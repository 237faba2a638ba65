// Tessellation and mesh replacement lines.
#include "editor/textcommands/lines.h"

const CommandRow kTessellationRows[] = {
    {nullptr, nullptr, nullptr},
};
