// Structure expressions of scripts: trees built from encoded text, their kind
// at compile time, their value at run time, the destination of a structure
// assignment and its store, and the compile step that routes an assignment
// onto this path.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), strcmp(), memmove(), memcpy()

#include "script/exprscan.h"
#include "script/expression.h"
#include "script/execute.h"
#include "script/generic.h"
#include "script/program.h"
#include "script/scriptlog.h"

namespace {

const char kUnknownOperand[] = "unknown operand or variable not defined...";

// Owner of a leaf kind: 0 local, 1 global, 2 parameter.
int OwnerOf(int kind) {
  if (kind >= GEN_LOCAL && kind <= GEN_PARAM_STRUCT_ELEM) return (kind - GEN_LOCAL) % 3;
  if (kind == GEN_LOCAL_VECTOR || kind == GEN_LOCAL_MATRIX || kind == GEN_LOCAL_PIXEL) return 0;
  return 1;
}

Variable* VarOf(Fonction* f, int owner, int index) {
  if (index < 0) return nullptr;
  if (owner == 0) return f->vars && index < f->nvars ? &f->vars[index] : nullptr;
  if (owner == 1) return f->globals && index < f->nglobals ? &f->globals[index] : nullptr;
  return index < MAX_PARAMETERS ? &f->params[index] : nullptr;
}

const UDStructure* StructOf(Fonction* f, const Variable& v) {
  int n = f->nstructs ? *f->nstructs : 0;
  if (!f->structs || v.type != VAR_STRUCT || v.struct_type < 0 || v.struct_type >= n) return nullptr;
  const UDStructure* st = &f->structs[v.struct_type];
  return st->size > 0 && st->offsets && st->types ? st : nullptr;
}

// Kind of a structure field's value.
int FieldKind(int type) {
  switch (type) {
    case 128 + STRUCT_VECTOR: return SC_VECTOR;
    case 128 + STRUCT_MATRIX: return SC_MATRIX;
    case 128 + STRUCT_PIXEL: return SC_PIXEL;
    default: return SC_FLOAT;
  }
}

// Kind of a structure variable's element, whole (built-in types) or its field.
int StructKind(Fonction* f, const Variable& v, int field) {
  const UDStructure* st = StructOf(f, v);
  if (!st) return SC_FLOAT;
  if (v.struct_type == STRUCT_VECTOR) return SC_VECTOR;
  if (v.struct_type == STRUCT_MATRIX) return SC_MATRIX;
  if (v.struct_type == STRUCT_PIXEL) return SC_PIXEL;
  if (field < 0 || field >= st->nfields) return SC_FLOAT;
  return FieldKind(st->types[field]);
}

void StructureFault() {
  if (!SCRIPT_RUNTIME_ERROR) {
    ScriptRuntimeError(kScriptStructNotDefined);
    SCRIPT_RUNTIME_ERROR_FN = "";
  }
  SCRIPT_RUNTIME_ERROR_BOUNDS = 1;
  SaveFaultLine();
}

ScGeneric Zero(int kind) {
  if (kind == SC_VECTOR || kind == SC_MATRIX || kind == SC_PIXEL)
    return ScGeneric::Of(kind, const_cast<float*>(sc_generic_zero));
  return ScGeneric::Float(0);
}

float* Block(const Variable& v) { return v.fdata ? v.fdata : reinterpret_cast<float*>(v.idata); }

// Floats [word, word + count) of a variable's storage, or null after a fault.
float* Words(const Variable& v, int64_t word, int count) {
  float* block = Block(v);
  if (!block) {
    PTRFAULT();
    return nullptr;
  }
  if (word < 0 || (word + count) * 4 > int64_t(v.size)) {
    SEGFAULT();
    return nullptr;
  }
  return block + word;
}

int64_t Elements(const Variable& v) { return v.size > 0 ? int64_t(v.size) * (v.dim2 > 0 ? v.dim2 : 1) : 0; }

// ---- Tree building ----

class Builder {
 public:
  Builder(Fonction* f, const char* s) : f_(f), s_(s) {}
  OpNode* Build(int start, int len);
  bool failed = false;

