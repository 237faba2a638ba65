// Direct float evaluation of encoded expression text, the float twin of the
// int text evaluator: same grouping and reads, values in single precision.
#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrtf()
#include <string.h>  // Required for: strlen(), memcpy()

#include "script/compiler.h"
#include "script/exprscan.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

float IntCallAsFloat(Fonction* caller, Fonction* callee, const char* args) {
  return float(ScriptTextCall(caller, callee, args));
}

}  // namespace

TextFloatCallHook ScriptTextFloatCall = IntCallAsFloat;

namespace {

const int kMaxDepth = 600;
// Argument texts of calls and intrinsics, and whole texture reads.
const int kCallBuffer = 1024;
const int kHashBuffer = 256;

// A value and whether it is an int: an int divided by an int zero gives
// 999999, as the int evaluators do.
struct Value {
  float f;
  bool is_int;
};

Value Int(int i) { return {float(i), true}; }
Value Flt(float f) { return {f, false}; }

class FloatEvaluator {
 public:
  FloatEvaluator(Fonction* f, const char* s) : f_(f), s_(s) {}
  Value Eval(int start, int len, int depth);

 private:
  Value Operand(int start, int end, int depth, bool caret, bool colon);
  Value Var(int start, int end);
  Value Field(const Variable& v, int e, int field, int k);
  Value Call(int start, int end);
  Value Hash(int start, int end);
  int IntOf(int start, int len) { return f_->IntRecursEvalueSymbolicExpression(s_, start, len); }
  // The parenthesised index after p (':' then '('), evaluated as an int into
  // *value; the position after it, or -1 when there is none.
  int Index(int p, int end, int* value);
  Fonction* f_;
  const char* s_;
};

Value FloatEvaluator::Eval(int start, int len, int depth) {
  if (len <= 0 || depth > kMaxDepth) return Int(0);
  int bits = RSScript::TraitementParenthesesOperations(s_, &start, &len);
  int end = start + len;
  if (len <= 0) return Int(0);
  if ((bits >> 1) == 0) return Operand(start, end, depth, false, false);
  int op = TopAdditive(s_, start, end);
  if (op >= 0) {
    Value acc = Eval(start, op - start, depth + 1);
    for (int p = op + 1;;) {
      if (s_[op] == '+') {
        Value b = Eval(p, end - p, depth + 1);
        return {acc.f + b.f, acc.is_int && b.is_int};
      }
      int q = TopAdditive(s_, p, end);
      Value b = Eval(p, (q < 0 ? end : q) - p, depth + 1);
      acc = {acc.f - b.f, acc.is_int && b.is_int};
      if (q < 0) return acc;
      op = q;
      p = q + 1;
    }
  }
  op = TopMultiplicative(s_, start, end);
  if (op >= 0) {
    if (s_[op] == '#') return Int(ScriptIntMod(IntOf(start, op - start), IntOf(op + 1, end - op - 1)));
    Value a = Eval(start, op - start, depth + 1);
    Value b = Eval(op + 1, end - op - 1, depth + 1);
    bool ints = a.is_int && b.is_int;
    if (s_[op] == '*') return {a.f * b.f, ints};
    if (ints && b.f == 0) return Int(999999);
    return {a.f / b.f, ints};
  }
  return Operand(start, end, depth, true, TopColon(s_, start, end));
}

int FloatEvaluator::Index(int p, int end, int* value) {
  if (p + 1 >= end || s_[p] != ':' || s_[p + 1] != '(') return -1;
  int close = TopClosing(s_, p + 1, end);
  if (close < 0) return -1;
  *value = IntOf(p + 1, close - p);
  return close + 1;
}

Value FloatEvaluator::Field(const Variable& v, int e, int field, int k) {
  if (!f_->structs || !f_->nstructs || v.struct_type < 0 || v.struct_type >= *f_->nstructs || !v.idata) return Int(0);
  const UDStructure& st = f_->structs[v.struct_type];
  if (field < 0 || field >= st.nfields || !st.types || !st.offsets || st.size <= 0) return Int(0);
  int type = st.types[field];
  int limit = (type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY || type == VAR_STRING) && st.counts ? st.counts[field] : 1;
  int64_t word = int64_t(e) * (st.size / 4) + st.offsets[field];
  int64_t byte = type == VAR_STRING ? 4 * word + k : 4 * (word + k);
  int64_t width = type == VAR_STRING ? 1 : 4;
  if (k >= limit || e < 0 || k < 0 || byte < 0 || byte + width > v.size) {
    SEGFAULT();
    return Int(0);
  }
  const char* block = reinterpret_cast<const char*>(v.idata);
  switch (type) {
    case VAR_INT:
    case VAR_INT_ARRAY: {
      int32_t i;
      memcpy(&i, block + byte, 4);
      return Int(i);
    }
    case VAR_FLOAT:
    case VAR_FLOAT_ARRAY: {
      float x;
      memcpy(&x, block + byte, 4);
      return Flt(x);
    }
    case VAR_STRING: return Int((unsigned char)block[byte]);
    default: return Int(0);
  }
}

Value FloatEvaluator::Var(int start, int end) {
  char letter = s_[start];
  if (end - start < 2) return Int(0);
  unsigned char byte = (unsigned char)s_[start + 1];
  int e = 0, k = 0, field = -1;
  int p = start + 2;
  int after = Index(p, end, &e);
  bool indexed = after >= 0;
  if (indexed) p = after;
  if (letter != 'T' && letter != 'C' && p + 1 < end && (s_[p] == '~' || s_[p] == '@')) {
    field = s_[p] == '~' ? (unsigned char)s_[p + 1] - 128 : (unsigned char)s_[p + 1];
    Index(p + 2, end, &k);
  }
  if (letter == 'T') {
    if (byte >= ApiCount(f_->api)) return Int(0);
    const TranslationVars& entry = f_->api[byte];
    if (!indexed) {
      if (entry.kind == TR_INT_CONSTANT) return Int(entry.int_ptr ? *entry.int_ptr : 0);
      return Flt(entry.float_ptr ? *entry.float_ptr : 0);
    }
    if (e < 0) {
      SEGFAULT();
      return Int(0);
    }
    if (entry.kind == TR_ARRAY_CONSTANT) return Int(entry.int_ptr ? entry.int_ptr[e] : 0);
    return Flt(entry.float_ptr ? entry.float_ptr[e] : 0);
  }
  if (letter == 'C') {
    int c = byte - 128;
    if (c < 0 || c >= f_->nclasses || !f_->classes) return Int(0);
    if (f_->classes[c].id == 1) return Int(f_->class_values ? f_->class_values[c] : 0);
    if (!f_->class_current) return Int(0);
    float x;
    memcpy(&x, &f_->class_current[c], 4);
    return Flt(x);
  }
  const Variable* table = letter == 'V' ? f_->vars : letter == 'G' ? f_->globals : f_->params;
  int count = letter == 'V' ? f_->nvars : letter == 'G' ? f_->nglobals : f_->nparams;
  int index = byte - 128;
  if (!table || index < 0 || index >= count) return Int(0);
  const Variable& v = table[index];
  if (v.type == VAR_STRUCT) {
    if (indexed && (e < 0 || e >= (v.init_len > 0 ? v.init_len : 1))) {
      SEGFAULT();
      return Int(0);
    }
    return Field(v, indexed ? e : 0, field < 0 ? 0 : field, k);
  }
  if (!indexed) {
    if (v.type == VAR_INT) return Int(v.ival);
    if (v.type == VAR_FLOAT) return Flt(v.fval);
    return Int(0);
  }
  int64_t elements = int64_t(v.size) * (v.dim2 > 0 ? v.dim2 : 1);
  switch (v.type) {
    case VAR_STRING:
      if (!v.text) return Int(0);
      if (e < 0 || size_t(e) > strlen(v.text)) break;
      return Int((unsigned char)v.text[e]);
    case VAR_INT_ARRAY:
      if (!v.idata) return Int(0);
      if (e < 0 || e >= elements) break;
      return Int(v.idata[e]);
    case VAR_FLOAT_ARRAY:
      if (!v.fdata) return Int(0);
      if (e < 0 || e >= elements) break;
      return Flt(v.fdata[e]);
    default: return Int(0);
  }
  SEGFAULT();
  return Int(0);
}

Value FloatEvaluator::Call(int start, int end) {
  char letter = s_[start];
  int open = letter == 'F' ? start + 3 : start + 2;
  if (open >= end || s_[open] != '(') return Int(0);
  int close = TopClosing(s_, open, end);
  if (close < 0) return Int(0);
  // A call's arguments without their parentheses, an intrinsic's with them.
  int from = letter == 'F' ? open + 1 : open;
  int n = letter == 'F' ? close - open - 1 : close - open + 1;
  char args[kCallBuffer];
  if (n >= kCallBuffer) return Int(0);
  memcpy(args, s_ + from, size_t(n));
  args[n] = 0;
  if (letter == 'X') return Int(ScriptTextIntrinsic(f_, (unsigned char)s_[start + 1] - 128, args));
  int position = ((unsigned char)s_[start + 1] - 128) * 127 + ((unsigned char)s_[start + 2] - 128);
  Fonction* callee = f_->list_head;
  for (int i = 0; callee && i < position; i++) callee = callee->next;
  if (!callee || position < 0) return Int(0);
  return Flt(ScriptTextFloatCall(f_, callee, args));
}

Value FloatEvaluator::Hash(int start, int end) {
  // H, the read method's byte, ':', the object's code, then "(" arguments ")".
  if (end - start >= kHashBuffer) return Int(0);
  if (end - start < 5 || (unsigned char)s_[start + 1] != 129 || s_[start + 2] != ':') return Int(0);
  char letter = s_[start + 3];
  int index = (unsigned char)s_[start + 4] - 128;
  Variable* table = letter == 'V' ? f_->vars : letter == 'G' ? f_->globals : letter == 'P' ? f_->params : nullptr;
  int count = letter == 'V' ? f_->nvars : letter == 'G' ? f_->nglobals : f_->nparams;
  if (!table || index < 0 || index >= count) return Int(0);
  int open = start + 5;
  while (open < end && s_[open] != '(') open++;
  int close = open < end ? TopClosing(s_, open, end) : -1;
  if (close < 0) return Int(0);
  int values[7] = {0, 0, 0, 0, 0, 0, 0};
  int n = 0;
  for (int p = open + 1; p < close && n < 7;) {
    int comma = -1;
    ScanTopLevel(s_, p, close, [&](int i, char) {
      if (s_[i] == ',') comma = i;
      return comma < 0;
    });
    int stop = comma < 0 ? close : comma;
    values[n++] = IntOf(p, stop - p);
    p = stop + 1;
  }
  return Int(ScriptTextHash(f_, &table[index], values));
}

Value FloatEvaluator::Operand(int start, int end, int depth, bool caret, bool colon) {
  char c = s_[start];
  bool variable = c == 'V' || c == 'G' || c == 'P' || c == 'T';
  // A range of ^ or | operators has no scalar value beyond its first operand.
  if (caret && colon) return variable ? Var(start, end) : Int(0);
  if (!caret && (variable || c == 'C')) return Var(start, end);
  if (c == 'F' || c == 'X') return Call(start, end);
  if (c == 'H') return Hash(start, end);
  if (float (*fn)(float) = ScriptMathFunction(c)) {
    Value x = Eval(start + 1, end - start - 1, depth + 1);
    if (c == 'U') return {x.f < 0 ? -x.f : x.f, x.is_int};
    if (c == 'Y') return Flt(fabsf(x.f) < FLT_MIN ? 0.0f : sqrtf(x.f));
    return Flt(fn(x.f));
  }
  if (caret) return Int(0);
  if (memchr(s_ + start, '.', size_t(end - start))) return Flt(ScriptFloatLiteral(s_, start, end - start));
  return Int(ScriptIntLiteral(s_, start, end - start));
}

}  // namespace

float f_absolute(float x) { return x < 0 ? -x : x; }

float Fonction::FloatRecursEvalueSymbolicExpression(const char* text, int start, int len) {
  if (!text) return 0;
  int n = int(strlen(text));
  if (start < 0 || start > n) return 0;
  if (len > n - start) len = n - start;
  return FloatEvaluator(this, text).Eval(start, len, 0).f;
}

float Fonction::FloatEvalueSymbolicExpression(const char* text) {
  return text ? FloatRecursEvalueSymbolicExpression(text, 0, int(strlen(text))) : 0;
}
