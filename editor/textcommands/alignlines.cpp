// Alignment lines.
#include "editor/textcommands/lines.h"

const CommandRow kAlignRows[] = {
    {nullptr, nullptr, nullptr},
};
