// The ray tracer's frame: render modes, a persistent pool of up to 32 workers
// tracing one row each per batch, supersampling, depth to grey, the stereo
// merge, and the still and animation entry points that write the images.
#pragma once

#include <stdio.h>

#include <vector>

#include "publish/raytrace/shading.h"

class C3DAPIBASE;
class QEL;

enum RayMode {
  RAY_LIT = 0,
  RAY_UNLIT = 1,
  RAY_DEPTH = 2,
  RAY_NORMALS = 3,
  RAY_MAPPING = 4,
  RAY_STEREO_RED = 5,
  RAY_STEREO_BLUE = 6,
};

// Workers for a processor count: at most 32, at least 1.
int RayWorkerCount(int cores);

// What a trace reads: the scene and its view, the rendering interface (its
// viewport, projection and view matrix), the view size and the eye.
struct RayTrace {
  RayView view;
  C3DAPIBASE* api = nullptr;
  int renderx = 0, rendery = 0;
  CVector eye{0, 0, 0};
};

// Traces every row of a width x height buffer in mode (4 bytes a pixel, or
// one float in depth mode) in batches of one row a worker. Every pixel is
// written once; the bytes do not depend on the worker count.
void RayTraceRows(const RayTrace& t, int mode, int width, int height, void* buffer);

// One row of the buffer traced with the calling thread's own shader (its
// worker slot), as a pool worker traces it.
void RayTraceRow(const RayTrace& t, RayShader& shader, int mode, int width, int height, void* buffer, int row);

// The pool: started on the first trace with RayWorkerCount(getNumCores());
// Restart joins it and starts cores' workers (0: the processor count) on the
// next trace. A worker in failMask is refused at its start and its rows are
// traced on the calling thread.
void RayPoolRestart(int cores, unsigned failMask = 0);
int RayPoolWorkers();
int RayPoolRunning();  // threads actually started
void RayPoolShutdown();

// Output pixel (x, y) = (a + b + c + d) >> 2 of its 2 x 2 block, A 255.
void RayReduce(const unsigned char* big, int width, int height, unsigned char* out);
// Depth floats to grey bytes (all four bytes of each pixel).
void RayDepthGrey(const float* depth, int count, unsigned char* out);

// Progress of a still render: opened, fraction, closed; the default reports
// through the host progress window.
struct RayProgress {
  void (*open)() = nullptr;
  void (*set)(float fraction) = nullptr;
  void (*close)() = nullptr;
  void (*title)(const char* text) = nullptr;
};
extern RayProgress RayProgressHooks;

// The still entry points, at an output of width x height, each writing a PNG
// to path. They prepare the scene (the box pass for the lit ones) and set up
// Render from the editor camera first.
struct RayStill {
  int width = 320, height = 200;
  int renderx = 0, rendery = 0;
};
void RayRenderLit(const RayStill& s, const char* path);
void RayRenderUnlit(const RayStill& s, const char* path);
void RayRenderDepth(const RayStill& s, const char* path);
void RayRenderNormals(const RayStill& s, const char* path);
void RayRenderMapping(const RayStill& s, const char* path);
void RayRenderStereo(const RayStill& s, int mode, const char* path);
// One frame of the animation export: a JPEG 2000 image appended to file, or,
// with file null, a PNG "<prefix><frame>.png".
void RayRenderFrame(const RayStill& s, FILE* file, const char* prefix, int supersampling, int frame,
                    int totalFrames);

// The image of a still entry point (RGBA, width x height) without writing it:
// what the entry points write, for callers that keep the pixels.
std::vector<unsigned char> RayRenderImage(const RayStill& s, int mode);
