// The editor's keyboard shortcuts.
#pragma once

// Turns the held keys into editor actions, once per frame.
void InteractKeyboard();
