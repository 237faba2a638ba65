// Integer arithmetic on values that callers (scripts among them) may pass from
// anywhere in the int range: results held to that range instead of overflowing.
#pragma once

#include <limits.h>  // Required for: INT_MIN, INT_MAX

// A wide result held to the int range.
inline int HeldInt(long long v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? (int)INT_MAX : (int)v; }

// A float truncated toward zero and held to the int range; NaN gives 0.
inline int TruncatedInt(float v) {
  if (!(v == v)) return 0;
  if (v <= (float)INT_MIN) return INT_MIN;
  if (v >= (float)INT_MAX) return INT_MAX;  // (float)INT_MAX is 2^31, already outside
  return (int)v;
}
