// An in-memory clipboard for the tests that read and set its text directly,
// installed before any case runs.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/text/clipboard.h"

std::string TestClipboard;

namespace {

char* ReadTestClipboard() {
  char* copy = (char*)malloc(TestClipboard.size() + 1);
  if (copy) memcpy(copy, TestClipboard.c_str(), TestClipboard.size() + 1);
  return copy;
}

void WriteTestClipboard(const char* text) { TestClipboard = text ? text : ""; }

const bool installed = (InstallClipboard(ReadTestClipboard, WriteTestClipboard), true);

}  // namespace
