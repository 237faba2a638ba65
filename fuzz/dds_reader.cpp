// Fuzz harness for the DDS reader: decodes the bytes from memory into a record,
// and checks that the vector and portable block decoders give the same pixels.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "image/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMAGE_DATAS record{};
  ReadDdsMemory(data, size, &record);
  ImageFree(&record);

  DDSFILE vector, portable;
  DdsVectorDecoding = true;
  const bool vectorOk = vector.LoadMemory(data, size);
  DdsVectorDecoding = false;
  const bool portableOk = portable.LoadMemory(data, size);
  DdsVectorDecoding = true;
  if (vectorOk != portableOk) abort();
  if (vectorOk && memcmp(vector.image->data, portable.image->data, vector.image->dataSize) != 0) abort();
  vector.Free();
  portable.Free();
  return 0;
}
