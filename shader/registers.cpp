// Register allocation (temporaries, held registers and their marks) and the name
// tables of the compiler: vertex and pixel constants, pixel vectors, inputs and
// outputs with the target name maps, and the bindings of register texts.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strcmp(), strlen(), strchr(), memcpy()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

char* Copy(const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s);
  char* c = static_cast<char*>(malloc(n + 1));
  if (c) memcpy(c, s, n + 1);
  return c;
}

bool Same(const char* a, const char* b) { return a && b && !strcmp(a, b); }

// Replaces the owned text of entry i with a copy of s; 0 without memory.
int SetText(GrowTable<char*, CVertexProgram::MAX_CONSTANTS>* table, int i, const char* s) {
  char** slot = table->At(i);
  char* copy = Copy(s);
  if (!slot || (s && !copy)) {
    free(copy);
    return 0;
  }
  free(*slot);
  *slot = copy;
  return 1;
}

template <class T>
int SetValue(GrowTable<T, CVertexProgram::MAX_CONSTANTS>* table, int i, T value) {
  T* slot = table->At(i);
  if (!slot) return 0;
  *slot = value;
  return 1;
}

}  // namespace

// Temporaries the target can name: r0 to r11, up to r16 with pixel_model, up to r31
// with model3; the emulator holds twelve.
int CVertexProgram::register_limit() const {
  if (target == 2) return 12;
  if (model3) return 32;
  if (pixel_model) return 17;
  return 12;
}

int CVertexProgram::new_temp_register() {
  int limit = register_limit();
  for (int i = 0; i < limit; ++i) {
    if (!register_used[i] && !temp_used[i]) {
      temp_used[i] = 1;
      register_touched[i] = 1;
      return i;
    }
  }
  // Nothing is marked; the statement fails and r0 stands in for the missing register.
  fail("too many registers");
  return 0;
}

void CVertexProgram::close_temp_register() {
  temp_mark = temp_base;
  for (int i = 0; i < MAX_REGISTERS; ++i)
    if (temp_used[i] == 1) temp_used[i] = 0;
}

void CVertexProgram::close_temp_register(int n) {
  temp_mark = n;
  for (int i = n < 0 ? 0 : n; i < MAX_REGISTERS; ++i)
    if (temp_used[i] == 1) temp_used[i] = 0;
}

void CVertexProgram::clear_registers() {
  variables.Free();
  temp_base = 0;
  for (int i = 0; i < MAX_REGISTERS; ++i) register_used[i] = temp_used[i] = 0;
}

int CVertexProgram::new_register() {
  int limit = register_limit();
  for (int i = 0; i < limit; ++i) {
    if (!register_used[i] && temp_used[i] != 666) {
      register_used[i] = 1;
      register_touched[i] = 1;
      return i;
    }
  }
  return -1;
}

void CVertexProgram::set_register(int n, const char* name) {
  if (n < 0 || n >= MAX_REGISTERS) return;
  free(register_names[n]);
  register_names[n] = Copy(name);
}

int CVertexProgram::new_constant(const char* name, int type) {
  int size = type >= 0 && type < 4 ? LENGTH_VAR[type] : 0;
  if (constant_count < 0 || constant_count + (size ? size : 1) > MAX_CONSTANTS) {
    fail("too many constants");
    return constant_count;
  }
  if (!SetText(&constant_names, constant_count, name) || !SetValue(&constant_kinds, constant_count, type)) {
    fail("out of memory");
    return constant_count;
  }
  constant_count += size;
  return constant_count;
}

int CVertexProgram::new_constant(const char* name, int type, int count) {
  int size = type >= 0 && type < 4 ? LENGTH_VAR[type] : 0;
  if (count < 0 || constant_count < 0 || count > MAX_CONSTANTS ||
      constant_count + count * size > MAX_CONSTANTS || constant_count >= MAX_CONSTANTS) {
    fail("too many constants");
    return type;
  }
  if (!SetText(&constant_names, constant_count, name) ||
      !SetValue(&constant_kinds, constant_count, type + count * 65536)) {
    fail("out of memory");
    return type;
  }
  constant_count += count * size;
  return type;
}

