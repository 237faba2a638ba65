// Native x86-64 code for script assignments: fixed templates copied and
// patched into per-operation pieces, gathered into one read+execute block
// per compile (a program's, or one function's again) that is never
// writable while executable.
#pragma once

#include <stddef.h>
#include <stdint.h>

class Fonction;
struct ScriptCallSite;
struct OperationScaned;
struct OpNode;

// Generator limits: work buffer of one operation, largest piece (16-bit
// size), slots of each temporary area.
enum { NATIVE_WORK_BUFFER = 16384, NATIVE_PIECE_MAX = 32767, NATIVE_TEMPORARIES = 128 };

// Placeholders inside templates.
constexpr uint64_t NATIVE_ADDRESS_MARKER = 0x1122334455667788ull;
constexpr uint32_t NATIVE_VALUE_MARKER = 0x11223344u;

// An x86-64 processor with SSE3 (fisttp); checked once.
bool NativeSupported();
// Test hook: forces NativeSupported() to answer no (1), yes if the processor
// has it (0).
void NativeForceUnsupported(bool unsupported);
// Last line the generator logged (fallbacks and refusals); empty when none.
const char* NativeLastLog();
// Logs one line (standard error) and keeps it as the last one.
void NativeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NativeClearLog();

// One template as the writers copy it.
struct NativeTemplate {
  const char* name;
  const uint8_t* bytes;
  int length;
};
// Every template, for tests and tools.
const NativeTemplate* NativeTemplates(int* count);

// Patching (gen_cursor is the function's patch cursor).
int code_sizeoperation(Fonction* f, const uint8_t* bytes);
int code_sizeoperationC3(Fonction* f, const uint8_t* bytes);
void code_patchaddress64(Fonction* f, uint8_t* buffer, int length, const void* address);
void code_patchaddressint(Fonction* f, uint8_t* buffer, int length, int32_t value);
void code_patchaddressfloat(Fonction* f, uint8_t* buffer, int length, float value);

// Template writers: write at out, return the bytes written.
int code_return_func(Fonction* f, uint8_t* out, const int* cell);
int code_intintptr(Fonction* f, uint8_t* out, int* dst, const int* src);
int code_floatfloatptr(Fonction* f, uint8_t* out, float* dst, const float* src);
int code_floatintptr(Fonction* f, uint8_t* out, float* dst, const int* src);
int code_intfloatptr(Fonction* f, uint8_t* out, int* dst, const float* src);
int code_intintptrstatic(Fonction* f, uint8_t* out, int* dst, const int* literal);
int code_floatfloatptrstatic(Fonction* f, uint8_t* out, float* dst, const float* literal);
int code_floatintptrstatic(Fonction* f, uint8_t* out, float* dst, const int* literal);
int code_intfloatptrstatic(Fonction* f, uint8_t* out, int* dst, const float* literal);
int code_ptrptrstatic(Fonction* f, uint8_t* out, uint32_t* dst, uint32_t value);
int code_ptrptrstatic64(Fonction* f, uint8_t* out, void** dst, const void* value);
int code_intstructvalueint(Fonction* f, uint8_t* out, int* dst, const int* base, int field, const int* index, int stride);

