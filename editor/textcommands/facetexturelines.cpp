// Face texture slot, texture group and reflection lines.
#include "editor/textcommands/lines.h"

const CommandRow kFaceTextureRows[] = {
    {nullptr, nullptr, nullptr},
};
