// VirtualTextFile: comment stripping of texts from memory, packed and plain
// files, line and word reading, and the name replacement of the reader.
#include "script/virtualtextfile.h"

#include <stdio.h>   // Required for: fread()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen(), strncmp()

#include <string>

#include "foundation/inflate.h"
#include "foundation/lzcompress.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()

char replacemethodclassfunctionstr[64] = "secondarySceneExecuteMethod";

namespace {

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_word(char c) { return is_alnum(c) || c == '_'; }

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const uint32_t MAGIC_ZZZ = 0x007A7A7A;

// Undoes the wave filter in place: the even-position bytes were sent before the
// odd ones, each a delta against the byte two back.
void UndoWave(unsigned char* x, uint32_t n) {
  if (n < 2) return;
  std::string e(n, 0);
  uint32_t h = n / 2;
  for (uint32_t k = 0; k < h; k++) {
    e[2 * k] = char(x[k]);
    e[2 * k + 1] = char(x[h + k]);
  }
  if (n % 2) e[n - 1] = char(x[n - 1]);
  x[0] = (unsigned char)e[0];
  x[1] = (unsigned char)e[1];
  for (uint32_t i = 2; i < n; i++) x[i] = (unsigned char)(x[i - 2] + (unsigned char)e[i]);
}
const uint32_t MAGIC_ZZW = 0x00777A7A;

}  // namespace

void VirtualTextFile::Mem(const char* source) {
  size_t n = strlen(source);
  // A carriage return before a line feed goes: the line feed makes the line
  // end, so a text with CR LF line ends counts its lines (the lines compile
  // messages and run-time errors name) as one with LF ends does.
  char* plain = nullptr;
  if (strchr(source, '\r')) {
    plain = static_cast<char*>(malloc(n + 1));
    if (plain) {
      size_t k = 0;
      for (size_t i = 0; i < n; i++)
        if (!(source[i] == '\r' && source[i + 1] == '\n')) plain[k++] = source[i];
      plain[k] = 0;
      source = plain;
      n = k;
    }
  }
  char* out = static_cast<char*>(malloc(2 * n + 2));
  if (!out) {
    free(plain);
    kind = VTF_EMPTY;
    text = nullptr;
    size = position = mark = 0;
    return;
  }
  enum { NORMAL, LINE, BLOCK } state = NORMAL;
  bool str = false, lit = false;
  size_t w = 0;
  for (size_t i = 0; i < n; i++) {
    char c = source[i];
    if (c == '\n') {
      out[w++] = '\r';
      out[w++] = '\n';
      if (state == LINE) state = NORMAL;
      else if (state == BLOCK && i >= 2 && source[i - 2] == '*' && source[i - 1] == '/') state = NORMAL;
      continue;
    }
    // The first character after a closing "*/" is written as an ordinary one.
    bool ordinary = false;
    if (state == BLOCK) {
      if (!(i >= 2 && source[i - 2] == '*' && source[i - 1] == '/')) continue;
      state = NORMAL;
      ordinary = true;
    }
    if (state == LINE) {
      out[w++] = c;
      continue;
    }
    if (!str && !lit && !ordinary) {
      if (c == '/' && i + 1 < n && source[i + 1] == '*') {
        state = BLOCK;
        i++;
        continue;
      }
      if ((c == '/' && i + 1 < n && source[i + 1] == '/') || c == '#') {
        state = LINE;
        out[w++] = c;
        continue;
      }
    }
    bool escaped = i > 0 && source[i - 1] == '\\';
    if (c == '"' && !lit && !escaped) str = !str;
    else if (c == '\'' && !str && !escaped) lit = !lit;
    if (c == '$' && !str && !lit) out[w++] = '"';
    else out[w++] = c;
  }
  out[w] = '\n';
  out[w + 1] = 0;
  free(plain);
  kind = VTF_MEMORY;
  text = out;
  size = int(w);
  position = 0;
  mark = 0;
}

int VirtualTextFile::OpenBytes(const unsigned char* bytes, long long n) {
  kind = VTF_EMPTY;
  text = nullptr;
  size = position = mark = lines = 0;
  if (n < 0 || !bytes) return 0;
  uint32_t magic = n >= 4 ? le32(bytes) : 0;
  if (magic == MAGIC_ZZZ || magic == MAGIC_ZZW) {
    if (n < 12) return 0;
    uint32_t expanded = le32(bytes + 4);
    uint32_t packed = le32(bytes + 8);
    // Only what the packed bytes can really expand to is allocated.
    if (expanded > VTF_MAX_TEXT || packed > uint64_t(n - 12) || expanded > MaxUnpackedSize(packed)) return 0;
    char* out = static_cast<char*>(malloc(size_t(expanded) + 2));
    if (!out) return 0;
    bool ok = false;
    if (magic == MAGIC_ZZW) {
      Inflate record;
      record.blockType = 1;
      record.packedLength = packed;
      record.unpackedSize = expanded;
      record.payload = const_cast<unsigned char*>(bytes + 12);
      if (unsigned char* plain = DeflateDatas(&record)) {
        memcpy(out, plain, expanded);
        delete[] plain;
        ok = true;
      }
    }
    if (!ok) {
      // A bare stream (and a type-1 stream that the record check refuses, such as
      // one with a final block and no checksum), decoded by an instance of our
      // own: the decoder keeps its tables in the instance.
      LZCOMPRESS lz;
      lz.outputLimit = expanded;
      unsigned got = expanded ? lz.DEFLATE_block(bytes + 12, packed, reinterpret_cast<unsigned char*>(out), 0) : 0;
      if (got != expanded) {
        free(out);
        return 0;
      }
      if (magic == MAGIC_ZZW) UndoWave(reinterpret_cast<unsigned char*>(out), expanded);
    }
    out[expanded] = '\n';
    out[expanded + 1] = 0;
    text = out;
    size = int(expanded);
  } else {
    if (n > 0x7FFFFFF0LL) return 0;
    char* out = static_cast<char*>(malloc(size_t(n) + 2));
    if (!out) return 0;
    if (n) memcpy(out, bytes, size_t(n));
    out[n] = '\n';
    out[n + 1] = 0;
    text = out;
    size = int(n);
  }
  kind = VTF_MEMORY;
  return 1;
}

