// What the modelling built-ins reach of the editor, through hooks the editor
// installs at start-up (tests install their own). Unset: no placement offset,
// an empty shaping path, and messages through the information window.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector

struct ScriptModellingHooks {
  // Where the editor places a generated object.
  CVector (*GenerateParameters)();
  // The editor's shaping path.
  CList<CVector>* (*ShapingPath)();
  // Shows a script's compile messages.
  void (*ErrorInScript)(const char* text);
};
extern ScriptModellingHooks SCRIPT_MODELLING_HOOKS;

// The hooks' answers, with the defaults when unset.
CVector ModellingGenerateParameters();
CList<CVector>* ModellingShapingPath();
void ModellingErrorInScript(const char* text);
