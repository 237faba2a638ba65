// The slot through which the view's bone keys show the current key number in the
// "Bones Edit" panel (a higher editor library); unset, nothing is shown.
#pragma once

typedef void (*BoneKeyShownFunction)(int key);

extern BoneKeyShownFunction BoneKeyShownHook;
void BoneKeyShownThroughHook(int key);
