// The media decode pool: persistent worker threads that decode video frames,
// background image loads and texture detail switches. A job owns a copy of its
// input and names its target (scene, slot, size); a worker only runs the job's
// decode step, which writes the job alone. Finished jobs wait in one queue
// until the main thread applies them (UPDATEMEGAZOB through
// MediaFinishedJobsHook), where the target is checked and written.
#pragma once

#include <functional>
#include <memory>
#include <vector>

enum MediaJobKind {
  MEDIA_JOB_IMAGE = 1,   // background image load into a texture or bump slot
  MEDIA_JOB_VIDEO = 2,   // one video frame
  MEDIA_JOB_DETAIL = 3,  // a dynamic texture slot decoded to full detail
  MEDIA_POOL_MAX_THREADS = 8,
};

struct MediaJob {
  int kind = 0;
  const void* scene = nullptr;  // the target scene, compared only
  int slot = -1;
  int width = 0, height = 0;  // the size the result must fit
  int param[4] = {0, 0, 0, 0};  // the family's own values (format, kind, frame, ...)
  const void* owner = nullptr;  // the family's record the job belongs to, compared only
  std::vector<unsigned char> input;   // owned copy of the bytes to decode
  std::vector<unsigned char> output;  // what the decode step made
  int outWidth = 0, outHeight = 0, outFlags = 0;
  int ok = 0;
  // Runs on a worker: reads input and params, writes output, outWidth, ... ok.
  std::function<void(MediaJob&)> decode;
  // Runs on the main thread when the finished job is applied.
  std::function<void(MediaJob&)> apply;
};

// Worker count: min(hardware threads, 8), at least 1.
int MediaPoolThreads();
// Queues a job (the workers start on first use); false when it has no decode step.
bool MediaPoolSubmit(std::unique_ptr<MediaJob> job);
// Applies every finished job in the order they finished, on the calling thread;
// jobs finished meanwhile wait for the next call. Returns the number applied.
int MediaPoolApplyFinished();
// Jobs queued or decoding for which match is true (every job for null).
int MediaPoolInFlight(const std::function<bool(const MediaJob&)>& match = nullptr);
// Waits until fewer than limit such jobs are queued or decoding (0: none).
void MediaPoolWaitBelow(const std::function<bool(const MediaJob&)>& match, int limit);
// Queued (not yet started) and finished jobs for which match is true are
// dropped without decoding or applying; returns how many. Decoding ones go on.
int MediaPoolDiscard(const std::function<bool(const MediaJob&)>& match);
// Drops every queued and finished job, waits for the decoding ones and joins
// the workers (also done at exit). The next submit starts them again.
void MediaPoolShutdown();
// Worker threads running now (0 before the first job and after a shutdown).
int MediaPoolRunningThreads();
// Makes MediaPoolApplyFinished the frame step's finished-jobs slot.
void MediaPoolInstall();
