// The landscape generator: a grey height map eroded by two brushes, split into
// a quadtree where the terrain is not flat, and meshed as one stitched fan a
// cell; optionally a colour map eight times the map's size.
#pragma once

#include <vector>

#include "foundation/vector.h"
#include "image/imagedata.h"

class CObject3D;

// The draw of the erosion, the cell colours and the colour map: the C
// library's rand unless a test installs a fixed sequence.
extern int (*LandscapeRandom)();

// The two built-in erosion brushes (256 x 256 grey PNG files).
extern const unsigned char DATA_ERODE1_PNG[];
extern const int SIZE_ERODE1_PNG;
extern const unsigned char DATA_ERODE2_PNG[];
extern const int SIZE_ERODE2_PNG;

struct LandscapeCell {
  int x0, y0, x1, y1;  // the pixels [x0, x1) x [y0, y1)
  int width, height;
  int visited;  // 1 once its triangles exist
};

struct landscape_generator {
  IMAGE_DATAS image{};  // W x H, four bytes a pixel, channel 0 the height (the caller's)
  int threshold = 10;
  int leafcount = 0;
  std::vector<int> vertexgrid;  // (W + 1) x (H + 1) vertex indices, -1 none
  std::vector<CVector> vertices;  // grid x, 0, grid z
  std::vector<int> faces;  // three vertex indices a face
  int vertexcount = 0;
  int facecount = 0;
  std::vector<LandscapeCell> cells;
  int cellcount = 0;
  std::vector<int> cellmap;  // the cell of each pixel
  IMAGE_DATAS brush1{}, brush2{};
  IMAGE_DATAS colourmap{};  // 8W x 8H, four bytes a pixel; its pixels go to the caller

  // The whole generation: texture slots of the low, middle and high bands and
  // whether to paint the colour map (mapped once, else the textures repeat 12
  // times). A new object, or null when the map is empty or memory runs out.
  CObject3D* generate(int texlow, int texmid, int texhigh, int withcolourmap);
  // 666 when the rectangle must be split, else 0.
  float evalue(int x0, int y0, int x1, int y1);
  void recurstree(int x0, int y0, int x1, int y1);
  void recursquadies(int x0, int y0, int x1, int y1);
  void createvertexindices();
  void linkwithadjacents(int x, int y, int pass);
  // Paints colourmap from an RGBA height buffer of W x H pixels; false
  // without memory.
  bool genmap(const unsigned char* heights);
  void paste(int x0, int y0, int x1, int y1);
  void do_rain(unsigned char* heights, int x, int y, int strength, const IMAGE_DATAS* brush);

 private:
  int W() const { return image.width; }
  int H() const { return image.height; }
  void Stamp(unsigned char* heights, int x, int y, const IMAGE_DATAS* brush, int mul, int div);
  int Vertex(int x, int z);
  void Triangle(int m, int k, int l, const int* centre, const int* kp, const int* lp);
  void Leaf(int x0, int y0, int x1, int y1);
};

// A buffer of 2w x 2h RGBA pixels (malloc, the caller's) whose channel 0
// doubles src's channel 0; null when src is null, a side below 1 or no memory.
unsigned char* doublecheese(const unsigned char* src, int w, int h);
