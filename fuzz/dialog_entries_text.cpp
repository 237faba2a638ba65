// (placeholder)
#include "dialog_entries.h"

void FuzzTextEntry(const uint8_t*, size_t) {}
