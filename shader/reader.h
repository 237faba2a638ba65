// Reading an effect text before its passes compile: the preprocessing of comments and
// vertex calls, the table of section texts per technique and pass, the [RENDER_STATE]
// reader, and the helpers that map compile errors back to the lines of the text.
#pragma once

class CVertexProgram;

// The sections of one pass that hold statements or functions, in their table order.
enum ShaderSection {
  SECTION_POSITION,
  SECTION_DIFFUSE,
  SECTION_SPECULAR,
  SECTION_MAPPING0,  // to SECTION_MAPPING0 + 7
  SECTION_SHADER = SECTION_MAPPING0 + 8,
  SECTION_FUNCTIONS,
  SECTION_PSFUNCTIONS,
  SECTION_KINDS,
};

enum { SECTION_TECHNIQUES = 4, SECTION_PASSES = 4 };

// Technique flag words.
enum {
  TECHNIQUE_DOT3 = 0x1,
  TECHNIQUE_MULTITEXTURE = 0x2,
  TECHNIQUE_SHADERS = 0x4,
  TECHNIQUE_MODEL2X = 0x8,
  TECHNIQUE_MODEL3 = 0x18,
};

// The section texts of one effect text. It owns every text it holds and releases them
// in Free and when it goes.
struct ShaderSections {
  char* text[SECTION_TECHNIQUES][SECTION_PASSES][SECTION_KINDS];
  int pass_count[SECTION_TECHNIQUES];
  int flags[SECTION_TECHNIQUES];
  int count;        // techniques opened
  int chosen;       // technique the capabilities allow, -1 for none
  int high_level;   // 0x10000 when the caller asked for high-level text, else 0

  ShaderSections();
  ~ShaderSections();
  ShaderSections(const ShaderSections&) = delete;
  ShaderSections& operator=(const ShaderSections&) = delete;

  // Takes the owned text (null allowed) as the section of technique t, pass p,
  // releasing the one it replaces.
  void Set(int t, int p, int section, char* owned);
  void Free();
};

// A heap copy of text without "//" and "#" comments and with GetPosition, GetNormal,
// GetPositionMatrix and GetNormalMatrix replaced by the statements of the deform mode
// (1 morphing, 2 two-bone skinning, any other a static mesh). Null when a call cannot
// be read or a work buffer overflows; *overflow (when given) then names the buffer
// that overflowed, or is null.
char* DeleteCommentsAndWarps(const char* text, int deform_mode, const char** overflow = nullptr);

// Reads the keyword and value pairs of a [RENDER_STATE] section at *pos into RS (reset
// by the caller) and leaves *pos before the next heading. 0 when a pair was rejected:
// s_tmp_error then holds the first offending word.
int str_get_RS(const char* text, int* pos, CVertexProgram* program);
extern char s_tmp_error[257];

// Compile-error lines. Line numbers count from 0; -1 when nothing matches.
int LineDebugReadShader(const char* text, const char* statement);
int LineDebugReadShaderXX(const char* text, const char* statement, int after);
int LineDebugReadShader2(const char* text, const char* statement, int pass);
// Writes "A+=B" for "A=A+B" (and "-") into out, which holds strlen(statement) + 1
// bytes; out is left as it was for any other statement.
void PlusMoinsEgalCase(const char* statement, char* out);
int GetNumberLines(const char* text);
int GetNumberLinesFrom(const char* text, int from);
int LineBug(const char* message);

// A heap copy of text with every line ended by CR LF and, when numbering, prefixed
// by its number from 1 ("0001") and a tab. The caller frees it.
char* addlineinfo(const char* text, int numbering);
// The line at *pos without its line feed, in the shared str_vb_TemporaryString, the
// cursor moved past the line feed; null at the end of the text. Lines of any length.
char* str_vb_parse(const char* text, int* pos);
extern char* str_vb_TemporaryString;
