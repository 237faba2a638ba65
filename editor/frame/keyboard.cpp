// The editor's keyboard shortcuts.
#include "editor/frame/keyboard.h"

void InteractKeyboard() {}
