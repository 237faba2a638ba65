// Structure values of script expressions: vectors, matrices, pixels and floats
// combined by the script operators, the per-thread pool their results live
// in, the node kinds of structure expression trees and of their destinations.
#pragma once

#include <stdint.h>

#include "foundation/text.h"  // TEXT_CONSTINIT

// Value kinds; SC_NONE marks a tree that has no structure kind.
enum { SC_VECTOR = 0, SC_MATRIX = 1, SC_FLOAT = 2, SC_PIXEL = 3, SC_NONE = 255 };

// Floats behind a kind (0 for a float or no kind).
inline int ScGenericFloats(int kind) {
  return kind == SC_VECTOR ? 3 : kind == SC_MATRIX ? 16 : kind == SC_PIXEL ? 2 : 0;
}

// A value: a float in scalar, or data pointing at the first float of a vector,
// matrix (stored column after column: a11 a21 a31 a41 a12 ...) or pixel.
// Values never own their floats: data points into a variable or the pool.
struct ScGeneric {
  uint8_t kind = SC_FLOAT;
  union {
    float scalar;
    float* data;
  };
  ScGeneric() : data(nullptr) {}
  static ScGeneric Float(float f) {
    ScGeneric g;
    g.scalar = f;
    return g;
  }
  static ScGeneric Of(int kind, float* at) {
    ScGeneric g;
    g.kind = uint8_t(kind);
    g.data = at;
    return g;
  }
  // Operators: this is the left operand. A pair of kinds without a defined
  // result gives the float 0.
  ScGeneric operator*(ScGeneric b) const;
  ScGeneric operator/(ScGeneric b) const;
  ScGeneric operator+(ScGeneric b) const;
  ScGeneric operator-(ScGeneric b) const;
};

// Whether an operator ('*', '/', '+' or '-') has a result for the pair of
// kinds; the operators give the float 0 for the others.
bool ScGenericDefined(char op, int left, int right);

// Dot product: a float (0 unless both are vectors or both pixels). Cross
// product: always a vector in 3 new pool floats, zero unless both are vectors.
ScGeneric ScGenericDot(ScGeneric a, ScGeneric b);
ScGeneric ScGenericCross(ScGeneric a, ScGeneric b);

// The pool of operator results, one per thread: SC_GENERIC_POOL floats and the
// index of the next free one. Whoever starts an evaluation sets the index to
// 0. Taking past the end gives a scratch area (readable, shared by all such
// takes) and still advances the index, so an evaluation can tell it ran out.
enum { SC_GENERIC_POOL = 1024 };
extern thread_local TEXT_CONSTINIT float temp_sc_generic[SC_GENERIC_POOL];
extern thread_local TEXT_CONSTINIT int32_t pos_temp_sc_generic;
float* ScGenericTake(int n);
inline bool ScGenericPoolOverflow() { return pos_temp_sc_generic > SC_GENERIC_POOL; }

// Sixteen zero floats: what a faulting leaf points at.
extern const float sc_generic_zero[16];

// Node kinds of structure expression trees (OpNode::kind).
enum {
  GEN_MUL = 0,
  GEN_ADD = 1,
  GEN_SUB = 2,  // subtraction chain linked through sub
  GEN_DOT = 3,
  GEN_CROSS = 4,
  GEN_LOCAL = 5,
  GEN_GLOBAL = 6,
  GEN_PARAM = 7,
  GEN_TABLE = 8,
  GEN_CONST = 9,
  GEN_SCALAR = 10,
  GEN_LOCAL_INT = 11,
  GEN_GLOBAL_INT = 12,
  GEN_PARAM_INT = 13,
  GEN_LOCAL_FLOAT = 14,
  GEN_GLOBAL_FLOAT = 15,
  GEN_PARAM_FLOAT = 16,
  GEN_LOCAL_INT_ELEM = 17,
  GEN_GLOBAL_INT_ELEM = 18,
  GEN_PARAM_INT_ELEM = 19,
  GEN_LOCAL_FLOAT_ELEM = 20,
  GEN_GLOBAL_FLOAT_ELEM = 21,
  GEN_PARAM_FLOAT_ELEM = 22,
  GEN_LOCAL_STRUCT = 23,
  GEN_GLOBAL_STRUCT = 24,
  GEN_PARAM_STRUCT = 25,
  GEN_LOCAL_FIELD_ELEM = 26,
  GEN_GLOBAL_FIELD_ELEM = 27,
  GEN_PARAM_FIELD_ELEM = 28,
  GEN_LOCAL_STRUCT_ELEM = 29,
  GEN_GLOBAL_STRUCT_ELEM = 30,
  GEN_PARAM_STRUCT_ELEM = 31,
  GEN_LOCAL_VECTOR = 32,
  GEN_GLOBAL_VECTOR = 33,
  GEN_LOCAL_MATRIX = 34,
  GEN_GLOBAL_MATRIX = 35,
  GEN_DIV = 36,
  GEN_LOCAL_PIXEL = 37,
  GEN_GLOBAL_PIXEL = 38,
};

// Destination kinds of a structure assignment (OpNode::kind of the target).
// The float tree kind stores through a scalar target tree held in right (a
// float or int field or element named as the destination).
enum {
  DEST_LOCAL_FLOAT = 0,
  DEST_GLOBAL_FLOAT,
  DEST_PARAM_FLOAT,
  DEST_LOCAL_VECTOR,
  DEST_GLOBAL_VECTOR,
  DEST_LOCAL_VECTOR_ELEM,
  DEST_GLOBAL_VECTOR_ELEM,
  DEST_LOCAL_MATRIX,
  DEST_GLOBAL_MATRIX,
  DEST_LOCAL_MATRIX_ELEM,
  DEST_GLOBAL_MATRIX_ELEM,
  DEST_LOCAL_PIXEL,
  DEST_GLOBAL_PIXEL,
  DEST_LOCAL_PIXEL_ELEM,
  DEST_GLOBAL_PIXEL_ELEM,
  DEST_PARAM_VECTOR,
  DEST_PARAM_MATRIX,
  DEST_PARAM_PIXEL,
  DEST_FLOAT_TREE,
  DEST_LAST = DEST_FLOAT_TREE,
};

// Compile and run messages.
extern const char kScriptStructuresAllowed[];    // "vector matrix pixel structures allowed"
extern const char kScriptStructNumerical[];      // "invalid operator...structure used as numerical"
extern const char kScriptUnmatchingStructure[];  // "unmatching structure type (vector matrix float)"
extern const char kScriptTooComplex[];           // "expression too complex..."
extern const char kScriptStructNotDefined[];     // "Structure not defined in sub-method."

struct OperationScaned;
class Fonction;
// Executor of structure assignments: reset the pool, evaluate, store.
void nonePtrGenericOp(OperationScaned* op);

// Compile steps: an assignment with a structure side takes the structure path
// (true; messages and stops reported); a method call statement becomes a
// method operation (false when the text is no method the program knows).
bool ScriptGenericAssignment(Fonction* f, int k);
bool ScriptCompileMethod(Fonction* f, int k);

// Method names by number.
extern const char* const matrix_methods[19];
extern const char* const vector_methods[2];
extern const char* const hash_methods[5];
