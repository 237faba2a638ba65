// What the extremes tests of the script families share: a built-in's parameter
// kinds read from its signature, and values put into a state as their bits.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/vector.h"

// 'i', 'f', 'v', 'm' (when matrices are told apart) or 's' per parameter.
inline std::string SignatureTypes(const char* signature, bool matrices) {
  std::string types;
  const char* s = strchr(signature, '(');
  while (s && *++s && *s != ')') {
    if (!strncmp(s, "int", 3)) types += 'i';
    else if (!strncmp(s, "float", 5)) types += 'f';
    else if (!strncmp(s, "vector", 6)) types += 'v';
    else if (matrices && !strncmp(s, "matrix", 6)) types += 'm';
    else types += 's';
    s = strchr(s, ',');
  }
  return types;
}

inline void PutBits(std::vector<uint32_t>* out, float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  out->push_back(bits);
}
inline void PutBits(std::vector<uint32_t>* out, const CVector& v) {
  PutBits(out, v.x);
  PutBits(out, v.y);
  PutBits(out, v.z);
}
