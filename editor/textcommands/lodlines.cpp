// Level-of-detail and face sorting lines.
#include "editor/textcommands/lines.h"

const CommandRow kLodRows[] = {
    {nullptr, nullptr, nullptr},
};
