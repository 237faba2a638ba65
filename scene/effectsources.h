// The built-in effect texts of the scene's effect table, by family: each family's
// source file (effects_*.cpp) defines its globals (script_flat, script_bump_wo, ...)
// and lists them here under those names.
#pragma once

struct EffectSource {
  const char* name;  // the global's name, e.g. "script_bump_wo"
  const char* text;
};

// Each family's texts; the count is returned.
int LitEffectSources(const EffectSource** list);        // lit objects (effects_lit.cpp)
int ShadowedEffectSources(const EffectSource** list);   // shadowed and spot forms
int ShadowMapEffectSources(const EffectSource** list);  // shadow maps and volumes
int SkinnedEffectSources(const EffectSource** list);    // skinned and environment-mapped
int WaterEffectSources(const EffectSource** list);      // water
int FlatEffectSources(const EffectSource** list);       // flat, light maps, reflection, blur

// The text of the global named `name`; null when no family has it.
const char* EffectSourceText(const char* name);