// The size kept in found_size covers a whole array (its count times the registers
// of its kind), so that constant_end lies past the last register of the array.
char* CVertexProgram::is_constant(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i) {
    if (Same(constant_names[i], name)) {
      int kind = constant_kinds[i];
      int count = (kind >> 16) ? (kind >> 16) : 1;
      int type = kind & 0xffff;
      found_index = i;
      found_size = count * LENGTH_VAR[type < 4 ? type : 0];
      return constant_names[i];
    }
  }
  return nullptr;
}

int CVertexProgram::set_translate_constant(const char* name, const char* value) {
  if (is_constant(name) && !SetText(&constant_texts, found_index, value)) fail("out of memory");
  return found_index;
}

int CVertexProgram::new_constant_register() {
  constant_end = found_index + found_size;
  return found_index;
}

int CVertexProgram::new_ps_constant(const char* name) {
  if (ps_constant_count < 0 || ps_constant_count >= MAX_CONSTANTS) {
    fail("too many constants");
    return ps_constant_count;
  }
  if (!SetText(&ps_constant_names, ps_constant_count, name) ||
      !SetValue(&ps_constant_kinds, ps_constant_count, static_cast<unsigned char>(1))) {
    fail("out of memory");
    return ps_constant_count;
  }
  return ++ps_constant_count;
}

int CVertexProgram::new_ps_matrix(const char* name) {
  int n = new_ps_constant(name);
  if (n > 0 && n <= MAX_CONSTANTS && ps_constant_names[n - 1] && Same(ps_constant_names[n - 1], name))
    if (unsigned char* kind = ps_constant_kinds.At(n - 1)) *kind = 4;
  return n;
}

// The last pixel constant of that name; found_size is what one use of it takes.
char* CVertexProgram::find_ps_constant(const char* name, int size) {
  char* found = nullptr;
  for (int i = 0; i < ps_constant_count && i < MAX_CONSTANTS; ++i) {
    if (Same(ps_constant_names[i], name)) {
      found_index = i;
      found_size = size;
      found = ps_constant_names[i];
    }
  }
  return found;
}

char* CVertexProgram::is_ps_constant(const char* name) { return find_ps_constant(name, 1); }

char* CVertexProgram::is_ps_matrix(const char* name) { return find_ps_constant(name, 4); }

int CVertexProgram::set_translate_ps_constant(const char* name, const char* value) {
  if (ps_constant_count > 0 && is_ps_constant(name)) {
    if (!SetText(&ps_constant_texts, found_index, value)) fail("out of memory");
  }
  return found_index;
}

int CVertexProgram::set_translate_ps_matrix(const char* name, const char* value) {
  if (ps_constant_count > 0 && is_ps_matrix(name)) {
    if (!SetText(&ps_constant_texts, found_index, value)) fail("out of memory");
  }
  return found_index;
}

int CVertexProgram::new_ps_constant_register() {
  ps_constant_end = found_index + 1;
  return found_index;
}

int CVertexProgram::new_psvector(const char* name) {
  if (ps_vector_count < 0 || ps_vector_count >= MAX_CONSTANTS) {
    fail("too many constants");
    return -1;
  }
  if (!SetText(&ps_vector_names, ps_vector_count, name)) {
    fail("out of memory");
    return -1;
  }
  return ps_vector_count++;
}

int CVertexProgram::is_psvector(const char* name) {
  for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
    if (Same(ps_vector_names[i], name)) return i;
  return -1;
}

int CVertexProgram::name_map_add(NamePair* map, int* count, const char* name, const char* value) {
  if (*count < 0 || *count >= MAX_IO) {
    fail("too many inputs or outputs");
    return -1;
  }
  NamePair& e = map[*count];
  free(e.name);
  free(e.text);
  e.name = Copy(name);
  e.text = Copy(value);
  return static_cast<int>(sizeof(NamePair)) * (*count)++;
}

