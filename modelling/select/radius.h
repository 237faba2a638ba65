// Vertices with an opposite-facing neighbour within a radius (thin walls,
// double-sided sheets, tight folds), searched in a window of the vertices'
// order along the longest axis, on worker threads for large objects.
#pragma once

#include <atomic>

class CObject3D;

// 0: plain search (an opposite neighbour); 1: full search (also a
// perpendicular neighbour). Set by the caller before the search.
extern unsigned char SVCCalcFull;
// Half-width of the index window of the last search (twice the fullest slice
// of the reordering).
extern int SVCCalcROW;
// Workers the last search started (0 when it ran on the calling thread).
extern int threadSVC_nb;
// The number of processors the search divides its work by: the online
// processors unless replaced (tests). At most 32 workers are used.
extern int (*SVCProcessorCount)();

enum { SVC_MAX_THREADS = 32, SVC_THREAD_FROM = 8192 };

// One worker's job: vertices first .. end - 1 of obj, the squared radius, and
// done, set (release) by the worker as its last act.
struct SVCJob {
  CObject3D* obj = nullptr;
  int first = 0;
  int end = 0;
  float r2 = 0.0f;
  std::atomic<int> done{0};
};

// The job records of the last search with workers, one per worker.
extern SVCJob SVCTH[SVC_MAX_THREADS];

// Selects (vertex tag2 = 1) the vertices that have, within radius and in their
// own cell, a vertex whose normal points the other way (dot below -0.9); the
// full search keeps those that also have one at right angles (|dot| below 0.1,
// vertex flags 1). Refreshes Radius, reorders the vertices (ReorderY),
// overwrites every vertex tag with its cell code and sets Modified. Objects of
// more than SVC_THREAD_FROM vertices are split over workers. A null object or
// one without vertices is left unchanged.
void SelectVerticesFromRadiusCLoseAndCompletion(CObject3D* obj, float radius);

// Worker entry: runs the search over the job's vertices, then sets its done flag.
void SVC_Thread(void* job);
