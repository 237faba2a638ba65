// How a built-in script function reads its arguments and writes its results:
// ints, floats and texts from the argument records, vectors, matrices and
// pixels through the caller's own variables (refused when the record has no
// data, is too short, or is a literal), texts written within their capacity,
// the script's column order of matrices, the calling function, and the
// script's variables found by name.
#pragma once

#include "script/program.h"  // Required for: Variable, Fonction, Program
#include "script/refuse.h"

struct CMatrix;
class CObject3D;
class QEL;

enum { SCRIPT_VECTOR_BYTES = 12, SCRIPT_MATRIX_BYTES = 64, SCRIPT_PIXEL_BYTES = 8 };

inline int ArgInt(const Variable* args, int i) { return args[i].ival; }
inline float ArgFloat(const Variable* args, int i) { return args[i].fval; }
// A null text reads as "".
inline const char* ArgText(const Variable* args, int i) { return args[i].text ? args[i].text : ""; }

// The floats of a structure argument holding at least bytes; null, with
// "Pointer is invalid." blamed on name, when the record has no data, is
// shorter, or is a literal's.
float* ArgData(Variable* args, int i, int bytes, const char* name);
inline float* ArgVector(Variable* args, int i, const char* name) {
  return ArgData(args, i, SCRIPT_VECTOR_BYTES, name);
}
inline float* ArgMatrix(Variable* args, int i, const char* name) {
  return ArgData(args, i, SCRIPT_MATRIX_BYTES, name);
}
inline float* ArgPixel(Variable* args, int i, const char* name) { return ArgData(args, i, SCRIPT_PIXEL_BYTES, name); }

// Bytes that may be written into a text argument (its terminator included):
// 0 for a literal, a record without text, or one of no size.
int ArgTextCapacity(const Variable* args, int i);
// Writes at most capacity - 1 bytes of text and a terminator into argument i;
// false, with "Pointer is invalid." blamed on name and nothing written, when
// the argument cannot be written.
bool ArgWriteText(Variable* args, int i, const char* text, const char* name);

// Script matrix element k is CMatrix element 4 (k mod 4) + k div 4.
void ScriptMatrixFromCMatrix(float* script, const CMatrix& m);
void CMatrixFromScriptMatrix(CMatrix* m, const float* script);

// The function whose operation is calling a built-in: a P-slot built-in asks
// its program, the I and F slots the executor's record. Both name the same.
Fonction* ScriptCallingFunction();
Fonction* ScriptCallingFunction(Program* program);

// The running program's script function of that name, or null (a built-in's
// name included).
Fonction* ScriptFunctionByName(const char* name);
// The script function a reference names: 65,536 plus its index in the running
// program's list. Null for a value below 65,536, an index at or past the
// program's function count, or one naming a built-in entry.
Fonction* ScriptFunctionByReference(int reference);
enum { SCRIPT_FUNCTION_REFERENCE = 65536 };

// What a built-in passes to a script function it calls, parameter by
// parameter: an int, a float, or a vector or matrix the function may change.
enum ScriptShape { SCRIPT_SHAPE_INT, SCRIPT_SHAPE_FLOAT, SCRIPT_SHAPE_VECTOR, SCRIPT_SHAPE_MATRIX };
struct ScriptBound {
  int shape;
  int ival;       // an int (a float takes fval)
  float fval;
  float* data;    // a vector's 3 or a matrix's 16 floats (script order), written in place
};
// True when f takes exactly count parameters of these shapes, in this order.
bool ScriptFunctionTakes(const Fonction* f, const ScriptBound* values, int count);
// Runs f with its parameter records filled by position from values (their
// names untouched) through the int execution when intResult is given (it gets
// the result), else the float one, and puts the records back after. False, and
// f not run, when f does not take those shapes.
bool ScriptCallBound(Fonction* f, const ScriptBound* values, int count, int* intResult);

// The calling function's variable of that name (locals, globals, then
// parameters) when it has that type (VAR_STRING, VAR_INT_ARRAY or
// VAR_FLOAT_ARRAY); null otherwise.
Variable* ScriptVariableByName(Fonction* f, const char* name, int type);
// Elements of an array variable: size x max(dim2, 1); 0 without data.
int ScriptVariableElements(const Variable* v);

// The acting scene's object n, or null with the table's message blamed on name
// (an index outside the table, or an empty entry).
CObject3D* ScriptWorldObject(int n, const char* name);
CObject3D* ScriptAddedObject(int n, const char* name);
