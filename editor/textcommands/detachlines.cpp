// Detach, extract and fracture lines.
#include "editor/textcommands/lines.h"

const CommandRow kDetachRows[] = {
    {nullptr, nullptr, nullptr},
};
