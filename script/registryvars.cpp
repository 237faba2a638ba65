// Definitions of the built-in variables' globals that live with the registry,
// each with its starting value (constant-initialised).
#include "script/registryvars.h"

#define REG_DEFINE_OWN(kind, global, initial) REG_TYPE_##kind global = initial;
#define REG_DEFINE_SAME(kind, global, initial)
#define REG_DEFINE_OUTSIDE(kind, global, initial)
#define REG_VAR(entry, kind, name, global, initial, owner) REG_DEFINE_##owner(kind, global, initial)
#include "script/registry_variables.def"
#undef REG_VAR
