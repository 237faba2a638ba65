// The command table and the mechanisms the command bodies share: how a body
// ends, the command tooltip, the information and nothing-to-do messages, the
// choice dialog and the texture wait.
#pragma once

// How a body ends: the common end (the NaN repair of changed objects, then the
// short end) or the short end alone (the re-entry guard cleared, the toolbar
// enabling recomputed).
enum CommandEnd { COMMON_END = 0, SHORT_END = 1 };

// A command body: runs command `id` and says how it ends.
typedef int (*CommandBody)(int id);

enum { COMMAND_ID_LIMIT = 60000 };  // ids are below this

// Registers `body` for `id` (or the ids first..last); a later registration
// of an id replaces the earlier one. Ids outside 0..COMMAND_ID_LIMIT-1 are
// ignored.
void AddCommand(int id, CommandBody body);
void AddCommands(int first, int last, CommandBody body);
// The body of `id`, null when it has none. The first call registers every
// command group.
CommandBody FindCommand(int id);

// The command groups' registrations.
void RegisterCreationCommands();
void RegisterFileCommands();
void RegisterSelectionCommands();
void RegisterScriptCommands();
void RegisterViewCommands();
void RegisterTableCommands();
void RegisterTransformCommands();
void RegisterAttributeCommands();
void RegisterScriptPasteCommands();
void RegisterStepCommands();
void RegisterModeCommands();
void RegisterToolModeCommands();
void RegisterPhysicsLinkCommands();
void RegisterSceneWideCommands();
void RegisterGenerationCommands();
void RegisterObjectOperationCommands();
void RegisterVertexOperationCommands();
void RegisterFaceTagSelectionCommands();
void RegisterFaceOperationCommands();
void RegisterEdgeCommands();
void RegisterRemodelCommands();
void RegisterReplaceCommands();
void RegisterDissociateCommands();
void RegisterVoxelCommands();
void RegisterSortingCommands();
void RegisterThicknessCommands();
void RegisterTextureColourCommands();
void RegisterBumpMapCommands();
void RegisterTextureSlotCommands();
void RegisterMappingCommands();
void RegisterQuickMappingCommands();
void RegisterLightCommands();
void RegisterTessellationCommands();
void RegisterUnwrappingCommands();
void RegisterTextureRebuildCommands();
void RegisterImageExportCommands();
void RegisterApplyCommands();
void RegisterFaceTagCommands();
void RegisterTextureResizeCommands();
void RegisterBankCommands();
void RegisterImpostorCommands();
void RegisterLodCommands();
void RegisterCleaningCommands();
void RegisterAccessoryCommands();
void RegisterMorphCommands();
void RegisterBipedCommands();

// The command tooltip: `text` at the mouse (ToolTipC), WAIT_TOOLTIP = 50.
// Returns COMMON_END.
int CommandTooltip(const char* text);
// An information message: `text` into str_Attention (cut to its size), then
// the information window. Returns COMMON_END.
int InformationMessage(const char* text);
// "There is nothing to do with your selection." Returns COMMON_END.
int NothingToDo();
// A choice dialog: `title` into choicevalue_str, RETURNOFTHEREVENANT = 0 and
// choice_value = 0, then `open` (a dialog bridge). A window it shows is waited
// for until it answers (or the application quits); a least form answers before
// it returns, and one that leaves RETURNOFTHEREVENANT 0 counts as closed, 2.
// True when the answer choice_value is above 0.
bool ChoiceDialog(const char* title, void (*open)());
// Waits until the scene's deferred texture decoding is over.
void TextureWait();
// The running command's edit-log line: `line` takes the place of the keyword
// line the dispatcher logged for the command (a command logs one line, with
// the parameters it used), or is appended when there is none.
void CommandLine(const char* line);
// The keyword line the dispatcher logged for the running command taken back:
// for a form of the command whose operation no line replays.
void DropCommandLine();
// The log index of the keyword line the dispatcher logged for the running
// command, -1 when it logged none or CommandLine took its place.
extern int commandKeywordLine;

extern char choicevalue_str[1024];
