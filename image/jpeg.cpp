// JPEG reader and writer over the IJG libjpeg interface: fatal library errors come
// back through a recovery point, decoded rows become record pixels.
#include "image/jpeg.h"

#include <csetjmp>  // Required for: setjmp, longjmp (the library's fatal errors)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "foundation/debuglog.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()

namespace {

// The library's standard error manager followed by our recovery point;
// my_error_exit finds the point through the manager's address.
struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf recovery;
};

// The library's warnings and errors go to the engine's log, not standard error.
void LogMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  Logg("jpeg", text);
}

// The standard error manager with our fatal-error routine and log output.
void InstallErrors(j_common_ptr cinfo, JpegErrors* errors) {
  cinfo->err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = my_error_exit;
  errors->manager.output_message = LogMessage;
}

// Ends the decode at the recovery point with a message of our own.
[[noreturn]] void Refuse(j_common_ptr cinfo, const char* why) {
  Logg("jpeg", why);
  longjmp(((JpegErrors*)cinfo->err)->recovery, 1);
}

// More scans than any encoder writes; each scan costs a pass over the whole
// coefficient buffer, so a long run of them costs time out of all proportion.
constexpr int kMaxScans = 300;

// Watches the scans while the library takes in a multi-scan file. A progressive
// scan must refine some coefficient (the standard allows no band twice at the
// same precision) and a sequential file has at most a scan a component, so a
// repeated scan is refused at once instead of being decoded again.
struct ScanWatch {
  jpeg_progress_mgr manager;
  int scans;                                 // the last scan checked
  int bits[MAX_COMPONENTS][DCTSIZE2];        // the library's coef_bits after it
};

void WatchScans(j_common_ptr common) {
  j_decompress_ptr cinfo = (j_decompress_ptr)common;
  ScanWatch* watch = (ScanWatch*)cinfo->progress;
  if (cinfo->input_scan_number == watch->scans) return;
  watch->scans = cinfo->input_scan_number;
  if (watch->scans > kMaxScans) Refuse(common, "more scans than any encoder writes");
  if (!cinfo->progressive_mode || cinfo->coef_bits == nullptr) {
    if (watch->scans > cinfo->num_components) Refuse(common, "more scans than components");
    return;
  }
  // A refinement lowers a coefficient's bit position (-1: not coded yet) and
  // never raises it.
  bool refined = false;
  for (int c = 0; c < cinfo->num_components && c < MAX_COMPONENTS; c++)
    for (int k = 0; k < DCTSIZE2; k++) {
      const int before = watch->bits[c][k], now = cinfo->coef_bits[c][k];
      if (now == before) continue;
      if (before >= 0 && (now < 0 || now > before)) Refuse(common, "a scan goes back in the progression");
      refined = true;
      watch->bits[c][k] = now;
    }
  if (!refined) Refuse(common, "a scan refines nothing");
}

void WatchScansFrom(j_decompress_ptr cinfo, ScanWatch* watch) {
  memset(watch, 0, sizeof *watch);
  memset(watch->bits, 0xFF, sizeof watch->bits);  // every entry -1
  watch->manager.progress_monitor = WatchScans;
  cinfo->progress = &watch->manager;
}

// The library's whole-image coefficient buffer: a block of 64 two-byte
// coefficients for each block of each component, rounded up to whole MCUs. Only
// files of several scans need it.
size_t CoefficientBytes(j_decompress_ptr cinfo) {
  if (!jpeg_has_multiple_scans(cinfo)) return 0;
  size_t total = 0;
  for (int c = 0; c < cinfo->num_components; c++) {
    const jpeg_component_info* comp = &cinfo->comp_info[c];
    const size_t h = comp->h_samp_factor > 0 ? (size_t)comp->h_samp_factor : 1;
    const size_t v = comp->v_samp_factor > 0 ? (size_t)comp->v_samp_factor : 1;
    const size_t wide = ((size_t)comp->width_in_blocks + h - 1) / h * h;
    const size_t high = ((size_t)comp->height_in_blocks + v - 1) / v * v;
    total += wide * high * sizeof(JBLOCK);
  }
  return total;
}

// The picture given for a file that can't be decoded: mid-grey (every byte 128)
// of the size the record already holds, or an empty record when that size is
// not a picture that may be allocated.
void Placeholder(IMAGE_DATAS* image) {
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  unsigned char* data = bytes != 0 ? (unsigned char*)malloc(bytes) : nullptr;
  image->alpha = 0;
  if (data == nullptr) {
    image->data = nullptr;
    image->width = image->height = 0;
    return;
  }
  memset(data, 128, bytes);
  image->data = data;
}

