// Scene light values and object links.
#include "editor/textcommands/lines.h"

const CommandRow kSceneLightRows[] = {
    {nullptr, nullptr, nullptr},
};
