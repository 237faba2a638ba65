// Bevel, metaball, texture-bake, draw-flag and face-marking lines.
#include "editor/textcommands/lines.h"

const CommandRow kBevelRows[] = {
    {nullptr, nullptr, nullptr},
};
