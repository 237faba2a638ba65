// The editor's clipboard: a text waits for the main loop's next pass
// (UpdateClipBoard); reading takes the system clipboard's text as Latin-1, code
// points above 255 dropped. The editor installs it at start-up; tests keep
// their own clipboard.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup()

#include "editor/text/clipboard.h"  // Required for: InstallClipboard()
#include "platform/duzod/bridge.h"

namespace {

void WriteClipboard(const char* text) {
  char* copy = strdup(text ? text : "");
  if (!copy) return;
  free(textforclipboard);
  textforclipboard = copy;
}

char* ReadClipboard() {
  if (!CB) CB = new ClipBoard();
  return CB->readFromPasteBoard();
}

}  // namespace

void InstallShellClipboard() { InstallClipboard(ReadClipboard, WriteClipboard); }
