// The keyboard step move and rotate lines.
#include "editor/textcommands/lines.h"

const TailRow kStepTailRows[] = {
    {0, nullptr},
};
