// The side-panel scripts' table with every function row bound as the scene
// scripts' row of the same signature text binds it.
#pragma once

#include "script/translation.h"

const TranslationVars* FilledPanelTable();
