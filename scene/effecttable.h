// The scene's named effects: for each its position in the effect block, its effect
// number, log name, source text, texture stages and when shaders_init builds it.
#pragma once

#include "scene/effectslots.h"

enum EffectCondition {
  FX_ALWAYS,           // also once the table is complete
  FX_UNLESS_COMPLETE,  // every build until the table is complete
  FX_METHOD_1,         // and a shadow method of at least 1
  FX_METHOD_2,
  FX_METHOD_3,
};

struct NamedEffect {
  int position;          // EffectPosition
  int number;            // 0 to 122; -1 for none
  const char* logName;   // "EFFECT_SCRIPT_FLAT"
  const char* source;    // the text's global, "script_flat"
  const char* stages;    // "Tex 1, Bump B": name and stage, B the bump stage (5 or 14)
  EffectCondition condition;
};

enum { NAMED_EFFECTS = 124 };

// The 124 named effects in block order.
const NamedEffect* NamedEffects();
// The named effect at a position, or null (a selector, spare or reserved position).
const NamedEffect* NamedEffectAt(int position);
// The log name of any position: a named effect's, or the selector's accessor name
// ("currentBumpWOEffects[0]"), "spare 10" or "reserved 124".
const char* EffectPositionName(int position);
