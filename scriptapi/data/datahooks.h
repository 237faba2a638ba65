// What the scene and data built-ins reach of the editor, through hooks the
// editor installs at start-up (tests install their own). An unset hook does
// nothing and reads 0 (null).
#pragma once

class Program;
class QEL;
struct TranslationClass;
struct TranslationVars;

struct ScriptDataHooks {
  // Lends the open tab whose file is the scene folder's name to the slot: 1
  // lent, 666 that tab's scene is not set to be rendered, 0 no tab has it.
  int (*LoadInEditor)(int slot, const char* name);
  // The program compiled for the tab just lent becomes that tab's script.
  void (*AttachProgram)(Program* program);
  // One step of the deferred textures of the main scene and every slot; true
  // while work remains.
  bool (*DeferringProcessing)();
  // The table slot scripts compile against, its classes, and the compile mode
  // of play (SCRIPT_COMPILE_TREE when unset).
  const TranslationVars* (*Table)();
  const TranslationClass* (*Classes)();
  int (*CompileMode)();
  // The acting scene's key-frame animation advanced one frame; its result.
  int (*PlayActual)();
  // The main scene's script program (null without one).
  Program* (*MainProgram)();
  // One collected command line run on the scene as a scene script's line: its
  // file names through the path check, within the command lines' budget.
  void (*RunCommandLine)(const char* line, QEL* scene);
  // The generator's two ints back to 0.
  void (*ResetGenerationParameters)();
  // The undo ring and the edit log emptied.
  void (*EmptyUndoAndEditLog)();
  // The scene marked not calculated, the editor's picks (world objects,
  // vegetation, track) back to none.
  void (*ResetEditorPicks)();
  // The object the replication tools hold, freed and cleared.
  void (*FreeReplicateObject)();
};
extern ScriptDataHooks SCRIPT_DATA_HOOKS;

// Reads a scene file into the scene of a slot (QEL::Load); tests read the
// flags through it.
extern bool (*SecondarySceneReadFile)(QEL* scene, const char* path, unsigned flags);
