// The shader compiler record CVertexProgram: the whole state of one effect's compilation
// (target, registers, name tables, macros and functions, code lists, render states,
// error flags) and the operations of the file reader, the statement compiler and the
// target writers that work on it, from the effect text to the finished pass texts.
#pragma once

#include "foundation/list.h"
#include "shader/growtable.h"
#include "render/vertexbuffer.h"  // Required for: Env
#include "shader/renderstate.h"   // Required for: vpRenderState

class CEmulatedVertexProgram;
struct ShaderSections;

// One generated line (255 characters and the terminator).
struct Code {
  char text[256];
};

// A name bound to its target text: a variable, a parameter or a binding of var.
struct ShaderVar {
  int kind;                    // 1 constant (or the register record), 2 local, 3 input, 4 output
  char name[512];              // the name as looked up
  char text[256];              // the statement it was made in; a parameter's function head
  unsigned char is_parameter;  // 1 for a function parameter
  unsigned char declared;      // 1 for locals, inputs and outputs
  int uses;                    // times found while an expression compiled; a parameter, times its body names it
  char value[516];             // register or expression text the name stands for
};

// A macro of [MACROS], or a function of [FUNCTIONS] or [PSFUNCTIONS].
struct Macro {
  char name[1024];
  char params[1024];   // macro: text between its parentheses; function: names joined by ","
  char body[2176];     // statements separated by new lines
  int param_kinds[4];  // 1-4 float to float4, 5-8 the same inout
  int return_width;    // 1, 2, 3 or 4
  int param_registers[4];
  char head[1024];     // function head as written, blanks removed
};

// A language name and its target text (owned copies).
struct NamePair {
  char* name;
  char* text;
};

class CVertexProgram {
 public:
  enum {
    MAX_CONSTANTS = 2048,
    MAX_TEXTURES = 16,
    MAX_REGISTERS = 32,
    MAX_IO = 32,
    MAX_FUNCTIONS = 64,
    CALLABLE_FUNCTIONS = 32,
    MAX_PASSES = 8,
    MAX_PARAMETERS = 4,
    MAX_LOOPS = 4,
    NAME_SIZE = 32,
    STATEMENT_SIZE = 256,
    BLOCK_SIZE = 131072,
    TOO_LONG_SHOWN = 32,  // characters of a too long statement its message shows
  };
  // The detail of a statement too long to read; its message names it.
  static constexpr const char* TOO_LONG_DETAIL = "statement too long";

  // Target and lookup results.
  int target = 0;  // 0 Duzod or Direct3D family, 1 OpenGL, 2 the emulator
  int duzod = 0;
  int found_index = -1;
  int found_size = 0;
  char* register_names[MAX_REGISTERS] = {};
  int temp_base = 0;  // registers bound to local names; temporaries restart here
  int temp_mark = 0;
  int builtin_uses[MAX_PASSES][6] = {};  // trigo_mod, trigo_cst ... trigo_cst4, zerocinq
  int header_pass = 0;
  int pass = 0;
  Code line = {};

  // Code lists.
  CList<Code> output_lines;
  CList<Code> vs_entry_lines[MAX_PASSES];
  CList<Code> vs_lines[MAX_PASSES];
  CList<Code> vs_prologue_lines[MAX_PASSES];
  CList<Code> ps_lines[MAX_PASSES];
  CList<Code> ps_entry_lines[MAX_PASSES];
  CList<Code> ps_prologue_lines[MAX_PASSES];
  CList<Code> render_state_lines[MAX_PASSES];
  CList<Code> declaration_lines;
  CList<Code> function_lines;
  CList<Code> ps_declaration_lines;
  CList<Code> input_struct_lines;
  CList<Code> gl_vs_lines[MAX_PASSES];
  CList<Code> gl_ps_lines[MAX_PASSES];
  CList<Code> gl_common_lines;
  CList<Code> gl_ps_common_lines;
  CList<Code> gl_vs_declaration_lines;
  CList<Code> gl_ps_declaration_lines;
  CList<Code> gl_vs_prologue_lines[MAX_PASSES];
  CList<Code> gl_vs_entry_lines[MAX_PASSES];

