#include "scriptapi/world/worldhooks.h"

ScriptWorldHooks SCRIPT_WORLD_HOOKS = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
