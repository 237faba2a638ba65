// Extruded 3D text: glyph outlines read through FreeType become solid letters
// (capped, extruded and optionally rimmed meshes) and whole strings one mesh.
#pragma once

#include "mesh/object/object3d.h"  // Required for: CRGBA

class C3DAPIBASE;
class CFigure;
struct CMatrix;
class CObject3D;
class CVertexBuffer;
struct CVector2;
struct CVertex;

// Bounding rectangle of a contour in the X-Z plane: min X, min Z, max X, max Z.
typedef float FONT3D_BOX[4];

enum {
  FONT3D_MAX_POINTS = 20000,           // outline points of one glyph
  FONT3D_MAX_STRING_VERTICES = 150000,  // a string mesh
  FONT3D_MAX_STRING_FACES = 50000,
};

class CFont3DManager {
 public:
  C3DAPIBASE* renderer = nullptr;
  CObject3D* charMeshes[256];
  CVertexBuffer* charBuffers[256][2];
  float advance[256];
  float topOffset[256];
  void* face = nullptr;     // FT_Face
  void* library = nullptr;  // FT_Library
  unsigned char libraryFailed = 0;
  int ascent = 0, descent = 0;
  int yScale = 0;
  float bonderlen = 0.1f;
  float uSpan = 4.0f;
  float frontlen = 0.015f;
  CRGBA partColour[5];
  int partTexture[5];
  int partTagTexture[5];
  bool litBuffers = false;
  bool border = false;
  float strength = 0.8f;
  float details = 2.0f;
  CVertexBuffer* stringEnvEffect = nullptr;
  CVertexBuffer* edgeEffect = nullptr;
  CVertexBuffer* charEnvEffect = nullptr;
  CObject3D* stringMesh = nullptr;
  CVertexBuffer* stringBuffer = nullptr;
  CVertexBuffer* stringTaggedBuffer = nullptr;
  CVertexBuffer* stringEdges = nullptr;

  CFont3DManager();
  ~CFont3DManager();
  CFont3DManager(const CFont3DManager&) = delete;
  CFont3DManager& operator=(const CFont3DManager&) = delete;

  void set(C3DAPIBASE* api) { renderer = api; }
  void init(int unused);
  bool load(const char* path);
  void setParams(int type, int kind, unsigned int value);
  void setParams(int type, int kind) { setParams(type, kind, 0); }

  // Builds the mesh of one character. A glyph that is no outline, has no
  // contour, or passes FONT3D_MAX_POINTS leaves no mesh and advances by the
  // font's advance. False without a face or when FreeType refuses the glyph.
  bool genChar(int code, float steps, int mode);
  CObject3D* getChar(int code);
  void genVBChar(int code);
  float getHorizontalAdvanceChar(int code);
  float getVerticalOffsetChar(int code);
  void drawChar(int code, const CMatrix& m);
  void drawString(const char* text, const CMatrix& m);
  void drawString_c(const char* text, const CMatrix& m);
  // Builds stringMesh (sized to the string; refused past FONT3D_MAX_STRING_*,
  // leaving no mesh) and, with a renderer, its buffers. False when refused.
  bool genString(const char* text);
  void drawPrecalc();
  CVertexBuffer* getEdgesPrecalc();
  void clean();

 private:
  void ResetParts();
  void ReleaseString();
  void DrawCharBuffers(int code);
  CVertexBuffer* MakeEffect(const char* text);
  int Mode() const { return border ? 2 : 0; }
};

extern CFont3DManager gen3d;

// Appends the flattened quadratic arc p0 (control p1) to p2 in `steps` pieces
// without its end point; false when the array's capacity is reached.
bool Bezier3(CVector2 p0, CVector2 p1, CVector2 p2, float steps, CFigure* figure, CVertex* V, int* count,
             int capacity);
bool FONT3D_BOX_Inclusion(const FONT3D_BOX a, const FONT3D_BOX b);
bool FONT3D_BOX_Inclusion_basic(const FONT3D_BOX a, const FONT3D_BOX b);
