// The command table: one body per id, filled by the command groups on first use.
#include <vector>

#include "editor/commands/commands.h"

namespace {

std::vector<CommandBody>& Table() {
  static std::vector<CommandBody> table(COMMAND_ID_LIMIT, nullptr);
  return table;
}

bool registered = false;

void RegisterAll() {
  registered = true;
  RegisterCreationCommands();
  RegisterFileCommands();
  RegisterSelectionCommands();
  RegisterScriptCommands();
  RegisterViewCommands();
  RegisterTableCommands();
  RegisterTransformCommands();
  RegisterAttributeCommands();
  RegisterScriptPasteCommands();
  RegisterStepCommands();
  RegisterModeCommands();
  RegisterToolModeCommands();
  RegisterPhysicsLinkCommands();
  RegisterSceneWideCommands();
  RegisterGenerationCommands();
  RegisterObjectOperationCommands();
  RegisterVertexOperationCommands();
  RegisterFaceTagSelectionCommands();
  RegisterFaceOperationCommands();
  RegisterEdgeCommands();
  RegisterRemodelCommands();
  RegisterReplaceCommands();
  RegisterDissociateCommands();
  RegisterVoxelCommands();
  RegisterSortingCommands();
  RegisterThicknessCommands();
  RegisterTextureColourCommands();
  RegisterBumpMapCommands();
  RegisterTextureSlotCommands();
  RegisterMappingCommands();
  RegisterQuickMappingCommands();
  RegisterLightCommands();
  RegisterTessellationCommands();
  RegisterUnwrappingCommands();
  RegisterTextureRebuildCommands();
  RegisterImageExportCommands();
  RegisterApplyCommands();
  RegisterFaceTagCommands();
  RegisterTextureResizeCommands();
  RegisterBankCommands();
  RegisterImpostorCommands();
  RegisterLodCommands();
  RegisterCleaningCommands();
  RegisterAccessoryCommands();
  RegisterMorphCommands();
  RegisterBipedCommands();
}

}  // namespace

void AddCommand(int id, CommandBody body) {
  if (id >= 0 && id < COMMAND_ID_LIMIT) Table()[id] = body;
}

void AddCommands(int first, int last, CommandBody body) {
  for (int id = first; id <= last; id++) AddCommand(id, body);
}

CommandBody FindCommand(int id) {
  if (!registered) RegisterAll();
  return id >= 0 && id < COMMAND_ID_LIMIT ? Table()[id] : nullptr;
}
