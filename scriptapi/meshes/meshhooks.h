// What the mesh built-ins reach of the editor, through hooks the editor
// installs at start-up (tests install their own). Unset: no bank, and a
// buffer refresh rebuilds the buffer.
#pragma once

class CObject3D;

struct ScriptMeshesHooks {
  // The address of bank object k (0 to 3), or of the replication source for
  // k = 4; null when there is none.
  CObject3D** (*BankSlot)(int k);
  // Refreshes the editor scene's added object i's buffer as the frame does.
  void (*UpdateAddedBuffer)(int i);
};
extern ScriptMeshesHooks SCRIPT_MESHES_HOOKS;

// The hook's answer, null when unset or k is outside 0 to 4.
CObject3D** MeshesBankSlot(int k);