// x87 arithmetic: (destination, left, right), kinds as named.
int code_floatfloatadd(Fonction* f, uint8_t* out, float* d, const float* l, const float* r);
int code_floatintadd(Fonction* f, uint8_t* out, float* d, const float* l, const int* r);
int code_floatfloatintadd(Fonction* f, uint8_t* out, float* d, const float* l, const int* r);
int code_floatintfloatadd(Fonction* f, uint8_t* out, float* d, const int* l, const float* r);
int code_floatintintadd(Fonction* f, uint8_t* out, float* d, const int* l, const int* r);
int code_intfloatfloatadd(Fonction* f, uint8_t* out, int* d, const float* l, const float* r);
int code_intfloatintadd(Fonction* f, uint8_t* out, int* d, const float* l, const int* r);
int code_intintfloatadd(Fonction* f, uint8_t* out, int* d, const int* l, const float* r);
int code_floatfloatsub(Fonction* f, uint8_t* out, float* d, const float* l, const float* r);
int code_floatintsub(Fonction* f, uint8_t* out, float* d, const float* l, const int* r);
int code_floatfloatmul(Fonction* f, uint8_t* out, float* d, const float* l, const float* r);
int code_floatfloatintmul(Fonction* f, uint8_t* out, float* d, const float* l, const int* r);
int code_floatintfloatmul(Fonction* f, uint8_t* out, float* d, const int* l, const float* r);
int code_floatintintmul(Fonction* f, uint8_t* out, float* d, const int* l, const int* r);
int code_intfloatfloatmul(Fonction* f, uint8_t* out, int* d, const float* l, const float* r);
int code_intfloatintmul(Fonction* f, uint8_t* out, int* d, const float* l, const int* r);
int code_intintfloatmul(Fonction* f, uint8_t* out, int* d, const int* l, const float* r);
int code_floatfloatdiv(Fonction* f, uint8_t* out, float* d, const float* l, const float* r);
int code_floatfloatintdiv(Fonction* f, uint8_t* out, float* d, const float* l, const int* r);
int code_floatintfloatdiv(Fonction* f, uint8_t* out, float* d, const int* l, const float* r);
int code_floatintintdiv(Fonction* f, uint8_t* out, float* d, const int* l, const int* r);
// Two floats converted from ints: a zero divisor gives 999999.0.
int code_floatfloatdivzero(Fonction* f, uint8_t* out, float* d, const float* l, const float* r);
// Integer unit (wrapping); division and remainder never trap.
int code_intintadd(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintmul(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintsub(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintdiv(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintmodulo(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintshl(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_intintshr(Fonction* f, uint8_t* out, int* d, const int* l, const int* r);
int code_floatintintshl(Fonction* f, uint8_t* out, float* d, const int* l, const int* r);
int code_floatintintshr(Fonction* f, uint8_t* out, float* d, const int* l, const int* r);
// Checked element reads: the index (unsigned) must lie below the int at
// count; the data pointer is read from data_cell when the code runs. A
// failing index calls SEGFAULT and leaves the piece.
int code_tabintintptr(Fonction* f, uint8_t* out, int* d, int32_t* const* data_cell, const int32_t* count, const int* index);
int code_tabfloatintptr(Fonction* f, uint8_t* out, float* d, int32_t* const* data_cell, const int32_t* count, const int* index);
int code_tabintfloatptr(Fonction* f, uint8_t* out, int* d, float* const* data_cell, const int32_t* count, const int* index);
int code_tabfloatfloatptr(Fonction* f, uint8_t* out, float* d, float* const* data_cell, const int32_t* count, const int* index);
int code_strintptr(Fonction* f, uint8_t* out, int* d, char* const* text_cell, const int32_t* count, const int* index);
int code_strfloatptr(Fonction* f, uint8_t* out, float* d, char* const* text_cell, const int32_t* count, const int* index);

// A string variable's byte (unsigned) as the walk reads it: the text read
// from its cell when the code runs, none being a pointer fault; the bound
// the size at its cell, or the text's length and end byte when that is not
// positive.
int code_strbyteint(Fonction* f, uint8_t* out, int* d, char* const* text_cell, const int32_t* size, const int* index);
int code_strbytefloat(Fonction* f, uint8_t* out, float* d, char* const* text_cell, const int32_t* size,
                      const int* index);

// Conditions. Comparison kinds as the condition trees number them.
enum { NATIVE_EQ = 32, NATIVE_GE = 33, NATIVE_LE = 34, NATIVE_GT = 35, NATIVE_LT = 36, NATIVE_NE = 37 };
int code_equal(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
int code_notequal(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
// eax = the flag byte, zero-extended.
int code_setjump(Fonction* f, uint8_t* out, const uint8_t* flag);
// Float cells compared as the tree walk does (a NaN side: > and >= fail,
// < and <= hold) into a flag.
int code_fcompare(Fonction* f, uint8_t* out, int kind, uint8_t* flag, const float* l, const float* r);
// Two int cells compared signed into a flag (> < >= <=), and an int cell
// with a literal whose value is fixed into the code when it is written.
int code_supii(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
int code_infii(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
int code_supiieq(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
int code_infiieq(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* r);
int code_supiistatic(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
int code_infiistatic(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
int code_supiistaticeq(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
int code_infiistaticeq(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
int code_equalstatic(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
int code_notequalstatic(Fonction* f, uint8_t* out, uint8_t* flag, const int* l, const int* literal);
// The two values on the x87 stack, the left on top and the right below,
// compared into a flag (> < >= <=) and both popped; a NaN side makes > and
// >= fail and < and <= hold, as the walk decides.
int code_sup(Fonction* f, uint8_t* out, uint8_t* flag);
int code_inf(Fonction* f, uint8_t* out, uint8_t* flag);
int code_supeq(Fonction* f, uint8_t* out, uint8_t* flag);
int code_infeq(Fonction* f, uint8_t* out, uint8_t* flag);

// Checked element stores of a float value: truncated into an int element,
// or stored into a float one.
int code_storeintdif(Fonction* f, uint8_t* out, int32_t* const* data_cell, const int32_t* count, const int* index,
                     const float* value);
int code_storefloatdif(Fonction* f, uint8_t* out, float* const* data_cell, const int32_t* count, const int* index,
                       const float* value);
// The same with one bounds check, in single precision as the walk stores:
// an int source (ii) taken as a float, "add" and "sub" forms adding to or
// subtracting from the element (an int element taken as a float, the sum
// truncated back).
#define NATIVE_STORE(name, E, S)                                                                           \
  int code_##name(Fonction* f, uint8_t* out, E* const* data_cell, const int32_t* count, const int* index, \
                  const S* value);
NATIVE_STORE(storeintdii, int32_t, int)
NATIVE_STORE(addstoreintdii, int32_t, int)
NATIVE_STORE(substoreintdii, int32_t, int)
NATIVE_STORE(addstoreintdif, int32_t, float)
NATIVE_STORE(substoreintdif, int32_t, float)
NATIVE_STORE(storefloatdii, float, int)
NATIVE_STORE(addstorefloatdii, float, int)
NATIVE_STORE(substorefloatdii, float, int)
NATIVE_STORE(addstorefloatdif, float, float)
NATIVE_STORE(substorefloatdif, float, float)
// A string variable's byte stored, added to or subtracted from: the value
// truncated to an int (through a float for an int source), its low byte
// used; the text and its bound checked as the byte reads check them.
NATIVE_STORE(storechardii, char, int)
NATIVE_STORE(storechardif, char, float)
NATIVE_STORE(addstorechardii, char, int)
NATIVE_STORE(addstorechardif, char, float)
NATIVE_STORE(substorechardii, char, int)
NATIVE_STORE(substorechardif, char, float)
#undef NATIVE_STORE

// A run of a built-in (its parameter records already filled) with its
// result as a float or an int, as the operation walk makes it.
// A built-in called with the argument records of its call site.
int code_callfloat(Fonction* f, uint8_t* out, ScriptCallSite* site, float* d);
int code_callint(Fonction* f, uint8_t* out, ScriptCallSite* site, int* d);
// The same calls of an intrinsic site, straight into the intrinsic.
int code_callintrinsicfloat(Fonction* f, uint8_t* out, ScriptCallSite* site, float* d);
int code_callintrinsicint(Fonction* f, uint8_t* out, ScriptCallSite* site, int* d);
// The call of fn(site) into d.
int code_callsitefloat(Fonction* f, uint8_t* out, ScriptCallSite* site, float (*fn)(ScriptCallSite*), float* d);
// Text intrinsics read in place (the intrinsic called through site while
// the host's text hook is another than the library's): the length of a
// char string variable into *d; the same length alone in rax for exact int
// code (-1 while the hook is another); the comparison of such a variable
// with a literal of length bytes into *d, 0 when equal, else 1.
int code_textlength(Fonction* f, uint8_t* out, ScriptCallSite* site, char* const* text_cell, const int32_t* size,
                    int* d);
int code_exacttextlength(Fonction* f, uint8_t* out, char* const* text_cell, const int32_t* size);
int code_textequal(Fonction* f, uint8_t* out, ScriptCallSite* site, char* const* text_cell, const int32_t* size,
                   const char* literal, int length, int* d);

// A field (word offset field) of element *index (stride words) of a
// structure array into a float cell, checked against the element count.
int code_floatstructvalueint(Fonction* f, uint8_t* out, float* d, void* const* data_cell, int field, const int* index,
                             int stride, const int32_t* count);
int code_floatstructvaluefloat(Fonction* f, uint8_t* out, float* d, void* const* data_cell, int field, const int* index,
                               int stride, const int32_t* count);

// A float value into that field, truncated into an int field; checked.
int code_storeintstructf(Fonction* f, uint8_t* out, void* const* data_cell, int field, const int* index, int stride,
                         const int32_t* count, const float* value);
int code_storefloatstructf(Fonction* f, uint8_t* out, void* const* data_cell, int field, const int* index, int stride,
                           const int32_t* count, const float* value);

// Maths of a float or int cell into a float cell. The sines and cosines
// "sinq", "sin", "cosq" and "cos" reduce by pi rounded to the nearest
// multiple and use the parabola (corrected in the plain forms); an int
// argument always takes fsin or fcos.
int code_floatfloatabs(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatsqrt(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatsinp(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatcosp(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloattan(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatsinquick(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatsin(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatcosquick(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatfloatcos(Fonction* f, uint8_t* out, float* d, const float* src);
// The parabola sines and cosines "sin", "sinq", "cos" and "cosq" of a float
// cell, each step in single precision as the walk computes them.
int code_ssesin(Fonction* f, uint8_t* out, float* d, const float* src);
int code_ssesinquick(Fonction* f, uint8_t* out, float* d, const float* src);
int code_ssecos(Fonction* f, uint8_t* out, float* d, const float* src);
int code_ssecosquick(Fonction* f, uint8_t* out, float* d, const float* src);
int code_floatintabs(Fonction* f, uint8_t* out, float* d, const int* src);
int code_floatintsqrt(Fonction* f, uint8_t* out, float* d, const int* src);
int code_floatintsin(Fonction* f, uint8_t* out, float* d, const int* src);
int code_floatintcos(Fonction* f, uint8_t* out, float* d, const int* src);
int code_floatinttan(Fonction* f, uint8_t* out, float* d, const int* src);

// The reduction's constant cells, and the function's scratch cells (beside
// its temporaries, so two functions' code never share them).
extern const float NATIVE_VAL_PI, NATIVE_VAL_PIsur2, NATIVE_VAL_B, NATIVE_VAL_C, NATIVE_VAL_P;
int32_t* NativeValInt(Fonction* f);
float* NativeValRound(Fonction* f);
float* NativeValAbs(Fonction* f);
// Cells of each temporary area a function allocates: 128 temporaries and
// the scratch cells after them.
enum { NATIVE_INT_CELLS = NATIVE_TEMPORARIES + 1, NATIVE_FLOAT_CELLS = NATIVE_TEMPORARIES + 2 };

// The x87 stack. Loads push one value; memory arithmetic changes the top
// (top op cell); register arithmetic pops one (below op top); the maths work
// on the top; stores pop (an int store truncates).
int code_fld(Fonction* f, uint8_t* out, const float* cell);
int code_fild(Fonction* f, uint8_t* out, const int* cell);
int code_fldintabs(Fonction* f, uint8_t* out, const int* cell);
int code_fldintsin(Fonction* f, uint8_t* out, const int* cell);
int code_fldintcos(Fonction* f, uint8_t* out, const int* cell);
int code_fldintsqrt(Fonction* f, uint8_t* out, const int* cell);
int code_fadd(Fonction* f, uint8_t* out, const float* cell);
int code_fsub(Fonction* f, uint8_t* out, const float* cell);
int code_fmul(Fonction* f, uint8_t* out, const float* cell);
int code_fdiv(Fonction* f, uint8_t* out, const float* cell);
int code_fiadd(Fonction* f, uint8_t* out, const int* cell);
int code_fisub(Fonction* f, uint8_t* out, const int* cell);
int code_fimul(Fonction* f, uint8_t* out, const int* cell);
int code_fidiv(Fonction* f, uint8_t* out, const int* cell);
int code_faddp(Fonction* f, uint8_t* out);
int code_fsubp(Fonction* f, uint8_t* out);
int code_fmulp(Fonction* f, uint8_t* out);
int code_fdivp(Fonction* f, uint8_t* out);
int code_fldfloatabs(Fonction* f, uint8_t* out);
int code_fldfloatsqrt(Fonction* f, uint8_t* out);
int code_fldfloatsinp(Fonction* f, uint8_t* out);
int code_fldfloatcosp(Fonction* f, uint8_t* out);
int code_fldfloatsinquick(Fonction* f, uint8_t* out);
int code_fldfloatsin(Fonction* f, uint8_t* out);
int code_fldfloatcosquick(Fonction* f, uint8_t* out);
int code_fldfloatcos(Fonction* f, uint8_t* out);
int code_fstp(Fonction* f, uint8_t* out, float* cell);
int code_fistp(Fonction* f, uint8_t* out, int* cell);
int code_fldistp(Fonction* f, uint8_t* out, const float* from, int* to);
// Field f (words) of element 0 at a fixed base, or behind a pointer cell.
int code_fldstructvalueintzero(Fonction* f, uint8_t* out, const int* base, int field);
int code_fldstructvaluefloatzero(Fonction* f, uint8_t* out, const float* base, int field);
int code_fldstructvalueint_pzero(Fonction* f, uint8_t* out, void* const* data_cell, int field);
int code_fldstructvaluefloat_pzero(Fonction* f, uint8_t* out, void* const* data_cell, int field);
// Checked pushes: the index (unsigned) below the int at count, else the
// fault exit; storage read through its pointer cell when the code runs.
int code_fldtabintptr_p(Fonction* f, uint8_t* out, int32_t* const* data_cell, const int32_t* count, const int* index);
int code_fldtabfloatptr_p(Fonction* f, uint8_t* out, float* const* data_cell, const int32_t* count, const int* index);
int code_fldstructvalueint_p(Fonction* f, uint8_t* out, void* const* data_cell, int field, const int* index, int stride,
                             const int32_t* count);
int code_fldstructvaluefloat_p(Fonction* f, uint8_t* out, void* const* data_cell, int field, const int* index,
                               int stride, const int32_t* count);
// A string's byte (unsigned) pushed through the scratch cell.
int code_fildstrptr(Fonction* f, uint8_t* out, float* scratch, char* const* text_cell, const int32_t* count,
                    const int* index);

// An int cell through single precision and back (truncated); an int cell
// plus or minus a float cell in single precision, truncated back into it.
int code_intintround(Fonction* f, uint8_t* out, int* d, const int* src);
int code_intaddfloat(Fonction* f, uint8_t* out, int* d, const float* value);
int code_intsubfloat(Fonction* f, uint8_t* out, int* d, const float* value);
// The same with an int value taken as a float.
int code_intaddint(Fonction* f, uint8_t* out, int* d, const int* value);
int code_intsubint(Fonction* f, uint8_t* out, int* d, const int* value);
// d += l % divisor (d -= with subtract) for a literal divisor other than 0
// and -1 within 2^24: no zero test; the sum as code_intaddint forms it.
int code_intaddremconst(Fonction* f, uint8_t* out, int* d, const int* l, int32_t divisor, bool subtract);

// Single precision in xmm0, each step rounded: a float cell loaded or an
// int cell converted; the value combined with a float cell (op '+', '-' or
// '*') or with a converted int cell; the value stored; d = d + value or
// d = d - value.
int code_sseload(Fonction* f, uint8_t* out, const float* cell);
int code_sseiload(Fonction* f, uint8_t* out, const int* cell);
int code_sseop(Fonction* f, uint8_t* out, char op, const float* cell);
int code_sseiop(Fonction* f, uint8_t* out, char op, const int* cell);
int code_ssestore(Fonction* f, uint8_t* out, float* cell);
int code_sseaddto(Fonction* f, uint8_t* out, float* d, bool subtract);

// The 8 bytes at src into dst when the code runs; a byte cell cleared.
int code_ptrptr64(Fonction* f, uint8_t* out, void* dst, const void* src);
int code_clearbyte(Fonction* f, uint8_t* out, uint8_t* cell);

// Pieces (the operation's code and index code): size n + 1 with the end byte.
bool InitAsmCode(Fonction* f, OperationScaned* op, int size);
// The same for the index piece (code_next, code_b).
bool InitAsmCodeSto(Fonction* f, OperationScaned* op, int size);
void InitGenCode(Fonction* f);

// Runs a piece of f; false when a bounds fault left it early, *fault_offset
// then being the offset in the piece just after the faulting check. A
// condition's piece leaves its truth value in *result.
bool NativeRun(Fonction* f, const void* code, int* fault_offset, int* result = nullptr);

// Compile side (nativegen.cpp). NativeAssignment generates operation k (the
// target class and value verdict as the optimiser left them); NativeFinish
// gathers every piece into the function's block, or on any failure removes
// all generated code (the operations return to their tree executors) and
// logs why; false in that case.
void NativeBegin(Fonction* f);
void NativeAssignment(Fonction* f, int k, int target_class, int gen_kind);
// A call statement of a built-in: its argument binding and the call join
// the run of code.
void NativeCall(Fonction* f, int k, Fonction* callee);
// An if's comparison (no && or ||) becomes condition code returning 0 or 1.
void NativeCondition(Fonction* f, int k, int gen_kind, int call_count);
bool NativeFinish(Fonction* f);
// Between these, finished functions wait and the last end maps the code of
// all of them at once: one mapping for a program's compile.
void NativeBatchBegin();
void NativeBatchEnd();
// Frees the function's pieces and unmaps its block.
void NativeRelease(Fonction* f);
// The executor of an operation whose value alone is code (its store as the
// walk's), by the tree executor index; null for another index.
typedef void (*ScriptExecutor)(OperationScaned* op);
ScriptExecutor NativeValueExecutor(int exec_index);
// The native executor entry (0 to 79) an operation left with a value piece,
// an index piece or both takes, -1 for none; and its executor, null for none.
int NativeExecutorIndex(const OperationScaned* op);
ScriptExecutor NativeOperationExecutor(const OperationScaned* op);
// Chains the run hook (keeps the one installed before for operations
// without native code) and installs the loop hook, which runs a loop body of
// generated code whole unless the body calls a built-in; idempotent.
void NativeInstallRun();

// Test hook: values take the register form where they may (the default),
// or the memory form always.
void NativeUseRegisterForm(bool on);
// Test hook: float statements of +, - and * over cells take the
// single-precision form (the default), or the x87 forms.
void NativeUseSseForm(bool on);

// Memory-form expression code (nativegen.cpp): the value of a tree into
// float temporary float_cursor, or an assignment's whole code. Return the new
// byte count, or -1 when the tree cannot be generated or a limit is passed.
int CodeFloatNodeRecursEvalueSymbolicExpression(Fonction* f, OperationScaned* op, uint8_t* buffer, int count, OpNode* n);
int CodeIntNodeRecursEvalueSymbolicExpression(Fonction* f, uint8_t* buffer, int count, OpNode* n);
int CodeOpGenFloatNodeRecursEvalueSymbolicExpression(Fonction* f, OperationScaned* op, uint8_t* buffer, int count, OpNode* v);
