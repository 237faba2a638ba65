// Expression trees of the script compiler: the tree builder over encoded
// expression text, the parenthesis and operator scan it shares with the text
// evaluator, literal readers and the wrapping int arithmetic of the executors.
#include <math.h>    // Required for: tanf(), sqrtf(), cosf(), sinf(), atanf(), asinf(), acosf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen()

#include "script/exprscan.h"
#include "script/expression.h"
#include "script/numeric.h"
#include "script/program.h"
#include "script/scriptlog.h"

void FreeOpNode(OpNode* node) {
  while (node) {
    FreeOpNode(node->left);
    FreeOpNode(node->right);
    FreeOpNode(node->fieldIndex);
    free(node->text);
    delete[] node->argVars;
    ScriptFreeIntrinsicArgs(node->intrinsicArgs);
    OpNode* next = node->sub;  // chains and argument lists run long: walk them
    delete node;
    node = next;
  }
}

bool numberscan(const char* s, int start, int len) {
  if (len <= 0) return true;
  char c = s[start];
  if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
  for (int i = start + 1; i < start + len; i++)
    if (!(s[i] == '.' || (s[i] >= '0' && s[i] <= '9'))) return false;
  return true;
}

int ScriptIntLiteral(const char* s, int start, int len) {
  uint32_t v = 0;
  bool negative = false;
  for (int i = start; i < start + len; i++) {
    if (s[i] == '-') negative = true;
    else if (s[i] >= '0' && s[i] <= '9') v = v * 10u + uint32_t(s[i] - '0');
  }
  return int(negative ? 0u - v : v);
}

float ScriptFloatLiteral(const char* s, int start, int len) {
  uint64_t mantissa = 0;
  float divisor = 0, scale = 1, sign = 1;
  for (int i = start; i < start + len; i++) {
    char c = s[i];
    if (c == '-') {
      sign = -1;
    } else if (c == '.') {
      divisor = 1;
    } else if (c >= '0' && c <= '9') {
      if (mantissa < 1000000000000000000ull) {
        mantissa = mantissa * 10 + uint64_t(c - '0');
        if (divisor != 0) divisor *= 10;
      } else if (divisor == 0) {
        scale *= 10;  // digits past the mantissa's reach still count before the point
      }
    }
  }
  if (divisor == 0) divisor = 1;
  return float(mantissa) * sign / divisor * scale;
}

int ScriptIntModByZero() {
  ScriptRuntimeError("Division by zero.");
  return 0;
}

namespace {
float AbsF(float x) { return x < 0 ? -x : x; }
float TanF(float x) { return tanf(x); }
float SqrtF(float x) { return sqrtf(x); }
float CosF(float x) { return cosf(x); }
float SinF(float x) { return sinf(x); }
float AtanF(float x) { return atanf(x); }
float AsinF(float x) { return asinf(x); }
float AcosF(float x) { return acosf(x); }
}  // namespace

float (*ScriptMathFunction(char letter))(float) {
  switch (letter) {
    case 'Q': return cosquick;
    case 'R': return sinquick;
    case 'S': return TanF;
    case 'U': return AbsF;
    case 'W': return sinfast;
    case 'Y': return SqrtF;
    case 'Z': return cosfast;
    case 'q': return CosF;
    case 'r': return SinF;
    case 's': return AtanF;
    case 'w': return AsinF;
    case 'z': return AcosF;
    default: return nullptr;
  }
}

int RSScript::TraitementParenthesesOperations(const char* s, int* start, int* len) {
  int bits = Evictprth(s, start, len) ? 1 : 0;
  int depth = 0;
  for (int i = *start; i < *start + *len; i++) {
    char c = s[i];
    if (IsTCode(c)) {
      i++;
      continue;
    }
    if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (depth == 0) {
      switch (c) {
        case '+': bits |= 2; break;
        case '-': bits |= 4; break;
        case '*': bits |= 8; break;
        case '/': bits |= 16; break;
        case '#': bits |= 32; break;
        case '^': bits |= 64; break;
        case '|': bits |= 128; break;
        default: break;
      }
    }
  }
  return bits;
}

namespace {

const char kUnknownOperand[] = "unknown operand or variable not defined...";

OpNode* NewNode(uint8_t kind) {
  OpNode* n = new OpNode();
  n->kind = kind;
  return n;
}

char* CopyRange(const char* s, int start, int len) {
  if (len < 0) len = 0;
  char* t = static_cast<char*>(malloc(size_t(len) + 1));
  if (!t) return nullptr;
  memcpy(t, s + start, size_t(len));
  t[len] = 0;
  return t;
}

// Kinds by owner for int, float, int array, float array, string; then the
// field kinds int, float, string, int array, float array.
struct OwnerKinds {
  uint8_t single_int, single_float, int_array, float_array, chars;
  uint8_t field_int, field_float, field_string, field_int_array, field_float_array;
};
const OwnerKinds kLocal = {6, 15, 20, 38, 25, 48, 49, 59, 50, 51};
const OwnerKinds kGlobal = {7, 16, 21, 39, 26, 44, 45, 58, 46, 47};
const OwnerKinds kParam = {9, 18, 23, 41, 28, 52, 53, 60, 54, 55};

int ClassCount(const TranslationClass* classes) {
  int n = 0;
  if (classes)
    while (classes[n].id != -1) n++;
  return n;
}

class TreeBuilder {
 public:
  TreeBuilder(Fonction* f, const char* s) : f_(f), s_(s) {}
  OpNode* Build(int start, int len) {
    if (++depth_ > kMaxDepth) {
      depth_--;
      AddDebug("expression too long...", "");
      return nullptr;
    }
    OpNode* n = BuildRange(start, len);
    depth_--;
    return n;
  }

