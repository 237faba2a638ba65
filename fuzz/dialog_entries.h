// The dialog entry harness's three readers, one per file: the text-entry
// dialog's modes, the number fields with the replication parameters read
// through them, and the edit-log text window's Load.
#pragma once

#include <stddef.h>
#include <stdint.h>

void FuzzTextEntry(const uint8_t* data, size_t size);
void FuzzFieldReaders(const uint8_t* data, size_t size);
void FuzzEditLogText(const uint8_t* data, size_t size);
