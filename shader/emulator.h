// The emulated vertex program: a compiled vertex program held as instruction records whose
// operands point into a register file, and the vertex loop that runs it on the processor.
#pragma once

#include <stdint.h>  // Required for: uint8_t, uint32_t

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"

// Instruction numbers. If you change the order, change op_str and EVP_func too.
enum {
  EMU_MOV = 0,
  EMU_ADD = 1,
  EMU_SUB = 2,
  EMU_MUL = 3,
  EMU_RCP = 4,
  EMU_RSQ = 5,
  EMU_SGE = 6,
  EMU_SLT = 7,
  EMU_M4X4 = 8,
  EMU_M3X3 = 9,
  EMU_CROSS = 10,
  EMU_MAX = 11,
  EMU_MIN = 12,
  EMU_DP3 = 13,
  EMU_SIN = 14,
  EMU_COS = 15,
  EMU_TAN = 16,
  EMU_ASIN = 17,
  EMU_ACOS = 18,
  EMU_ATAN = 19,
  EMU_EXP = 20,
  EMU_LOG = 21,
  EMU_TGT = 22,
  EMU_FLOOR = 23,
  EMU_LIT = 24,
  EMU_PLANE = 25,
  EMU_EQPLANE = 26,
  EMU_ABS = 27,
  EMU_OPCODES = 28
};

// Capacities of one emulated program.
enum {
  EMU_MAX_CODE = 128,       // instruction records
  EMU_TEMPORARIES = 12,     // r0 to r11
  EMU_CONSTANTS = 2048,     // c0 to c2047, and as many matrix slots
  EMU_MAX_VERTICES = 20000  // vertices a run (size of the output arrays)
};

// Exec flags: which outputs besides position and diffuse colour are copied out.
enum { EMU_OUT_SPECULAR = 0x20, EMU_OUT_TEXCOORD0 = 0x40, EMU_OUT_TEXCOORD1 = 0x80 };

// Source prefixes: none, "-" (negation), "1-" or "1 - " (complement).
enum { EMU_PLAIN = 0, EMU_NEGATE = 1, EMU_COMPLEMENT = 2 };

// Instruction names, indexed by opcode.
extern const char* const op_str[EMU_OPCODES];

struct CS_Code;
typedef void (*EVP_handler)(CS_Code* code);

// One instruction record; operands are resolved when the instruction is added.
struct CS_Code {
  int32_t opcode;
  EVP_handler handler;  // full-write or masked-write handler of the opcode
  CVector4* dst;
  CVector4* src1;
  CVector4* src2;   // null when the second source is a matrix slot
  CMatrix* matrix;  // the matrix slot of M4X4 and M3X3
  int32_t dst_mask;
  int32_t src1_mask;
  int32_t src2_mask;
  uint8_t relative;  // 0 none; 1 first source, 2 second source moved by a0.x at run time
  uint8_t src1_prefix;  // EMU_PLAIN, EMU_NEGATE or EMU_COMPLEMENT
  uint8_t src2_prefix;
  int32_t relative_base;  // constant register (or matrix slot) the relative operand starts from
};

// The handler pair of each opcode: {full destination, partial destination}.
struct EVP_pair {
  EVP_handler full;
  EVP_handler masked;
};
extern const EVP_pair EVP_func[EMU_OPCODES];

// The handlers run one record through its stored pointers (no relative offset).
void EVP_Mov(CS_Code* c);
void EVP_Add(CS_Code* c);
void EVP_Sub(CS_Code* c);
void EVP_Mul(CS_Code* c);
void EVP_Rcp(CS_Code* c);
void EVP_Rsq(CS_Code* c);
void EVP_Sge(CS_Code* c);
void EVP_Slt(CS_Code* c);
void EVP_M4x4(CS_Code* c);
void EVP_M3x3(CS_Code* c);
void EVP_Cross(CS_Code* c);
void EVP_Max(CS_Code* c);
void EVP_Min(CS_Code* c);
void EVP_Dp3(CS_Code* c);
void EVPm_Mov(CS_Code* c);
void EVPm_Add(CS_Code* c);
void EVPm_Sub(CS_Code* c);
void EVPm_Mul(CS_Code* c);
void EVPm_Rcp(CS_Code* c);
void EVPm_Rsq(CS_Code* c);
void EVPm_Sge(CS_Code* c);
void EVPm_Slt(CS_Code* c);
void EVPm_M4x4(CS_Code* c);
void EVPm_M3x3(CS_Code* c);
void EVPm_Cross(CS_Code* c);
void EVPm_Max(CS_Code* c);
void EVPm_Min(CS_Code* c);
void EVPm_Dp3(CS_Code* c);
void EVP_SIN(CS_Code* c);
void EVP_COS(CS_Code* c);
void EVP_TAN(CS_Code* c);
void EVP_ASIN(CS_Code* c);
void EVP_ACOS(CS_Code* c);
void EVP_ATAN(CS_Code* c);
void EVP_EXP(CS_Code* c);
void EVP_LOG(CS_Code* c);
void EVP_TGT(CS_Code* c);
void EVP_FLOOR(CS_Code* c);
void EVP_LIT(CS_Code* c);
void EVP_PLANE(CS_Code* c);
void EVP_EQPLANE(CS_Code* c);
void EVP_ABS(CS_Code* c);

