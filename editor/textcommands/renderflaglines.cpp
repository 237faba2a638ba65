// Object render flag and option lines.
#include "editor/textcommands/lines.h"

const CommandRow kRenderFlagRows[] = {
    {nullptr, nullptr, nullptr},
};

const TailRow kRenderFlagTailRows[] = {
    {0, nullptr},
};
