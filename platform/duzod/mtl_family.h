// The back-end function family of the editor's Duzod renderer.
#pragma once

#include "render/backend.h"

// The family's entries, each forwarding to kernelDUZODRender.
MTLFunctions DuzodFamily();
// Installs the family (MTLInstall) once the renderer exists.
void DuzodInstallFamily();
