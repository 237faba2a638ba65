// The reciprocal square root estimate: the processor's where it has one, else a
// bit-level estimate with one Newton step, of about the same precision.
#pragma once

#include <stdint.h>
#include <string.h>  // Required for: memcpy()
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>  // Required for: _mm_rsqrt_ss()
#endif

// x positive and finite.
inline float RsqrtEstimate(float x) {
#if defined(__SSE__) || defined(__x86_64__)
  return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
#else
  uint32_t bits;
  memcpy(&bits, &x, 4);
  bits = 0x5f375a86u - (bits >> 1);
  float r;
  memcpy(&r, &bits, 4);
  return r * (1.5f - 0.5f * x * r * r);
#endif
}
