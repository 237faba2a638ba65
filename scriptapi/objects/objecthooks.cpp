#include "scriptapi/objects/objecthooks.h"

ScriptObjectsHooks SCRIPT_OBJECTS_HOOKS = {nullptr};
