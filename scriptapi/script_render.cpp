// Morph frames, the particle engine and effect recompilation, before the
// engines behind them exist.
#include "scriptapi/script_render.h"

void DoMorphAdded(int, int, int, float) {}

void setParticulesEngine() {}

void killParticulesEngine() {}

int ShaderQuickCompile(int, const char*) { return 0; }
