// The ALTER and FLATTEN lines.
#include "editor/textcommands/lines.h"

const CommandRow kAlterRows[] = {
    {nullptr, nullptr, nullptr},
};
