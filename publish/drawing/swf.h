// Uncompressed SWF vector animation: a bit writer into a growing buffer and the
// records of a file whose every frame is one shape of filled triangles.
#pragma once

#include <vector>

#include "publish/drawing/triangles.h"

// The next shape id: 1 at start, one more per closed frame, never reset.
extern int COUNT_FRAMES;

class SwfWriter {
 public:
  std::vector<unsigned char> data;

  // Stages the low n bits of value, most significant first.
  void Bits(long long value, int n);
  // Packs the staged bits (padded with zeros) into the buffer; returns the bytes.
  int Flush();
  void Bytes(const void* p, int n);
  void Tag(int code, int length);

  // A RECT of the smallest NBits, at least 15, that holds every field.
  int Rect(int xmin, int ymin, int xmax, int ymax);
  // Header, frame size, 50 fps, frame count and the black background; bounds in pixels.
  void Header(int frames, int x1, int y1, int x2, int y2);
  void OpenFrame();
  // One filled triangle, corners in twips.
  void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, int r, int g, int b);
  void CloseFrame();
  // The End tag and the file length.
  void End();

 private:
  std::vector<unsigned char> staged;
  int bounds[4] = {0, 0, 0, 0};
  size_t lengthAt = 0;
  void Edge(long long dx, long long dy);
};

// One frame of triangles (already in drawing order) at twips = pixels x 20.
void WriteSwfFrame(SwfWriter* w, const std::vector<DrawTriangle>& list);
