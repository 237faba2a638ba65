// Re-packing of the scene's texture and bump slots: their PNG and JPEG 2000
// copies made again on a pool of worker threads for the whole scene, or on the
// calling thread for one slot. The raw pixels are never changed.
#pragma once

#include <pthread.h>
#include <stddef.h>  // Required for: size_t

#include <atomic>  // Required for: the pool's shared cells

struct IMAGE_DATAS;

enum { PACK_MAX_WORKERS = 32 };

// Format codes of a pool: PNG (bump slots: their packed height block), or JPEG
// 2000 at 10, 7, 5 and 20 percent of the raw image.
enum { PACK_PNG = 0, PACK_J2K_10 = 1, PACK_J2K_7 = 2, PACK_J2K_5 = 3, PACK_J2K_20 = 4 };

// Pool state. The job slots, the run flag and the exit flags are polled by the
// driver and the workers; the other cells change only while no worker runs.
extern pthread_t PACK_th[PACK_MAX_WORKERS];
extern int PACK_NBTH;                  // workers of the running pool
extern std::atomic<int> PACK_THREADS;  // 1 while the pool runs, 0 asks the workers to end
extern int PACK_FORMAT;                // format code of the running pool
extern int TEXorBUMP;                  // 1 texture slots, 0 bump slots
extern int PACK_id[PACK_MAX_WORKERS];  // worker i's index, its thread argument
extern std::atomic<int> PACK_num[PACK_MAX_WORKERS];      // -1 idle, else the slot to pack
extern std::atomic<int> PACK_TH_EXIT[PACK_MAX_WORKERS];  // 1 once worker i left its loop

// What the pool reads of its surroundings; tests replace them. The processor
// count (getNumCores), the JPEG 2000 encoder (SAVETOMEM_JPEG2000, called from
// the workers at once) and the allocator of the PNG scratch buffers (malloc).
extern int (*PackProcessorCount)();
extern int (*PackJpeg2000Encoder)(IMAGE_DATAS* image, int quality, unsigned char** out);
extern void* (*PackScratchAllocate)(size_t bytes);

// Workers for that many processors: at most 32, at least 1.
int PackWorkerCount(int processors);
// The percentage of a JPEG 2000 format code; 0 for PNG and unknown codes.
int PackFormatPercent(int format);

// Whole-scene drivers: every present texture slot, then every present bump
// slot, on the pool with a progress window. The PNG driver leaves the slots
// that have a PNG copy as they are and replaces a JPEG 2000 copy by a PNG one;
// the JPEG 2000 drivers replace both copies. A texture whose JPEG 2000 encoding
// fails gets a PNG copy (JPEG 2000 size 0); a bump slot keeps the negative
// size and no copy. Slots without pixels are left as they were, and so are
// slots whose PNG scratch buffer cannot be had by the PNG forms.
void PackTexturesToPNG();
void PackTexturesToMaxJPEG2000_20();
void PackTexturesToMaxJPEG2000_10();
void PackTexturesToMaxJPEG2000_7();
void PackTexturesToMaxJPEG2000_5();

// One slot (its texture and its bump map) on the calling thread. The PNG form
// replaces a JPEG 2000 copy by a PNG copy and changes nothing where there is
// none; the JPEG 2000 form replaces both copies by one at the percentage, with
// no PNG fallback. Slots outside 0 to 447 change nothing.
void PackTexturePNG(int slot);
void PackTextureJP2(int slot, int percent);

// Pool operations. Starting returns the workers created (PACK_NBTH), 0 when
// none could be; the drivers then pack on the calling thread.
int InitThreadsConvertTextures(int table, int format);
void* PACK_Thread(void* index);
// The highest-numbered idle worker, once there is one.
int PACK_THBusy();
// Returns once every job slot is idle.
void PACK_THFinish();
// Returns once every worker has left its loop, and joins them.
void PACK_THWaitThreads();
void waitTH();
