// Conversions between the world and added tables.
#include "editor/textcommands/lines.h"

const CommandRow kConversionRows[] = {
    {nullptr, nullptr, nullptr},
};
