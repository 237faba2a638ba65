// The recording back end: the editor's back-end function family over a Duzod
// renderer on the recording device, with a log of every call in front of it.
#pragma once

#include <string>

// One logged call. Arguments in the order of the function's parameter list:
// ints (bools as 0/1), floats, pointers. Draws append what they derive:
//   MTLDrawPrimitives       ints {index count of the geometry}
//   MTLDrawPrimitivesLines  ints {vertex count of the geometry}
//   MTLDrawPrimitivesRangePass(Strip)  ints {pass, vertexMin, vertexMax, start, end, end - start}
//   MTLAddTexture / MipMap  ints {width, height[, levels]}, result the id
//   MTLAddTextureFormat     ints {width, height, levels, alpha, clamp}, result the id
//   MTLSetWriteMode, MTLSetTextureUnitMode, MTLSurfaceIncomplete: logged only (the last gives 0)
//   "TextureBind"           ints {stage, texture id, surface (-1 for a texture slot)}: a texture
//                           bound by a draw or by MTLSetTexture (not a family function itself)
// applied is false when the back end ignored the call: a draw, clear, viewport,
// scissor, depth bias, fill mode, target switch or texture bind outside a frame;
// an unknown cull, fill, depth or stencil code; a bad slot, id or range; an
// upload with nothing to upload; a draw the device did not issue (no frame or
// window drawable, no effect or pass function, geometry or indices not uploaded).
struct DuzodCall {
  const char* name;
  int ints[8];
  int int_count;
  float floats[4];
  int float_count;
  const void* pointers[2];
  int pointer_count;
  int result;
  bool applied;
};

// Stencil operations, in the order of the back end's operation table.
enum DuzodStencilOp {
  DUZOD_ZERO, DUZOD_KEEP, DUZOD_REPLACE, DUZOD_INVERT,
  DUZOD_INCREMENT_CLAMP, DUZOD_DECREMENT_CLAMP, DUZOD_INCREMENT_WRAP, DUZOD_DECREMENT_WRAP,
};

// Render state as the back end holds it. Compare functions are given as the
// rendering interface's codes: 256 LESS, 257 GREATER, 258 ALWAYS, 259 LESSEQUAL,
// 260 GREATEREQUAL, 261 EQUAL, 262 NOTEQUAL.
struct DuzodState {
  bool frame_open;       // between MTLBegin and MTLEnd / MTLFlipDoubleBuffer / MTLFinish
  int frames_presented;  // MTLFlipDoubleBuffer calls
  int passes_opened;     // render passes opened: frame begin, target switches, clears, surface read-back
  int target;            // -1 the window, else the off-screen surface
  // Depth: the mode (-1 not known, 0 off, 1 test without writing, 3 test and write),
  // the compare used while testing, and the depth description last written.
  int depth_mode;
  int depth_compare;
  int depth_compare_written;  // 258 while the mode is 0
  bool depth_write_written;
  // Stencil: the last honoured kind-12 value (265 DISABLE at start) and its settings.
  int stencil_mode;
  int stencil_reference;  // the stencil mode's, inside a frame (every pass of it); 0 outside
  int stencil_compare;
  unsigned stencil_read_mask;
  int stencil_front[3];  // stencil fail, depth fail, pass (DuzodStencilOp)
  int stencil_back[3];
  int stencil_variant;  // MTLSetAlgo
  // Blending and colour writes.
  bool blend_on;
  int blend_source, blend_destination;
  bool write_color;
  int cull;  // 0 none, 1 (from MTLSetCull 4), 2 (from 5)
  int zbias;
  int fill_mode;  // 334 solid, 333 wire frame
  float viewport[4];
  float scissor[4];
  float retina;
  int window_width, window_height;
  int fragment_textures[16];  // id bound at each stage of the current pass, -666 none
};

// Installs the recording back end (MTLInstall) from a fresh state with an empty
// log; uninstalling goes back to the do-nothing family and frees what the
// recording held. Reset frees everything and restores the start state while
// staying installed. Staging blocks that buffers still point at are freed too and
// are then no longer known: a later MTLFreeBuffer of such a buffer only forgets them.
void DuzodInstallRecording();
void DuzodUninstallRecording();
void DuzodResetRecording();

// The log.
int DuzodLogCount();
const DuzodCall* DuzodLogAt(int i);
// Calls with that name; CountApplied only those that were applied.
int DuzodCountCalls(const char* name);
int DuzodCountApplied(const char* name);
// The n-th call (from 0) with that name, null when there are fewer.
const DuzodCall* DuzodFindCall(const char* name, int n);
void DuzodClearLog();

// Calls the recording device refused as a GPU API would, since the last install
// or reset, with their messages joined by line ends.
int DuzodValidationFailures();
std::string DuzodValidationMessages();

// State.
const DuzodState* DuzodGetState();
// The window's drawable size (MTLGetScreenX/Y, MTLGetRawScreen); 0 x 0 at start.
// The window is read back from the last frame's drawable: null before any frame.
void DuzodSetWindowSize(int width, int height);

// Contents of a GPU-buffer slot (0..16383): null with size 0 when the slot is
// free or nothing was uploaded into it. Vertex uploads interleave by the
// buffer's layout; an attribute whose array is missing is written as its
// default (colours 1, 1, 1, 1; everything else zeros); layout 8 and skinned
// layouts other than 5 are not packed and upload zeros.
const unsigned char* DuzodBufferBytes(int slot, int* size);
bool DuzodBufferTaken(int slot);
// The effect in a slot (0..1023): its vertex and fragment constant blocks; null
// with count 0 when the slot is free or the block is empty.
const float* DuzodEffectVertexBlock(int slot, int* floats);
const float* DuzodEffectFragmentBlock(int slot, int* floats);
int DuzodEffectsTaken();
// A texture (0..16383): its RGBA pixels, null when the id holds none.
const unsigned char* DuzodTexturePixels(int id, int* width, int* height, bool* mipmapped);
// An off-screen surface (0..31): its colour texture size, false when it has none.
bool DuzodSurfaceSize(int surface, int* width, int* height);
