// Face tag generator lines.
#include "editor/textcommands/lines.h"

const CommandRow kTagGeneratorRows[] = {
    {nullptr, nullptr, nullptr},
};
