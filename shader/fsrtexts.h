// The FSR function texts that fsrEASU and fsrRCAS call (a portability header, the
// edge-adaptive upscaling, the contrast-adaptive sharpening), in the Duzod dialect and in
// GLSL without unsigned integers or bit casts, and the splice that copies a stored text
// into a code list line by line.
#pragma once

#include "foundation/list.h"

struct Code;

// Duzod texts: the constants are kept as float bit patterns.
extern const char* const shader_functions_FSR_header;
extern const char* const shader_functions_FSR_EASU;
extern const char* const shader_functions_FSR_RCAS;

// GLSL texts: the same entry points with the constants kept as float values.
extern const char* const shader_functions_FSR_header_glsl;
extern const char* const shader_functions_FSR_EASU_glsl;
extern const char* const shader_functions_FSR_RCAS_glsl;

// Appends every non-empty line of text to list; stops at the end of the text or at the
// first line longer than 255 characters, which is not appended.
void SpliceLines(CList<Code>* list, const char* text);

// Splices the header and the text of fsr_mode (1 upscaling, 2 sharpening; nothing for
// other modes), in GLSL when glsl is set, else in the Duzod dialect.
void SpliceFsrTexts(CList<Code>* list, int fsr_mode, int glsl);
