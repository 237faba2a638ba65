// Mesh rebuild lines.
#include "editor/textcommands/lines.h"

const CommandRow kRebuildRows[] = {
    {nullptr, nullptr, nullptr},
};
