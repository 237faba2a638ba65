// Macros and shader functions: reading [MACROS], [FUNCTIONS] and [PSFUNCTIONS] into
// Macro records, expanding a macro call, compiling a function for the target, and
// binding the arguments of a call (moves into registers, or a rewritten list).
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strcmp(), strstr(), memcpy()

#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

// Copies n characters of src into dst of size bytes; 0 when they do not fit.
int CopyN(char* dst, size_t size, const char* src, size_t n) {
  if (n >= size) return 0;
  memcpy(dst, src, n);
  dst[n] = 0;
  return 1;
}

// Body text with every ";" turned into a new line.
int CopyBody(char* dst, size_t size, const char* src, size_t n) {
  if (!CopyN(dst, size, src, n)) return 0;
  for (char* c = dst; *c; ++c)
    if (*c == ';') *c = '\n';
  return 1;
}

unsigned StartName(const char* t) {
  static const struct {
    const char* word;
    unsigned skip;
  } prefixes[] = {{"iovec2", 6},    {"iovec3", 6},    {"iovec4", 6},    {"iovector2", 9}, {"iovector3", 9},
                  {"iovector4", 9}, {"iofloat2", 8},  {"iofloat3", 8},  {"iofloat4", 8},  {"iofloat", 7},
                  {"vec2", 4},      {"vec3", 4},      {"vec4", 4},      {"vector2", 7},   {"vector3", 7},
                  {"vector4", 7},   {"float2", 6},    {"float3", 6},    {"float4", 6},    {"float", 5}};
  for (const auto& p : prefixes)
    if (strstr(t, p.word)) return p.skip;
  return 0;
}

void CnvRet(Macro* f, const char* head) {
  static const struct {
    const char* word;
    int width;
  } words[] = {{"float", 1}, {"vector2", 2}, {"vector3", 3}, {"float2", 2},
               {"float3", 3}, {"float4", 4},  {"vec2", 2},    {"vec3", 3}};
  f->return_width = 4;
  for (const auto& w : words)
    if (strstr(head, w.word)) f->return_width = w.width;
  unsigned skip = StartName(head);
  str_copy(f->name, sizeof f->name, strlen(head) >= skip ? head + skip : "");
}

// The parameter kinds and names; 0 when there are more than four parameters.
int CnvDef(Macro* f, const char* params) {
  static const struct {
    const char* word;
    int kind;
  } words[] = {{"float", 1},     {"vector2", 2},   {"vector3", 3},   {"vector4", 4},   {"float2", 2},
               {"float3", 3},    {"float4", 4},    {"vec2", 2},      {"vec3", 3},      {"vec4", 4},
               {"iofloat", 5},   {"iofloat2", 6},  {"iofloat3", 7},  {"iofloat4", 8},  {"iovector2", 6},
               {"iovector3", 7}, {"iovector4", 8}, {"iovec2", 6},    {"iovec3", 7},    {"iovec4", 8}};
  char names[1024] = "";
  size_t used = 0;
  const char* p = params;
  int i = 0;
  while (*p) {
    const char* comma = strchr(p, ',');
    size_t n = comma ? static_cast<size_t>(comma - p) : strlen(p);
    if (i >= CVertexProgram::MAX_PARAMETERS) return 0;
    char one[257];
    if (n > 256) return 0;
    memcpy(one, p, n);
    one[n] = 0;
    for (const auto& w : words)
      if (strstr(one, w.word)) f->param_kinds[i] = w.kind;
    unsigned skip = StartName(one);
    const char* name = strlen(one) >= skip ? one + skip : "";
    int k = snprintf(names + used, sizeof names - used, used ? ",%s" : "%s", name);
    if (k < 0 || used + static_cast<size_t>(k) >= sizeof names) return 0;
    used += static_cast<size_t>(k);
    ++i;
    if (!comma) break;
    p = comma + 1;
  }
  str_copy(f->params, sizeof f->params, names);
  return 1;
}

// The next argument at parenthesis depth 0 from *p into out; 0 when none is left.
int NextArgument(const char** p, char* out, size_t size) {
  if (!*p || !**p) return 0;
  int depth = 0;
  const char* e = *p;
  while (*e && !(*e == ',' && depth == 0)) {
    if (*e == '(') ++depth;
    if (*e == ')') --depth;
    ++e;
  }
  if (!CopyN(out, size, *p, static_cast<size_t>(e - *p))) out[0] = 0;
  *p = *e ? e + 1 : e;
  return 1;
}