  // Passes and emulation.
  int passes = 0;
  CEmulatedVertexProgram* emulated[MAX_PASSES] = {};
  CEmulatedVertexProgram* emulator = nullptr;
  int pass_format[MAX_PASSES] = {};
  int vertex_format = 0;
  unsigned char in_macro = 0;
  int max_registers = 0;

  // Constants and name tables, each allocated as it fills (up to MAX_CONSTANTS entries;
  // entries never written read as null or zero). Texts are owned.
  GrowTable<char*, MAX_CONSTANTS> ps_constant_names;
  GrowTable<unsigned char, MAX_CONSTANTS> ps_constant_kinds;
  GrowTable<char*, MAX_CONSTANTS> ps_constant_texts;
  GrowTable<char*, MAX_CONSTANTS> constant_texts;
  GrowTable<float[16], MAX_CONSTANTS> ps_constant_values;
  GrowTable<float[4], MAX_CONSTANTS> constant_values;
  GrowTable<char[NAME_SIZE], MAX_CONSTANTS> local_names;
  int local_name_count = 0;
  GrowTable<char[NAME_SIZE], MAX_CONSTANTS> declared_names;
  int declared_name_count = 0;
  GrowTable<char[NAME_SIZE], MAX_CONSTANTS> defined_names;
  int defined_name_count = 0;
  GrowTable<char*, MAX_CONSTANTS> constant_names;
  GrowTable<int, MAX_CONSTANTS> constant_kinds;
  int constant_end = 0;
  int constant_count = 0;
  GrowTable<char*, MAX_CONSTANTS> ps_vector_names;
  int ps_vector_count = 0;

  // Inputs, outputs and textures.
  char* texture_names[MAX_TEXTURES] = {};
  int texture_count = 0;
  char* vs_texture_names[MAX_TEXTURES] = {};
  int vs_texture_count = 0;
  NamePair inputs[MAX_IO] = {};
  int input_count = 0;
  NamePair outputs[MAX_IO] = {};
  int output_count = 0;
  NamePair outputs2[MAX_IO] = {};  // the pixel inputs of model-3 fragment code
  int output2_count = 0;

  // Variables and render states.
  ShaderVar* register_var = nullptr;
  CList<ShaderVar> variables;
  CList<ShaderVar> ps_variables;  // bindings made inside a function body
  vpRenderState render_states[16] = {};  // entry technique * 4 + pass
  CList<Code>* current_list = nullptr;
  int technique = 0;
  int gl_section_lines[4][MAX_PASSES][12] = {};

  // Statement compiler state.
  CList<Macro> macros;
  int phase_seen = 0;
  unsigned char count_texld = 0;  // set while pixel-shader text compiles
  int arith_count = 0;
  int ps_constant_end = 0;
  int ps_constant_count = 0;
  int macro_temp_base = 0;
  unsigned char uses_shaders = 0;
  unsigned char dest_conflict = 0;
  unsigned char pixel_model = 0;  // technique of level 2 or more
  unsigned char model3 = 0;
  CList<Env> parameters;
  unsigned char skinning = 0;
  unsigned char morphing = 0;
  GrowTable<Macro, MAX_FUNCTIONS> vs_functions;  // allocated as functions are read
  GrowTable<Macro, MAX_FUNCTIONS> ps_functions;
  int vs_function_count = 0;
  int ps_function_count = 0;
  int pass_ps_function_counts[MAX_PASSES] = {};  // ps_function_count of each pass
  unsigned char pixel_shaders = 0;  // the chosen technique has pixel shaders
  unsigned char semicolons = 0;
  int register_used[MAX_REGISTERS] = {};     // held by local names
  int temp_used[MAX_REGISTERS] = {};         // 1 temporary, 666 a function parameter
  int register_touched[MAX_REGISTERS] = {};  // used at least once
  char function_head[1024] = {};
  unsigned char outputs2_active = 0;
  int loop_depth = 0;
  int flow_control = 1;
  int depth_output = 0;
  int version300 = 0;
  unsigned char force_model3 = 0;
  char statement[STATEMENT_SIZE] = {};
  char render_state_name[STATEMENT_SIZE] = {};
  char parameters_statement[512] = {};
  char init_statement[STATEMENT_SIZE] = {};
  char unused_name[STATEMENT_SIZE] = {};

