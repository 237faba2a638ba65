// The flat-drawing line of an object's property text.
#include "modelling/scene/drawflat.h"

#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy(), memcmp(), strlen()

#include "mesh/object/object3d.h"  // Required for: anim_stringlen()

namespace {

const char kWord[] = "DRAWFLAT";
const size_t kWordLength = sizeof kWord - 1;
const char kLine[] = "DRAWFLAT\n";
const size_t kLineLength = sizeof kLine - 1;

// The first position of the word in the first n characters of text with a
// character after it; -1 none.
long FindWord(const char* text, size_t n) {
  if (n < kLineLength) return -1;
  for (size_t i = 0; i + kLineLength <= n; ++i)
    if (memcmp(text + i, kWord, kWordLength) == 0) return (long)i;
  return -1;
}

}  // namespace

bool ToggleDrawFlat(CObject3D* obj) {
  if (!obj) return false;
  const char* text = obj->AnimString;
  if (!text) {
    // A keyed object walks one string a key: the further keys get empty ones.
    const size_t more = obj->nKeys > 1 ? (size_t)obj->nKeys - 1 : 0;
    char* fresh = static_cast<char*>(calloc(kLineLength + 1 + more, 1));
    if (!fresh) return false;
    memcpy(fresh, kLine, kLineLength);
    obj->AnimString = fresh;
    return true;
  }
  // The whole text, every key's string with its terminator.
  const size_t total = (size_t)anim_stringlen(obj) + 1;
  const size_t first = strlen(text);
  const long at = FindWord(text, first);
  // A last line without its line feed gets one, so the word is a line of its
  // own and not the tail of the keyword before it.
  const size_t feed = at < 0 && first > 0 && text[first - 1] != '\n' ? 1 : 0;
  const size_t size = at >= 0 ? total - kLineLength : total + feed + kLineLength;
  char* out = static_cast<char*>(malloc(size));
  if (!out) return false;
  if (at >= 0) {
    memcpy(out, text, (size_t)at);
    memcpy(out + at, text + at + kLineLength, total - (size_t)at - kLineLength);
  } else {
    memcpy(out, text, first);
    if (feed) out[first] = '\n';
    memcpy(out + first + feed, kLine, kLineLength);
    memcpy(out + first + feed + kLineLength, text + first, total - first);
  }
  free(obj->AnimString);
  obj->AnimString = out;
  return true;
}
