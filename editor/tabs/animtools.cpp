// The animation panel's key-frame tools, which keep the keys unchanged for
// now, and the clipboard upload through the editors' bridge.
#include "editor/tabs/animtools.h"

#include <string.h>  // Required for: strlen()

#include "editor/text/edittextfns.h"  // Required for: SetClip()

void ANIM_Interpol() {}
void ANIM_InterpolCamera() {}
void ANIM_InterpolKeyMorph() {}
void ANIM_ResetObject() {}
void ANIM_ResetCamera() {}
void ANIM_ResetObjectStart() {}
void ANIM_SetKey(int) {}
void ANIM_SetKeyKey(int) {}
void ANIM_SetMorphKey(int) {}
void ANIM_SetCameraKey(int) {}
void ANIM_SetTargetKey(int) {}
void ANIM_ResetThisKey(int) {}
void ANIM_ResetAll() {}
void ANIM_Shape() {}
void ANIM_ToShape() {}
void ANIM_ShapeOr(int) {}
void ANIM_ShapeCamera() {}
void ANIM_ShapeTarget() {}
void ANIM_SmoothAll() {}
void ANIM_SmoothAllLoop() {}
void ANIM_LinearAll() {}
void ANIM_Repeat() {}

void UploadClipboard(char* text) {
  if (text) SetClip(text, (int)strlen(text) + 1);
}
