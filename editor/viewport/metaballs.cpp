// The metaball preview: not drawn yet.
#include "editor/viewport/passes.h"

void DrawMetaballPreview() {}
