// Stores, float-block copies and addresses of script variables named by an
// encoded operand text ("V", "P", "G" with an optional element index and
// field, "C" cells, "T" table entries). Every element index, field and
// sub-index is checked: an access outside the storage raises the bounds fault
// and is not made.
#include <string.h>  // Required for: strlen(), memcpy()

#include "script/execute.h"
#include "script/exprscan.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

// What an operand text names.
struct Named {
  char letter = 0;
  int number = -1;
  Variable* var = nullptr;
  bool indexed = false;
  int index = 0;
  int field = -1;
  int sub = 0;
};

Variable* Table(Fonction* f, char letter, int number) { return f->NamedVariable(letter, number); }

// Parses [start, start + len) of text; false for a text of no known form.
bool Parse(Fonction* f, const char* t, int start, int len, Named* out) {
  Named r;
  int end = start + len;
  if (len < 2) return false;
  r.letter = t[start];
  const unsigned char byte = (unsigned char)t[start + 1];
  if (r.letter == 'T') {
    r.number = byte;
    if (len >= 3 && t[start + 2] == ':') {
      r.indexed = true;
      r.index = f->IntRecursEvalueSymbolicExpression(t, start + 3, end - start - 3);
    }
    *out = r;
    return true;
  }
  r.number = byte - 128;
  if (r.letter == 'C') {
    *out = r;
    return true;
  }
  if (r.letter != 'V' && r.letter != 'P' && r.letter != 'G') return false;
  r.var = Table(f, r.letter, r.number);
  int p = start + 2;
  if (p + 1 < end && t[p] == ':' && t[p + 1] == '(') {
    int close = TopClosing(t, p + 1, end);
    if (close < 0) return false;
    r.indexed = true;
    r.index = f->IntRecursEvalueSymbolicExpression(t, p + 1, close - p);
    p = close + 1;
  }
  if (p + 1 < end && (t[p] == '~' || t[p] == '@')) {
    r.field = t[p] == '~' ? (unsigned char)t[p + 1] - 128 : (unsigned char)t[p + 1];
    if (p + 2 < end && t[p + 2] == ':') r.sub = f->IntRecursEvalueSymbolicExpression(t, p + 3, end - p - 3);
  }
  *out = r;
  return true;
}

char* Block(const Variable& v) {
  return v.idata ? reinterpret_cast<char*>(v.idata) : reinterpret_cast<char*>(v.fdata);
}

const UDStructure* StructOf(Fonction* f, const Variable& v) {
  int n = f->nstructs ? *f->nstructs : 0;
  if (!f->structs || v.struct_type < 0 || v.struct_type >= n) return nullptr;
  const UDStructure& st = f->structs[v.struct_type];
  return st.offsets && st.types && st.size > 0 ? &st : nullptr;
}

// Bytes a field occupies in its record.
int64_t FieldBytes(Fonction* f, const UDStructure& st, int field) {
  int type = st.types[field];
  int count = st.counts ? st.counts[field] : 1;
  if (count < 1) count = 1;
  if (type == VAR_STRING) return count;
  if (type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY) return 4 * int64_t(count);
  if (type >= 128) {
    int n = f->nstructs ? *f->nstructs : 0;
    int s = type - 128;
    return s < n && f->structs ? f->structs[s].size : 4;
  }
  return 4;
}

// Byte offset of (record, field, sub-index) in a structure variable's block,
// the field's type in *type and the bytes left in the field from there in
// *room; -1 after the bounds fault. width: bytes the access needs.
int64_t FieldOffset(Fonction* f, const Variable& v, int record, int field, int sub, int64_t width, int* type,
                    int64_t* room) {
  const UDStructure* st = StructOf(f, v);
  if (!st || !Block(v)) {
    PTRFAULT();
    return -1;
  }
  int records = v.init_len > 0 ? v.init_len : 1;
  if (record < 0 || record >= records || field < 0 || field >= st->nfields || sub < 0) {
    SEGFAULT();
    return -1;
  }
  *type = st->types[field];
  int64_t word = int64_t(record) * (st->size / 4) + st->offsets[field];
  int64_t at = *type == VAR_STRING ? 4 * word + sub : 4 * (word + sub);
  int64_t field_end = 4 * word + FieldBytes(f, *st, field);
  // A copy of several floats may run on into the following fields of the record.
  int64_t limit = width > 4 ? 4 * (int64_t(record) + 1) * (st->size / 4) : field_end;
  if (limit > v.size) limit = v.size;
  if (at + width > limit) {
    SEGFAULT();
    return -1;
  }
  *room = limit - at;
  return at;
}

