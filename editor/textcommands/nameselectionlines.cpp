// Selection by name, texture and base.
#include "editor/textcommands/lines.h"

const CommandRow kNameSelectionRows[] = {
    {nullptr, nullptr, nullptr},
};
