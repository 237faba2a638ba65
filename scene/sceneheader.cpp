// The scene file's header record: its byte layout, the opening text, and the
// bounded reader and output buffer every scene file section goes through.
#include <stddef.h>  // Required for: offsetof
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: sysconf

#include "foundation/globals.h"      // Required for: MyFILEBuffer, the in-memory scene image
#include "foundation/regularfile.h"  // Required for: RegularFileBytesLeft()

#include "scene/sceneio.h"

static_assert(sizeof(SceneHeader) == SCENE_HEADER_SIZE, "header record is 360 bytes");
static_assert(offsetof(SceneHeader, WorldLayout) == 260, "header layout");
static_assert(offsetof(SceneHeader, CameraLayout) == 292, "header layout");
static_assert(offsetof(SceneHeader, SkinLayout) == 312, "header layout");
static_assert(offsetof(SceneHeader, J2KTextures) == 324, "header layout");
static_assert(offsetof(SceneHeader, WorldKeysFlag) == 344, "header layout");
static_assert(offsetof(SceneHeader, ShadowMethod) == 354, "header layout");
static_assert(offsetof(SceneHeader, Reserved359) == 359, "header layout");

long long SceneLoadCap = 1LL << 30;
long long SceneLoadPeak = 0;

long long SceneLoadCeiling = [] {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? (long long)pages * page : 1LL << 62;
}();

long long SceneLoadBudget(long long fileBytes) {
  const long long most = (1LL << 62) / SCENE_LOAD_BYTES_PER_FILE_BYTE;
  long long scaled = (fileBytes < 0 ? 0 : fileBytes > most ? most : fileBytes) * SCENE_LOAD_BYTES_PER_FILE_BYTE;
  if (scaled > SceneLoadCeiling) scaled = SceneLoadCeiling;
  return scaled > SceneLoadCap ? scaled : SceneLoadCap;
}
long long SceneLastLoadReserved = 0;

void SceneReader::OpenFile(FILE* f) {
  file = f;
  memory = nullptr;
  offset = 0;
  size = 0;
  failed = 0;
  reserved = chunk = peak = 0;
  error[0] = 0;
  budget = SceneLoadBudget(0);
  long start = ftell(f);
  if (start < 0) return;
  // A plain file's size from its record; other files by seeking to their end.
  const long long left = RegularFileBytesLeft(f);
  if (left >= 0) {
    size = left;
  } else {
    if (fseek(f, 0, SEEK_END) == 0) {
      long end = ftell(f);
      if (end >= start) size = end - start;
    }
    if (fseek(f, start, SEEK_SET) != 0) size = 0;
  }
  budget = SceneLoadBudget(size);
}

void SceneReader::OpenMemory(const unsigned char* data, long long bytes) {
  file = nullptr;
  memory = data;
  size = bytes > 0 && data ? bytes : 0;
  offset = 0;
  failed = 0;
  reserved = chunk = peak = 0;
  error[0] = 0;
  budget = SceneLoadBudget(size);
}

void SceneReader::Fail(const char* what, const char* why) {
  if (failed) return;
  failed = 1;
  snprintf(error, sizeof error, "damaged scene file: %s %s at byte %lld", what, why, offset);
}

bool SceneReader::Fits(long long n, const char* what) {
  if (failed) return false;
  if (n < 0 || n > budget - reserved - chunk) {
    failed = 1;
    snprintf(error, sizeof error, "refused scene file: %s needs more memory than a scene load may take (%lld MiB) at byte %lld",
             what, budget >> 20, offset);
    return false;
  }
  return true;
}

bool SceneReader::Reserve(long long n, const char* what) {
  if (!Fits(n, what)) return false;
  reserved += n;
  if (reserved + chunk > peak) peak = reserved + chunk;
  return true;
}

bool SceneReader::Read(void* dst, long long n, const char* what) {
  if (failed) return false;
  if (n < 0 || n > Left()) {
    Fail(what, "runs past the end of the file");
    return false;
  }
  if (n == 0) return true;
  if (file) {
    if (fread(dst, 1, (size_t)n, file) != (size_t)n) {
      Fail(what, "could not be read");
      return false;
    }
  } else {
    memcpy(dst, memory + offset, (size_t)n);
  }
  offset += n;
  return true;
}

bool SceneReader::Skip(long long n, const char* what) {
  if (failed) return false;
  if (n < 0 || n > Left()) {
    Fail(what, "runs past the end of the file");
    return false;
  }
  if (file && n > 0 && fseek(file, (long)n, SEEK_CUR) != 0) {
    Fail(what, "could not be read");
    return false;
  }
  offset += n;
  return true;
}