  // Error state.
  unsigned char syntax_error = 0;
  unsigned char render_state_error = 0;
  unsigned char brace_error = 0;
  unsigned char statement_error = 0;
  unsigned char undefined_error = 0;
  unsigned char unused_error = 0;
  unsigned char condition_error = 0;
  unsigned char parameters_error = 0;
  unsigned char loop_error = 0;
  char loop_error_text[128] = {};
  char error_detail[512] = {};
  int error_line = -1;

  // Texts kept per function and pass, and the rest.
  unsigned long long line_map[130][4] = {};  // generated lines back to the file's lines
  // The name each compiled function returned, at entry (n * MAX_PASSES + p) * 2 + stage
  // for function n of stage 0 (vertex) or 1 (pixel) in pass p, allocated as they compile.
  GrowTable<char[64], 2 * MAX_FUNCTIONS * MAX_PASSES> function_texts;
  const char* function_text(int stage, int n, int p) const { return function_texts[(n * MAX_PASSES + p) * 2 + stage]; }
  char parameter_names[MAX_PARAMETERS][64] = {};
  unsigned int declared_param_kinds[MAX_PARAMETERS] = {};
  unsigned char output_statement = 0;
  unsigned char local_context = 0;
  unsigned char fresh_local = 0;
  int result_width = 4;
  unsigned char output2_used = 0;
  int param_kinds[MAX_PARAMETERS] = {};
  unsigned char expression_mode = 0;
  int if_depth = 0;
  int open_loops = 0;
  int deform_mode = -1;
  char discard_text[32] = "discard";
  char condition_text[1024] = {};
  unsigned char fsr = 0;
  int fsr_mode = 0;
  unsigned char in_function = 0;  // a function body or a macro compiles
  unsigned char scalar_result = 0;
  int vsh_flags = 0;

  // The last text given to read_shader, for the line of a compile error.
  char* text = nullptr;

  // The finished texts of each pass once keep_texts ran (null: no text).
  char* kept_vsh[MAX_PASSES] = {};
  char* kept_psh[MAX_PASSES] = {};
  unsigned char texts_kept = 0;

  CVertexProgram();
  ~CVertexProgram();
  CVertexProgram(const CVertexProgram&) = delete;
  CVertexProgram& operator=(const CVertexProgram&) = delete;

