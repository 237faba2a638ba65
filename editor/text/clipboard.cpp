// The clipboard's entry points: the installed shell's, else text kept in memory.
#include "editor/text/clipboard.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), memcpy()

namespace {

char* memoryText = nullptr;

char* ReadMemory() {
  const size_t n = memoryText ? strlen(memoryText) : 0;
  char* copy = (char*)malloc(n + 1);
  if (!copy) return nullptr;
  if (n) memcpy(copy, memoryText, n);
  copy[n] = 0;
  return copy;
}

void WriteMemory(const char* text) {
  const size_t n = text ? strlen(text) : 0;
  char* copy = (char*)malloc(n + 1);
  if (!copy) return;
  if (n) memcpy(copy, text, n);
  copy[n] = 0;
  free(memoryText);
  memoryText = copy;
}

ClipboardReadFunction reader = ReadMemory;
ClipboardWriteFunction writer = WriteMemory;

}  // namespace

void InstallClipboard(ClipboardReadFunction read, ClipboardWriteFunction write) {
  reader = read && write ? read : ReadMemory;
  writer = read && write ? write : WriteMemory;
}

char* GetClipBoard() { return reader(); }

void SetClipBoard(const char* text) { writer(text); }
