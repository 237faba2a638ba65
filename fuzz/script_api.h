// The small API table that the script compile harnesses prepare against:
// constants, an array, and built-ins of each result kind.
#pragma once

#include "script/expression.h"
#include "script/program.h"

namespace script_fuzz {

inline int Builtin(Variable*) { return 0; }
inline float FloatBuiltin(Variable*) { return 1.5f; }
inline int pi_value = 3;
inline float e_value = 2.71f;
inline int tab[4] = {1, 2, 3, 4};

inline const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "PI", &pi_value, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "E", nullptr, &e_value, nullptr, nullptr, nullptr},
    {TR_ARRAY_CONSTANT, "TAB", tab, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int print(char *s)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_FUNCTION, "float getTime()", nullptr, nullptr, nullptr, FloatBuiltin, nullptr},
    {TR_FUNCTION, "int vsum(...)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_FUNCTION, "int setPos(vector v, float k)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline const TranslationClass kClasses[] = {{1, 0, "health"}, {2, 0, "speed"}, {-1, 0, nullptr}};

}  // namespace script_fuzz