bool IsControl(const char* s) {
  static const char* const words[] = {"break", "continue", "discard", "#endif", "#else", "#if(",
                                      "if(",   "endrep",   "rep",     "endwhile", "while"};
  for (const char* w : words)
    if (strstr(s, w)) return true;
  return false;
}

const char* TypeName(int kind, bool model3) {
  static const char* const hl[] = {"float4", "float", "float2", "float3", "float4"};
  static const char* const gl[] = {"vec4", "float", "vec2", "vec3", "vec4"};
  int k = kind >= 5 && kind <= 8 ? kind - 4 : kind;
  if (k < 1 || k > 4) k = 4;
  return model3 ? hl[k] : gl[k];
}

}  // namespace

void CVertexProgram::Translate_Macros(const char* source) {
  int level = 0;
  const char* head = source;
  const char* body = nullptr;
  for (const char* c = source; *c; ++c) {
    if (*c == '{') {
      if (level++ == 0) {
        Macro m;
        memset(&m, 0, sizeof m);
        const char* open = static_cast<const char*>(memchr(head, '(', static_cast<size_t>(c - head)));
        const char* close = open ? static_cast<const char*>(memchr(open, ')', static_cast<size_t>(c - open))) : nullptr;
        if (!open || !close) {
          fail("macro head without parameters");
          str_copy(statement, sizeof statement, head);
          return;
        }
        if (!CopyN(m.name, sizeof m.name, head, static_cast<size_t>(open - head)) ||
            !CopyN(m.params, sizeof m.params, open + 1, static_cast<size_t>(close - open - 1))) {
          fail("macro too long");
          return;
        }
        macros.Add(m);
        body = c + 1;
      }
    } else if (*c == '}' && level > 0) {
      if (--level == 0) {
        Macro* m = macros.Last ? &macros.Last->data : nullptr;
        if (!m || !CopyBody(m->body, sizeof m->body, body, static_cast<size_t>(c - body))) {
          fail("macro too long");
          return;
        }
        head = c + 1;
        if (*head == ';') ++head;
      }
    }
  }
}

const char* CVertexProgram::compile_macro(Macro* macro, const char* args, CList<Code>* list) {
  close_temp_register();
  macro_temp_base = temp_mark;
  current_list = list;
  in_macro = 1;
  unsigned char was_in_function = in_function;
  in_function = 1;
  char statement_text[STATEMENT_SIZE];
  // Names assigned in the body exist before any statement compiles; binding them and
  // the parameter reads nothing.
  unsigned char reading = expression_mode;
  expression_mode = 0;
  for (const char* p = macro->body; *p;) {
    const char* nl = strchr(p, '\n');
    size_t n = nl ? static_cast<size_t>(nl - p) : strlen(p);
    if (CopyN(statement_text, sizeof statement_text, p, n)) {
      if (char* eq = strchr(statement_text, '=')) {
        *eq = 0;
        var(statement_text, 0);
      }
    } else {
      fail_too_long(p, n);
    }
    p += n + (nl ? 1 : 0);
  }
  const char* parameter = var(macro->params, 0);
  expression_mode = reading;
  const char* argument = var(args, 0);
  if (macro->params[0] || args[0]) {
    if (high_level()) emit(list, "%s = %s", parameter, argument);
    else if (target == 2) emulate(EMU_MOV, parameter, argument, "");
    else emit(list, "%s %s,%s", Inst[I_MOV][target == 1 ? 1 : 0], parameter, argument);
    // The move assigns the parameter: the body may read it.
    if (isdefined(macro->params) < 0) registerdefine(macro->params);
  }
  const char* result = "";
  for (const char* p = macro->body; *p;) {
    const char* nl = strchr(p, '\n');
    size_t n = nl ? static_cast<size_t>(nl - p) : strlen(p);
    if (CopyN(statement_text, sizeof statement_text, p, n) && statement_text[0]) {
      if (strchr(statement_text, '=')) compile_code(statement_text, list, 0);
      else result = var(statement_text, 0);
    }
    p += n + (nl ? 1 : 0);
  }
  // A body without a result statement gives no value to read.
  if (!result[0]) fail("macro without result");
  close_temp_register();
  in_macro = 0;
  in_function = was_in_function;
  if (!was_in_function) ps_variables.Free();
  temp_mark = macro_temp_base;
  return result;
}

