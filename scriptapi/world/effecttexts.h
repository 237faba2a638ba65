// The built-in effects of the world built-ins, compiled from their texts.
#pragma once

class CVertexBuffer;

// Compiles text into fx on the renderer; false, with one log line naming what
// and fx left without effect, when it does not compile.
bool CompileEffectText(CVertexBuffer* fx, const char* text, const char* what);
// A new effect compiled from text, or null (logged) when it does not compile.
CVertexBuffer* NewEffectFromText(const char* text, const char* what);
