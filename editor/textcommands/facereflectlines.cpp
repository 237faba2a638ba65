// Face texture and reflection lines.
#include "editor/textcommands/lines.h"

const CommandRow kFaceReflectRows[] = {
    {nullptr, nullptr, nullptr},
};
