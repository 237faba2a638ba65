// Model import and bank lines.
#include "editor/textcommands/lines.h"

const CommandRow kImportRows[] = {
    {nullptr, nullptr, nullptr},
};
