// The MAPPER lines.
#include "editor/textcommands/lines.h"

const CommandRow kMapperRows[] = {
    {nullptr, nullptr, nullptr},
};
