// Subdivision, face creation and optimize lines.
#include "editor/textcommands/lines.h"

const CommandRow kSubdivisionRows[] = {
    {nullptr, nullptr, nullptr},
};

const TailRow kSubdivisionTailRows[] = {
    {0, nullptr},
};
