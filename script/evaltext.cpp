// Direct int evaluation of encoded expression text, reading variables and
// calling functions as it goes; the run-time error channel of the executors
// and the call hooks the evaluator hands calls to.
#include <limits.h>  // Required for: INT_MIN
#include <string.h>  // Required for: strlen(), memcpy()

#include "script/execute.h"
#include "script/exprscan.h"
#include "script/expression.h"
#include "script/program.h"

// SCRIPT_RUNTIME_ERROR and SCRIPT_RUNTIME_ERROR_FN are defined with the registry.
thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN_CALLED = nullptr;

void ScriptRuntimeError(const char* message) {
  if (!SCRIPT_RUNTIME_ERROR) SCRIPT_RUNTIME_ERROR = message;
}

int SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS = -1;

void SaveFaultLine() {
  if (SCRIPT_RUNTIME_ERROR_FN_CALLED && SCRIPT_RUNTIME_ERROR_FN_CALLED[0])
    SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS = SCRIPT_RUNTIME_ERROR_LINE_PREV;
}

void SEGFAULT() {
  ScriptRuntimeError("Indices are overpassing array boundary.");
  SCRIPT_RUNTIME_ERROR_FN = "";
  SCRIPT_RUNTIME_ERROR_BOUNDS = 1;
  SaveFaultLine();
}

namespace {

const char kNotCompiled[] = "Function not compiled.";

int NoCall(Fonction*, Fonction*, const char*) {
  ScriptRuntimeError(kNotCompiled);
  return 0;
}
int NoIntrinsic(Fonction*, int, const char*) {
  ScriptRuntimeError(kNotCompiled);
  return 0;
}
int NoHash(Fonction*, Variable*, const int*) {
  ScriptRuntimeError(kNotCompiled);
  return 0;
}

}  // namespace

TextCallHook ScriptTextCall = NoCall;
TextIntrinsicHook ScriptTextIntrinsic = NoIntrinsic;
NodeIntrinsicHook ScriptNodeIntrinsic = [](Fonction* caller, const OpNode* node) {
  return ScriptTextIntrinsic(caller, node->index, node->text ? node->text : "()");
};
TextHashHook ScriptTextHash = NoHash;

namespace {

// Nesting far beyond what a 512-character argument text can hold.
const int kMaxDepth = 600;

int Add(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }
int Sub(int a, int b) { return int(uint32_t(a) - uint32_t(b)); }
int Mul(int a, int b) { return int(uint32_t(a) * uint32_t(b)); }

class TextEvaluator {
 public:
  TextEvaluator(Fonction* f, const char* s) : f_(f), s_(s) {}
  int Eval(int start, int len, int depth);

