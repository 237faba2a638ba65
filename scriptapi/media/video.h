// Movie files played into scene textures: 32 video slots holding a whole file
// ("MOVIE", a count, then records of a length and one JPEG 2000 picture), each
// with a cache of frames resized for one texture size; frames shown resized
// through the cache (misses decoded by the media pool, the result applied on the
// main thread) or mapped into any quadrilateral of a texture.
#pragma once

struct Variable;

enum { VIDEO_SLOTS = 32, VIDEO_CACHE_FRAMES = 2048, VIDEO_JOBS = 128 };
// Files above this are refused like a missing one.
constexpr long long VIDEO_MAX_BYTES = 1LL << 30;

// Frames decoded and resized for one texture size (-1 x -1: none).
struct FrameVideoCache {
  int width, height;
  unsigned char* frames[VIDEO_CACHE_FRAMES];
};

extern unsigned char* MOVIEBUFFER[VIDEO_SLOTS];
extern long long MOVIEBUFFERSIZE[VIDEO_SLOTS];
extern int nMOVIEIMAGES[VIDEO_SLOTS];  // 0: the slot is free
extern int MOVIEBUFFERTAG[VIDEO_SLOTS];  // 1 once a frame was shown
extern FrameVideoCache frameVideoCache[VIDEO_SLOTS];

// The whole frame records of a movie of size bytes: a record counts only when
// its length is not negative and its bytes all lie in the file. Their offsets
// (of the length word) go to offsets when given, at most most of them.
int MovieCountFrames(const unsigned char* data, long long size, unsigned* offsets = nullptr, int most = 0);

// Decodes frame f of video slot nv and resizes it to w x h into a new malloc
// buffer; null when the frame does not decode.
unsigned char* VideoDecodeFrame(int nv, int f, int w, int h);

// Waits for the slot's decodes and drops their results, then frees the file,
// the offsets and the cache; the count goes to 0.
void VideoFreeSlot(int nv);
// Every slot freed (scene loading, play start and stop).
void CacheVideoFree();

// The video and GIF slots of each scene tab (a tab's part; a new tab starts
// with every slot empty). Decodes in flight end before the slots change hands.
long PlaybackTabBytes();
void SavePlaybackTab(void* block);
void LoadPlaybackTab(const void* block, int flag);
void ReleasePlaybackTab(void* block);

int script_loadvideo(Variable* args);
int script_freevideo(Variable* args);
int script_freeallvideos(Variable* args);
int script_nbframesvideo(Variable* args);
int script_framevideo(Variable* args);
int script_framevideodirect(Variable* args);
int script_framevideomap(Variable* args);
int script_framevideomapf(Variable* args);
int script_frameclear(Variable* args);
