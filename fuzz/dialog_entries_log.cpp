// (placeholder)
#include "dialog_entries.h"

void FuzzEditLogText(const uint8_t*, size_t) {}