  // Reset, tables and release.
  void reset(int deform);
  void reset();
  void cleanbuffs();
  int isValueCoef();
  void Free();
  int read_shader(const char* source, unsigned int flags);
  // The reading half of read_shader: preprocessing, flags word, sections filed by
  // technique and pass, declarations, built-in constants, technique choice and the
  // declaration lines of the target. 0 with the error flags set when the text is
  // refused; the section table holds nothing then.
  int read_sections(const char* source, unsigned int flags, ShaderSections* sections);
  // [DEFINES] from *pos to the next heading; arrays kept whole when whole_arrays.
  int read_defines(const char* source, int* pos, int whole_arrays, unsigned int flags);
  int add_builtin_constants(unsigned int flags);
  int write_effect_declarations();
  // The declarations that depend on the chosen technique's flags word.
  int write_technique_declarations(unsigned int flags, int technique_flags);
  int get_pass_count() const { return passes; }
  // After a successful read_shader: makes the finished texts of every pass and releases
  // what only the compile reads (code lists, bindings, macros, functions, name tables,
  // pixel constants, registers and inputs/outputs). The getters then give the same
  // texts from the kept ones; get_vp and get_ps build nothing and a pass outside 0 to
  // get_pass_count()-1 gives null. 0 without memory, the record then as it was.
  int keep_texts();
  void free_kept_texts();
  // Finished texts: the joined Duzod source, or the OpenGL vertex and fragment programs
  // of pass p (null for a fragment program when the technique has no pixel shaders).
  // The caller frees them.
  char* get_string_vsh(int p);
  char* get_string_psh(int p);
  // Build the OpenGL program of pass p in output_lines; nothing for target 0.
  void get_vp(int p);
  void get_ps(int p);
  // The fixed pixel statements of the texture stages of technique t, pass p, spelt for
  // the target (GLSL on target 1, else Duzod).
  int compile_render_state_pixelshader(int t, int p, CList<Code>* list);

  // Registers.
  int register_limit() const;
  int new_temp_register();
  void close_temp_register();
  void close_temp_register(int n);
  void clear_registers();
  int new_register();
  void set_register(int n, const char* name);

  // Vertex and pixel constants, pixel vectors.
  int new_constant(const char* name, int type);
  int new_constant(const char* name, int type, int count);
  char* is_constant(const char* name);
  int set_translate_constant(const char* name, const char* value);
  int new_constant_register();
  int new_ps_constant(const char* name);
  int new_ps_matrix(const char* name);
  char* is_ps_constant(const char* name);
  char* is_ps_matrix(const char* name);
  char* find_ps_constant(const char* name, int size);
  int set_translate_ps_constant(const char* name, const char* value);
  int set_translate_ps_matrix(const char* name, const char* value);
  int new_ps_constant_register();
  int new_psvector(const char* name);
  int is_psvector(const char* name);

  // Inputs and outputs.
  int new_input_register(const char* name, const char* value);
  int new_output_register(const char* name, const char* value);
  int new_output2_register(const char* name, const char* value);
  NamePair* is_output(const char* name);
  NamePair* is_input(const char* name);
  int register_writeonly(const char* operand);
  ShaderVar* Translate(const char* value);
  void setIO(unsigned int word);

  // Stage headers of pass p: the format word (vertex-format bits with 0x1 OpenGL or
  // 0x2 Duzod and Direct3D) and the mask of the pass's vertex sections.
  void header_open_vsh(int p, unsigned int format, unsigned int mask);
  void header_open_psh(int p, unsigned int format, unsigned int mask);
  // Framing of the Direct3D effect file: "PASS P%d" and "{"; the end of the vertex
  // block ("};" and an empty line); the end of the pixel block ("};"); the end of the
  // pass (an empty line and "}").
  void header_open_pass(int p);
  void header_close();
  void header_close_psh();
  void header_end();
  // One stage of pass p of a high-level shader as a self-contained HLSL source with its
  // constant buffer, declarations, structures, functions and entry point; the caller
  // frees it.
  char* get_string_mega_vs(int p);
  char* get_string_mega_ps(int p);
  // The vertex output structure of HLSL pass p when it has no pixel program, from the
  // pass's section mask, in ps_declaration_lines.
  void vertex_output_struct(int p, unsigned int mask);

  // Code lists.
  void AddInst(CList<Code>* list, Code* code);
  void AddInst2(CList<Code>* list, Code* code);
  void AddInst00(CList<Code>* list, Code* code);

  // Render states.
  void compile_render_state(int t, int p, CList<Code>* list);

  // Operand translation.
  char* var(const char* name, int declare);
  char* var(const char* name) { return var(name, 0); }
  int isdefined(const char* name);
  int isfloat(const char* name);
  int nametype(const char* name);
  char* signedvar(const char* name, int kind);
  int nummodifiers(const char* name);

