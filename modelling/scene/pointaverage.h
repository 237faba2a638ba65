// Threaded translation averaging of the selected scans: each paired with its
// nearest later scan, the pairs fitted (translation only) on worker threads in
// eight job slots, and each scan moved by a tenth of the mean half-translation it
// received, five passes. The fits use a band of each scan around its contours,
// taken from a welded, perhaps decimated copy (the child meshes child2, child1).
#pragma once

#include <pthread.h>

#include <atomic>

#include "foundation/vector.h"

class CObject3D;

// One job slot: its copies, the m x m table of half-translations (cell
// row * m + column), the pair, and done (1 free, 0 running).
struct FitSlot {
  CObject3D* first = nullptr;
  CObject3D* second = nullptr;
  CVector* table = nullptr;
  int i = 0, j = 0;
  int rowLength = 0;
  std::atomic<unsigned char> done{1};
  pthread_t thread{};
  bool started = false;  // a thread to join
};
enum { FIT_SLOT_COUNT = 8 };
extern FitSlot datafitting[FIT_SLOT_COUNT];
// Slots in use, 1 to 8 (8 unless a caller compares).
extern int FitSlotsInUse;
// Asked before a slot's worker starts (null: always); false stands for a thread
// that cannot be started.
extern bool (*FitThreadStartHook)(int slot);

void ApplyFitPointCloudTranslateAverage();
// Waits for a free slot (joining its last worker) and starts a job on copies of a
// and b; when no thread can be started the job runs here.
void UploadThreadFit(CObject3D* a, CObject3D* b, int i, int j);
// The job: cell (j, i) = T / 2 and cell (i, j) = -T / 2 for T = ICP_FIT_TRANSLATE.
void* FIT_thread(void* slot);
// Returns once every slot is free and every worker joined.
void WaitThreadFit();
// The placement folded into the geometry; the centroid of the face corners in
// HitPoint. False (nothing changed) for an object without faces.
bool SetToCalc(CObject3D* obj);
// The faces a copy is decimated to before the band is taken: 100 below 30001
// faces, else the larger of 10 and 2000000 / faces.
int AveragePercent(int faces);
