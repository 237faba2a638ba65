// Text built-ins of scene scripts: searches in int and float arrays, tables of
// fixed-width cells in one char array, splitting, joining and extracting
// parts of texts, word bounds, number reading, checked scanning and constant
// expressions written as text; the string copies, comparisons and number
// formatting. Texts are read within their variable's capacity; a cell, offset
// or destination that does not fit is refused with the Overbounds message and
// nothing is written.
#pragma once

struct Variable;
class Program;

// Searching (the name forms take a variable's name as text).
int script_int_in(Variable* args, Program* program);
int script_float_in(Variable* args, Program* program);
int script_float_approx_in(Variable* args, Program* program);
int script_get_num_str_array(Variable* args, Program* program);
int script_get_num_str_array_ptr(Variable* args);
int script_get_cmp_str_array(Variable* args, Program* program);
int script_get_cmp_str_array_ptr(Variable* args);
int script_strchar_str(Variable* args, Program* program);
int script_strchar_str_ptr(Variable* args);
int script_strchar(Variable* args);
int script_nextline(Variable* args);

// Characters and copies.
int script_downchar(Variable* args);
int script_upchar(Variable* args);
int script_strdupofs(Variable* args);
int script_clean_char(Variable* args, Program* program);
int script_clean_char_ptr(Variable* args);

// String tables.
int script_get_str_str_array(Variable* args, Program* program);
int script_get_str_str_array_ptr(Variable* args);
int script_get_2str_str_array_ptr(Variable* args);
int script_get_3str_str_array_ptr(Variable* args);
int script_get_4str_str_array_ptr(Variable* args);
int script_set_str_str_array(Variable* args, Program* program);
int script_set_str_str_array_ptr(Variable* args);
int script_get_last_str_array(Variable* args, Program* program);
int script_get_last_str_array_ptr(Variable* args);
int script_set_str_str_array_from_formatted(Variable* args, Program* program);
int script_set_str_str_array_from_formatted_char(Variable* args, Program* program);

// Extracting parts.
int script_getparentez_char(Variable* args, Program* program);
int script_getparentez_char_ptr(Variable* args);
int script_getcrcohets_char(Variable* args, Program* program);
int script_getcrcohets_char_ptr(Variable* args);
int script_getcrcohets_char_ofs(Variable* args, Program* program);
int script_getcrcohets_char_ofs_ptr(Variable* args);
int script_getguil_char(Variable* args, Program* program);
int script_getguil_char_ptr(Variable* args);
int script_dissociate_char(Variable* args, Program* program);
int script_dissociate_char_ptr(Variable* args);
int script_dissociate_char0(Variable* args, Program* program);
int script_dissociate_char2(Variable* args, Program* program);
int script_dissociate_char_comma(Variable* args, Program* program);
int script_dissociate_char_comma_ptr(Variable* args);

// Words, numbers, scanning and expressions.
int script_getspaceleft_char(Variable* args, Program* program);
int script_getspaceright_char(Variable* args, Program* program);
int script_retint_char(Variable* args);
int script_retint_char_ptr(Variable* args);
float script_retfloat_char(Variable* args);
float script_retfloat_char_ptr(Variable* args);
// strscan(text, format, names...): the format is checked first: d, i, u, x
// and o into int variables, f, e and g into float ones, s, c and [...] into
// char arrays within their capacity (a width inserted for s and [...]; a
// width of 0 refused), "*" and "%%". Any other conversion, a length modifier,
// a type mismatch or more than 12 destinations scans nothing (0); a missing
// name: -1.
int script_scanf(Variable* args);
// strscan's scan with its destinations given: text scanned by format into
// dests[0..count) only when the format passes the check against them; 0.
int ScriptScanInto(const char* text, const char* format, Variable* const* dests, int count);
int script_evalue_str(Variable* args);
float script_evalue_str2(Variable* args);
int script_evalue_bool_str(Variable* args);
int script_evalue_bool_str2(Variable* args);

// Copies, comparisons and numbers in text.
int script_set(Variable* args);
int script_add(Variable* args);
int script_str_compare(Variable* args);
int script_str_ofs_compare(Variable* args);
int script_str_array_compare(Variable* args);
int script_sprintfdz(Variable* args);
int script_sprintfdz2(Variable* args);
int script_addsprintfdz(Variable* args);
int script_addsprintfdz2(Variable* args);
int script_sprintffz(Variable* args);
int script_sprintffz2(Variable* args);
int script_sprintfd(Variable* args);
int script_sprintfs(Variable* args);
int script_sprintff(Variable* args);
int script_scan_int(Variable* args);
float script_scan_float(Variable* args);