 private:
  OpNode* Fail(OpNode* n, int start, int len) {
    char part[RS_TOKEN];
    snprintf(part, sizeof part, "%.*s", len > 0 ? len : 0, s_ + start);
    AddDebug(kUnknownOperand, part);
    failed = true;
    FreeOpNode(n);
    return nullptr;
  }
  OpNode* Scalar(int start, int len) { return ScalarTree(f_, s_, start, len); }
  OpNode* Operand(OpNode* n, int start, int end);
  int Additive(int from, int end, bool first_is_sign);
  int Multiplicative(int from, int end);
  static const int kMaxDepth = 600;
  int depth_ = 0;
  Fonction* f_;
  const char* s_;

 public:
  static OpNode* ScalarTree(Fonction* f, const char* s, int start, int len) {
    OpNode* t = f->NodeRecursEvalueSymbolicExpression(s, start, len);
    if (t) {
      f->call_count = 0;
      f->call_limit = 1;
      f->OptimiseNodeRecursEvalueSymbolicExpression(0, t);
    }
    return t;
  }
};

// First + or - at depth 0; a minus right after * / # (or, when asked, in the
// first position) is a sign.
int Builder::Additive(int from, int end, bool first_is_sign) {
  int found = -1;
  ScanTopLevel(s_, from, end, [&](int i, char prev) {
    char c = s_[i];
    bool sign = c == '-' && ((first_is_sign && i == from) || prev == '*' || prev == '/' || prev == '#');
    if ((c == '+' || c == '-') && !sign) {
      found = i;
      return false;
    }
    return true;
  });
  return found;
}

// Products split at the first sign, so that a chain of * groups to the right
// (M1 * M2 * v is M1 * (M2 * v)); a chain holding a / splits at its last sign
// and groups to the left, as quotients do in C.
int Builder::Multiplicative(int from, int end) {
  int first = -1, last = -1;
  bool divides = false;
  ScanTopLevel(s_, from, end, [&](int i, char) {
    char c = s_[i];
    if (c == '*' || c == '/' || c == '^' || c == '|') {
      if (first < 0) first = i;
      if (c == '/') divides = true;
      last = i;
    }
    return true;
  });
  return divides ? last : first;
}

OpNode* Builder::Build(int start, int len) {
  if (len <= 0) return Fail(nullptr, start, 0);
  if (++depth_ > kMaxDepth) {
    depth_--;
    AddDebug("expression too long...", "");
    failed = true;
    return nullptr;
  }
  OpNode* n = new OpNode();
  int bits = RSScript::TraitementParenthesesOperations(s_, &start, &len);
  int end = start + len;
  OpNode* result = n;
  if (len <= 0) {
    result = Fail(n, start, 0);
  } else if ((bits >> 1) == 0) {
    result = Operand(n, start, end);
  } else if (int op = Additive(start, end, true); op >= 0 && s_[op] == '+') {
    n->kind = GEN_ADD;
    n->left = Build(start, op - start);
    n->right = Build(op + 1, end - op - 1);
  } else if (op >= 0) {
    // a - b - c + d - e is ((a - b) - c) + (d - e): links hang on sub.
    n->kind = GEN_SUB;
    n->left = Build(start, op - start);
    OpNode* last = n;
    int p = op + 1;
    for (;;) {
      int q = Additive(p, end, false);
      if (q < 0) {
        last->right = Build(p, end - p);
        break;
      }
      OpNode* link = new OpNode();
      link->kind = GEN_SUB;
      link->left = Build(p, q - p);
      last->sub = link;
      last = link;
      if (s_[q] == '+') {
        link->kind = GEN_ADD;
        link->right = Build(q + 1, end - q - 1);
        break;
      }
      p = q + 1;
    }
  } else if (int m = Multiplicative(start, end); m >= 0) {
    char c = s_[m];
    n->kind = c == '*' ? GEN_MUL : c == '/' ? GEN_DIV : c == '^' ? GEN_CROSS : GEN_DOT;
    n->left = Build(start, m - start);
    n->right = Build(m + 1, end - m - 1);
  } else if (s_[start] == '-') {
    n->kind = GEN_MUL;
    OpNode* minus = new OpNode();
    minus->kind = GEN_SCALAR;
    minus->right = new OpNode();
    minus->right->kind = NODE_INT_LITERAL;
    minus->right->index = -1;
    n->left = minus;
    n->right = Build(start + 1, len - 1);
  } else {
    n->kind = GEN_SCALAR;
    n->right = Scalar(start, len);
  }
  depth_--;
  return result;
}

OpNode* Builder::Operand(OpNode* n, int start, int end) {
  const char c = s_[start];
  const int len = end - start;
  // Element index and field marker.
  int p = start + 2;
  bool has_sub_index = false;
  if (len >= 3 && (c == 'V' || c == 'G' || c == 'P') && s_[start + 2] == ':') {
    int close = start + 3 < end && s_[start + 3] == '(' ? TopClosing(s_, start + 3, end) : -1;
    if (close < 0) return Fail(n, start, len);
    n->sub = Scalar(start + 3, close - start - 2);
    p = close + 1;
  }
  if ((c == 'V' || c == 'G' || c == 'P') && p + 1 < end && (s_[p] == '~' || s_[p] == '@')) {
    unsigned char b = (unsigned char)s_[p + 1];
    n->field = s_[p] == '~' ? b - 128 : b;
    if (p + 2 < end && s_[p + 2] == ':') {
      n->fieldIndex = Scalar(p + 3, end - p - 3);
      has_sub_index = true;
    }
  }
  switch (c) {
    case 'C':
    case 'T':
      if (len < 2) return Fail(n, start, len);
      n->kind = c == 'C' ? GEN_CONST : GEN_TABLE;
      n->index = c == 'C' ? (unsigned char)s_[start + 1] - 128 : (unsigned char)s_[start + 1];
      FreeOpNode(n->sub);
      n->sub = nullptr;
      n->right = Scalar(start, len);
      return n;
    case 'F':
      n->kind = GEN_SCALAR;
      n->right = Scalar(start, len);
      return n;
    case 'V':
    case 'G':
    case 'P': {
      if (len < 2) return Fail(n, start, len);
      int owner = c == 'V' ? 0 : c == 'G' ? 1 : 2;
      n->index = (unsigned char)s_[start + 1] - 128;
      const Variable* v = VarOf(f_, owner, n->index);
      if (!v) return Fail(n, start, len);
      // The kinds come in local, global, parameter order.
      switch (v->type) {
        case VAR_INT: n->kind = uint8_t(GEN_LOCAL_INT + owner); break;
        case VAR_FLOAT: n->kind = uint8_t(GEN_LOCAL_FLOAT + owner); break;
        case VAR_INT_ARRAY: n->kind = uint8_t(GEN_LOCAL_INT_ELEM + owner); break;
        case VAR_FLOAT_ARRAY: n->kind = uint8_t(GEN_LOCAL_FLOAT_ELEM + owner); break;
        case VAR_STRUCT:
          if (has_sub_index) n->kind = uint8_t(GEN_LOCAL_FIELD_ELEM + owner);
          else if (n->sub) n->kind = uint8_t(GEN_LOCAL_STRUCT_ELEM + owner);
          else if (owner == 2) n->kind = GEN_PARAM_STRUCT;
          else if (v->struct_type == STRUCT_VECTOR) n->kind = uint8_t(GEN_LOCAL_VECTOR + owner);
          else if (v->struct_type == STRUCT_MATRIX) n->kind = uint8_t(GEN_LOCAL_MATRIX + owner);
          else if (v->struct_type == STRUCT_PIXEL) n->kind = uint8_t(GEN_LOCAL_PIXEL + owner);
          else n->kind = uint8_t(GEN_LOCAL_STRUCT + owner);
          break;
        default: n->kind = uint8_t(GEN_LOCAL + owner); break;
      }
      return n;
    }
    default: break;
  }
  if (ScriptMathFunction(c)) {
    n->kind = GEN_SCALAR;
    n->right = Scalar(start, len);
    return n;
  }
  if ((c == '-' || c == '.' || (c >= '0' && c <= '9')) && numberscan(s_, start, len)) {
    n->kind = GEN_SCALAR;
    n->right = Scalar(start, len);
    return n;
  }
  return Fail(n, start, len);
}

// ---- Kinds and values ----

// Placeholder operands of the kind pass.
thread_local float kind_scratch[16];

class Walker {
 public:
  explicit Walker(Fonction* f, bool kinds) : f_(f), kinds_(kinds) {}
  ScGeneric Eval(OpNode* n);