namespace {

void ParseFunctions(CVertexProgram* vp, const char* source, GrowTable<Macro, CVertexProgram::MAX_FUNCTIONS>* table,
                    int* count) {
  int level = 0;
  const char* head = source;
  const char* body = nullptr;
  Macro* f = nullptr;
  for (const char* c = source; *c; ++c) {
    if (*c == '{') {
      if (level++ == 0) {
        if (*count >= CVertexProgram::MAX_FUNCTIONS) {
          vp->fail("too many functions");
          return;
        }
        f = table->At(*count);
        if (!f) {
          vp->fail("out of memory");
          return;
        }
        ++*count;
        memset(f, 0, sizeof *f);
        size_t n = static_cast<size_t>(c - head);
        if (!CopyN(f->head, sizeof f->head, head, n)) {
          vp->fail("function head too long");
          return;
        }
        char* open = strchr(f->head, '(');
        char* close = open ? strchr(open, ')') : nullptr;
        char ret[1024];
        str_copy(ret, sizeof ret, f->head);
        if (open) ret[open - f->head] = 0;
        CnvRet(f, ret);
        char params[1024] = "";
        if (open) CopyN(params, sizeof params, open + 1, close ? static_cast<size_t>(close - open - 1) : strlen(open + 1));
        if (!CnvDef(f, params)) {
          vp->parameters_error = 1;
          snprintf(vp->error_detail, sizeof vp->error_detail, "too many parameters : \"%.400s\"", f->name);
          return;
        }
        body = c + 1;
      }
    } else if (*c == '}' && level > 0) {
      if (--level == 0) {
        if (!CopyBody(f->body, sizeof f->body, body, static_cast<size_t>(c - body))) {
          vp->fail("function too long");
          return;
        }
        head = c + 1;
        if (*head) ++head;
        if (!*head) break;
        c = head - 1;
      }
    }
  }
}

}  // namespace

void CVertexProgram::parse_script_vs_functions(const char* source) {
  ParseFunctions(this, source, &vs_functions, &vs_function_count);
}

void CVertexProgram::parse_script_ps_functions(const char* source) {
  ParseFunctions(this, source, &ps_functions, &ps_function_count);
}

int CVertexProgram::vsfnnum(const char* call) {
  const char* open = strchr(call, '(');
  if (!open) return -1;
  size_t n = static_cast<size_t>(open - call);
  for (int i = 0; i < CALLABLE_FUNCTIONS; ++i)
    if (vs_functions[i].name[0] && strlen(vs_functions[i].name) == n && !strncmp(vs_functions[i].name, call, n))
      return i;
  return -1;
}

int CVertexProgram::psfnnum(const char* call) {
  const char* open = strchr(call, '(');
  if (!open) return -1;
  size_t n = static_cast<size_t>(open - call);
  for (int i = 0; i < CALLABLE_FUNCTIONS; ++i)
    if (ps_functions[i].name[0] && strlen(ps_functions[i].name) == n && !strncmp(ps_functions[i].name, call, n))
      return i;
  return -1;
}

void CVertexProgram::affectparameters(const char* call, Macro* function, CList<Code>* list) {
  const char* open = strchr(call, '(');
  if (!open) return;
  char args[512];
  const char* close = strchr(open + 1, ')');
  if (!CopyN(args, sizeof args, open + 1, close ? static_cast<size_t>(close - open - 1) : strlen(open + 1))) {
    fail(TOO_LONG_DETAIL);
    return;
  }
  bool dotted = strchr(args, '.') != nullptr;
  const char* pp = function->params;
  const char* ap = args;
  char name[512], argument[512];
  for (int i = 0; i < MAX_PARAMETERS && NextArgument(&pp, name, sizeof name); ++i) {
    if (!NextArgument(&ap, argument, sizeof argument)) break;
    int r = new_temp_register();
    function->param_registers[i] = r;
    char reg[16];
    snprintf(reg, sizeof reg, "r%d", r);
    const char* v = var(argument, 0);
    if (!strcmp(v, reg)) continue;
    static const char* const plain[] = {"", "mov %s.xyzw,%s", "mov %s.xy,%s", "mov %s.xyz,%s", "mov %s,%s"};
    static const char* const widened[] = {"", "mov %s.xyzw,%s.x", "mov %s.xy,%s.xy", "mov %s.xyz,%s.xyz", "mov %s,%s"};
    int kind = function->param_kinds[i];
    if (kind >= 1 && kind <= 4) emit(list, dotted ? plain[kind] : widened[kind], reg, v);
  }
}

