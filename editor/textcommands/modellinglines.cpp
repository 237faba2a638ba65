// Single-object modelling lines.
#include "editor/textcommands/lines.h"

const CommandRow kModellingRows[] = {
    {nullptr, nullptr, nullptr},
};
