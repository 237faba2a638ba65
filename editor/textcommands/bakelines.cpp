// Baking placements into vertices and replacing objects by bank objects.
#include "editor/textcommands/lines.h"

const CommandRow kBakeRows[] = {
    {nullptr, nullptr, nullptr},
};
