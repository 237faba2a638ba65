// The script and shader editors inside the 3D view.
#pragma once

#include <stddef.h>  // Required for: size_t

class QEL;

// Preview compile of the shader text: the countdown (200 after each compile)
// and its step, 1 from the first key or click after a compile.
enum { SHADER_PREVIEW_FRAMES = 200 };
extern int count_shadereditor, inc_shadereditor;

// F4: opens or closes the shader editor.
void ServeShaderEditorKey();
// Draws the editors with their cross-fade; sets *idle while an editor is open.
void DrawTextEditors(bool* idle);

// The shader text as it is saved: every line feed preceded by a carriage
// return, whatever precedes it. A new malloc buffer of *length bytes and a
// terminator; null when memory runs out.
char* ShaderTextForFile(const char* text, size_t* length);
// Writes the shader editor's text to filename_shader (through a temporary file),
// says so in the message pane and reloads the scene's stored files; while the
// editor was opened during play, recompiles every effect slot of the scene
// loaded from that file. False, after "Problem accessing file.", when the file
// cannot be written.
bool SaveShaderText();

// The effect slots of the scene whose effect was loaded from the file of this
// path (compared by base name: the part after the last '/' or '\'); returns
// their count, written in ascending order into slots (room for 64).
int EffectSlotsOfFile(const QEL* scene, const char* path, int* slots);
// Ends the quick compile of one slot whose effect was `old` before: with a
// result other than 1, or when the slot holds no new effect, the slot gets
// `old` back; with 1, the new effect takes old's texture-stage associations,
// the added objects' effect references move to it and old is released.
// Returns 1 when the new effect took the slot.
int FinishQuickCompile(QEL* scene, int slot, class CVertexBuffer* old, int result);