 private:
  ScGeneric Placeholder(int kind) {
    if (kind == SC_VECTOR || kind == SC_MATRIX || kind == SC_PIXEL) return ScGeneric::Of(kind, kind_scratch);
    ScGeneric g;
    g.kind = uint8_t(kind);
    return g;
  }
  int Index(OpNode* t) { return t ? ScriptFloatToInt(f_->FloatNodeRecursEvalueSymbolicExpression(t)) : 0; }
  ScGeneric Leaf(OpNode* n);
  int LeafKind(OpNode* n);
  ScGeneric WholeValue(const Variable& v, int owner, int i, int field);
  ScGeneric FieldElement(const Variable& v, int owner, int i, int field, int j);
  ScGeneric ArrayElement(const Variable& v, bool ints, int i);
  Fonction* f_;
  bool kinds_;
};

ScGeneric Walker::Eval(OpNode* n) {
  if (!n) return kinds_ ? Placeholder(SC_NONE) : ScGeneric::Float(0);
  switch (n->kind) {
    case GEN_MUL:
    case GEN_DIV:
    case GEN_ADD:
    case GEN_DOT:
    case GEN_CROSS: {
      ScGeneric a = Eval(n->left);
      ScGeneric b = Eval(n->right);
      // An operand without a kind leaves a sum or product without one; dot and
      // cross products always have theirs.
      // In the kind pass a pair the operator has no result for, or an operand
      // without a kind, leaves a sum or product without one (the assignment
      // is then refused); dot and cross products always have theirs.
      char op = n->kind == GEN_MUL ? '*' : n->kind == GEN_DIV ? '/' : n->kind == GEN_ADD ? '+' : 0;
      if (kinds_ && op && !ScGenericDefined(op, a.kind, b.kind)) return Placeholder(SC_NONE);
      switch (n->kind) {
        case GEN_MUL: return a * b;
        case GEN_DIV: return a / b;
        case GEN_ADD: return a + b;
        case GEN_DOT: return ScGenericDot(a, b);
        default: return ScGenericCross(a, b);
      }
    }
    case GEN_SUB: {
      ScGeneric value = Eval(n->left);
      bool none = false;
      OpNode* last = n;
      for (OpNode* link = n->sub; link; link = link->sub) {
        ScGeneric b = Eval(link->left);
        none = none || !ScGenericDefined('-', value.kind, b.kind);
        value = value - b;
        last = link;
      }
      ScGeneric b = Eval(last->right);
      none = none || !ScGenericDefined(last->kind == GEN_ADD ? '+' : '-', value.kind, b.kind);
      value = last->kind == GEN_ADD ? value + b : value - b;
      return kinds_ && none ? Placeholder(SC_NONE) : value;
    }
    default: break;
  }
  if (kinds_) return Placeholder(LeafKind(n));
  return Leaf(n);
}

int Walker::LeafKind(OpNode* n) {
  int kind = n->kind;
  if (kind == GEN_SCALAR || kind == GEN_CONST || kind == GEN_TABLE) return SC_FLOAT;
  if ((kind >= GEN_LOCAL_INT && kind <= GEN_PARAM_FLOAT_ELEM) ||
      (kind >= GEN_LOCAL_FIELD_ELEM && kind <= GEN_PARAM_FIELD_ELEM))
    return SC_FLOAT;
  if (kind == GEN_LOCAL_VECTOR || kind == GEN_GLOBAL_VECTOR) return SC_VECTOR;
  if (kind == GEN_LOCAL_MATRIX || kind == GEN_GLOBAL_MATRIX) return SC_MATRIX;
  if (kind == GEN_LOCAL_PIXEL || kind == GEN_GLOBAL_PIXEL) return SC_PIXEL;
  bool structure = (kind >= GEN_LOCAL_STRUCT && kind <= GEN_PARAM_STRUCT) ||
                   (kind >= GEN_LOCAL_STRUCT_ELEM && kind <= GEN_PARAM_STRUCT_ELEM);
  bool plain = kind >= GEN_LOCAL && kind <= GEN_PARAM;
  if (!structure && !plain) return SC_NONE;
  const Variable* v = VarOf(f_, OwnerOf(kind), n->index);
  if (!v) return SC_NONE;
  if (plain) {
    if (n->sub && (v->type == VAR_INT_ARRAY || v->type == VAR_FLOAT_ARRAY)) return SC_FLOAT;
    if (!n->sub && (v->type == VAR_INT || v->type == VAR_FLOAT)) return SC_FLOAT;
    if (v->type != VAR_STRUCT) return SC_NONE;
    if (n->fieldIndex) return SC_FLOAT;
  }
  if (v->type != VAR_STRUCT || v->struct_type < 0) return SC_FLOAT;
  return StructKind(f_, *v, n->field);
}

ScGeneric Walker::ArrayElement(const Variable& v, bool ints, int i) {
  const void* data = ints ? static_cast<const void*>(v.idata) : static_cast<const void*>(v.fdata);
  if (!data) {
    PTRFAULT();
    return ScGeneric::Float(0);
  }
  if (i < 0 || i >= Elements(v)) {
    SEGFAULT();
    return ScGeneric::Float(0);
  }
  return ScGeneric::Float(ints ? float(v.idata[i]) : v.fdata[i]);
}

ScGeneric Walker::WholeValue(const Variable& v, int owner, int i, int field) {
  int kind = StructKind(f_, v, field);
  if (owner == 2 && v.struct_type < 0) {
    StructureFault();
    return ScGeneric::Float(0);
  }
  const UDStructure* st = StructOf(f_, v);
  if (!st) {
    PTRFAULT();
    return Zero(kind);
  }
  int count = v.init_len > 0 ? v.init_len : 1;
  if (i < 0 || i >= count) {
    SEGFAULT();
    return Zero(kind);
  }
  int64_t word = int64_t(st->size / 4) * i;
  int type = VAR_FLOAT;
  if (v.struct_type > STRUCT_PIXEL) {
    if (field < 0 || field >= st->nfields) {
      SEGFAULT();
      return Zero(kind);
    }
    word += st->offsets[field];
    type = st->types[field];
  }
  int floats = ScGenericFloats(kind);
  if (floats) {
    float* at = Words(v, word, floats);
    return at ? ScGeneric::Of(kind, at) : Zero(kind);
  }
  if (type != VAR_INT && type != VAR_FLOAT && type != VAR_INT_ARRAY && type != VAR_FLOAT_ARRAY)
    return ScGeneric::Float(0);
  float* at = Words(v, word, 1);
  if (!at) return ScGeneric::Float(0);
  if (type == VAR_INT || type == VAR_INT_ARRAY) {
    int32_t x;
    memcpy(&x, at, 4);
    return ScGeneric::Float(float(x));
  }
  return ScGeneric::Float(*at);
}

ScGeneric Walker::FieldElement(const Variable& v, int owner, int i, int field, int j) {
  if (owner == 2 && v.struct_type < 0) {
    StructureFault();
    return ScGeneric::Float(0);
  }
  const UDStructure* st = StructOf(f_, v);
  if (!st) {
    PTRFAULT();
    return ScGeneric::Float(0);
  }
  int count = v.init_len > 0 ? v.init_len : 1;
  if (field < 0 || field >= st->nfields || i < 0 || i >= count) {
    SEGFAULT();
    return ScGeneric::Float(0);
  }
  int type = st->types[field];
  bool array = type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY;
  int limit = array && st->counts ? st->counts[field] : 1;
  if (j < 0 || j >= limit) {
    SEGFAULT();
    return ScGeneric::Float(0);
  }
  if (type != VAR_INT && type != VAR_FLOAT && !array) return ScGeneric::Float(0);
  float* at = Words(v, int64_t(st->size / 4) * i + st->offsets[field] + j, 1);
  if (!at) return ScGeneric::Float(0);
  if (type == VAR_INT || type == VAR_INT_ARRAY) {
    int32_t x;
    memcpy(&x, at, 4);
    return ScGeneric::Float(float(x));
  }
  return ScGeneric::Float(*at);
}

ScGeneric Walker::Leaf(OpNode* n) {
  int kind = n->kind;
  switch (kind) {
    case GEN_SCALAR:
    case GEN_CONST:
    case GEN_TABLE: return ScGeneric::Float(n->right ? f_->FloatNodeRecursEvalueSymbolicExpression(n->right) : 0);
    default: break;
  }
  int owner = OwnerOf(kind);
  Variable* v = VarOf(f_, owner, n->index);
  if (!v) return ScGeneric::Float(0);
  switch (kind) {
    case GEN_LOCAL_INT:
    case GEN_GLOBAL_INT:
    case GEN_PARAM_INT: return ScGeneric::Float(float(v->ival));
    case GEN_LOCAL_FLOAT:
    case GEN_GLOBAL_FLOAT:
    case GEN_PARAM_FLOAT: return ScGeneric::Float(v->fval);
    case GEN_LOCAL_INT_ELEM:
    case GEN_GLOBAL_INT_ELEM:
    case GEN_PARAM_INT_ELEM: return ArrayElement(*v, true, Index(n->sub));
    case GEN_LOCAL_FLOAT_ELEM:
    case GEN_GLOBAL_FLOAT_ELEM:
    case GEN_PARAM_FLOAT_ELEM: return ArrayElement(*v, false, Index(n->sub));
    case GEN_LOCAL_VECTOR:
    case GEN_GLOBAL_VECTOR:
    case GEN_LOCAL_MATRIX:
    case GEN_GLOBAL_MATRIX:
    case GEN_LOCAL_PIXEL:
    case GEN_GLOBAL_PIXEL:
    case GEN_LOCAL_STRUCT:
    case GEN_GLOBAL_STRUCT:
    case GEN_PARAM_STRUCT: return WholeValue(*v, owner, 0, n->field);
    case GEN_LOCAL_STRUCT_ELEM:
    case GEN_GLOBAL_STRUCT_ELEM:
    case GEN_PARAM_STRUCT_ELEM: return WholeValue(*v, owner, Index(n->sub), n->field);
    case GEN_LOCAL_FIELD_ELEM:
    case GEN_GLOBAL_FIELD_ELEM:
    case GEN_PARAM_FIELD_ELEM: return FieldElement(*v, owner, Index(n->sub), n->field, Index(n->fieldIndex));
    case GEN_LOCAL:
    case GEN_GLOBAL:
    case GEN_PARAM:
      if (v->type == VAR_INT_ARRAY || v->type == VAR_FLOAT_ARRAY)
        return n->sub ? ArrayElement(*v, v->type == VAR_INT_ARRAY, Index(n->sub)) : ScGeneric::Float(0);
      if (v->type == VAR_INT) return ScGeneric::Float(n->sub ? 0 : float(v->ival));
      if (v->type == VAR_FLOAT) return ScGeneric::Float(n->sub ? 0 : v->fval);
      if (v->type == VAR_STRUCT) {
        int i = Index(n->sub);
        if (n->fieldIndex) return FieldElement(*v, owner, i, n->field, Index(n->fieldIndex));
        return WholeValue(*v, owner, i, n->field);
      }
      return ScGeneric::Float(0);
    default: return ScGeneric::Float(0);
  }
}

int DestTriple(int k) { return k == SC_VECTOR ? 0 : k == SC_MATRIX ? 1 : 2; }

// Per-thread nesting of running evaluations: a call inside a structure
// expression may run structure assignments of its own, which then take pool
// floats after the caller's instead of from 0.
thread_local int evaluations_running = 0;

}  // namespace

