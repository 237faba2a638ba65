// The scene's script shader slots as the built-ins and the editor build them:
// the vertex format a slot kind puts in front of its text, the 32-byte names
// of the effect buffers, the shader text of a stored or regular file (bounded),
// and a fresh effect buffer compiled from a text.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdio.h>   // Required for: FILE

class CVertexBuffer;
class QEL;

// Longest shader file read; a slot name holds fewer characters than this.
constexpr long long kScriptShaderFileLimit = 4LL << 20;
enum { SCRIPT_SHADER_NAME_BYTES = 128 };

// The text compiled for a slot of that kind: -1 the text alone; 0, 1, 2 and 55
// their vertex format in front. Allocated with malloc; null without memory.
char* ScriptShaderText(const char* text, int kind);

// The last 31 characters of src into the 32 bytes of dst, or all of a shorter src.
void trk(char* dst, const char* src);
void Upstr(char* dst, const char* src);

// The bytes of a stored file of scene whose base name is name, zero-terminated
// (malloc); null when none is stored.
char* ScriptStoredText(QEL* scene, const char* name);
// The rest of f, at most kScriptShaderFileLimit bytes as its size promised,
// zero-terminated (malloc); null when it is longer or cannot be read. f stays open.
char* ScriptFileText(FILE* f, long long size);

// A new effect buffer on the renderer, with the default effect and its name
// field from name, compiling text with kind. *message: null when it compiled,
// else the compiler's message (give it to FreeShaderMessage). The buffer is
// returned either way.
CVertexBuffer* ScriptShaderBuild(char* text, int kind, const char* name, const char** message);
