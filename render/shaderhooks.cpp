// The shader subsystem's functions as installed at start-up (all null until then).
#include "render/shaderhooks.h"

namespace {
ShaderProgramFunctions Installed = {};
}

void ShaderInstall(const ShaderProgramFunctions* functions) {
  if (functions) Installed = *functions;
  else Installed = ShaderProgramFunctions{};
}

const ShaderProgramFunctions* Shader() { return &Installed; }
