// The key-frame tools of the animation panel (interpolation, key storing and
// resetting, path shaping, smoothing) and the clipboard upload of key tracks.
// The tools leave the keys as they are for now.
#pragma once

void ANIM_Interpol();
void ANIM_InterpolCamera();
void ANIM_InterpolKeyMorph();
void ANIM_ResetObject();
void ANIM_ResetCamera();
void ANIM_ResetObjectStart();
void ANIM_SetKey(int key);
void ANIM_SetKeyKey(int key);
void ANIM_SetMorphKey(int key);
void ANIM_SetCameraKey(int key);
void ANIM_SetTargetKey(int key);
void ANIM_ResetThisKey(int key);
void ANIM_ResetAll();
void ANIM_Shape();
void ANIM_ToShape();
void ANIM_ShapeOr(int axis);
void ANIM_ShapeCamera();
void ANIM_ShapeTarget();
void ANIM_SmoothAll();
void ANIM_SmoothAllLoop();
void ANIM_LinearAll();
void ANIM_Repeat();

// Puts the text on the system clipboard (the in-view editors' clipboard bridge).
void UploadClipboard(char* text);
