// Text helpers of the shader compiler: operand scanning, number and simple-operand
// tests, vector and matrix literals, indexed operands of the assembly targets, the
// scratch string pools and the lookups of the render-state vocabulary.
#pragma once

enum { STRING_SLOTS = 1024, STRING_SLOT_SIZE = 64 };

// Scratch pools of 1024 slots of 64 characters. The compiler sets nstrings to 0 before
// every statement; strings2 wraps round.
extern char strings[STRING_SLOTS][STRING_SLOT_SIZE];
extern int nstrings;
extern char strings2[STRING_SLOTS][STRING_SLOT_SIZE];
extern int nstrings2;
// Set when newString found the pool used up (it then hands out a spare slot); the
// compiler turns it into a syntax error and clears it.
extern int strings_exhausted;

extern float temp_vector[4];
extern float temp_mat[16];
extern const int LENGTH_VAR[4];
// Assembly mnemonics, [instruction][0 Direct3D assembly, 1 ARB].
extern const char* const Inst[17][2];
enum { I_MUL, I_DP3, I_DP4, I_RSQ, I_RCP, I_ADD, I_SUB, I_MAX, I_MIN, I_MOV, I_SGE, I_EXP, I_LOG, I_EXPP, I_MAD, I_SLT, I_LIT };
// Registers of the select-mode rewrite ("r11", "r10", "r9" or "r31", "r30", "r29").
extern char RIF[8];
extern char RIFTMP[8];
extern char RIFTMP2[8];

int str_last_char(const char* operand, char c);
float* str_get_vector(const char* text);
float* str_get_matrix(const char* text);
// out receives at most out_size bytes; 0 when the operand did not fit, else 1.
int str_translate_format(const char* operand, char* out, int out_size, int* index);
int chiffre(char c);
int numb(const char* text);
int str_simple(const char* text);
char* newString();
char* newString2();
int* str_ptr_to_var(const char* name);
const char* str_get_ptr_to_var_name(const int* address);
const char* str_d3d_translate_op(const char* name);
const char* str_d3d_translate_op3(const char* name);
const char* str_d3d_translate_value(const char* name);
int str_int_value(const char* text);
const char* str_get_int_value_name(int v);
const char* str_convert_dec_to_hex(int v);
char hexa_char(int i);
int char_hexa(char c);

// Copies src into dst of size bytes; 0 when it had to be cut.
int str_copy(char* dst, int size, const char* src);
// The position of the parenthesis closing the one at open (depth over "(" and ")"), or -1.
int str_close_paren(const char* text, int open);
// 1 when parentheses and square brackets each close as often as they open.
int str_balanced(const char* text, int length);
