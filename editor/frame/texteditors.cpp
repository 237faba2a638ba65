// The script and shader editors inside the 3D view.
#include "editor/frame/texteditors.h"

void ServeShaderEditorKey() {}
void DrawTextEditors(bool*) {}
