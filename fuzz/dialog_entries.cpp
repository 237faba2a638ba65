// Fuzzes what users type into the dialogs: the first byte picks the reader
// (dialog_entries.h), the rest is its input.
#include "dialog_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  switch (data[0] % 3) {
    case 0: FuzzTextEntry(data + 1, size - 1); break;
    case 1: FuzzFieldReaders(data + 1, size - 1); break;
    default: FuzzEditLogText(data + 1, size - 1); break;
  }
  return 0;
}