// ---- Fonction members ----

OpNode* Fonction::NodeGenericRecursEvalueSymbolicExpression(const char* text, int start, int len) {
  if (!text) return nullptr;
  int n = int(strlen(text));
  if (start < 0 || start > n) return nullptr;
  if (len > n - start) len = n - start;
  Builder b(this, text);
  OpNode* tree = b.Build(start, len);
  if (b.failed) generic_build_failed = 1;
  return tree;
}

ScGeneric Fonction::GenericNodeRecursEvalueSymbolicExpression(OpNode* node) { return Walker(this, false).Eval(node); }

ScGeneric Fonction::GenericNodeRecursEvalueSymbolicExpressionType(OpNode* node) {
  return Walker(this, true).Eval(node);
}

OpNode* Fonction::NodeGenericAffectationVecteur(const char* text, OpNode* tree) {
  OpNode* d = new OpNode();
  d->field = 0;
  int len = text ? int(strlen(text)) : 0;
  if (len < 2) return d;
  char c = text[0];
  d->index = (unsigned char)text[1] - 128;
  pos_temp_sc_generic = 0;
  int k = GenericNodeRecursEvalueSymbolicExpressionType(tree).kind;
  pos_temp_sc_generic = 0;
  if (c != 'V' && c != 'G' && c != 'P') return d;
  int owner = c == 'V' ? 0 : c == 'G' ? 1 : 2;
  if (k == SC_FLOAT) {
    if (len == 2) {
      d->kind = uint8_t(DEST_LOCAL_FLOAT + owner);
    } else {
      // A field or element: stored through its own target tree.
      d->kind = DEST_FLOAT_TREE;
      d->right = Builder::ScalarTree(this, text, 0, len);
    }
    return d;
  }
  int triple = DestTriple(k);
  int p = 2;
  if (len > 3 && text[2] == ':' && text[3] == '(') {
    int close = TopClosing(text, 3, len);
    if (close > 0) {
      d->sub = Builder::ScalarTree(this, text, 3, close - 2);
      p = close + 1;
    }
  }
  if (owner == 2) {
    d->kind = uint8_t(DEST_PARAM_VECTOR + triple);
  } else {
    static const uint8_t kWhole[3][2] = {{DEST_LOCAL_VECTOR, DEST_GLOBAL_VECTOR},
                                         {DEST_LOCAL_MATRIX, DEST_GLOBAL_MATRIX},
                                         {DEST_LOCAL_PIXEL, DEST_GLOBAL_PIXEL}};
    d->kind = uint8_t(kWhole[triple][owner] + (d->sub ? 2 : 0));
  }
  // The field's offset in the variable's structure type.
  int field = -1;
  for (int i = p; i + 1 < len && field < 0; i++)
    if (text[i] == '~') field = (unsigned char)text[i + 1] - 128;
  for (int i = p; i + 1 < len && field < 0; i++)
    if (text[i] == '@') field = (unsigned char)text[i + 1];
  if (field > 0) {
    const Variable* v = VarOf(this, owner, d->index);
    const UDStructure* st = v ? StructOf(this, *v) : nullptr;
    if (st && field < st->nfields) d->field = st->offsets[field];
  }
  return d;
}

