// Adler-32: a = 1 + the sum of the bytes, b = the sum of the a's, both modulo
// 65,521. Sixteen bytes at a time add to a their sum and to b their sum weighted
// 16 down to 1, plus 16 times the a before them; blocks are short enough that
// no 32-bit lane overflows before the modulo.
#include "foundation/adler32.h"

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const uint32_t kBase = 65521;
const size_t kBlockChunks = 5552 / 16;  // 16-byte chunks between two modulos

}  // namespace

unsigned Adler32(unsigned adler, const unsigned char* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = (adler >> 16) & 0xFFFF;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 16) {
    const size_t chunks = n / 16 < kBlockChunks ? n / 16 : kBlockChunks;
    n -= chunks * 16;
    b += a * (uint32_t)(chunks * 16);
    __m128i sums = zero, weighted = zero, before = zero;
    for (size_t k = 0; k < chunks; ++k, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      before = _mm_add_epi32(before, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), high));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), low));
    }
    uint32_t s[4], w[4], f[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s), sums);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), weighted);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f), before);
    const uint64_t wb = (uint64_t)w[0] + w[1] + w[2] + w[3] + 16 * ((uint64_t)f[0] + f[2]);
    a = (a + s[0] + s[2]) % kBase;
    b = (uint32_t)(((uint64_t)b + wb) % kBase);
  }
#endif
  while (n > 0) {
    size_t block = n < kBlockChunks * 16 ? n : kBlockChunks * 16;
    n -= block;
    while (block--) {
      a += *p++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}
