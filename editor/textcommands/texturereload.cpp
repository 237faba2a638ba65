// The reload of a scene texture slot from its file, with the reflection copy.
#include "editor/textcommands/lines.h"