void Fonction::NodeAffectationVecteur(OpNode* dest, ScGeneric value) {
  if (!dest || dest->kind > DEST_LAST) return;
  int kind = dest->kind;
  if (kind == DEST_FLOAT_TREE) {
    if (value.kind == SC_FLOAT && dest->right) AffectationFloatN2(value.scalar, dest->right);
    return;
  }
  if (kind <= DEST_PARAM_FLOAT) {
    Variable* v = VarOf(this, kind - DEST_LOCAL_FLOAT, dest->index);
    if (!v || value.kind != SC_FLOAT) return;
    v->fval = value.scalar;
    v->ival = ScriptFloatToInt(value.scalar);
    return;
  }
  int expected, owner;
  bool element = false;
  if (kind >= DEST_PARAM_VECTOR) {
    expected = kind == DEST_PARAM_VECTOR ? SC_VECTOR : kind == DEST_PARAM_MATRIX ? SC_MATRIX : SC_PIXEL;
    owner = 2;
    element = dest->sub != nullptr;
  } else {
    int r = kind - DEST_LOCAL_VECTOR;  // 4 per kind: whole local, whole global, element local, element global
    expected = r / 4 == 0 ? SC_VECTOR : r / 4 == 1 ? SC_MATRIX : SC_PIXEL;
    owner = r % 2;
    element = (r % 4) >= 2;
  }
  if (value.kind != expected || !value.data) return;
  Variable* v = VarOf(this, owner, dest->index);
  if (!v) return;
  int i = element && dest->sub ? IntNodeRecursEvalueSymbolicExpression(dest->sub) : 0;
  if (owner == 2 && v->struct_type < 0) {
    StructureFault();
    return;
  }
  const UDStructure* st = StructOf(this, *v);
  if (!st) {
    PTRFAULT();
    return;
  }
  int count = v->init_len > 0 ? v->init_len : 1;
  if (i < 0 || i >= count) {
    SEGFAULT();
    return;
  }
  int floats = ScGenericFloats(expected);
  float* at = Words(*v, int64_t(st->size / 4) * i + dest->field, floats);
  if (at) memmove(at, value.data, size_t(floats) * sizeof(float));
}