bool SceneReader::Back(long long n, const char* what) {
  if (failed) return false;
  if (n < 0 || n > offset) {
    Fail(what, "goes back before the start of the file");
    return false;
  }
  if (file && n > 0 && fseek(file, -(long)n, SEEK_CUR) != 0) {
    Fail(what, "could not be read");
    return false;
  }
  offset -= n;
  return true;
}

bool SceneReader::ReadInt(int* v, const char* what) {
  unsigned char b[4];
  if (!Read(b, 4, what)) return false;
  *v = (int)((unsigned)b[0] | (unsigned)b[1] << 8 | (unsigned)b[2] << 16 | (unsigned)b[3] << 24);
  return true;
}

bool SceneReader::ReadShort(short* v, const char* what) {
  unsigned char b[2];
  if (!Read(b, 2, what)) return false;
  *v = (short)(unsigned short)((unsigned)b[0] | (unsigned)b[1] << 8);
  return true;
}

void SceneOutput::Put(const void* p, size_t n) {
  if (failed || n == 0) return;
  if (length + n > capacity) {
    size_t grown = capacity ? capacity : 65536;
    while (grown < length + n) grown *= 2;
    unsigned char* bigger = (unsigned char*)realloc(data, grown);
    if (!bigger) {
      failed = 1;
      return;
    }
    data = bigger;
    capacity = grown;
  }
  memcpy(data + length, p, n);
  length += n;
}

void SceneOutput::Free() {
  free(data);
  data = nullptr;
  length = capacity = 0;
}

// The record's fields in file order: offset and width. The int16 and byte fields
// between 292 and 315 travel inside the int32 fields that hold them.
struct HeaderField {
  short offset;
  short width;
};

static int HeaderFields(HeaderField* fields) {
  int n = 0;
  fields[n++] = {0, 4};
  fields[n++] = {4, 256};
  for (int at = 260; at <= 320; at += 4) fields[n++] = {(short)at, 4};
  for (int at = 324; at <= 353; ++at) fields[n++] = {(short)at, 1};
  fields[n++] = {354, 2};
  fields[n++] = {356, 2};
  fields[n++] = {358, 1};
  fields[n++] = {359, 1};
  return n;
}

void SceneHeaderToBytes(const SceneHeader* header, unsigned char* out) {
  // The record lies in memory exactly as in the file on a little-endian host.
  memcpy(out, header, SCENE_HEADER_SIZE);
}

void SceneHeaderRead(SceneHeader* header, SceneReader* in) {
  HeaderField fields[64];
  int n = HeaderFields(fields);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(header);
  for (int k = 0; k < n; ++k) {
    long long left = in->Left();
    if (left <= 0 || in->Failed()) return;
    long long take = left < fields[k].width ? left : fields[k].width;
    in->Read(bytes + fields[k].offset, take, "header record");
  }
}

void SceneHeaderText(char* text256, int options) {
  memset(text256, 0, 256);
  const char* third = (options & 0x40) ? "PACK!" : (options & 0x80) ? "PACK32!" : "";
  snprintf(text256, 256, "Velmora scene file%c%cBinary data follows, do not edit%c%c%s%c%c", 13, 10, 13, 10,
           third, 13, 10);
}

bool QEL::SaveHeader(const SceneHeader* header, FILE* f) {
  unsigned char bytes[SCENE_HEADER_SIZE];
  SceneHeaderToBytes(header, bytes);
  return f && fwrite(bytes, 1, SCENE_HEADER_SIZE, f) == SCENE_HEADER_SIZE;
}

void QEL::ReadHeader(SceneHeader* header, FILE* f) {
  SceneReader in;
  if (MyFILEBuffer) {
    const char* end = MyFILEBufferStart + (MyFILEBufferSize > 0 ? MyFILEBufferSize : 0);
    long long left = MyFILEBuffer < end ? end - MyFILEBuffer : 0;
    in.OpenMemory(reinterpret_cast<const unsigned char*>(MyFILEBuffer), left);
    SceneHeaderRead(header, &in);
    MyFILEBuffer += in.Offset();
    return;
  }
  if (!f) return;
  in.OpenFile(f);
  SceneHeaderRead(header, &in);
}

char tmp_bin[33];

char* binaire(unsigned value) {
  for (int b = 0; b < 32; ++b) tmp_bin[b] = (value >> b) & 1 ? '1' : '0';
  tmp_bin[32] = 0;
  return tmp_bin;
}