// a * b / 255, rounded to the nearest integer.
inline unsigned char Scale255(unsigned a, unsigned b) { return (unsigned char)((a * b + 127) / 255); }

// One decoded row of `components` bytes a pixel into a record row. Three
// components are RGB (fourth byte 255); four are CMYK: Adobe files store the
// inks inverted (0 = full ink), so red is C * K / 255 there and
// (255 - C) * (255 - K) / 255 otherwise, rounded.
void StoreRow(const unsigned char* in, unsigned char* out, unsigned width, int components, bool inverted) {
  if (components == 3) {
    for (unsigned x = 0; x < width; x++, in += 3, out += 4) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
    return;
  }
  for (unsigned x = 0; x < width; x++, in += 4, out += 4) {
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; c++) out[c] = Scale255(inverted ? in[c] : 255u - in[c], k);
    out[3] = 255;
  }
}

// Clears the record's rows from `row` on: rows that a failed read never stored.
void ZeroRowsFrom(IMAGE_DATAS* image, unsigned row) {
  const size_t rowBytes = (size_t)image->width * (image->grayscale ? 1 : 4);
  const size_t done = row < (unsigned)image->height ? row : (unsigned)image->height;
  memset(image->data + done * rowBytes, 0, ((size_t)image->height - done) * rowBytes);
}

// True when the library writes four-byte RGBA pixels itself.
bool RgbaOutput(const jpeg_decompress_struct* cinfo) {
#ifdef JCS_EXTENSIONS
  return cinfo->out_color_space == JCS_EXT_RGBA;
#else
  (void)cinfo;
  return false;
#endif
}

// Decodes the open file into the record. Every fatal error of the library
// resumes here at the recovery point: before the record got its buffer it gets
// the placeholder, after that it keeps its buffer with the rows decoded so far
// and the rows after them zeroed. The caller destroys the decompressor.
void Decode(jpeg_decompress_struct* cinfo, JpegErrors* errors, FILE* file, IMAGE_DATAS* image) {
  volatile bool filled = false;
  ScanWatch watch;
  if (setjmp(errors->recovery)) {
    if (!filled) {
      Placeholder(image);
      return;
    }
    // Rows below output_scanline were stored; the row the library was writing
    // when it gave up may be partial.
    ZeroRowsFrom(image, cinfo->output_scanline);
    return;
  }
  jpeg_create_decompress(cinfo);
  jpeg_stdio_src(cinfo, file);
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    Placeholder(image);
    return;
  }
#ifdef JCS_EXTENSIONS
  // The same RGB output with a fourth byte of 255 after each pixel: the
  // library writes record rows directly.
  if (cinfo->out_color_space == JCS_RGB) cinfo->out_color_space = JCS_EXT_RGBA;
