// An in-memory clipboard for the tests, standing in for the shell's.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/text/clipboard.h"

std::string TestClipboard;

char* GetClipBoard() {
  char* copy = (char*)malloc(TestClipboard.size() + 1);
  if (copy) memcpy(copy, TestClipboard.c_str(), TestClipboard.size() + 1);
  return copy;
}

void SetClipBoard(const char* text) { TestClipboard = text ? text : ""; }
