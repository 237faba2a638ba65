// The shader screen: opening shader files into the shader editor, stepping
// through the shader files a scene script names, the compile check, the
// file-name bar and the screen's layout.
#pragma once

enum {
  SHADER_TEXT_SIZE = 32768,       // TextShader and debug, terminator included
  SHADER_FILENAME_SIZE = 4096,
  SHADER_SCRIPT_NAMES = 128,      // names found in the scene script
  SHADER_SCRIPT_NAME_SIZE = 128,  // each, terminator included
  NUM_ALPHA_COUNTER_TEXTEDITOR = 6,  // fade length in frames
};

extern char TextShader[SHADER_TEXT_SIZE];
extern char debug[SHADER_TEXT_SIZE];
extern char filename_shader[SHADER_FILENAME_SIZE];
extern int filename_shader_pos;
extern float fname_cligno;
extern char listshaderscript[SHADER_SCRIPT_NAMES][SHADER_SCRIPT_NAME_SIZE];
extern int nlistshaderscript;
extern int edscript, edshaders;
extern int ALPHA_COUNTER_SHDEDITOR;

// filename_shader = "<folder>/shader.shd", the caret at its end.
void InitFileNameShader(const char* folder);
// Opens a shader file into the editors. A missing file opens the shader browser
// on the built-in shaders folder; no choice, or an unreadable choice, gives the
// built-in default text. filename_shader keeps the asked path in every case.
// Returns 0 when the file's text is beyond the shader editor's capacity (the
// editors are then unchanged), else 1.
int OpenSHADERS(const char* path);
// Opens the next (direction 1) or previous shader file named as a literal in a
// createShader call of the script; nothing when the script names none.
void GetPrevNextShaderInsideScriptAnim(const char* script, int direction);
// Scans a script for the shader names of its createShader calls into
// listshaderscript; returns their count. Names of 128 characters or more are cut.
int ListShadersInsideScript(const char* script);
// Compiles the shader editor's text and shows the compiler's answer in the
// message view ("No error !", or the message with the error row marked).
void FnCompile();
void PreCompileShader();
void DrawFileNameShader(float x1, float y1, float x2, float y2, float alpha);
void DrawShaderEditor(float alpha);
// Prepares both editors and loads the text into the shader editor.
void InitEditShd(const char* text);
// Prepares both editors without changing the text.
void PrepareShaderEditors();
// Double-click detector of the left button, called once a frame.
extern int ACTIVELEFTBUTTON, oldleftbouton, DOUBLECLIC;
void ProcessDoubleClic();
// 1 when the infinite line through p and q meets the object's bounding sphere
// (centre Coo, radius Radius); 0 otherwise and for null. Two equal points make
// no line: the test then answers 1.
struct CVector;
class CObject3D;
int ObjTest(const CVector& p, const CVector& q, const CObject3D* object);