int CVertexProgram::new_input_register(const char* name, const char* value) {
  return name_map_add(inputs, &input_count, name, value);
}
int CVertexProgram::new_output_register(const char* name, const char* value) {
  return name_map_add(outputs, &output_count, name, value);
}
int CVertexProgram::new_output2_register(const char* name, const char* value) {
  return name_map_add(outputs2, &output2_count, name, value);
}

NamePair* CVertexProgram::is_output(const char* name) {
  NamePair* found = nullptr;
  if (outputs2_active && model3) {
    for (int i = 0; i < output2_count && i < MAX_IO; ++i)
      if (Same(outputs2[i].name, name)) {
        output2_used = 1;
        found = &outputs2[i];
      }
    return found;
  }
  for (int i = 0; i < output_count && i < MAX_IO; ++i)
    if (Same(outputs[i].name, name)) found = &outputs[i];
  return found;
}

NamePair* CVertexProgram::is_input(const char* name) {
  NamePair* found = nullptr;
  for (int i = 0; i < input_count && i < MAX_IO; ++i)
    if (Same(inputs[i].name, name)) found = &inputs[i];
  return found;
}

int CVertexProgram::register_writeonly(const char* operand) {
  if (!operand) return 0;
  const char* rest = operand;
  if (rest[0] == '1' && rest[1] == '-') rest += 2;
  else if (rest[0] == '-') rest += 1;
  char name[512];
  if (!str_copy(name, sizeof name, rest)) return 0;
  char* dot = strchr(name, '.');
  if (dot && !strchr(name, '[')) *dot = 0;
  return is_output(name) ? 1 : 0;
}

ShaderVar* CVertexProgram::Translate(const char* value) {
  if (value && value[0] == 'r') return register_var;
  ShaderVar* found = nullptr;
  for (ShaderVar* v = variables.GetFirst(); v; v = variables.GetNext())
    if (value && !strcmp(v->value, value)) found = v;
  return found;
}

namespace {

// count numbered names ("Tex%d") bound to numbered registers ("t%d") by add.
void Numbered(CVertexProgram* p, int (CVertexProgram::*add)(const char*, const char*), const char* name,
              const char* reg, int count) {
  char a[32], b[32];
  for (int i = 0; i < count; ++i) {
    snprintf(a, sizeof a, name, i);
    snprintf(b, sizeof b, reg, i);
    (p->*add)(a, b);
  }
}

}  // namespace