// The int or float cell an int or float store reaches; false when the
// operand names nothing that holds one (after a fault, or silently).
struct Cell {
  int32_t* i = nullptr;
  float* x = nullptr;
  unsigned char* byte = nullptr;
};

bool Locate(Fonction* f, const Named& r, Cell* c) {
  if (r.letter == 'T') {
    const int count = ApiCount(f->api);
    if (r.number >= count) return false;
    const TranslationVars& e = f->api[r.number];
    if (r.indexed && r.index < 0) {
      SEGFAULT();
      return false;
    }
    int k = r.indexed ? r.index : 0;
    bool ints = r.indexed ? e.kind == TR_ARRAY_CONSTANT : e.kind == TR_INT_CONSTANT;
    if (ints) c->i = e.int_ptr ? e.int_ptr + k : nullptr;
    else c->x = e.float_ptr ? e.float_ptr + k : nullptr;
    return c->i || c->x;
  }
  if (r.letter == 'C') {
    if (r.number < 0 || r.number >= f->nclasses || !f->classes) return false;
    if (f->classes[r.number].id == 1) c->i = f->class_values ? &f->class_values[r.number] : nullptr;
    else c->x = f->class_current ? reinterpret_cast<float*>(&f->class_current[r.number]) : nullptr;
    return c->i || c->x;
  }
  if (!r.var) return false;
  Variable& v = *r.var;
  if (v.type == VAR_STRUCT) {
    int type = 0;
    int64_t room = 0;
    int64_t at = FieldOffset(f, v, r.indexed ? r.index : 0, r.field < 0 ? 0 : r.field, r.sub, 1, &type, &room);
    if (at < 0) return false;
    char* p = Block(v) + at;
    if (type == VAR_STRING) {
      c->byte = reinterpret_cast<unsigned char*>(p);
      return true;
    }
    if ((type == VAR_INT || type == VAR_INT_ARRAY || type == VAR_FLOAT || type == VAR_FLOAT_ARRAY) && room < 4) {
      SEGFAULT();
      return false;
    }
    if (type == VAR_INT || type == VAR_INT_ARRAY) c->i = reinterpret_cast<int32_t*>(p);
    else if (type == VAR_FLOAT || type == VAR_FLOAT_ARRAY) c->x = reinterpret_cast<float*>(p);
    return c->i || c->x;
  }
  if (!r.indexed) {
    if (v.type == VAR_INT) c->i = &v.ival;
    else if (v.type == VAR_FLOAT) c->x = &v.fval;
    return c->i || c->x;
  }
  int64_t elements = int64_t(v.size) * (v.dim2 > 0 ? v.dim2 : 1);
  if (v.type == VAR_INT_ARRAY || v.type == VAR_FLOAT_ARRAY) {
    if (!(v.type == VAR_INT_ARRAY ? (void*)v.idata : (void*)v.fdata)) {
      PTRFAULT();
      return false;
    }
    if (r.index < 0 || r.index >= elements) {
      SEGFAULT();
      return false;
    }
    if (v.type == VAR_INT_ARRAY) c->i = &v.idata[r.index];
    else c->x = &v.fdata[r.index];
    return true;
  }
  if (v.type != VAR_STRING) return false;
  if (!v.text) {
    PTRFAULT();
    return false;
  }
  int capacity = v.size > 0 ? v.size : int(strlen(v.text)) + 1;
  if (r.index < 0 || r.index >= capacity) {
    SEGFAULT();
    return false;
  }
  c->byte = reinterpret_cast<unsigned char*>(&v.text[r.index]);
  return true;
}

void Store(Fonction* f, const char* text, bool is_int, int d, float x) {
  Named r;
  Cell c;
  if (!text || !Parse(f, text, 0, int(strlen(text)), &r) || !Locate(f, r, &c)) return;
  if (c.i) {
    int32_t v = is_int ? d : ScriptFloatToInt(x);
    memcpy(c.i, &v, 4);
  } else if (c.x) {
    float v = is_int ? float(d) : x;
    memcpy(c.x, &v, 4);
  } else if (c.byte) {
    *c.byte = (unsigned char)(is_int ? d : ScriptFloatToInt(x));
  }
}

