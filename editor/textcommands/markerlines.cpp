// Marker, light, vegetation and fur lines.
#include "editor/textcommands/lines.h"

const CommandRow kMarkerRows[] = {
    {nullptr, nullptr, nullptr},
};
