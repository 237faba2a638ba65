// Fuzzes the raw height-field reader on the input bytes: a read field must hold
// the sides it reports, within 0..1,024, and nothing else.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "formats/rawheight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RawHeightField f;
  const RawHeightFieldStatus status = RawHeightFieldRead(data, size, &f);
  if (status != RAW_HEIGHTFIELD_OK) {
    if (f.pixels || f.width || f.height) abort();
    return 0;
  }
  if (f.width < 0 || f.width > RAW_HEIGHTFIELD_SIDE_MAX || f.height < 0 || f.height > RAW_HEIGHTFIELD_SIDE_MAX) abort();
  const size_t n = (size_t)f.width * (size_t)f.height;
  if (size < RAW_HEIGHTFIELD_HEADER + n || (n > 0) != (f.pixels != nullptr)) abort();
  if (n > 0 && memcmp(f.pixels, data + RAW_HEIGHTFIELD_HEADER, n) != 0) abort();
  free(f.pixels);
  return 0;
}
