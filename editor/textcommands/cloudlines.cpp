// The cloud-map object line.
#include "editor/textcommands/lines.h"

const CommandRow kCloudRows[] = {
    {nullptr, nullptr, nullptr},
};
