// Frame captures.
#include "editor/frame/captures.h"

#include <stdint.h>  // Required for: int32_t
#include <stdio.h>   // Required for: fopen(), fwrite()

#include "editor/state/capture.h"
#include "editor/state/messages.h"  // Required for: POK_ERRORMESSAGE()

bool StartMovieCapture(int frames) {
  if (!export_as_sequence) {
    if (FILE_EXPORT_MOVIE) fclose(FILE_EXPORT_MOVIE);
    FILE_EXPORT_MOVIE = fopen(SAVE_ANIM_DIRECTX_RENDERING_str, "wb");
    // Little-endian int32 after the five letters.
    const int32_t n = frames;
    const unsigned char count[4] = {(unsigned char)(n & 0xFF), (unsigned char)((n >> 8) & 0xFF),
                                    (unsigned char)((n >> 16) & 0xFF), (unsigned char)((n >> 24) & 0xFF)};
    if (!FILE_EXPORT_MOVIE || fwrite("MOVIE", 1, 5, FILE_EXPORT_MOVIE) != 5 ||
        fwrite(count, 1, 4, FILE_EXPORT_MOVIE) != 4) {
      if (FILE_EXPORT_MOVIE) fclose(FILE_EXPORT_MOVIE);
      FILE_EXPORT_MOVIE = nullptr;
      SAVE_ANIM_DIRECTX_RENDERING = 0;
      POK_ERRORMESSAGE("Problem accessing file.");
      return false;
    }
  }
  SAVE_ANIM_DIRECTX_RENDERING = 1;
  return true;
}

void ServeSnapshotRequests() {}
void CapturePresentedFrame() {}
