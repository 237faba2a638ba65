// Operand analysis helpers that need no compiler record: write-mask validity, argument
// and expression splitting, shortened calls for messages, prefix tests.
#pragma once

// 1 when the write mask after the first "." names each component at most once with
// the letters xyzw or rgba (x and r counting as one component, and so on).
unsigned char CorrectModifiers(const char* destination);
// Splits list at commas outside parentheses into pool slots stored in values (at most
// max of them); the count. An argument longer than a pool slot ends the split and sets
// strings_exhausted.
int multiple_argument_parse_virg(const char* list, char** values, int max);
// Splits at the first "+" or "-" with a non-empty balanced text on each side: 2 for
// "+", 1 for "-", 0 when there is none, -1 when a side does not fit a pool slot.
int str_operateur_moins(const char* expression, char** left, char** right);
// The call text with its arguments replaced by "...)".
char* suppressparameters(const char* call);
int matchouille(const char* text, const char* prefix);
// The component letters of an operand (after its swizzle dot), or null when it has none.
// The member names of an ARB binding (fragment.color, result.color, fragment.texcoord[0],
// fragment.color.secondary) belong to the register, not to its components.
const char* ComponentSuffix(const char* operand);
// Whether text calls a vector, matrix or scalar constructor (its name as a whole word
// followed by "(").
bool HasConstructorCall(const char* text);