int VirtualTextFile::Open(const char* path, const char*) {
  kind = VTF_EMPTY;
  text = nullptr;
  size = position = mark = lines = 0;
  long long n = 0;
  FILE* f = OpenRegularFile(path, &n);
  if (!f) return 0;
  if (n > 0x7FFFFFF0LL) {
    fclose(f);
    return 0;
  }
  unsigned char* bytes = static_cast<unsigned char*>(malloc(size_t(n) + 1));
  if (!bytes) {
    fclose(f);
    return 0;
  }
  size_t got = n ? fread(bytes, 1, size_t(n), f) : 0;
  fclose(f);
  int ok = got == size_t(n) ? OpenBytes(bytes, n) : 0;
  free(bytes);
  return ok;
}

void VirtualTextFile::GetS(char* buffer, int capacity) {
  if (kind != VTF_MEMORY || !text || position >= size) {
    lines++;
    return;
  }
  int end = position;
  while (end < size && text[end] != '\r') end++;
  int n = end - position;
  if (capacity > 0) {
    if (n > capacity - 1) n = capacity - 1;
    memcpy(buffer, text + position, size_t(n));
    buffer[n] = 0;
  }
  position = end;
  if (position < size) position++;
  while (position < size && text[position] == '\n') position++;
  lines++;
}

void VirtualTextFile::Scan(const char*, char* buffer, int capacity) {
  if (kind != VTF_MEMORY || !text || position >= size) return;
  while (position < size) {
    char c = text[position];
    if (c == '\r') lines++;
    else if (c != '\t' && c != '\n' && c != ' ') break;
    position++;
  }
  int n = 0;
  while (position < size) {
    char c = text[position];
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') break;
    if (n < capacity - 1) buffer[n++] = c;
    position++;
  }
  if (capacity > 0) buffer[n] = 0;
}

int VirtualTextFile::Replace(const char* name, const char* value, int plain) {
  if (kind != VTF_MEMORY || !text || position > size) return 0;
  int quotes = 0;
  for (int i = position; i < size; i++)
    if (text[i] == '"') quotes ^= 1;
  if (quotes) return 0;
  int nl = int(strlen(name));
  if (nl == 0) return 1;
  std::string out(text, size_t(position));
  bool str = false;
  for (int i = position; i < size;) {
    char c = text[i];
    if (c == '"') str = !str;
    bool at_name = !str && i + nl < size && strncmp(text + i, name, size_t(nl)) == 0 &&
                   !(i > 0 && is_word(text[i - 1]));
    if (at_name) {
      char after = text[i + nl];
      bool method_float = !plain && after == 'f' && i + nl + 1 < size && text[i + nl + 1] == '.';
      bool method = !plain && after == '.';
      if (method_float || method) {
        int dot = i + nl + (method_float ? 1 : 0);
        int open = dot + 1;
        while (open < size && text[open] != '(') open++;
        if (open < size) {
          out += replacemethodclassfunctionstr;
          if (method_float) out += "Float";
          out += "(";
          out += value;
          out += ",\"";
          out.append(text + dot + 1, size_t(open - dot - 1));
          out += "\"";
          if (!(open + 1 < size && text[open + 1] == ')')) out += ",";
          i = open + 1;
          if (out.size() > VTF_MAX_TEXT) return -1;
          continue;
        }
      } else if (!is_word(after)) {
        out += value;
        i += nl;
        if (out.size() > VTF_MAX_TEXT) return -1;
        continue;
      }
    }
    out += c;
    i++;
  }
  if (out.size() > VTF_MAX_TEXT) return -1;
  char* t = static_cast<char*>(malloc(out.size() + 2));
  if (!t) return -1;
  memcpy(t, out.data(), out.size());
  t[out.size()] = '\n';
  t[out.size() + 1] = 0;
  free(text);
  text = t;
  size = int(out.size());
  return 1;
}

void VirtualTextFile::Free() {
  free(text);
  text = nullptr;
  kind = VTF_EMPTY;
  size = position = mark = mark_lines = 0;
}