// ---- Executor ----

void nonePtrGenericOp(OperationScaned* op) {
  Fonction* f = op->owner;
  if (!f) return;
  int32_t saved = pos_temp_sc_generic;
  if (evaluations_running == 0) pos_temp_sc_generic = 0;
  evaluations_running++;
  ScGeneric g = f->GenericNodeRecursEvalueSymbolicExpression(op->tree);
  evaluations_running--;
  // A faulting read gave a zero value: the store completes, as in the tree
  // walk, and the error stays pending.
  if (ScGenericPoolOverflow()) ScriptRuntimeError(kScriptTooComplex);
  else f->NodeAffectationVecteur(op->tree_target, g);
  pos_temp_sc_generic = evaluations_running ? saved : 0;
}

// ---- Compile step ----

namespace {

bool Empty(const char* t) { return !t || !t[0]; }

void SetText(char*& field, const char* text) {
  free(field);
  field = NewString(text ? text : "");
}

void Stop(Fonction* f, const char* message, const char* text) {
  AddDebug(message, text ? text : "");
  f->compile_stopped = 1;
}

// The kind of an encoded text's tree, or SC_NONE (the tree is freed).
int KindOfText(Fonction* f, const char* code, int* pool_used) {
  OpNode* t = f->NodeGenericRecursEvalueSymbolicExpression(code, 0, int(strlen(code)));
  pos_temp_sc_generic = 0;
  int k = f->GenericNodeRecursEvalueSymbolicExpressionType(t).kind;
  if (pool_used) *pool_used = pos_temp_sc_generic;
  pos_temp_sc_generic = 0;
  FreeOpNode(t);
  return k;
}

}  // namespace

