// (placeholder)
#include "dialog_entries.h"

void FuzzFieldReaders(const uint8_t*, size_t) {}
