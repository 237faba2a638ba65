// Shaping path lines.
#include "editor/textcommands/lines.h"

const CommandRow kShapingRows[] = {
    {nullptr, nullptr, nullptr},
};
