// The SWF bit writer and records.
#include "publish/drawing/swf.h"

#include <string.h>

int COUNT_FRAMES = 1;

namespace {

// Bits of the smallest two's complement field holding v.
int SignedBits(long long v) {
  int n = 1;
  while (v < -(1LL << (n - 1)) || v >= (1LL << (n - 1))) ++n;
  return n;
}

void Put32(unsigned char* p, unsigned int v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// Pixels to twips, truncated toward zero and held to the int16 pixel range.
int Twips(float v) {
  if (!(v == v)) return 0;
  if (v > 32767.0f) v = 32767.0f;
  if (v < -32768.0f) v = -32768.0f;
  return (int)(v * 20.0f);
}

int Byte(float shade) {
  const float v = shade * 255.0f;
  if (!(v == v) || v >= 2147483520.0f || v <= -2147483520.0f) return 0;
  return (int)v & 255;
}

}  // namespace

void SwfWriter::Bits(long long value, int n) {
  for (int i = n - 1; i >= 0; --i) staged.push_back((unsigned char)((value >> i) & 1));
}

int SwfWriter::Flush() {
  const int bytes = (int)((staged.size() + 7) / 8);
  for (int i = 0; i < bytes; ++i) {
    unsigned char b = 0;
    for (int k = 0; k < 8; ++k) {
      const size_t at = (size_t)i * 8 + k;
      b = (unsigned char)(b << 1 | (at < staged.size() ? staged[at] : 0));
    }
    data.push_back(b);
  }
  staged.clear();
  return bytes;
}

void SwfWriter::Bytes(const void* p, int n) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  if (n > 0) data.insert(data.end(), c, c + n);
}

void SwfWriter::Tag(int code, int length) {
  const int v = code * 64 + length;
  const unsigned char h[2] = {(unsigned char)(v & 255), (unsigned char)((v >> 8) & 255)};
  Bytes(h, 2);
}

int SwfWriter::Rect(int xmin, int ymin, int xmax, int ymax) {
  int n = 15;
  for (int v : {xmin, xmax, ymin, ymax})
    if (SignedBits(v) > n) n = SignedBits(v);
  Bits(n, 5);
  for (int v : {xmin, xmax, ymin, ymax}) Bits(v, n);
  return Flush();
}

void SwfWriter::Header(int frames, int x1, int y1, int x2, int y2) {
  bounds[0] = Twips((float)x1), bounds[1] = Twips((float)y1);
  bounds[2] = Twips((float)x2), bounds[3] = Twips((float)y2);
  const unsigned char head[8] = {0x46, 0x57, 0x53, 5, 0, 0, 0, 0};
  Bytes(head, 8);
  Rect(bounds[0], bounds[1], bounds[2], bounds[3]);
  const unsigned char rate[4] = {0x00, 0x32, (unsigned char)(frames & 255), (unsigned char)((frames >> 8) & 255)};
  Bytes(rate, 4);
  Tag(9, 3);
  const unsigned char black[3] = {0, 0, 0};
  Bytes(black, 3);
}

void SwfWriter::OpenFrame() {
  const unsigned char tag[2] = {0xBF, 0x05};
  Bytes(tag, 2);
  lengthAt = data.size();
  const unsigned char length[4] = {0, 0, 0, 0};
  Bytes(length, 4);
  const unsigned char id[2] = {(unsigned char)(COUNT_FRAMES & 255), (unsigned char)((COUNT_FRAMES >> 8) & 255)};
  Bytes(id, 2);
  Rect(bounds[0], bounds[1], bounds[2], bounds[3]);
  const unsigned char styles[7] = {1, 0, 0xFF, 0xFF, 0xFF, 0, 0x66};
  Bytes(styles, 7);
}

// Straight edges of at most 16-bit deltas (NumBits 14) unless 17 bits are
// needed; longer ones are cut into pieces that fit.
void SwfWriter::Edge(long long dx, long long dy) {
  const long long limit = 65535;
  const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const long long big = ax > ay ? ax : ay;
  const long long pieces = big > limit ? (big + limit - 1) / limit : 1;
  long long doneX = 0, doneY = 0;
  for (long long i = 1; i <= pieces; ++i) {
    const long long ex = dx * i / pieces - doneX, ey = dy * i / pieces - doneY;
    doneX += ex, doneY += ey;
    int n = 16;
    if (SignedBits(ex) > n || SignedBits(ey) > n) n = 17;
    Bits(1, 1);
    Bits(1, 1);
    Bits(n - 2, 4);
    Bits(1, 1);
    Bits(ex, n);
    Bits(ey, n);
  }
}

void SwfWriter::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, int r, int g, int b) {
  Bits(0x10, 6);  // new styles only
  Flush();
  const unsigned char styles[7] = {1, 0, (unsigned char)r, (unsigned char)g, (unsigned char)b, 0, 0x66};
  Bytes(styles, 7);
  int moveBits = 16;
  if (SignedBits(x0) > moveBits) moveBits = SignedBits(x0);
  if (SignedBits(y0) > moveBits) moveBits = SignedBits(y0);
  Bits(0x03, 6);  // fill style 0 and move to
  Bits(moveBits, 5);
  Bits(x0, moveBits);
  Bits(y0, moveBits);
  Bits(1, 6);
  Edge((long long)x1 - x0, (long long)y1 - y0);
  Edge((long long)x2 - x1, (long long)y2 - y1);
  Edge((long long)x0 - x2, (long long)y0 - y2);
}

void SwfWriter::CloseFrame() {
  Bits(0, 6);
  Flush();
  Put32(data.data() + lengthAt, (unsigned int)(data.size() - lengthAt - 4));
  const unsigned char tags[9] = {0x02, 0x07, 0x01, 0x00, 0x85, 0x06, 0x02, 0x01, 0x00};
  Bytes(tags, 9);
  const unsigned char id[2] = {(unsigned char)(COUNT_FRAMES & 255), (unsigned char)((COUNT_FRAMES >> 8) & 255)};
  Bytes(id, 2);
  const unsigned char show[2] = {0x40, 0x00};
  Bytes(show, 2);
  ++COUNT_FRAMES;
}

void SwfWriter::End() {
  const unsigned char end[2] = {0, 0};
  Bytes(end, 2);
  Put32(data.data() + 4, (unsigned int)data.size());
}

void WriteSwfFrame(SwfWriter* w, const std::vector<DrawTriangle>& list) {
  w->OpenFrame();
  for (const DrawTriangle& t : list)
    w->Triangle(Twips(t.x[0]), Twips(t.y[0]), Twips(t.x[1]), Twips(t.y[1]), Twips(t.x[2]), Twips(t.y[2]), Byte(t.r),
                Byte(t.g), Byte(t.b));
  w->CloseFrame();
}
