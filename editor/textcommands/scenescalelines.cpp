// Scene displacement and scaling lines.
#include "editor/textcommands/lines.h"

const CommandRow kSceneScaleRows[] = {
    {nullptr, nullptr, nullptr},
};
