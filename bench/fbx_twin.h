// Whole-file reading and the 7400 twin of an FBX 7500 binary file (assimp
// writes 7500, which its own reader refuses here), for the FBX pairs.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace fbxtwin {

inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

inline void Put32(std::string& out, size_t at, uint64_t v) {
  const uint32_t w = (uint32_t)v;
  memcpy(&out[at], &w, 4);
}

// Copies the records of in[pos, end) (64-bit headers) to out with 32-bit headers,
// up to the null record closing the list (not copied); false when damaged or a
// width does not fit.
inline bool Narrow(const std::string& in, size_t pos, size_t end, std::string& out) {
  while (pos + 25 <= end) {
    uint64_t e, n, plen;
    memcpy(&e, &in[pos], 8);
    memcpy(&n, &in[pos + 8], 8);
    memcpy(&plen, &in[pos + 16], 8);
    const size_t nl = (unsigned char)in[pos + 24];
    if (e == 0) return true;
    const size_t body = pos + 25;
    if (e > end || e <= pos || plen > e - body || nl > e - body - plen || n > 0xFFFFFFFFu || plen > 0xFFFFFFFFu)
      return false;
    const size_t at = out.size();
    out.append(13, '\0');
    Put32(out, at + 4, n);
    Put32(out, at + 8, plen);
    out[at + 12] = (char)nl;
    out.append(in, body, nl + plen);
    if (body + nl + plen < e) {
      if (!Narrow(in, body + nl + plen, e, out)) return false;
      out.append(13, '\0');
    }
    if (out.size() > 0xFFFFFFFFu) return false;
    Put32(out, at, out.size());
    pos = (size_t)e;
  }
  return pos == end;
}

// The 7400 twin of a 7500 binary file; empty when it cannot be rewritten.
inline std::string To7400(const std::string& in) {
  static const unsigned char kFooterId[16] = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                              0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
  static const unsigned char kFooterEnd[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                               0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
  uint32_t version = 0;
  if (in.size() < 27 || in.compare(0, 18, "Kaydara FBX Binary") != 0) return "";
  memcpy(&version, &in[23], 4);
  if (version < 7500) return "";
  std::string out = in.substr(0, 23);
  out.append(4, '\0');
  Put32(out, 23, 7400);
  if (!Narrow(in, 27, in.size(), out)) return "";
  out.append(13, '\0');
  out.append((const char*)kFooterId, 16);
  out.append(16 - out.size() % 16, '\0');
  const size_t at = out.size();
  out.append(8, '\0');
  Put32(out, at + 4, 7400);
  out.append(120, '\0');
  out.append((const char*)kFooterEnd, 16);
  return out;
}

}  // namespace fbxtwin