bool ScriptGenericAssignment(Fonction* f, int k) {
  OperationScaned& op = f->ops[k];
  const char* target = op.op1 ? op.op1 : "";
  const char* value = op.op3 ? op.op3 : "";
  if (!f->TypeVariableStructure(value) && !f->TypeVariableStructure(target)) return false;
  op.is_generic = 1;
  FreeOpNode(op.tree);
  FreeOpNode(op.tree_target);
  op.tree = op.tree_target = nullptr;
  char source[LINE_CAPACITY];
  snprintf(source, sizeof source, "%s", target);
  if (f->TypeVariableStructureVM(value) || f->TypeVariableStructureVM(target)) {
    Stop(f, kScriptStructuresAllowed, source);
    return true;
  }
  const int messages = list_debug_strings.Count();
  f->generic_build_failed = 0;
  const char* o = op.op2 ? op.op2 : "";
  if (strcmp(o, "++") == 0 || strcmp(o, "--") == 0) {
    Stop(f, kScriptStructNumerical, source);
    return true;
  }
  char formed[LINE_CAPACITY * 2 + 8] = "";
  if ((o[0] == '+' || o[0] == '-' || o[0] == '*' || o[0] == '/') && o[1] == '=') {
    snprintf(formed, sizeof formed, "(%s)%c(%s)", target, o[0], value);
    if (strlen(formed) > LINE_CAPACITY - 1) {
      AddDebug("expression too long...", source);
      return true;
    }
    SetText(op.op2, "=");
  } else {
    snprintf(formed, sizeof formed, "%s", value);
  }
  SetText(op.op1, f->RecursCompileSymbolicExpressionStruct(target));
  SetText(op.op3, f->RecursCompileSymbolicExpressionStruct(formed));
  if (list_debug_strings.Count() != messages || Empty(op.op1) || Empty(op.op3)) return true;
  op.text_len = int32_t(strlen(op.op3));
  op.tree = f->NodeGenericRecursEvalueSymbolicExpression(op.op3, 0, op.text_len);
  if (list_debug_strings.Count() != messages || f->generic_build_failed || !op.tree) {
    FreeOpNode(op.tree);
    op.tree = nullptr;
    return true;
  }
  pos_temp_sc_generic = 0;
  int value_kind = f->GenericNodeRecursEvalueSymbolicExpressionType(op.tree).kind;
  const bool overflow = ScGenericPoolOverflow();
  pos_temp_sc_generic = 0;
  int target_kind = KindOfText(f, op.op1, nullptr);
  if (overflow) {
    Stop(f, kScriptTooComplex, source);
    return true;
  }
  // Two sides without a kind are refused too: nothing could be stored.
  if (uint8_t(value_kind) != uint8_t(target_kind) || value_kind == SC_NONE || f->generic_build_failed) {
    Stop(f, kScriptUnmatchingStructure, source);
    return true;
  }
  op.tree_target = f->NodeGenericAffectationVecteur(op.op1, op.tree);
  pos_temp_sc_generic = 0;
  return true;
}
