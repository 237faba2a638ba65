// The compiled effect CVertexProgram, for now a stand-in for the shader compiler: it keeps
// the effect text and reads what the rendering interface needs of it (its passes, the
// [DEFINES] declarations, texture names); a text it cannot read fails with a message.
#pragma once

#include "foundation/list.h"
#include "render/vertexbuffer.h"  // Required for: Env

class CVertexProgram {
 public:
  enum { MAX_CONSTANTS = 2048, MAX_TEXTURES = 16, STATEMENT_SIZE = 256 };

  char* text = nullptr;  // heap copy of the last text given to read_shader
  int deform_mode = -1;
  int passes = 0;

  // Vertex constant registers: the name at the first slot of a declaration, the
  // value text of a constant, the kind word (low 16 bits 1 matrix, 2 vector,
  // 3 integer word; high 16 bits the count of an array kept whole).
  char* constant_names[MAX_CONSTANTS] = {};
  char* constant_texts[MAX_CONSTANTS] = {};
  int constant_kinds[MAX_CONSTANTS] = {};
  int constant_count = 0;
  char* ps_vector_names[MAX_CONSTANTS] = {};
  int ps_vector_count = 0;
  char* texture_names[MAX_TEXTURES] = {};
  int texture_count = 0;
  char* vs_texture_names[MAX_TEXTURES] = {};
  int vs_texture_count = 0;

  // Set by is_constant: first slot and slot count of the name found.
  int found_index = -1;
  int found_size = 0;

  // Why the last read failed.
  unsigned char syntax_error = 0;
  char statement[STATEMENT_SIZE] = {};
  int error_line = -1;

  // Named parameter records of the buffers using this effect.
  CList<Env> parameters;

  CVertexProgram() = default;
  ~CVertexProgram() { Free(); }
  CVertexProgram(const CVertexProgram&) = delete;
  CVertexProgram& operator=(const CVertexProgram&) = delete;

  // Clears the tables before a new text; the argument becomes deform_mode.
  void reset(int deform);
  void reset();
  // Reads an effect text with the compile flags word; 1 when it was read, 0 when
  // not (syntax_error and statement say why).
  int read_shader(const char* source, unsigned int flags);
  // Passes of the read effect: the highest [PASSn] of the first technique plus one,
  // at least 1.
  int get_pass_count() const { return passes; }
  // 1 when "value_coef" is declared (parameter or pixel vector) and "Range" is not.
  int isValueCoef();
  // The declared name equal to name (found_index and found_size set), or null.
  char* is_constant(const char* name);
  // Frees the texts, name copies and parameter records; the record stays usable.
  void Free();
};

// Writes the message of the last failed read, with its line counted from 0, into
// message (128 bytes).
void ErrorManagement(CVertexProgram* program, const char* text, char* message);

// Installs this stand-in into the rendering interface (ShaderInstall).
void ShaderInstallStandIn();
