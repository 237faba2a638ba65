// The ray tracer's slots of the export dispatcher (RayTraceImageHook) and of
// the ray-traced video (RayTraceFrameHook).
#pragma once

#include <stdio.h>  // Required for: FILE

// The image of export format 10 (lit colour), 11 (depth), 12 (normals), 13
// (mapping), 14 (unlit colour), 20 or 21 (the two stereo merges) to path.
void RayTraceImage(int format, const char* path);
// One video frame: appended to file, or with file null written as "<path><frame>.png".
void RayTraceFrame(FILE* file, const char* path, int supersampling, int frame);
