// The decoded picture record that every reader fills and every writer takes, its
// two in-place conversions, two-by-two sampling, and the file helpers the codecs share.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdio>   // Required for: FILE

// Four bytes a pixel (red, green, blue, alpha) unless grayscale, then one byte of
// luminance; row 0 on top, rows without gaps. `data` comes from malloc and is
// released with free by whoever owns the record.
struct IMAGE_DATAS {
  unsigned char* data;
  int width;
  int height;
  int reserved;
  int alpha;
  int grayscale;
};

// Resamples a four-byte picture to a square of its larger side (larger != 0) or
// its smaller side, nearest pixel.
void CNV_SQUARED(IMAGE_DATAS* image, int larger);
// Replaces a four-byte picture by one byte a pixel: channel 0..3, or 4 for the luminance.
void CNV_COMPONENT(IMAGE_DATAS* image, int component);
// Channel averages of the 2 x 2 block whose top-left pixel is (x, y); edges repeat.
void BILINEAR(IMAGE_DATAS* image, int x, int y, int& r, int& g, int& b, int& a);

// Resizes the picture in place to w x h (one byte a pixel when grayscale, else
// four): output pixel (j, i) is the integer average of source pixels (sx, sy),
// (sx + 1, sy), (sx, sy + 1) and (sx + 1, sy + 1), sx = (width - 1) j / (w - 1)
// and sy = (height - 1) i / (h - 1), a neighbour past the last column or row
// taken as the pixel itself; a side of 1 takes column (row) 0 alone. False, the
// picture unchanged, for a side below 1, no pixels, or no memory.
bool ReDimWH(IMAGE_DATAS* image, int w, int h);

// Largest pixel buffer that a reader allocates.
constexpr long long IMAGE_MAX_BYTES = 1LL << 30;

// Bytes of a width x height picture of bytesPerPixel bytes; 0 when a side is
// below 1 or the size passes IMAGE_MAX_BYTES.
size_t ImageBytes(long long width, long long height, int bytesPerPixel);

// Gives the record a new buffer of width x height x bytesPerPixel bytes (zeroed)
// and sets its size; false, with the record untouched, when ImageBytes refuses.
bool ImageAllocate(IMAGE_DATAS* image, long long width, long long height, int bytesPerPixel);

// Frees the pixels and empties the record (null data, size 0, flags 0).
void ImageFree(IMAGE_DATAS* image);

// The whole file in a new malloc buffer, its length in *size; null when the name
// is null or empty, or the file can't be read or holds more than maxBytes.
unsigned char* ReadWholeFile(const char* name, size_t* size, size_t maxBytes = IMAGE_MAX_BYTES);

// Writes a file under a temporary name beside the target and renames it over the
// target only when every write succeeded: a failed write never leaves a
// half-written file. The destructor removes an uncommitted temporary file.
// A target that is a symbolic link (or a chain of them) stays one: the file it
// ends at is replaced, a missing one created. A replaced file keeps its
// permissions, and its owner and group where the process may set them; a new
// one gets those that the umask leaves of 0666.
// The temporary file is named "<target>.~part.<process id>.<n>".
class CFileReplace {
 public:
  CFileReplace();
  ~CFileReplace();
  CFileReplace(const CFileReplace&) = delete;
  CFileReplace& operator=(const CFileReplace&) = delete;

  // Creates the temporary file, readable by the owner alone while it is written
  // over an existing file; with openFile it stays open for File(), else it is
  // closed so that a library can open TempName() itself. False on failure, for a
  // null or empty name, and for links that loop or end at no readable name.
  bool Begin(const char* name, bool openFile = true);
  FILE* File() const { return file; }
  const char* TempName() const { return temp; }
  // Flushes, gives the file the target's permissions and owner, syncs it to disk
  // and closes it, then renames it over the target; false, and the temporary file
  // removed, when a write, the sync, the close or the rename failed.
  bool Commit();
  // Commit in two steps, for files that must replace their targets together:
  // Prepare does all but the rename (false, the temporary file removed, on a
  // failure); Publish renames it over the target (false, the temporary file
  // removed, when the rename fails).
  bool Prepare();
  bool Publish();
  // The name the temporary file replaces (links followed), null before Begin.
  const char* Target() const { return target; }
  // Closes and removes the temporary file.
  void Abort();

 private:
  FILE* file;
  char* target;
  char* temp;
  bool prepared;
};

// Removes the temporary files of CFileReplace for the target (links followed),
// and the old files kept aside beside them ("<target>.~part.<process id>.kept"),
// that processes no longer running left behind, as a write that was killed does.
void RemoveStaleTemporaries(const char* target);
