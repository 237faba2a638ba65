// The key-frame animation ray-traced frame by frame into a "PACK" video (or
// numbered image files).
#pragma once

#include <stdio.h>  // Required for: FILE

// The ray tracer's frame writer, unset until it lands: the current view
// ray-traced and appended as one JPEG 2000 image to file, or, with file null,
// written as a numbered image file under path.
typedef void (*RayTraceFrameFunction)(FILE* file, const char* path, int supersampling, int frame);
extern RayTraceFrameFunction RayTraceFrameHook;

extern int toggle_supersampling;         // passed to the frame writer
extern int nb_jpeg2000_total_sequences;  // frames of the video being made

// Frames a key gets at a key duration of ms milliseconds: 5 up to 100 ms, then
// 4, 3, 2, 1, and 0 above 500 ms.
int VideoStepsPerKey(int ms);

// Plays Anim step by step (camera, world and added objects between their keys,
// the scene script when TAG_ANIM_EXECUTESCRIPT is set; added objects named
// "TAG" hidden) and ray-traces each step at width x height. Separate 0: one
// "PACK" file at path ("PACK", a zero byte, the int32 frame count, then the
// images), written whole or not at all; otherwise one image per frame under
// path. Without the ray tracer it shows the not-available message and changes
// nothing.
void ANIM_ExportVIDEO(const char* path, int width, int height, int separate);
