// What the rendering interface asks of a compiled effect (the shader subsystem's
// CVertexProgram). The shader subsystem installs these functions at start-up;
// until then no effect can be created (Create gives null).
#pragma once

class CVertexProgram;
struct Env;
template <class T>
class CList;

struct ShaderProgramFunctions {
  CVertexProgram* (*Create)();
  // Frees the program's contents and its register record, then deletes it.
  void (*Delete)(CVertexProgram* program);
  void (*Reset)(CVertexProgram* program, int option);
  // Compiles an effect text; 0 on failure.
  int (*ReadShader)(CVertexProgram* program, const char* text, unsigned int word);
  // Writes the last compile error, with its line, into a 128-byte text.
  void (*ErrorMessage)(CVertexProgram* program, char* message128);
  int (*PassCount)(CVertexProgram* program);
  int (*IsValueCoef)(CVertexProgram* program);
  int (*IsConstant)(CVertexProgram* program, const char* name);
  // Constant registers in order: name (null: unused register), fixed value text
  // (null: a declared parameter), kind word (low 16 bits 1 matrix / 2 vector,
  // high 16 bits the array count).
  int (*ConstantCount)(CVertexProgram* program);
  const char* (*ConstantName)(CVertexProgram* program, int i);
  const char* (*ConstantText)(CVertexProgram* program, int i);
  int (*ConstantKind)(CVertexProgram* program, int i);
  int (*PixelVectorCount)(CVertexProgram* program);
  const char* (*PixelVectorName)(CVertexProgram* program, int i);
  // The effect's list of named parameter records, shared by every buffer using it.
  CList<Env>* (*Parameters)(CVertexProgram* program);
  // Index (0 to 15) of a sampler name among the effect's texture names (vertex
  // texture names when vertexShader), -1 when absent.
  int (*TextureStage)(CVertexProgram* program, const char* name, int vertexShader);
  // The last compile error whole, in a heap text sized to it (freed with free).
  char* (*ErrorText)(CVertexProgram* program);
};

// Installs the shader subsystem's functions (copied); null uninstalls them.
void ShaderInstall(const ShaderProgramFunctions* functions);
// The installed functions (never null; entries are null until installed).
const ShaderProgramFunctions* Shader();
