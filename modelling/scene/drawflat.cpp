// The flat-drawing line of an object's property text.
#include "modelling/scene/drawflat.h"

#include <stdlib.h>  // Required for: malloc(), realloc()
#include <string.h>

#include "mesh/object/object3d.h"

namespace {

const char kLine[] = "DRAWFLAT";
const size_t kLength = sizeof kLine - 1;

}  // namespace

bool ToggleDrawFlat(CObject3D* obj) {
  if (!obj) return false;
  char* text = obj->AnimString;
  if (text) {
    if (char* at = strstr(text, kLine)) {
      const size_t cut = kLength + (at[kLength] == '\n' ? 1 : 0);
      memmove(at, at + cut, strlen(at + cut) + 1);
      return true;
    }
  }
  const size_t used = text ? strlen(text) : 0;
  // Appended to a last line without its line feed, the keyword would join it.
  const bool feed = used > 0 && text[used - 1] != '\n';
  char* grown = static_cast<char*>(realloc(text, used + feed + kLength + 2));
  if (!grown) return false;
  char* end = grown + used;
  if (feed) *end++ = '\n';
  memcpy(end, kLine, kLength);
  end[kLength] = '\n';
  end[kLength + 1] = 0;
  obj->AnimString = grown;
  return true;
}
