// The lines that set an object's kind, shape and name.
#include "editor/textcommands/lines.h"

const CommandRow kKindRows[] = {
    {nullptr, nullptr, nullptr},
};