// The operand parser: leaves the register kind (0 none, 1 to 20 as GetPrm takes them),
// number, component mask and prefix of an operand text in these globals.
extern int CSVP_id;
extern int CSVP_number;
extern int CSVP_modifier;
extern int CSVP_prefix;
void CSVP_GetIdentifier(const char* text);

// x with its sign flipped when below zero (-0 stays -0).
float ff_abs(float x);

// The operand texts of one Add call, as handed over (kept for listings and messages).
struct EmulatedInstruction {
  int operation;
  char destination[64];
  char source1[64];
  char source2[64];
};

class CEmulatedVertexProgram {
 public:
  CS_Code code[EMU_MAX_CODE];
  int code_count = 0;

  // Inputs v0 to v9.
  CVector4 iPos = {};       // v0
  CVector4 iNorm = {};      // v3
  CVector4 iDiffuse = {};   // v5
  CVector4 iSpecular = {};  // v6
  CVector4 iTexCoo = {};    // v7
  CVector4 iTexCoo2 = {};   // v8
  CVector4 iTexCoo3 = {};   // v9 (nothing loads it)
  CVector4 iWeights = {};   // v1: blend weights or the second position of a morph
  CVector4 iWIndices = {};  // v2: blend indices as floats
  CVector4 iNorm2 = {};     // v4
  // Outputs.
  CVector4 oPos = {};       // oPos
  CVector4 oNorm = {};      // named by no operand
  CVector4 oDiffuse = {};   // oD0
  CVector4 oSpecular = {};  // oD1
  CVector4 oTexCoo = {};    // oT0
  CVector4 oTexCoo2 = {};   // oT1
  CVector4 oTexCoo3 = {};   // oT2 (not copied out)
  CVector4 a0 = {};         // address register; x drives relative operands

  CMatrix matrices[EMU_CONSTANTS];  // identity at construction
  CVector4 constants[EMU_CONSTANTS] = {};
  CVector4 temporaries[EMU_TEMPORARIES] = {};
  uint8_t constant_set[EMU_CONSTANTS] = {};  // 1: ci is a vector, else a second source ci is matrix slot i

  // Results of the last Exec, vertex i at the index of its inputs; null before Init.
  float* out_position = nullptr;   // 3 floats a vertex
  float* out_diffuse = nullptr;    // 4 floats a vertex
  float* out_specular = nullptr;   // 4 floats a vertex
  float* out_texcoord0 = nullptr;  // 2 floats a vertex
  float* out_texcoord1 = nullptr;  // 2 floats a vertex

  // 1 until Add refuses an instruction; Exec refuses to run an invalid program.
  int valid = 1;
  char error[160] = {};  // why the first refused instruction was refused
  // Every Add call's texts in order, refused ones included.
  CList<EmulatedInstruction> instructions;

  CEmulatedVertexProgram();
  ~CEmulatedVertexProgram() { Free(); }
  CEmulatedVertexProgram(const CEmulatedVertexProgram&) = delete;
  CEmulatedVertexProgram& operator=(const CEmulatedVertexProgram&) = delete;

  // Allocates the output arrays (room for EMU_MAX_VERTICES each) and clears constant_set.
  // Returns 1, or 0 when memory runs out.
  int Init();
  // Releases the output arrays and the instruction list; the program is empty and valid again.
  void Free();

  // Appends one instruction: opcode, destination, first and second source texts (a null or
  // empty second source for one-source opcodes). A source may begin with "-" (negation) or
  // "1-" / "1 - " (complement). A constant is a vector once Set (or when bracketed, once its
  // first register N of c[N+a0.x] is Set), else as a second source its matrix slot.
  // Returns 1, or 0 when it is refused (bad opcode, full program, an operand naming no
  // register of the kind needed); a refusal marks the program invalid and names the operand
  // in error.
  int Add(int opcode, const char* destination, const char* source1, const char* source2);

  // Vector constant i (w 0 from a CVector); marks it set. Return 1, or 0 for i out of range.
  int Set(int i, float x, float y, float z, float w);
  int Set(int i, const CVector4& v);
  int Set(int i, const CVector& v);
  // Matrix slot i; constant_set is left as it is.
  int Set(int i, const CMatrix& m);

  // The register of a kind and number (null for none); the matrix slot n (null out of range).
  CVector4* GetPrm(int kind, int n);
  CMatrix* mGetPrm(int kind, int n);
  // The name of a register by its storage ("CstMatrix" for null).
  const char* str_Get(const CVector4* reg) const;

  // Runs the program over count vertices (at most EMU_MAX_VERTICES; below 1 nothing is run).
  // A null array leaves its input register as it is; colour_components 3 reads three floats
  // a colour, else four. Registers keep their values from vertex to vertex and run to run.
  // Relative operands move by a0.x rounded toward zero, counted in constant registers for a
  // vector and in matrix slots (numbered like the registers) for a matrix; a place outside
  // the bank reads zeros, or the identity. The output arrays are allocated here when Init was
  // not called. Returns 1, or 0 (nothing run) for an invalid program, too many vertices or
  // no memory.
  int Exec(int count, const float* positions, const float* normals, const float* positions2,
           const float* normals2, const float* diffuse, const float* specular, const float* texcoords0,
           const float* texcoords1, int colour_components, int reserved, const uint8_t* blend_indices,
           const float* blend_weights, uint32_t flags);

 private:
  int Refuse(const char* format, const char* operand);
  CVector4* Resolve(int kind, int number);
};