 private:
  int Operand(int start, int end, int depth, bool caret, bool colon);
  int Var(int start, int end, int depth);
  int Field(const Variable& v, int e, int field, int k);
  int Call(int start, int end);
  int Hash(int start, int end, int depth);
  // The parenthesised index that starts at p (a ':' then '('), its value in *value
  // and the position after it; -1 when there is none.
  int Index(int p, int end, int depth, int* value);
  Fonction* f_;
  const char* s_;
};

int TextEvaluator::Eval(int start, int len, int depth) {
  if (len <= 0 || depth > kMaxDepth) return 0;
  int bits = RSScript::TraitementParenthesesOperations(s_, &start, &len);
  int end = start + len;
  if (len <= 0) return 0;
  if ((bits >> 1) == 0) return Operand(start, end, depth, false, false);
  int op = TopAdditive(s_, start, end);
  if (op >= 0) {
    int acc = Eval(start, op - start, depth + 1);
    if (s_[op] == '+') return Add(acc, Eval(op + 1, end - op - 1, depth + 1));
    for (int p = op + 1;;) {
      int q = TopAdditive(s_, p, end);
      if (q < 0) return Sub(acc, Eval(p, end - p, depth + 1));
      acc = Sub(acc, Eval(p, q - p, depth + 1));
      if (s_[q] == '+') return Add(acc, Eval(q + 1, end - q - 1, depth + 1));
      p = q + 1;
    }
  }
  op = TopMultiplicative(s_, start, end);
  if (op >= 0) {
    int a = Eval(start, op - start, depth + 1);
    int b = Eval(op + 1, end - op - 1, depth + 1);
    if (s_[op] == '#') return ScriptIntMod(a, b);
    if (s_[op] == '/') return ScriptIntDiv(a, b, 999999);
    return Mul(a, b);
  }
  return Operand(start, end, depth, true, TopColon(s_, start, end));
}

int TextEvaluator::Index(int p, int end, int depth, int* value) {
  if (p + 1 >= end || s_[p] != ':' || s_[p + 1] != '(') return -1;
  int close = TopClosing(s_, p + 1, end);
  if (close < 0) return -1;
  *value = Eval(p + 1, close - p, depth + 1);
  return close + 1;
}

int TextEvaluator::Field(const Variable& v, int e, int field, int k) {
  if (!f_->structs || !f_->nstructs || v.struct_type < 0 || v.struct_type >= *f_->nstructs || !v.idata) return 0;
  const UDStructure& st = f_->structs[v.struct_type];
  if (field < 0 || field >= st.nfields || !st.types || !st.offsets || st.size <= 0) return 0;
  int type = st.types[field];
  // An index inside the field stays within the field's own count.
  int limit = (type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY || type == VAR_STRING) && st.counts ? st.counts[field] : 1;
  if (k >= limit) {
    SEGFAULT();
    return 0;
  }
  int64_t word = int64_t(e) * (st.size / 4) + st.offsets[field];
  int64_t byte = type == VAR_STRING ? 4 * word + k : 4 * (word + k);
  int64_t width = type == VAR_STRING ? 1 : 4;
  if (e < 0 || k < 0 || byte < 0 || byte + width > v.size) {
    SEGFAULT();
    return 0;
  }
  const char* block = reinterpret_cast<const char*>(v.idata);
  switch (type) {
    case VAR_INT:
    case VAR_INT_ARRAY: {
      int32_t i;
      memcpy(&i, block + byte, 4);
      return i;
    }
    case VAR_FLOAT:
    case VAR_FLOAT_ARRAY: {
      float x;
      memcpy(&x, block + byte, 4);
      return ScriptFloatToInt(x);
    }
    case VAR_STRING: return (unsigned char)block[byte];
    default: return 0;
  }
}

int TextEvaluator::Var(int start, int end, int depth) {
  char letter = s_[start];
  if (end - start < 2) return 0;
  unsigned char byte = (unsigned char)s_[start + 1];
  int e = 0, k = 0, field = -1;
  int p = start + 2;
  int after = Index(p, end, depth, &e);
  bool indexed = after >= 0;
  if (indexed) p = after;
  if (letter != 'T' && letter != 'C' && p + 1 < end && (s_[p] == '~' || s_[p] == '@')) {
    field = s_[p] == '~' ? (unsigned char)s_[p + 1] - 128 : (unsigned char)s_[p + 1];
    Index(p + 2, end, depth, &k);
  }
  if (letter == 'T') {
    int t = byte;
    if (t >= ApiCount(f_->api)) return 0;
    const TranslationVars& entry = f_->api[t];
    if (!indexed) {
      if (entry.kind == TR_INT_CONSTANT) return entry.int_ptr ? *entry.int_ptr : 0;
      return entry.float_ptr ? ScriptFloatToInt(*entry.float_ptr) : 0;
    }
    if (e < 0) {
      SEGFAULT();
      return 0;
    }
    if (entry.kind == TR_ARRAY_CONSTANT) return entry.int_ptr ? entry.int_ptr[e] : 0;
    return entry.float_ptr ? ScriptFloatToInt(entry.float_ptr[e]) : 0;
  }
  if (letter == 'C') {
    int c = byte - 128;
    if (c < 0 || c >= f_->nclasses || !f_->classes) return 0;
    if (f_->classes[c].id == 1) return f_->class_values ? f_->class_values[c] : 0;
    if (!f_->class_current) return 0;
    float x;
    memcpy(&x, &f_->class_current[c], 4);
    return ScriptFloatToInt(x);
  }
  const Variable* table = letter == 'V' ? f_->vars : letter == 'G' ? f_->globals : f_->params;
  int count = letter == 'V' ? f_->nvars : letter == 'G' ? f_->nglobals : f_->nparams;
  int index = byte - 128;
  if (!table || index < 0 || index >= count) return 0;
  const Variable& v = table[index];
  if (v.type == VAR_STRUCT) {
    if (indexed && (e < 0 || e >= (v.init_len > 0 ? v.init_len : 1))) {
      SEGFAULT();
      return 0;
    }
    return Field(v, indexed ? e : 0, field < 0 ? 0 : field, k);
  }
  if (!indexed) {
    if (v.type == VAR_INT) return v.ival;
    if (v.type == VAR_FLOAT) return ScriptFloatToInt(v.fval);
    return 0;
  }
  int64_t elements = int64_t(v.size) * (v.dim2 > 0 ? v.dim2 : 1);
  switch (v.type) {
    case VAR_STRING:
      if (!v.text) return 0;
      if (e < 0 || size_t(e) > strlen(v.text)) break;
      return (unsigned char)v.text[e];
    case VAR_INT_ARRAY:
      if (!v.idata) return 0;
      if (e < 0 || e >= elements) break;
      return v.idata[e];
    case VAR_FLOAT_ARRAY:
      if (!v.fdata) return 0;
      if (e < 0 || e >= elements) break;
      return ScriptFloatToInt(v.fdata[e]);
    default: return 0;
  }
  SEGFAULT();
  return 0;
}

int TextEvaluator::Call(int start, int end) {
  char letter = s_[start];
  int open = letter == 'F' ? start + 3 : start + 2;
  if (open >= end || s_[open] != '(') return 0;
  int close = TopClosing(s_, open, end);
  if (close < 0) return 0;
  char args[RS_SCRATCH_TEXT];
  int from = letter == 'F' ? open + 1 : open;
  int n = letter == 'F' ? close - open - 1 : close - open + 1;
  if (n >= int(sizeof args)) return 0;
  memcpy(args, s_ + from, size_t(n));
  args[n] = 0;
  if (letter == 'X') return ScriptTextIntrinsic(f_, (unsigned char)s_[start + 1] - 128, args);
  int position = ((unsigned char)s_[start + 1] - 128) * 127 + ((unsigned char)s_[start + 2] - 128);
  Fonction* callee = f_->list_head;
  for (int i = 0; callee && i < position; i++) callee = callee->next;
  if (!callee || position < 0) return 0;
  return ScriptTextCall(f_, callee, args);
}

int TextEvaluator::Hash(int start, int end, int depth) {
  // H, the method byte, ':', the object's code, then "(" arguments ")".
  if (end - start < 5 || (unsigned char)s_[start + 1] != 129 || s_[start + 2] != ':') return 0;
  char letter = s_[start + 3];
  int index = (unsigned char)s_[start + 4] - 128;
  Variable* table = letter == 'V' ? f_->vars : letter == 'G' ? f_->globals : letter == 'P' ? f_->params : nullptr;
  int count = letter == 'V' ? f_->nvars : letter == 'G' ? f_->nglobals : f_->nparams;
  if (!table || index < 0 || index >= count) return 0;
  int open = start + 5;
  while (open < end && s_[open] != '(') open++;
  int close = open < end ? TopClosing(s_, open, end) : -1;
  if (close < 0) return 0;
  int values[7] = {0, 0, 0, 0, 0, 0, 0};
  int n = 0;
  for (int p = open + 1; p < close && n < 7;) {
    int comma = -1;
    ScanTopLevel(s_, p, close, [&](int i, char) {
      if (s_[i] == ',') comma = i;
      return comma < 0;
    });
    int stop = comma < 0 ? close : comma;
    values[n++] = Eval(p, stop - p, depth + 1);
    p = stop + 1;
  }
  return ScriptTextHash(f_, &table[index], values);
}

int TextEvaluator::Operand(int start, int end, int depth, bool caret, bool colon) {
  char c = s_[start];
  bool variable = c == 'V' || c == 'G' || c == 'P' || c == 'T';
  if (caret && colon) return variable ? Var(start, end, depth) : 0;
  if (!caret && (variable || c == 'C')) return Var(start, end, depth);
  if (c == 'F' || c == 'X') return Call(start, end);
  if (c == 'H') return Hash(start, end, depth);
  if (float (*fn)(float) = ScriptMathFunction(c)) {
    int v = Eval(start + 1, end - start - 1, depth + 1);
    if (c == 'U') return v < 0 ? int(0u - uint32_t(v)) : v;
    return ScriptFloatToInt(fn(float(v)));
  }
  if (caret) return 0;
  bool point = memchr(s_ + start, '.', size_t(end - start)) != nullptr;
  if (point) return ScriptFloatToInt(ScriptFloatLiteral(s_, start, end - start));
  return ScriptIntLiteral(s_, start, end - start);
}

}  // namespace

int Fonction::IntRecursEvalueSymbolicExpression(const char* text, int start, int len) {
  if (!text) return 0;
  int n = int(strlen(text));
  if (start < 0 || start > n) return 0;
  if (len > n - start) len = n - start;
  return TextEvaluator(this, text).Eval(start, len, 0);
}

int Fonction::IntEvalueSymbolicExpression(const char* text) {
  return text ? IntRecursEvalueSymbolicExpression(text, 0, int(strlen(text))) : 0;
}
