// Text rules of the line-based XML readers.
#include "formats/xmlscan.h"

#include <stdio.h>
#include <string.h>

#include "foundation/text.h"

char str_guil_text[STR_GUIL_TEXT_SIZE];

namespace {

// Copies from s up to the next double quote or the end into the shared buffer.
char* TakeValue(const char* s) {
  size_t n = 0;
  while (s[n] && s[n] != '"' && n < STR_GUIL_TEXT_SIZE - 1) n++;
  memcpy(str_guil_text, s, n);
  str_guil_text[n] = 0;
  return str_guil_text;
}

}  // namespace

char* str_guil(const char* text) {
  if (!text) return nullptr;
  const char* q = strchr(text, '"');
  if (!q) return nullptr;
  return TakeValue(q + 1);
}

int str_positioneq(const char* text, const char* name) {
  if (!text || !name) return -1;
  const int n = (int)strlen(text);
  const int m = (int)strlen(name);
  if (m >= n) return -1;
  for (int i = 0; i < n - m; i++) {
    if (memcmp(text + i, name, m) != 0) continue;
    const char* q = strchr(text + i, '"');
    return q ? (int)(q - text) + 1 : -1;
  }
  return -1;
}

char* str_valueeq(const char* text, const char* name) {
  const int p = str_positioneq(text, name);
  if (p < 0) return nullptr;
  return TakeValue(text + p);
}

int readtag(const char* line, const char* element, char* id, int* count, int idSize) {
  if (!line || !element) return 0;
  char pattern[256];
  snprintf(pattern, sizeof pattern, "<%s", element);
  if (!str_cmp_match(line, pattern)) return 0;
  if (id && idSize > 0) {
    const char* v = str_valueeq(line, "id");
    snprintf(id, idSize, "%s", v ? v : "");
  }
  const char* c = str_valueeq(line, "count");
  int value;
  if (c && count && sscanf(c, "%d", &value) == 1) *count = value;
  return 1;
}
