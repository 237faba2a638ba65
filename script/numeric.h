// Small numeric pieces of the script compiler: the test for constant integer
// texts, the fast sine and cosine approximations, an absolute value and the
// hexadecimal and copy helpers of the debugging aids.
#pragma once

#include <stdint.h>

#include "foundation/text.h"  // TEXT_CONSTINIT

// Only digits and ( ) * + - / (true for the empty text).
int simpleexpression(const char* s);
// Only decimal digits, at least one.
bool all_digits(const char* s);

// Sine and cosine of an angle in radians: a parabola and one correction step
// (fast, error about 0.0011) or the parabola alone (quick, about 0.056).
float sinfast(float x);
float cosfast(float x);
float sinquick(float x);
float cosquick(float x);
// Sign bit flipped for values below zero; -0.0 and NaN unchanged.
float __absf(float x);

// One text per thread, overwritten by each call.
extern thread_local TEXT_CONSTINIT char ssZZ[64];
extern thread_local TEXT_CONSTINIT int countR5;
extern thread_local TEXT_CONSTINIT char __tempss[1024];
// Eight upper-case hexadecimal digits (two ARM words shown as assembly).
char* hexastr(uint32_t word);
// Two upper-case hexadecimal digits.
char* hexac(unsigned char byte);
// length characters from s + start (at most 1023, stopping at the end of s).
char* getss(const char* s, int start, int length);
