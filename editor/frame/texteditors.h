// The script and shader editors inside the 3D view.
#pragma once

// F4: opens or closes the shader editor.
void ServeShaderEditorKey();
// Draws the editors with their cross-fade; sets *idle while an editor is open.
void DrawTextEditors(bool* idle);
