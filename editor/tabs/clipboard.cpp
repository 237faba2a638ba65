// The object clipboard: no copy is made and no text is read yet.
#include "editor/tabs/clipboard.h"

void Copy() {}

void PasteAction(const char*) {}
