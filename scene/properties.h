// The property text of added objects: a keyword language that sets an object's
// impostor source, drawing order and switches, level-of-detail factor and up to
// two lights it carries.
#pragma once

class QEL;

// Applies the property text of added object `index` of the scene: resets the
// keyword-driven members, compacts the text, then sets them from its lines.
// Reading stops at a line over 256 characters. An index that names no added
// object does nothing.
void FSM_Execute(QEL* scene, int index);
// 1 when a line of the property text of added object `index` contains the word.
int FSM_Cmp(QEL* scene, int index, const char* word);
// The text without its empty lines (malloc). The caller stores the result in
// place of `text`, which may have been released: a shorter copy replaces it,
// otherwise the text itself comes back. Null and empty texts give null.
char* ConvertAnimString(char* text);
// Position just past the first occurrence of word in text, -1 when none.
int str_icmp_match(const char* text, const char* word);
// Skip to the first number (a digit, or a sign or point followed by one) and
// read it; 1 when read, below 1 otherwise with the out value unchanged.
// str_get_int takes a sign; a point is skipped like any other character.
int str_get_float(const char* text, float* out);
int str_get_int(const char* text, int* out);
