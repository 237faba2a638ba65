// Slots through which the animation, script-option and attribute panels reach
// the scene tabs' key-frame tools and script slots and the selection's
// attribute edits, which live in libraries above the panels. The program's
// entry fills them; an empty slot does nothing (or reads as 0 / null).
#pragma once

class Program;

struct AnimPanelSlots {
  // Key frames of `Anim`.
  void (*GetKey)(int key);
  void (*SetNbFrames)(int n);
  void (*Start)();
  void (*Interpol)();
  void (*InterpolCamera)();
  void (*InterpolKeyMorph)();
  void (*ResetObject)();
  void (*ResetCamera)();
  void (*ResetObjectStart)();
  void (*SetKey)(int key);
  void (*SetKeyKey)(int key);
  void (*SetMorphKey)(int key);
  void (*SetCameraKey)(int key);
  void (*SetTargetKey)(int key);
  void (*ResetThisKey)(int key);
  void (*ResetAll)();
  void (*Shape)();
  void (*ToShape)();
  void (*ShapeOr)(int axis);
  void (*ShapeCamera)();
  void (*ShapeTarget)();
  void (*SmoothAllLoop)();
  void (*SmoothAll)();
  void (*LinearAll)();
  void (*Repeat)();
  // Play mode's scene script.
  void (*StartScriptAnim)();
  void (*StopScriptAnim)();
  // The system clipboard.
  void (*UploadClipboard)(char* text);
  // The four script texts: store the editor's text as slot k, make slot k current.
  void (*PushTextEditor)(int slot);
  void (*PopTextEditor)(int slot);
  // The selected object of the current mode: its attribute, its environment mapping.
  void (*ModifySelectedWOAttributes)(int value);
  void (*ModifySelectedWOEnv)(bool on);
  // Globals of those libraries: the script slot shown (SCRIPT_CHECK), the scene
  // program and its compiled flag, the compile status text, the calculated
  // lighting flag, and the world and added counts the panel saw last frame.
  int* scriptCheck;
  Program** animProg;
  int* animProgCompiled;
  char* scriptInfos;
  int* sceneCalculated;
  int* worldSeen;
  int* addedSeen;
};
extern AnimPanelSlots ANIM_PANEL_SLOTS;

// "Load Anim" and "Save Anim" record here whether the left Shift key was held.
extern unsigned char ANIM_FILE_SHIFT;
// The first world and added objects of the batch that the animation has not
// taken yet (set when objects appear while key frames exist).
extern int INDEX_FLAG_OBJECT, INDEX_ADDED_FLAG_OBJECT;
