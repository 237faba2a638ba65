// The projection and quadratic routines shared by the cylinder tests.
#pragma once

#include "foundation/vector.h"

// The foot of P on the line through A along U; A itself when U is zero.
CVector ProjectionPointSurAxe(const CVector& P, const CVector& A, const CVector& U);

// Roots of a x^2 + b x + c = 0 into x1, x2, with delta = b^2 - 4 a c. A negative
// or undefined delta leaves the roots untouched; with a = 0 both roots are
// -c / b, and with a = b = 0 they are untouched.
void ResoudAttBtC(float a, float b, float c, float* x1, float* x2, float* delta);