#endif
  // Sizes and components are known before any picture-sized work of the library
  // (a progressive file is decoded whole by jpeg_start_decompress).
  jpeg_calc_output_dimensions(cinfo);
  const int components = cinfo->out_color_components;
  const bool grey = components == 1;
  const bool direct = grey || RgbaOutput(cinfo);
  const bool converted = !direct && (components == 3 || (components == 4 && cinfo->out_color_space == JCS_CMYK));
  const unsigned width = cinfo->output_width, height = cinfo->output_height;
  const int bytesPerPixel = grey ? 1 : 4;
  const size_t pictureBytes = ImageBytes(width, height, bytesPerPixel);
  if ((!direct && !converted) || pictureBytes == 0) {
    Placeholder(image);
    return;
  }
  // The record and the library's coefficient buffer together stay within the
  // cap; the library is held to what is left of it.
  if (CoefficientBytes(cinfo) > (size_t)IMAGE_MAX_BYTES - pictureBytes) {
    Logg("jpeg", "the picture and its coefficients pass the size cap");
    Placeholder(image);
    return;
  }
  cinfo->mem->max_memory_to_use = (long)((size_t)IMAGE_MAX_BYTES - pictureBytes);
  WatchScansFrom(cinfo, &watch);
  if (!jpeg_start_decompress(cinfo)) {
    Placeholder(image);
    return;
  }
  // Every row is written below, or zeroed after a fatal error: no need to clear the buffer first.
  unsigned char* data = (unsigned char*)malloc(pictureBytes);
  if (data == nullptr) {
    Placeholder(image);
    return;
  }
  image->data = data;
  image->width = (int)width;
  image->height = (int)height;
  image->alpha = 0;
  image->grayscale = grey ? 1 : 0;
  filled = true;

  // Grey and RGBA rows go straight into the record; RGB and CMYK rows through a
  // buffer of the library's recommended height, taken from its image pool.
  const unsigned batch = cinfo->rec_outbuf_height > 0 ? (unsigned)cinfo->rec_outbuf_height : 1;
  const size_t rowBytes = (size_t)width * bytesPerPixel;
  JSAMPARRAY rows;
  if (direct)
    rows = (JSAMPARRAY)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_IMAGE, batch * sizeof(JSAMPROW));
  else
    rows = (*cinfo->mem->alloc_sarray)((j_common_ptr)cinfo, JPOOL_IMAGE, width * (unsigned)components, batch);
  const bool inverted = cinfo->saw_Adobe_marker != 0;
  while (cinfo->output_scanline < height) {
    const unsigned first = cinfo->output_scanline;
    const unsigned want = height - first < batch ? height - first : batch;
    if (direct)
      for (unsigned i = 0; i < want; i++) rows[i] = data + (first + i) * rowBytes;
    const unsigned got = jpeg_read_scanlines(cinfo, rows, want);
    if (got == 0 || got > want) {  // no suspension with a file source: not expected
      ZeroRowsFrom(image, first);
      return;
    }
    if (!direct)
      for (unsigned i = 0; i < got; i++) StoreRow(rows[i], data + (first + i) * rowBytes, width, components, inverted);
  }
  jpeg_finish_decompress(cinfo);
}

// Compresses the record into the open file; false when the library met a fatal
// error. `row` holds one packed row. The caller destroys the compressor.
bool Encode(jpeg_compress_struct* cinfo, JpegErrors* errors, FILE* file, const IMAGE_DATAS* image,
            unsigned char* row) {
  if (setjmp(errors->recovery)) return false;
  const bool grey = image->grayscale != 0;
  jpeg_create_compress(cinfo);
  jpeg_stdio_dest(cinfo, file);
  cinfo->image_width = (JDIMENSION)image->width;
  cinfo->image_height = (JDIMENSION)image->height;
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, 100, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  const size_t width = (size_t)image->width;
  while (cinfo->next_scanline < cinfo->image_height) {
    const unsigned char* in = image->data + (size_t)cinfo->next_scanline * width * (grey ? 1 : 4);
    if (grey) {
      memcpy(row, in, width);
    } else {
      unsigned char* out = row;
      for (size_t x = 0; x < width; x++, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    JSAMPROW rows[1] = {row};
    if (jpeg_write_scanlines(cinfo, rows, 1) != 1) return false;
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

void my_error_exit(jpeg_common_struct* cinfo) {
  (*cinfo->err->output_message)(cinfo);
  longjmp(((JpegErrors*)cinfo->err)->recovery, 1);
}

void READ_JPEG(const char* name, IMAGE_DATAS* image, int) {
  if (name == nullptr || image == nullptr) return;
  FILE* file = OpenRegularFile(name);
  if (file == nullptr) return;
  jpeg_decompress_struct cinfo;
  memset(&cinfo, 0, sizeof cinfo);  // destroy is safe even if create never ran
  JpegErrors errors;
  InstallErrors((j_common_ptr)&cinfo, &errors);
  Decode(&cinfo, &errors, file, image);
  cinfo.progress = nullptr;  // the watch lived in Decode
  jpeg_destroy_decompress(&cinfo);
  fclose(file);
}

void SAVE_JPEG(const char* name, IMAGE_DATAS* image) {
  if (name == nullptr || image == nullptr || image->data == nullptr) return;
  const bool grey = image->grayscale != 0;
  if (ImageBytes(image->width, image->height, grey ? 1 : 4) == 0) return;
  unsigned char* row = (unsigned char*)malloc((size_t)image->width * (grey ? 1 : 3));
  CFileReplace out;
  if (row != nullptr && out.Begin(name)) {
    jpeg_compress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    InstallErrors((j_common_ptr)&cinfo, &errors);
    const bool written = Encode(&cinfo, &errors, out.File(), image, row);
    jpeg_destroy_compress(&cinfo);
    // Commit flushes and closes the file, checking both, before the rename.
    if (!written || !out.Commit()) Logg("jpeg", "could not write the file");
  } else {
    Logg("jpeg", "could not create the file");
  }
  free(row);
}
