// Decoding of packed texture and bump slots on worker threads: the decoding pool
// that a scene load feeds slot by slot, and the per-slot steps it runs.
#pragma once

#include <pthread.h>

#include <atomic>

class QEL;
struct TextureSlot;

enum { TEXTURE_POOL_MAX = 32 };

// Load-option bits the decoding reads.
enum : int {
  LOAD_NO_GLOW = 0x8000,
  LOAD_DEFERRED = 0x80000,
  LOAD_NOT_DEFERRED = 0x10000,
};

// Argument of one pool worker; the loader's extra fields are not read by workers.
struct TextureWorkerRecord {
  int Index;
  QEL* Owner;
  int Flags;
  int FirstSlot;
};

// The processor count the pool and the deferred decoding size themselves by
// (getNumCores unless replaced, e.g. by tests).
extern int (*TextureProcessorCount)();
// Workers for that many processors: half of them when that is 3 or more, else 2;
// at most 32.
int TexturePoolWorkers(int processors);
// Deferred decoding threads at once: processors - 1, at least 1.
int DeferredThreadLimit(int processors);

extern int LOADTEXTURE_NBTH;
extern std::atomic<int> LOADTEXTURE_obj_num[TEXTURE_POOL_MAX];   // -1 idle, else the slot to decode
extern std::atomic<int> LOADTEXTURE_TH_EXIT[TEXTURE_POOL_MAX];   // 1 once the worker left its loop
extern std::atomic<unsigned char> LOADTEXTURE_THREADS_LIGHTING;  // workers loop while set
extern pthread_t LOADTEXTURE_th[TEXTURE_POOL_MAX];
extern TextureWorkerRecord LOADTEXTURE_datatextures[TEXTURE_POOL_MAX];

// Per-slot decoding. The scene argument is not used. A texture without a PNG or
// JPEG 2000 copy keeps its pixels (nothing to decode).
void ProcessTexture(QEL* q, TextureSlot* slot, int flags, int glowOn);
void ProcessBump(QEL* q, TextureSlot* slot, int flags);
void ProcessBumpW(QEL* q, TextureSlot* slot, int flags);

void* LOADTEXTURE_ThreadObj(void* record);
void* LOADBUMP_ThreadObj(void* record);
void* LOADBUMP_ThreadObjW(void* record);
int LOADTEXTURE_THBusy();
void LOADTEXTURE_THFinish();
void LOADTEXTURE_THWaitThreads();

// One pass of the pool over the present slots from firstSlot on (textures for
// LOADTEXTURE_ThreadObj, bump maps for the two bump workers): start, feed,
// finish, stop and join, with at most `most` workers when it is above 0. False
// when no worker could be started (nothing decoded).
bool TexturePoolPass(QEL* q, int firstSlot, int flags, void* (*worker)(void*), int most = 0);
// Uploads decoded texture slot d (and its bump map) on the main thread.
void UploadDecodedSlot(QEL* q, int d, int flags);
// The two halves: the texture (reduced, glow copy) and the bump map.
void UploadDecodedTexture(QEL* q, int d, int flags);
void UploadDecodedBump(QEL* q, int d);
// Body of a deferred decoding thread.
void* threaddeferred(void* job);
