// Globals bound to the built-in script variables that live with the registry:
// named constants for built-in arguments and the values only scripts and the
// script API write. Globals of other libraries (the frame time step, the
// animation's key fields, the scene's glow level) are declared by their owners.
#pragma once

#define REG_TYPE_INT int
#define REG_TYPE_FLOAT float
#define REG_DECL_OWN(kind, global) extern REG_TYPE_##kind global;
#define REG_DECL_SAME(kind, global)
#define REG_DECL_OUTSIDE(kind, global)
#define REG_VAR(entry, kind, name, global, initial, owner) REG_DECL_##owner(kind, global)
#include "script/registry_variables.def"
#undef REG_VAR
#undef REG_DECL_OWN
#undef REG_DECL_SAME
#undef REG_DECL_OUTSIDE
