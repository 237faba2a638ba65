// Fuzzes the load dialog's preview of a scene file: the bytes go to a file read
// for its header text, description and thumbnail; the text must stay inside
// its buffer and a picture must always be left.
#include <stdint.h>
#include <stdio.h>   // Required for: snprintf(), remove()
#include <stdlib.h>  // Required for: free()
#include <string.h>
#include <unistd.h>  // Required for: getpid()

#include "fuzz/harness_limits.h"
#include "scene/savefront.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[128];
  snprintf(path, sizeof path, "/dev/shm/velmora_fuzz_preview_%d.qel", (int)getpid());
  if (!WriteFile(path, data, size)) return 0;
  char* text = ReadPreviewQEL(path);
  remove(path);
  if (!text || memchr(text, 0, PREVIEW_TEXT_SIZE) == nullptr) __builtin_trap();
  if (strncmp(text, "File [.QEL] : \"", 15) != 0) __builtin_trap();
  free(text);
  if (!im_thumb.data || im_thumb.width < 1 || im_thumb.height < 1) __builtin_trap();
  return 0;
}
