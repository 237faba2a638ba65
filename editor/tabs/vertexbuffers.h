// The editor's vertex buffers of the scene's objects, rebuilt once a frame for
// the objects whose Modified byte is set, with the preview shading baked into
// their vertex colours; and the reduced 512 x 512 copies of large textures,
// swapped with the full ones by selection.
//
// Where the buffers live: a world object's in Scene.WorldVB[i] (format
// 144703623, or 2130061 for an object with a bone tree), an added object's in
// Scene.AddedVB[i] (144703623). The objects' own VB and VB2 are released.
#pragma once

class CObject3D;

// Vertex formats of the buffers.
enum : unsigned {
  EDITOR_VB_OBJECT = 144703623u,
  EDITOR_VB_TREE = 2130061u,
  EDITOR_VB_ADDED_ALTERNATE = 10553485u,
  EDITOR_VB_SCRIPT_ADDED = 134217863u,
  EDITOR_VB_SCRIPT_ADDED_ALTERNATE = 67725u,
};

extern int lastWO, lastsWO, last_toggle;  // selection seen by the previous pass
extern int toggle_added_nb, toggle_world_nb, toggle_added_prev;
extern int oldsr;       // the objects' radii stayed valid through the last edit
extern int SCALINGSPOS; // added objects of the calculated render want their buffers
extern int lodie;       // the added object drawn through its lower-detail child, -1 none
extern int dyn_selectedwo, dyn_ancienwo;  // selection seen by the texture-detail pass
extern unsigned char textures_tags[448];
extern int ANIM_Update_Whole;  // seed the key frames of the objects made since the last pass

void UpdateVertexBuffers();
// Added object i's buffer when it changed; released when the slot is empty.
void UpdateVertexBufferAdded(int i);
void ResetDyn();
// Added object i's reduce requests applied to the textures its faces use: the
// function for ProcessCompressTexturesHook (scene/editorhooks.h), which the
// scene's ProcessCompressTextures calls.
void EditorProcessCompressTextures(int i);
void DynamicallyTexturesDetails();
