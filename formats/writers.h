// Geometry writers for other packages' formats (3D Studio binary and ASCII,
// DirectX text): the shared number formatting they use. The writers are the
// BASIC3D members Save3DS, SaveASC and SaveX.
#pragma once

// Text buffer that spaces_number fills.
extern char BASIC3D_temp_str[32];

// n right-aligned in four characters ("   7", "  42", " 512", "9999"); numbers
// of five digits or more, and negative ones, are printed as they are.
void spaces_number(int n);