 private:
  // Far deeper than any encoded text of 512 bytes nests.
  static const int kMaxDepth = 600;
  OpNode* BuildRange(int start, int len);
  int depth_ = 0;
  OpNode* Operand(int start, int end, int mode);
  OpNode* Variable(int start, int end);
  OpNode* Unknown() {
    AddDebug(kUnknownOperand, s_);
    return nullptr;
  }
  uint8_t VariableKind(char letter, int index, bool indexed, int field);
  Fonction* f_;
  const char* s_;
};

// Operand modes: a plain operand, or the first operand of a range whose only
// operators are ^ or | (with or without a ':' outside parentheses).
enum { OPERAND = 0, CARET_INDEXED = 1, CARET_PLAIN = 2 };

OpNode* TreeBuilder::BuildRange(int start, int len) {
  if (len <= 0) return NewNode(NODE_INT_LITERAL);
  int bits = RSScript::TraitementParenthesesOperations(s_, &start, &len);
  int end = start + len;
  if (len <= 0) return NewNode(NODE_INT_LITERAL);
  if ((bits >> 1) == 0) return Operand(start, end, OPERAND);
  if (s_[start] == '-' && numberscan(s_, start, len)) return Operand(start, end, OPERAND);

  int op = TopAdditive(s_, start, end);
  if (op >= 0 && s_[op] == '-') {
    // a-b-c+d-e is a - b - c + (d - e): links through sub, the last holds right.
    OpNode* head = NewNode(NODE_SUB);
    head->left = Build(start, op - start);
    OpNode* last = head;
    int p = op + 1;
    for (;;) {
      int q = TopAdditive(s_, p, end);
      if (q < 0) {
        last->right = Build(p, end - p);
        break;
      }
      OpNode* link = NewNode(s_[q] == '-' ? NODE_SUB : NODE_ADD);
      link->left = Build(p, q - p);
      last->sub = link;
      last = link;
      if (s_[q] == '+') {
        link->right = Build(q + 1, end - q - 1);
        break;
      }
      p = q + 1;
    }
    return head;
  }
  if (op >= 0) {
    OpNode* n = NewNode(NODE_ADD);
    n->left = Build(start, op - start);
    n->right = Build(op + 1, end - op - 1);
    return n;
  }
  op = TopMultiplicative(s_, start, end);
  if (op >= 0) {
    OpNode* n = NewNode(s_[op] == '*' ? NODE_MUL : s_[op] == '/' ? NODE_DIV : NODE_MOD);
    n->left = Build(start, op - start);
    n->right = Build(op + 1, end - op - 1);
    return n;
  }
  return Operand(start, end, TopColon(s_, start, end) ? CARET_INDEXED : CARET_PLAIN);
}

uint8_t TreeBuilder::VariableKind(char letter, int index, bool indexed, int field) {
  const ::Variable* table = letter == 'V' ? f_->vars : letter == 'G' ? f_->globals : f_->params;
  int count = letter == 'V' ? f_->nvars : letter == 'G' ? f_->nglobals : f_->nparams;
  const OwnerKinds& k = letter == 'V' ? kLocal : letter == 'G' ? kGlobal : kParam;
  if (!table || index < 0 || index >= count) return NODE_MISMATCH;
  const ::Variable& v = table[index];
  if (v.type == VAR_STRUCT) {
    if (!f_->structs || !f_->nstructs || v.struct_type < 0 || v.struct_type >= *f_->nstructs) return NODE_MISMATCH;
    const UDStructure& st = f_->structs[v.struct_type];
    if (field < 0) field = 0;
    if (field >= st.nfields || !st.types) return NODE_MISMATCH;
    switch (st.types[field]) {
      case VAR_INT: return k.field_int;
      case VAR_FLOAT: return k.field_float;
      case VAR_STRING: return k.field_string;
      case VAR_INT_ARRAY: return k.field_int_array;
      case VAR_FLOAT_ARRAY: return k.field_float_array;
      default: return NODE_MISMATCH;
    }
  }
  if (letter == 'P' && v.type == VAR_STRING) return k.chars;
  if (!indexed) {
    if (v.type == VAR_INT) return k.single_int;
    return v.type == VAR_FLOAT ? k.single_float : uint8_t(NODE_MISMATCH);
  }
  switch (v.type) {
    case VAR_INT_ARRAY: return k.int_array;
    case VAR_FLOAT_ARRAY: return k.float_array;
    case VAR_STRING: return k.chars;
    default: return NODE_MISMATCH;
  }
}

OpNode* TreeBuilder::Variable(int start, int end) {
  char letter = s_[start];
  if (end - start < 2) return Unknown();
  unsigned char byte = (unsigned char)s_[start + 1];
  OpNode* n = NewNode(NODE_MISMATCH);
  n->index = letter == 'T' ? byte : byte - 128;
  int p = start + 2;
  bool indexed = false, has_field = false;
  if (p + 1 < end && s_[p] == ':' && s_[p + 1] == '(') {
    int close = TopClosing(s_, p + 1, end);
    if (close < 0) {
      FreeOpNode(n);
      return Unknown();
    }
    n->sub = Build(p + 1, close - p);
    indexed = true;
    p = close + 1;
  }
  if (p + 1 < end && (s_[p] == '~' || s_[p] == '@') && letter != 'T' && letter != 'C') {
    unsigned char code = (unsigned char)s_[p + 1];
    n->field = s_[p] == '~' ? code - 128 : code;
    has_field = true;
    p += 2;
    if (p + 1 < end && s_[p] == ':' && s_[p + 1] == '(') {
      int close = TopClosing(s_, p + 1, end);
      if (close < 0) {
        FreeOpNode(n);
        return Unknown();
      }
      n->fieldIndex = Build(p + 1, close - p);
    }
  }
  if (letter == 'T') {
    if (n->index >= ApiCount(f_->api)) n->kind = NODE_MISMATCH;
    else if (indexed) n->kind = f_->api[n->index].kind == TR_ARRAY_CONSTANT ? NODE_INT_ARRAY_CONST : NODE_FLOAT_ARRAY_CONST;
    else n->kind = f_->api[n->index].kind == TR_INT_CONSTANT ? NODE_INT_CONST : NODE_FLOAT_CONST;
  } else if (letter == 'C') {
    if (n->index < 0 || n->index >= ClassCount(f_->classes)) n->kind = NODE_MISMATCH;
    else n->kind = f_->classes[n->index].id == 1 ? NODE_INT_CLASS : NODE_FLOAT_CLASS;
  } else {
    n->kind = VariableKind(letter, n->index, indexed, has_field ? n->field : -1);
  }
  return n;
}

OpNode* TreeBuilder::Operand(int start, int end, int mode) {
  char c = s_[start];
  bool variable = c == 'V' || c == 'G' || c == 'P' || c == 'T' || (c == 'C' && mode == OPERAND);
  if (mode == CARET_INDEXED) return variable ? Variable(start, end) : NewNode(NODE_MISMATCH);
  if (variable && mode == OPERAND) return Variable(start, end);
  if (c == 'F' && end - start >= 4 && s_[start + 3] == '(') {
    int close = TopClosing(s_, start + 3, end);
    if (close < 0) return Unknown();
    int position = ((unsigned char)s_[start + 1] - 128) * 127 + ((unsigned char)s_[start + 2] - 128);
    Fonction* callee = f_->list_head;
    for (int i = 0; callee && i < position; i++) callee = callee->next;
    if (!callee || position < 0) return Unknown();
    OpNode* n = NewNode(callee == f_ && f_->recursive ? NODE_CALL_SELF : NODE_CALL);
    n->index = position;
    n->text = CopyRange(s_, start + 4, close - start - 4);
    // A variable-list built-in binds its arguments when the call first runs.
    if (!callee->variadic && n->text) n->sub = RSScript::CompileNodeParamsFonctions(f_, callee, n->text);
    return n;
  }
  if (c == 'X' && end - start >= 3 && s_[start + 2] == '(') {
    int close = TopClosing(s_, start + 2, end);
    if (close < 0) return Unknown();
    OpNode* n = NewNode(NODE_INTRINSIC);
    n->index = (unsigned char)s_[start + 1] - 128;
    n->text = CopyRange(s_, start + 2, close - start - 1);
    n->intrinsicArgs = ScriptSplitIntrinsicArgs(n->text);
    return n;
  }
  if (c == 'H') {
    OpNode* n = NewNode(NODE_MATH);
    n->text = CopyRange(s_, start, end - start);
    return n;
  }
  if (ScriptMathFunction(c)) {
    OpNode* n = NewNode(NODE_MATH);
    n->text = CopyRange(s_, start, 1);
    n->sub = Build(start + 1, end - start - 1);
    return n;
  }
  if (mode != OPERAND) return NewNode(NODE_UNKNOWN);
  if (!numberscan(s_, start, end - start)) return Unknown();
  bool point = memchr(s_ + start, '.', size_t(end - start)) != nullptr;
  OpNode* n = NewNode(point ? NODE_FLOAT_LITERAL : NODE_INT_LITERAL);
  if (point) n->floatValue = ScriptFloatLiteral(s_, start, end - start);
  else n->index = ScriptIntLiteral(s_, start, end - start);
  return n;
}

}  // namespace

OpNode* Fonction::NodeRecursEvalueSymbolicExpression(const char* text, int start, int len) {
  if (!text) return nullptr;
  int n = int(strlen(text));
  if (start < 0 || start > n) return nullptr;
  if (len > n - start) len = n - start;
  return TreeBuilder(this, text).Build(start, len);
}