  // Operand analysis.
  int numberswz(const char* operand);
  void swizzle(const char* destination, char* operand);
  void resfield(const char* model, char* target_text);
  void outputfield1(char* target_text, const char* name, const char* operand);
  void outputfield2(char* target_text, const char* name, const char* op1, const char* op2);
  void outputfield3(char* target_text, const char* name, const char* op1, const char* op2, const char* op3);
  void outputfield(char* target_text, const char* name, const char* const* ops, int count, int whole);
  unsigned char floating(const char* operand);
  char* result_parse_condition(const char* condition);
  void registerdefine(const char* name);
  int getsmp(const char* name);
  long nb_modifiers(const char* operand);
  long nb_modifiers_syntax(const char* operand);
  int correct_modifier_texture2d(const char* operand);
  int is_declared_name(const char* name);

  // Block rewriting.
  char* str_parse_addsub(const char* block);
  char* str_if_else_virg_treatment(const char* block);

  // Statement compiler.
  char* compile(const char* expression, char* destination, CList<Code>* list);

  // Statement front end and control flow.
  char* str_get_script(const char* source, int* pos);
  char* str_get_scriptfns(const char* source, int* pos);
  char* str_get_scriptm(const char* source, int* pos);
  void compile_script(const char* block, CList<Code>* list);
  void compile_init_variables(const char* statement_text, CList<Code>* list);
  void compile_code(const char* statement_text, CList<Code>* list, int last);
  void unused_variables();
  int isbasicdefined(const char* name);
  bool IsRegisterIn(int n, CList<Code>& list);
  char* test_force_register(const char* operand);

  // Macros and functions.
  void Translate_Macros(const char* source);
  const char* compile_macro(Macro* macro, const char* args, CList<Code>* list);
  void parse_script_vs_functions(const char* source);
  void parse_script_ps_functions(const char* source);
  const char* compile_function(Macro* function, CList<Code>* list);
  int vsfnnum(const char* call);
  int psfnnum(const char* call);
  void affectparameters(const char* call, Macro* function, CList<Code>* list);
  void modifiersfn(Macro* function, char* args, CList<Code>* list);