// args is a buffer of 512 characters; the joined operand texts replace it.
void CVertexProgram::modifiersfn(Macro* function, char* args, CList<Code>* list) {
  char joined[512] = "";
  size_t used = 0;
  const char* pp = function->params;
  char copy[512];
  str_copy(copy, sizeof copy, args);
  const char* ap = copy;
  char name[512], argument[512];
  unsigned char noted = expression_mode;
  while (NextArgument(&pp, name, sizeof name)) {
    if (!NextArgument(&ap, argument, sizeof argument)) {
      snprintf(error_detail, sizeof error_detail, "forgetten : \"%.400s\"", name);
      parameters_error = 1;
      expression_mode = noted;
      return;
    }
    expression_mode = 1;
    const char* text;
    if (str_simple(argument)) {
      if (isdefined(argument) < 0) {
        snprintf(error_detail, sizeof error_detail, "unknown : \"%.400s\"", argument);
        parameters_error = 1;
        expression_mode = noted;
        return;
      }
      text = var(argument, 0);
    } else {
      char* slot = newString();
      put(slot, STRING_SLOT_SIZE, "r%d", new_temp_register());
      text = compile(argument, slot, list);
    }
    int k = snprintf(joined + used, sizeof joined - used, used ? ",%s" : "%s", text);
    if (k < 0 || used + static_cast<size_t>(k) >= sizeof joined) {
      fail(TOO_LONG_DETAIL);
      break;
    }
    used += static_cast<size_t>(k);
  }
  expression_mode = noted;
  str_copy(args, 512, joined);
}

