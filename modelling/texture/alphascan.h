// The texels of a texture under a triangle of mapping coordinates, scanned row
// by row with integer arithmetic, and their alpha tested.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2

// Texels with alpha below 16 count as clear, above 16 as opaque (16 is neither).
enum { ALPHA_SCAN_LIMIT = 16 };

// Whether a texel under the triangle is clear (stops at the first). False for
// null pixels or a size of 0 or less.
bool AlphaScanAnyClear(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                       const CVector2& c);
// Whether no texel under the triangle is opaque (stops at the first opaque
// one). True for null pixels or a size of 0 or less.
bool AlphaScanNoneOpaque(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                         const CVector2& c);
// The texels under the triangle and how many of them are clear.
void AlphaScanCount(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                    const CVector2& c, long long* texels, long long* clear);
