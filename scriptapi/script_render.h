// The script API's world, rendering and effects: morph frames of added
// objects and the quick recompilation of an effect file.
#pragma once

class QEL;

// Added object `added` of scene blended at t between its morph keys a and b,
// both clamped to its keys. With the scene's super-render flag the shader
// blends: only the clamped keys and t are stored (by the key count of the
// object's morph source). Otherwise positions and normals are blended, the
// vertices greyed by their world normal and written into the object's drawing
// buffer (no more than the buffer holds). No object, or no keys: nothing.
void DoMorphAdded(QEL* scene, int added, int a, int b, float t);
// The vertices of the scene's added object blended between its morph keys a and
// b (clamped to its keys) at t, each coloured by its grey of the world normal
// (0.3 to greyMax), and its CPU morph buffer given the positions and the normals,
// or the colours and the positions. Nothing for an object without keys.
void BlendMorphKeys(QEL* scene, int added, int a, int b, float t, float greyMax, bool normals);
// The same on the acting scene (the editor's scene when none acts).
void DoMorphAdded(int added, int a, int b, float t);

// Builds script shader slot again after the shader editor saved path: the text
// of the slot's name stored in the editor's scene, else path's, with the
// slot's kind, into a new buffer in the acting scene's slot. 1 when it holds
// the new effect (the caller releases the previous one, which it kept); 0 when
// the text cannot be read or fails to compile, the slot unchanged.
int ShaderQuickCompile(int slot, const char* path);