const char* CVertexProgram::compile_function(Macro* function, CList<Code>* list) {
  local_name_count = 0;
  declared_name_count = 0;
  memset(parameter_names, 0, sizeof parameter_names);
  for (int i = 0; i < MAX_PARAMETERS; ++i) param_kinds[i] = function->param_kinds[i];
  loop_depth = 0;
  outputs2_active = 0;
  int balance = 0;
  char statement_text[STATEMENT_SIZE];
  bool hl_target = target == 0 && model3;
  CList<Code> local;
  CList<Code>* out = hl_target ? list : &local;

  if (hl_target) {
    outputs2_active = 1;
    memset(register_used, 0, sizeof register_used);
    memset(temp_used, 0, sizeof temp_used);
    memset(register_touched, 0, sizeof register_touched);
  } else {
    nstrings = 0;
    temp_mark = macro_temp_base = temp_base;
    memset(register_used, 0, sizeof register_used);
    memset(temp_used, 0, sizeof temp_used);
    memset(register_touched, 0, sizeof register_touched);
  }
  current_list = out;
  in_function = 1;
  auto each_statement = [&](auto&& action) {
    for (const char* p = function->body; *p;) {
      const char* nl = strchr(p, '\n');
      size_t n = nl ? static_cast<size_t>(nl - p) : strlen(p);
      if (!CopyN(statement_text, sizeof statement_text, p, n)) {
        fail_too_long(p, n);
        return;
      }
      action();
      p += n + (nl ? 1 : 0);
    }
  };
  char head[1024];
  static const char* const hl_ret[] = {"float4", "float", "float2", "float3", "float4"};
  static const char* const gl_ret[] = {"vec4", "float", "vec2", "vec3", "vec4"};
  int w = function->return_width >= 1 && function->return_width <= 4 ? function->return_width : 4;
  snprintf(head, sizeof head, "%s %.1000s", hl_target ? hl_ret[w] : gl_ret[w], function->name);
  in_macro = 0;
  const char* pp = function->params;
  char name[512];
  int i = 0;
  for (; i < MAX_PARAMETERS && NextArgument(&pp, name, sizeof name); ++i) {
    int kind = function->param_kinds[i];
    declared_param_kinds[i] = static_cast<unsigned>(kind);
    char operand_text[64];
    if (target == 0 && !model3) {
      int r = function->param_registers[i];
      if (r < 0 || r >= MAX_REGISTERS) r = 0;
      snprintf(operand_text, sizeof operand_text, "r%d", r);
      temp_used[r] = 666;
    } else {
      str_copy(operand_text, sizeof operand_text, name);
    }
    char grown[1024];
    bool inout = kind >= 5 && kind <= 8;
    int k = snprintf(grown, sizeof grown, "%s%s%s%s %s", head, i ? "," : "(", inout ? "inout " : "",
                     TypeName(kind, hl_target), name);
    if (k < 0 || k >= static_cast<int>(sizeof grown)) fail("function head too long");
    str_copy(head, sizeof head, grown);
    ShaderVar* v = variables.InsertLast();
    v->kind = 2;
    str_copy(v->name, sizeof v->name, hl_target ? name : operand_text);
    str_copy(v->value, sizeof v->value, name);
    str_copy(v->text, sizeof v->text, function->head);
    v->is_parameter = 1;
    str_copy(parameter_names[i], sizeof parameter_names[i], operand_text);
  }
  if (NextArgument(&pp, name, sizeof name)) {
    parameters_error = 1;
    snprintf(error_detail, sizeof error_detail, "too many parameters : \"%.400s\"", function->name);
  }
  size_t hn = strlen(head);
  if (hn + 3 < sizeof head) memcpy(head + hn, i ? ")" : "()", i ? 2 : 3);
  str_copy(function_head, sizeof function_head, head);
  // The parameters are bound before the first sweep, so that a body assigning one
  // (an inout parameter) writes the parameter itself.
  if (hl_target || target == 1) {
    each_statement([&] {
      nstrings = 0;
      if (statement_text[0]) compile_init_variables(statement_text, out);
    });
  }
  if (!hl_target && target == 1) semicolons = 1;
  if_depth = 0;

  each_statement([&] {
    nstrings = 0;
    if (!statement_text[0]) return;
    if (!syntax_error && !statement_error && !undefined_error) str_copy(statement, sizeof statement, statement_text);
    bool control = IsControl(statement_text);
    if (!strchr(statement_text, '=') && !control) {
      if (target != 0 || hl_target) {
        int dots = 0;
        for (const char* c = statement_text; *c; ++c) dots += *c == '.';
        if (strpbrk(statement_text, "+-/*()") || dots > 1) syntax_error = 1;
        expression_mode = 1;
        const char* v = var(statement_text, 0);
        expression_mode = 0;
        emit(out, "return %s", v);
        if (!hl_target) {
          semicolons = 0;
          emit(out, "}");
        }
      } else {
        const char* v = var(statement_text, 0);
        if (strcmp(v, "r11")) emit(out, "mov r11,%s", v);
      }
      return;
    }
    if (strstr(statement_text, "endrep") || strstr(statement_text, "endwhile")) --balance;
    else if (strstr(statement_text, "rep") || strstr(statement_text, "while")) {
      ++balance;
      if (!hl_target) str_copy(loop_error_text, sizeof loop_error_text, statement_text);
    }
    compile_code(statement_text, out, 0);
    close_temp_register();
  });

  if (!hl_target && target == 1) {
    emit_raw(list, "%s", head);
    emit_raw(list, "{");
    for (int r = 0; r < MAX_REGISTERS; ++r)
      if (register_touched[r]) emit_raw(list, "vec4 r%d;", r);
    emit_raw(list, "%s", "");
    for (CElement<Code>* e = local.First; e; e = e->next) list->Add(e->data);
  }
  local.Free();
  in_macro = 0;
  in_function = 0;
  ps_variables.Free();
  temp_base = temp_mark = macro_temp_base;
  close_temp_register();
  for (int r = 0; r < MAX_REGISTERS; ++r)
    if (temp_used[r] == 666) temp_used[r] = 0;
  outputs2_active = 0;
  memset(parameter_names, 0, sizeof parameter_names);
  if (balance > 0) loop_error = 1;
  if (!hl_target) semicolons = 0;
  current_list = list;
  return hl_target ? function->name : "r11";
}