// The first of count floats of a structure operand, or null (nothing to copy).
float* Floats(Fonction* f, const char* text, int count) {
  Named r;
  if (!text || count <= 0 || !Parse(f, text, 0, int(strlen(text)), &r) || r.letter == 'T' || r.letter == 'C' ||
      !r.var || r.var->type != VAR_STRUCT)
    return nullptr;
  int type = 0;
  int64_t room = 0;
  int64_t at = FieldOffset(f, *r.var, r.indexed ? r.index : 0, r.field < 0 ? 0 : r.field, r.sub, 4 * int64_t(count),
                           &type, &room);
  return at < 0 ? nullptr : reinterpret_cast<float*>(Block(*r.var) + at);
}

}  // namespace

void Fonction::AffectationInt(const char* text, int value) { Store(this, text, true, value, 0.0f); }

void Fonction::AffectationFloat(const char* text, float value) { Store(this, text, false, 0, value); }

void Fonction::AffectationFloats(const char* text, const float* values, int count) {
  if (!values) return;
  if (float* at = Floats(this, text, count)) memmove(at, values, size_t(count) * sizeof(float));
}

void Fonction::VariableFloatsRead(const char* text, float* out, int count) {
  if (!out) return;
  if (const float* at = Floats(this, text, count)) memmove(out, at, size_t(count) * sizeof(float));
}

char* Fonction::IfStructureChar(const char* text, int start, int length, int* capacity) {
  if (capacity) *capacity = 0;
  if (!text || start < 0 || length < 2) return nullptr;
  Variable* v = Table(this, text[start], (unsigned char)text[start + 1] - 128);
  if (!v || v->type != VAR_STRUCT) return nullptr;
  int end = start + length;
  int record = 0, p = start + 2;
  if (p + 1 < end && text[p] == ':' && text[p + 1] == '(') {
    int close = TopClosing(text, p + 1, end);
    if (close < 0) return nullptr;
    record = IntRecursEvalueSymbolicExpression(text, p + 1, close - p);
    p = close + 1;
  }
  // The field marker: a "~" with a high field byte first, else an at sign.
  int field = -1;
  for (int i = p; i + 1 < end && field < 0; i++)
    if (text[i] == '~' && ((unsigned char)text[i + 1] & 0x80)) field = (unsigned char)text[i + 1] - 128;
  for (int i = p; i + 1 < end && field < 0; i++)
    if (text[i] == '@') field = (unsigned char)text[i + 1];
  if (field < 0 || record < 0) return nullptr;
  int type = 0;
  int64_t room = 0;
  int64_t at = FieldOffset(this, *v, record, field, 0, 1, &type, &room);
  if (at < 0) return nullptr;
  if (capacity) *capacity = int(room);
  return Block(*v) + at;
}

Variable* Fonction::NamedVariable(char letter, int number) {
  if (number < 0) return nullptr;
  if (letter == 'V') return vars && number < nvars ? &vars[number] : nullptr;
  if (letter == 'G') return globals && number < nglobals ? &globals[number] : nullptr;
  if (letter == 'P') return number < nparams && number < MAX_PARAMETERS ? &params[number] : nullptr;
  return nullptr;
}

char* Fonction::CharPtr(const char* text, int* capacity) {
  if (capacity) *capacity = 0;
  if (!text || !text[0] || !text[1]) return nullptr;
  char c = text[0];
  if (c != 'V' && c != 'P' && c != 'G') return nullptr;
  Variable* v = Table(this, c, (unsigned char)text[1] - 128);
  if (!v) return nullptr;
  if (v->type == VAR_STRING) {
    if (!v->text) return nullptr;
    if (capacity) *capacity = v->size > 0 ? v->size : int(strlen(v->text)) + 1;
    return v->text;
  }
  return IfStructureChar(text, 0, int(strlen(text)), capacity);
}

bool Fonction::TypeVariableChar2(const char* var_name) {
  if (!var_name) return false;
  int l = QuelleVariable(var_name);
  if (l >= 0 && vars[l].type == VAR_STRING) return true;
  int p = QuelParametre(var_name);
  if (p >= 0 && params[p].type == VAR_STRING) return true;
  int g = QuelleVariableGlobale(var_name);
  return g >= 0 && globals[g].type == VAR_STRING;
}