  // Line building: formats into line and appends with AddInst (emit) or unchanged
  // (emit_raw); a line that does not fit is refused with syntax_error.
  void emit(CList<Code>* list, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void emit_raw(CList<Code>* list, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Formats into a buffer of size bytes; 0 and syntax_error when it does not fit.
  int put(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // Marks the statement being compiled as failed with syntax_error and a detail text.
  void fail(const char* detail);
  // Fails a statement of n characters at text that is too long to read: unless an
  // error came first, its first characters (blanks left out, as many as the field
  // holds) become the statement in error, for the message and its line.
  void fail_too_long(const char* text, size_t n);
  // Hands one instruction to the emulated program being filled (none: nothing).
  void emulate(int operation, const char* destination, const char* source1, const char* source2);
  // 1 for high-level text (HLSL, Duzod, GLSL).
  int high_level() const { return (target == 0 && model3) || (target == 1 && pixel_model); }

 private:
  // Frees the tables no getter reads: pixel constants, constant values, register names,
  // inputs and outputs.
  void release_compile_tables();
  // Pass driver steps for technique t, pass p.
  void compile_emulated_pass(ShaderSections* s, int t, int p);
  void compile_gl_vertex_pass(ShaderSections* s, int t, int p);
  void compile_gl_pixel_pass(ShaderSections* s, int t, int p);
  void compile_duzod_vertex_pass(ShaderSections* s, int t, int p, unsigned int mask);
  void compile_duzod_pixel_pass(ShaderSections* s, int t, int p, unsigned int mask);
  void compile_fixed_pixel_pass(int t, int p, unsigned int mask);
  void compile_direct3d_pass(ShaderSections* s, int t, int p, unsigned int header_flags, unsigned int mask);
  void header_open_vsh_direct3d(unsigned int format);
  void header_open_psh_direct3d(int p, unsigned int mask);
  void hlsl_technique_lines();
  void mega_output_struct(int p);
  void compile_hlsl_vertex_pass(ShaderSections* s, int t, int p, unsigned int mask);
  void compile_hlsl_pixel_pass(ShaderSections* s, int t, int p, unsigned int mask);
  // Line helpers of the pass writers: prepend puts the line before the first one.
  void prepend(CList<Code>* list, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void alpha_test_lines(CList<Code>* list, int out_column);
  void declare_temporaries(CList<Code>* list, int second_blank);
  // Steps the Duzod and HLSL passes share: the vertex body from the position and mapping
  // sections; the pixel preparation up to the compiled [SHADER] statements in list; the
  // count functions of a stage (0 vertex, 1 pixel) into prologue, each as head, "{",
  // temporaries, body, "}" and a blank line, a head too long for a line cut when
  // cut_long_head is set and refused otherwise.
  void compile_vertex_body(char** section, CList<Code>* body);
  void compile_pixel_statements(ShaderSections* s, int t, int p, unsigned int mask, CList<Code>* list);
  void compile_stage_functions(int stage, Macro* functions, int count, int p, CList<Code>* prologue,
                               bool cut_long_head);
  // Vertex constant i: the registers its kind takes (0 for kinds without registers); the
  // same for a member of the constant block (named, no value, one or four registers), else
  // 0; its declaration as a block member, typed vector or matrix (nothing for another
  // constant); whether pass p uses it, when it is one of the built-in trigonometry values.
  int constant_slots(int i) const;
  int block_constant_slots(int i) const;
  void declare_block_constant(CList<Code>* list, int i, const char* vector, const char* matrix);
  bool builtin_constant_used(int i, int p) const;
  int name_map_add(NamePair* map, int* count, const char* name, const char* value);
  void header_open_vsh_duzod(int p, unsigned int format);
  char* var_lookup(const char* lookup, const char* name, const char* swizzle, int relative, int has_index,
                   int index, int declare);
  void compile_function_common(Macro* function);
  int compile_operators(const char* s, char* destination, CList<Code>* list, char** slots, char** result);
  char* compile_additive(const char* left, const char* right, char op, char* destination,
                         CList<Code>* list, char** slots);
  char* compile_multiplicative(const char* left, const char* right, char op, int transform,
                               char* destination, CList<Code>* list, char** slots);
  // The constructor called name, of kind which (2 to 4 vectors, 16 matrix, 1 float).
  char* compile_constructor(const char* name, int which, const char* args, char* destination, CList<Code>* list,
                            char** slots);
  // One move of source into destination on the low-level targets (none for high-level text).
  void low_level_move(const char* destination, const char* source, CList<Code>* list);
  char* operand(const char* argument, char* slot, const char* format, CList<Code>* list);
  void select_if(const char* condition, const char* then_block, const char* else_block, char* out,
                 int* used, int size);
};

// Writes the message of the last failed read, with its line counted from 0, into
// message (128 bytes).
void ErrorManagement(CVertexProgram* program, const char* text, char* message);
// The same message whole, in a heap text sized to it (freed with free); null
// without memory.
char* ErrorManagementText(CVertexProgram* program, const char* text);

// One text of the lines, each ended by a line feed and indented by two blanks for each
// open brace line; the caller frees it (null without memory).
char* FlattenCodeLines(CList<Code>& lines);

// A head line of OpenGL text (if, for or while with nothing after its condition, "else"
// alone) or a brace line: such lines take no statement terminator.
bool ControlLine(const char* s);

// 1 makes an unused declared variable fail the compile (set by the shader editor).
extern unsigned char STRICTSHADER;

// Installs the compiler into the rendering interface (ShaderInstall).
void ShaderInstallCompiler();
