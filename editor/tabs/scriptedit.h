// The scene's four script texts in the editor: the slot being edited, the
// compile into a program with its messages in the script editor, the backup
// written before each compile, the slot switches, and the take-over of a
// loaded scene's texts.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "script/translation.h"        // Required for: TranslationClass
#include "scriptapi/world/program.h"  // Required for: str_objects, str_objects_added

class Program;

enum {
  SCRIPT_SLOTS = 4,
  SCRIPT_TEXT_SIZE = 2097152,  // each script text, terminator included
  SCRIPT_OBJECT_METHODS = 8192,
  SCRIPT_INFOS_SIZE = 256,
  SCRIPT_COMMENT_SIZE = 4096,
};

// A script text buffer: at least SCRIPT_TEXT_SIZE bytes (the size of the
// record itself, so "sizeof buffer" is always a safe limit), grown on the heap
// for a longer text. It reads as the char* of its text.
class ScriptTextBuffer {
 public:
  constexpr ScriptTextBuffer() : data_(nullptr), size_(0), unused_{} {}
  ScriptTextBuffer(const ScriptTextBuffer&) = delete;
  ScriptTextBuffer& operator=(const ScriptTextBuffer&) = delete;
  operator char*() const { return data(); }
  char* data() const;
  size_t capacity() const { return size_ < SCRIPT_TEXT_SIZE ? (size_t)SCRIPT_TEXT_SIZE : size_; }
  // Room for n characters and a terminator, the text kept; false when memory
  // runs out (the buffer is left as it was).
  bool Reserve(size_t n);
  // The whole of text (null: empty); false, the old text kept, when it cannot grow.
  bool Set(const char* text);

 private:
  mutable char* data_;
  mutable size_t size_;
  // Keeps sizeof at SCRIPT_TEXT_SIZE; never touched.
  char unused_[SCRIPT_TEXT_SIZE - sizeof(char*) - sizeof(size_t)];
};
static_assert(sizeof(ScriptTextBuffer) == SCRIPT_TEXT_SIZE, "a script text is as large as its slot");

// The class table handed with the script API table (only its end mark).
extern const TranslationClass ClassPlayRender[1];

extern ScriptTextBuffer Text_script_anim;  // the text of the slot being edited
extern ScriptTextBuffer Text_script_anim_stack[SCRIPT_SLOTS];
extern char Text_comment[SCRIPT_COMMENT_SIZE];  // the scene's comment text
extern Program* AnimProg;                       // the program of the slot being edited
extern int init_anim_prog;                      // 1 when AnimProg compiled without error
extern Program* AnimProgCheck[SCRIPT_SLOTS];
extern int init_anim_prog_check[SCRIPT_SLOTS];
extern int TextEditorline[6 * SCRIPT_SLOTS];  // cursor and selection words of each slot
extern int TextEditorpostext[SCRIPT_SLOTS], TextEditorposline[SCRIPT_SLOTS], TextEditorscrollh[SCRIPT_SLOTS];
extern int SCRIPT_CHECK;                            // the slot being edited
extern char SCRIPT_INFOS_MISC[SCRIPT_INFOS_SIZE];   // compile status text
// The texts scripts gave world and added objects (str_objects, str_objects_added):
// scriptapi/world/program.h.
extern unsigned char VR_AVAIABLE;  // the scene script calls setVRSingleEyeDraw
extern int TAG_RES_LOG;  // 1 while a compile reads its text

// The program of text (empty text: an empty program), or null when a message
// was collected (the messages stay in list_debug_strings for LogScriptErrors).
Program* CompileAndVerifyErrorsScript(const char* text);
// dst = "{\n" src "\n}\n"; dst holds strlen(src) + 6 bytes.
void DupScript(char* dst, const char* src);
// Shows the compile messages in the script editor and empties them.
void LogScriptErrors();
// Compiles Text_script_anim into AnimProg (mode 1), drops the program (mode
// 0), or compiles every slot of a loaded scene (mode 666). True when it
// compiled without error, or when the text is empty.
bool AnimScript(int mode);
// Before play: compiles the scene script (AnimScript 1) when the closed editor
// changed it since the last compile; false when it does not compile.
bool CompileEditedScript();
void EditScriptAnimation();
void EditScriptAnimationClose2();
void EditScriptAnimationClose();
void EditScriptAnimationDebug();
void PushTextEditor(int slot);
void PopTextEditor(int slot);
void AnimScriptInit();
// After a scene load: the slots from the scene, the animation panel and the start pose.
void SetAnimUpdate();
// Empties the four script slots and their programs (freeLists 1 also frees
// the script editor's undo lists).
void ResetScriptsEditor(int freeLists);
// AnimProg and the four slot programs released (each once) and cleared.
void ReleaseScriptPrograms();
// Releases and deletes a program (null: nothing).
void FreeScriptProgram(Program* p);
