// Mapping and texture lines.
#include "editor/textcommands/lines.h"

const CommandRow kMapTextureRows[] = {
    {nullptr, nullptr, nullptr},
};