void CVertexProgram::setIO(unsigned int word) {
  if (word & 0x1000000) {
    static const char* const outs[][2] = {{"oPos", "o.p0"}, {"oDiffuse", "o.v0"}, {"oSpecular", "o.v1"}};
    for (const auto& e : outs) new_output_register(e[0], e[1]);
    Numbered(this, &CVertexProgram::new_output_register, "oTexture%d", "o.t%d", 8);
    for (int set = 0; set < 2; ++set) {
      auto add = [&](const char* n, const char* v) {
        if (set == 0) new_output_register(n, v);
        else new_output2_register(n, v);
      };
      add("Position", "pixel.p0");
      add("Diffuse", "pixel.v0");
      add("Specular", "pixel.v1");
      Numbered(this, set == 0 ? &CVertexProgram::new_output_register : &CVertexProgram::new_output2_register, "Tex%d",
               "pixel.t%d", 8);
    }
    static const char* const ins[][2] = {{"iPos", "v0"},      {"iPos2", "v1"},     {"iWeights", "v1"},
                                         {"iWIndices", "v2"}, {"iNorm", "v3"},     {"iNorm2", "v4"},
                                         {"iDiffuse", "v5"},  {"iSpecular", "v6"}, {"iTexture0", "v7"},
                                         {"iTexture1", "v8"}, {"iTexture2", "v9"}, {"Address", "a0.x"}};
    for (const auto& e : ins) new_input_register(e[0], e[1]);
  } else if (word & 0x4002) {
    if (model3) {
      static const char* const outs[][2] = {{"oPos", "o.p0"}, {"oDiffuse", "o.v0"}, {"oSpecular", "o.v1"}};
      for (const auto& e : outs) new_output_register(e[0], e[1]);
      Numbered(this, &CVertexProgram::new_output_register, "oTexture%d", "o.t%d", 8);
      new_output_register("Position", "i.p0");
      new_output_register("Diffuse", "i.v0");
      new_output_register("Specular", "i.v1");
      Numbered(this, &CVertexProgram::new_output_register, "Tex%d", "i.t%d", 8);
      new_output2_register("Position", "ip0");
      new_output2_register("Diffuse", "iv0");
      new_output2_register("Specular", "iv1");
      Numbered(this, &CVertexProgram::new_output2_register, "Tex%d", "it%d", 8);
    } else {
      static const char* const outs[][2] = {{"oPos", "oPos"}, {"oDiffuse", "oD0"}, {"oSpecular", "oD1"}};
      for (const auto& e : outs) new_output_register(e[0], e[1]);
      Numbered(this, &CVertexProgram::new_output_register, "oTexture%d", "oT%d", 8);
      new_output_register("Diffuse", "v0");
      new_output_register("Specular", "v1");
      Numbered(this, &CVertexProgram::new_output_register, "Tex%d", "t%d", 8);
    }
    // The emulator reads every input by its fixed register; only Direct3D's level-2
    // declarations renumber them.
    if (!pixel_model || (word & 0x4000)) {
      static const char* const ins[][2] = {{"iPos", "v0"},      {"iPos2", "v1"},     {"iWeights", "v1"},
                                           {"iWIndices", "v2"}, {"iNorm", "v3"},     {"iNorm2", "v4"},
                                           {"iDiffuse", "v5"},  {"iSpecular", "v6"}, {"iTexture0", "v7"},
                                           {"iTexture1", "v8"}, {"iTexture2", "v9"}};
      for (const auto& e : ins) new_input_register(e[0], e[1]);
    }
    new_input_register("Address", "a0.x");
  } else if (word & 1) {
    if (pixel_model) {
      static const char* const ins[][2] = {
          {"iPos", "VertexPosition"},        {"iNorm", "VertexNormal"},   {"iPos2", "VertexPosition2"},
          {"iNorm2", "VertexNormal2"},       {"iDiffuse", "VertexColor"}, {"iSpecular", "VertexSecondaryColor"},
          {"iTexture0", "MultiTexCoord0"},   {"iTexture1", "MultiTexCoord1"},
          {"iTexture2", "MultiTexCoord2"},   {"iTexture3", "MultiTexCoord3"},
          {"iWeights", "Weights"},           {"iWIndices", "WIndices"},   {"Address", "A0.x"}};
      for (const auto& e : ins) new_input_register(e[0], e[1]);
      new_output_register("oPos", "gl_Position");
      new_output_register("oDiffuse", "gl_FrontColor");
      new_output_register("oSpecular", "gl_FrontSecondaryColor");
      Numbered(this, &CVertexProgram::new_output_register, "oTexture%d", "gl_TexCoord[%d]", 8);
      Numbered(this, &CVertexProgram::new_output_register, "Tex%d", "gl_TexCoord[%d]", 8);
      new_output_register("Diffuse", "gl_Color");
      new_output_register("Specular", "gl_SecondaryColor");
      new_output_register("Position", "gl_FragCoord");
      if (depth_output) new_output_register("Depth", "gl_FragDepth");
    } else {
      static const char* const ins[] = {"iPos",      "iNorm",     "iPos2",     "iNorm2",   "iDiffuse", "iSpecular",
                                        "iTexture0", "iTexture1", "iTexture2", "iWeights", "iWIndices"};
      for (const char* e : ins) new_input_register(e, e);
      new_input_register("Address", "A0.x");
      static const char* const outs[] = {"oPos", "oDiffuse", "oSpecular", "oTexture0", "oTexture1",
                                         "oTexture2", "oTexture3", "oTexture4"};
      for (const char* e : outs) new_output_register(e, e);
      Numbered(this, &CVertexProgram::new_output_register, "Tex%d", "fragment.texcoord[%d]", 5);
      new_output_register("Diffuse", "fragment.color");
      new_output_register("Specular", "fragment.color.secondary");
    }
  }
}
