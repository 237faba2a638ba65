// The bounded little-endian cursor the OGRE mesh and skeleton readers walk
// their chunks with: a read past the end sets `bad` and gives zeros.
#pragma once

#include <stdint.h>  // Required for: uint32_t
#include <string.h>  // Required for: memcpy()

#include <string>

#include "foundation/quaternion.h"
#include "foundation/vector.h"

struct OgreCursor {
  const unsigned char* p;
  size_t n;
  size_t pos = 0;
  bool bad = false;

  bool Has(size_t k) const { return !bad && pos <= n && n - pos >= k; }
  unsigned U8() {
    if (!Has(1)) return bad = true, 0;
    return p[pos++];
  }
  unsigned U16() {
    if (!Has(2)) return bad = true, 0;
    unsigned v = p[pos] | (p[pos + 1] << 8);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return bad = true, 0;
    uint32_t v = (uint32_t)p[pos] | ((uint32_t)p[pos + 1] << 8) | ((uint32_t)p[pos + 2] << 16) |
                 ((uint32_t)p[pos + 3] << 24);
    pos += 4;
    return v;
  }
  float F32() {
    uint32_t v = U32();
    float f;
    memcpy(&f, &v, 4);
    return f;
  }
  CVector Vec() {
    float x = F32(), y = F32(), z = F32();
    return CVector{x, y, z};
  }
  CQuaternion Quat() {
    CQuaternion q;
    q.s = F32();
    q.x = F32();
    q.y = F32();
    q.z = F32();
    return q;
  }
  // A text ended by a line feed before limit.
  std::string Text(size_t limit) {
    size_t e = pos;
    while (e < limit && e < n && p[e] != '\n') ++e;
    if (e >= limit || e >= n) {
      bad = true;
      return std::string();
    }
    std::string s((const char*)p + pos, e - pos);
    pos = e + 1;
    return s;
  }
  // Length of the text before its line feed (within limit), or -1.
  long TextLength(size_t limit) const {
    for (size_t e = pos; e < limit && e < n; ++e)
      if (p[e] == '\n') return (long)(e - pos);
    return -1;
  }
};
