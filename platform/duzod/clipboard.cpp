// The editor's clipboard: a text waits for the main loop's next pass
// (UpdateClipBoard); reading takes the system clipboard's text as Latin-1, code
// points above 255 dropped. In a file of its own so that programs and tests
// with a clipboard of their own leave it out.
#include "editor/text/clipboard.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup()

#include "platform/duzod/bridge.h"

void SetClipBoard(const char* text) {
  char* copy = strdup(text ? text : "");
  if (!copy) return;
  free(textforclipboard);
  textforclipboard = copy;
}

char* GetClipBoard() {
  if (!CB) CB = new ClipBoard();
  return CB->readFromPasteBoard();
}
