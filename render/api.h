// The rendering interface object C3DAPIBASE: render states, frame cycle, draw path,
// batched 2D quads and lines, matrices and projections, lights and texture slots.
// The global `Render` is its only instance; every other subsystem draws through it.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "render/vertexbuffer.h"

class CTextureAPIContainer;
class CMaterial;
struct CLightmap;
struct IMAGE_DATAS;
struct CVertex;
struct CFace;
struct CCollisionMesh;

// One render-state entry and the stack of 256 of them.
struct CState {
  int value;
  int saved;
  int active;
};

class CStatement {
 public:
  CState states[256];

  CStatement();
  ~CStatement();
  void add(unsigned char n);
  void add(unsigned char n, int v);
  void set(unsigned char n, int v);
  // The value when the entry was set, else -666.
  int getState(unsigned char n) const;
  void save();
  void restore();
};

// One light of the interface's table.
struct CLight3D {
  float pos[3];  // position, or the normalised direction of a directional light
  float color[3];
  float attenuation;
  float range;
  unsigned char directional;
  int enabled;
  float diffuse[4];
  float specular[4];  // also keeps the diffuse colour that EnableLightSpecular zeroes
  float color2[4];
  float bumpFactor;
  int shadow;
};

enum {
  RENDER_UNSET = -666,           // an inactive state, no depth bias sent, no light-map page
  RENDER_NO_TEXTURE = -555,      // a texture stage without texture
  RENDER_TARGET_WINDOW = 13,     // render-target code of the window
  RENDER_TARGET_SURFACE = 50038, // render-target code of off-screen surface 0
  RENDER_SURFACES = 24,
  RENDER_LIGHTS = 1024,
  RENDER_QUADS = 512,
  RENDER_LINE_VERTICES = 512,
};

// Per-group functions of the draw path (SetFixedContextParameters): given nT, nT2,
// nL, nLV and tag they decide drawing (type -1) or give a slot (types 0 to 5).
typedef int (*RenderContextFunction)(int nT, int nT2, int nL, int nLV, int tag);

class C3DAPIBASE : public CStatement {
 public:
  float fps;
  int surface;  // -1 the window, 0 to 23 an off-screen surface (13 until the first switch)
  int bumpBase;
  unsigned char stencilOn;
  unsigned char lighting;
  int secondaryCount;
  int projSize[2];
  unsigned char lightUsed[RENDER_LIGHTS];
  CList<CLightmap>* lightmaps;
  int currentLightmap;
  unsigned char* lightmapGrid[4096];
  unsigned char specularOn;
  int displaceBase, horizonBase;
  int statVertices, statTriangles, statIndexTriangles, statDraws;
  CMatrix matrix2D;
  int textureTranslate, envTranslate;
  // Off-screen surfaces: requested size, width, height; whether the sizes were set.
  int secondaryRequested[RENDER_SURFACES];
  int secondaryWidth[RENDER_SURFACES];
  int secondaryHeight[RENDER_SURFACES];
  unsigned char secondarySizesSet;
  int secondaryTemporary;
  RenderContextFunction contextFunctions[7];  // types -1 to 5
  CContextEffectParameters* effectContext;
  unsigned char lod;
  unsigned char sceneFrame;  // set while a scene frame draws
  CTextureAPIContainer* textureContainer;
  CTextureAPIContainer* ownTextures;
  CTextureAPIContainer* drawTextures[3];
  CTextureAPIContainer* lightmapContainer;
  CTextureAPIContainer* ownLightmaps;
  CTextureAPIContainer* drawLightmaps[3];
  int quadCount;
  int quadsDepth;
  CMatrix proj2D;
  int whiteTexture;
  CVertexBuffer quads;
  CVertexBuffer effectQuad;
  CVertexBuffer quad2;
  CVertexBuffer lines2D, lines3D;
  int lines2DCount, lines3DCount;
  CVertexBuffer immediateQuad, immediateQuadColour;  // the two one-quad buffers of the immediate quads
  CVertexBuffer triangleBatch;  // the scripts' 2D triangle batch, made on first use and freed with video
  unsigned char drawingLines;
  int alphaTest;
  float alphaRef;
  int quadLightmap, quadLightmap2;
  int multiMode, multiMode2;
  float secondaryViewports[RENDER_SURFACES][6];  // x, y, width, height, minZ, maxZ
  CMatrix apiProj, apiView, apiWorld;            // in the back end's convention
  float viewport[6];                             // x, y, width, height, minZ, maxZ
  int videoReady;
  unsigned char drawingBatch;
  int width, height;  // the window's drawable
  int clipRect[4];
  float screenRatio;
  float focal;
  float displayScale = 1.0f;  // pixels per point of the screen's drawing (1, or its backing scale)
  float zNear, zFar;
  unsigned char secondaryOn;
  int secondarySize;
  CLight3D lights[RENDER_LIGHTS];
  int lightCount;
  CVertexBuffer* vertexBuffer;
  CVertexBuffer* immediate;  // the current immediate triangle buffer
  CVertexBuffer immediateBuffers[4];
  int textures[8];
  int savedTextures[8];
  CMatrix view, viewCopy;
  CMatrix world, worldCopy;
  CMatrix proj, projCopy;
  CMatrix screen;
  CMatrix reflection;
  float ambient[3];
  CVertexBuffer* effect;
  int keepStates;
  int lightmapLane;
  int lanePage[15];
  float quadDecal[2];
  float lineDecal[2];
  unsigned char cleared;
  CVertexBuffer* quadEffect;
  int zBias;
  unsigned char drawOn;
  int flag;
  float primaryMargin;
  int quadCount2;
  CVertexBuffer quads2;
  // Light projection buffers (Misc makes them with room for 20,000 vertices and
  // indices, grown by projections that need more): flat shadows (format 131) and
  // mapped shadows (format 135); the mapped ones go wherever shadowMappedBuffer
  // points (a caller may lend a buffer of its own and must point it back).
  CVertexBuffer shadowFlat, shadowMapped;
  CVertexBuffer* shadowMappedBuffer = nullptr;
  // Told of every SetParams (kind, value) before it acts; null: nobody listens.
  void (*paramsObserver)(int kind, int value) = nullptr;

  C3DAPIBASE();
  ~C3DAPIBASE();
  C3DAPIBASE(const C3DAPIBASE&) = delete;
  C3DAPIBASE& operator=(const C3DAPIBASE&) = delete;

  // Object, video set-up and timing.
  int InitVideoWindowed(int w, int h, int unused);
  int InitVideo(int w, int h, int unused);
  void InitViewport();
  int GetWidth();
  int GetHeight();
  void Misc();
  void MiscFree();
  int FreeVideo();
  static void DeInitVideo();
  void SetFlag(int id);
  void TimeInitFPS();
  float TimeGetFPS();

  // Render states.
  void SetParams(int kind, int value);
  void Stating();
  bool CheckDevice(int what);
  void SaveStates();
  void ReloadStates();
  static void BumpMappingStates();

  // Frame cycle, batch flushing and render targets.
  bool BEGIN();
  void END();
  void FlipDoubleBuffer();
  void Flush();
  void UpdateLines();
  void SetViewport(int x1, int y1, int x2, int y2);
  void SetScissor(int x1, int y1, int x2, int y2);
  void ClearVideoAndZBuffer();
  void ClearVideoAndZBuffer(float r, float g, float b);
  void ClearVideoAndZBuffer(float r, float g, float b, float a);
  void ClearZBuffer();
  void ClearZBuffer(int x1, int y1, int x2, int y2);
  void ClearStencilBuffer();
  void SetColorBlend(float r, float g, float b, float a);
  void setupRenderTexture(int n, int w, int h);
  void cleanRenderTexture(int n);
  bool IsPrimarySurface();
  // Frame-cycle helpers (states, frame and batches area): `screen` from a viewport
  // x, y, w, h, minZ, maxZ, and `proj2D` from a target size (a size of 0 gives scale 0).
  void BuildScreen(float x, float y, float w, float h, float minZ, float maxZ);
  void BuildProj2D(float w, float h);

  // Draw path.
  void SetVertexBuffer(CVertexBuffer* vb);
  void SetEffect(CVertexBuffer* fx);
  void SetOverClassQuadEffect(CVertexBuffer* fx);
  // An effect about to be freed: the quads batched under it are drawn, and neither
  // the quads nor the next draw keep it.
  void ForgetEffect(const CVertexBuffer* fx);
  void SetEffectContext(CContextEffectParameters* context);
  void SetFixedContextParameters(int type, RenderContextFunction function);
  void SetTextureTranslate(int offset);
  void SetLOD(bool on);
  void SetBUILTINVertexBuffer(CVertexBuffer* fx);
  void DrawVertexBuffer();
  void MultiTextureShaders(CIndicesSE* group, CVertexBuffer* fx);

  // Batched 2D quads and lines.
  void Quad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g, float b,
            float a);
  void Quad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g, float b);
  void QuadGradient(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r1, float g1,
                    float b1, float a1, float r2, float g2, float b2, float a2, int horizontal);
  void QuadTaper(float x, float y, float shift, float w, float h, float s1, float t1, float s2, float t2, float r,
                 float g, float b, float a);
  void QuadRot(float x, float y, float hw, float hh, float angle, float s1, float t1, float s2, float t2, float r,
               float g, float b, float a);
  void SetQuadDecals(float x, float y);
  void Quad2(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float p1, float q1, float p2,
             float q2, float r, float g, float b, float a);
  void Line(float x1, float y1, float x2, float y2, float r, float g, float b);
  void Line(float x1, float y1, float x2, float y2, float r, float g, float b, float a);
  void Line(float x1, float y1, float x2, float y2, float r1, float g1, float b1, float r2, float g2, float b2);
  void Line(float x1, float y1, float z1, float w1, float x2, float y2, float z2, float w2, float r, float g,
            float b);
  void Line2(const CVector& a, const CVector& b, float r, float g, float bl);
  void Line(const CVector& a, const CVector& b, float r, float g, float bl);
  void Line(const CVector& a, const CVector& b, float r1, float g1, float b1, float r2, float g2, float b2);

  // Matrices, projections, projection of points and picking.
  void SetProjection();
  void SetProjection2();
  void SetProjection(int w, int h);
  void SetProjection2(int w, int h);
  void SetProjectionFov(float angle);
  void SetProjectionFov(float angle, float aspect);
  void SetOrthoProjection(float w, float h);
  void SetProjection2D(float x, float y, float w, float h, float zn, float zf, float s);
  void SetScreenRatio(float r);
  void LoadProjMatrix(const CMatrix& m);
  void LoadViewMatrix(const CMatrix& m);
  void LoadModelViewMatrix(const CMatrix& m);
  void LoadWorldMatrix(const CMatrix& m);
  void LoadWorldMatrixId();
  void LoadReflectionMatrix(const CMatrix& m);
  void LoadMainMatrix2D(const CMatrix& m);
  void LoadMatrix2D(const CMatrix& m);
  CMatrix GetViewProj();
  void CalcViewProj(CMatrix* out);
  // 15 floats (camera, then four corner points), owned by the caller (delete[]).
  float* GetFrustum();
  CVector Project(const CVector& p);
  CVector4 Project2D(const CVector& p);
  CVector PickVecteur(float x, float y);
  CVector PickVecteur(float x, float y, int w, int h);

  // Lights.
  void SetAmbient(float r, float g, float b);
  void SetLightPoint(int n, const CVector& position, float r, float g, float b, float attenuation, float range);
  void SetLightPoint(int n, const CVector& position, float r, float g, float b, float r2, float g2, float b2,
                     float attenuation, float range);
  void SetLightDirectionnal(int n, const CVector& direction, float r, float g, float b);
  void EnableLight(int n);
  void DisableLight(int n);
  void EnableLightSpecular(int n);
  void EnableShadowLight(int n);
  void DisableShadowLight(int n);
  void Light(const CVector& p, const CVector& normal, float& r, float& g, float& b);
  void Light(int n, const CVector& p, const CVector& normal, float& r, float& g, float& b);

  // Texture slots, stages, groups and materials.
  void CreateTexture(int slot, int w, int h, char* data, int srcW, int srcH, int flags);
  void CreateTexture(int slot, int size, char* data, int srcSize, int flags);
  int AddTexture(int w, int h, char* data, int srcW, int srcH, int flags);
  int AddTexture(int size, char* data, int srcSize, int flags);
  void CreateBumpMap(int slot, char* heights, int w, int h, float scale);
  void CreateBumpMap(int slot, char* heights, int size, float scale);
  int AddBumpMap(char* heights, int w, int h, float scale);
  int AddBumpMap(char* heights, int size, float scale);
  void* DuplicateTexture(int dst, int src);  // the CTextureAPI of dst
  int CloneTexture(int src);
  int IsActiveTexture(int slot);
  void FreeTexture(int slot);
  void FreeAllTextures();
  int GetWidthTexture(int slot);
  int GetHeightTexture(int slot);
  void ModifyTextureFromMem_RGB(int slot, int x, int y, int w, int h, char* rgb);
  void ModifyTextureFromMem4_RGB(int slot, int x, int y, int w, int h, char* rgba);
  void SetTextureGroup(const char* name);
  const char* GetTextureGroup();
  void SetTextureContainer(CTextureAPIContainer* c);
  void SetLightmapContainer(CTextureAPIContainer* c);
  CMaterial* Material(int slot);
  void SetTexture(int slot);
  void SetTexture2(int slot);
  void SetTexture3(int slot);
  void SetTexture4(int slot);
  void SetTexture5(int slot);
  void SetTexture6(int slot);
  void SetTexture7(int slot);
  void SetTexture8(int slot);
  void SetTexture(int stage, int slot);

  // Light-map atlas (lightmaps.cpp). Pages are slots of the light-map container,
  // each cut into tiles of SIZE_LIGHTMAPS texels and every tile into 4 x 4 cells;
  // a light map takes 1 x 1, 2 x 2 or 4 x 4 cells. The list is made on first use
  // and deleted by ReleaseLightmaps (null reads as empty). A tile size that is above
  // TILE_LIGHTMAPS or does not divide 4 x TILE_LIGHTMAPS is refused.
  int lightmapCells = 0;  // cells along a side of every grid now held, 0 when none
  void BeginLightmaps();
  void BeginLightmapsCache(float r, float g, float b);
  void BeginLightmapsCache3(float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3,
                            float b3);
  // The new light map's index, -1 when refused (bad size, page without grid, no page left).
  int CreateNewLightmap();
  int CreateNewLightmap(int cells);
  void PatchLightmap(int index, char* rgba);
  void PatchLightmapRGB(int index, char* rgb);
  void ReleaseLightmapBackups();
  void ReleaseLightmaps();
  void CreateTextureLightmap(int page);
  void CreateTextureLightmapCache(int page, float r, float g, float b);
  void SetLightmap(int index);
  void SetLightmap2(int index);
  void setLMG(unsigned char* grid, int column, int row, int cells, int unused);
  void clearLMG(unsigned char* grid, int column, int row, int cells, int unused);
  int seekLMG(unsigned char* grid, int columnStep, int rowStep);

  // Object to draw groups (drawgroups.cpp): a new buffer (the caller owns it) whose
  // triangles are sorted into groups of equal texture, second texture or light-map
  // page, second light-map page, blending class and, when the vertices are split by
  // face tag, tag (tags are taken modulo 8). Light map i of a face is element i of
  // `maps` when given, else of the interface's list; an index outside that list
  // takes light map 0, and with no light map at all the coordinates are (0, 0) on
  // page 0. Null for a mesh without a face whose corners lie in it, or when memory
  // runs out.
  CVertexBuffer* CreateMultiGroupFrom(CObject3D* obj, unsigned int format);
  CVertexBuffer* CreateMultiGroupFrom(CObject3D* obj, unsigned int format, CLightmap** maps);

  // Off-screen surface sizes, codes and captures (surfaces.cpp). Surface codes are
  // 50038 + k; read-back buffers are RGBA, top row first, freed with free.
  void SetTileSecondary(int size);
  void SetTileSecondary(int k, int size);
  void SetTileSecondary(int k, int w, int h);
  void SetSecondaryAsTemporary(int value);
  int GetSurfaceActive();
  // A code outside the surfaces gives no pixels and 0 x 0, and so does a failed read.
  void GetDataSecondary(int code, unsigned char** pixels, int* w, int* h);
  void GetScreenRAW(IMAGE_DATAS* image);
  void SaveThumbnailPNG(char* name);
  void SaveScreenPNG(char* name);
  void SaveScreenTGA(char* name);

  // Screen effects (screeneffects.cpp): one screen-aligned quad drawn with a built-in
  // 2D effect over the rectangle x, y, w, h of the current target. Texture arguments
  // are slots, -1 - k naming off-screen surface k.
  void Glow(float x, float y, float w, float h, float p, int n, float r, float s);
  void GlowPow2(float x, float y, float w, float h, float p, int n, float r, float s);
  void BlurTmp(float x, float y, float w, float h, float du, float dv, float red, float green, float blue,
               float alpha);
  void Blur(float x, float y, float w, float h, float d, float red, float green, float blue, float alpha);
  void Blur(float x, float y, float w, float h, float du, float dv, float red, float green, float blue,
            float alpha);
  void DoBump(float x, float y, float w, float h, int tex, int colors, int bump, int vectors, float red,
              float green, float blue, float alpha);
  void DoSpecular(float x, float y, float w, float h, int bump, int vectors, float red, float green, float blue,
                  float alpha);
};

// The interface with the higher drawing methods (light projection, shadow
// volumes, immediate triangles and quads); it adds no data.
class C3DAPI : public C3DAPIBASE {
 public:
  ~C3DAPI();

  // Immediate triangles and quads (immediate.cpp). The immediate forms draw at once
  // through the one-quad buffers (the textured one: effect_hll_diffuse_model with
  // "Tex" the stage-0 texture; the colour one: effect_hll_diffuse_nomap), "MODEL"
  // world x view x projection unless said otherwise; nothing while drawOn is off,
  // before video set-up, or for a null face or vertex. Stok forms take the stored
  // positions, the others the transformed ones. Faces hold no colour: face colours
  // are opaque white.
  void Quad_Flat(const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3, float r, float g,
                 float b);
  void Quad_MappingStok(const CVertex* p0, const CVertex* p1, const CVertex* p2, const CVertex* p3, float r, float g,
                        float b, float a);
  void Tri_GouraudMapping(const CFace* f);  // y negated
  void Tri_Mapping(const CFace* f);
  void Tri_MappingStokF(const CFace* f);
  void Tri_MappingStok(const CFace* f);
  void Triv_Mapping(const CFace* f);
  void Triv_GouraudMapping(const CFace* f);
  void Triv_GouraudMappingStok(const CFace* f);
  void Tri_Gouraud(const CFace* f);
  void Tri_GouraudStok(const CFace* f);
  void Tri_Flat(const CFace* f);
  void Tri_Flat(const CVector& p0, const CVector& p1, const CVector& p2, float r, float g, float b);
  void Tri_Flat(const CVector& p0, const CVector& p1, const CVector& p2, float r, float g, float b, float a);
  void Tri_Flat0(float x0, float y0, float x1, float y1, float x2, float y2);  // does nothing
  // 2D corners in target pixels (made relative to the viewport centre, depth 0.5).
  void Tri_Gouraud2D(float x0, float y0, float x1, float y1, float x2, float y2, const CRGBA& c0, const CRGBA& c1,
                     const CRGBA& c2);
  void TriMC(float x0, float y0, float x1, float y1, float x2, float y2, float s0, float t0, float s1, float t1,
             float s2, float t2, float r, float g, float b, float a);
  // Colours the current buffer grey (g, g, g, alpha) from the mesh's normals through
  // m (as points), g their z clamped to 0.4..1; the normals are kept as NormCalc.
  // False, nothing written, without a current buffer or with a mesh shorter than it.
  bool SetVertexBufferAlpha(float alpha, CObject3D* obj, const CMatrix& m);
  // Batched 2D quads: corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) plus the
  // quad offset, made relative to the viewport centre. Quad0 draws at once with the
  // depth test; QuadZ and QuadXYZ skip quads wholly outside the viewport or with an
  // empty side (the RGBA QuadZ: a side under 1); QuadXYZ fills the second batch,
  // with (d.x, d.y) and (d.z, e) as coordinate sets 1 and 2; QuadRotZ turns hw x hh
  // half-sides by angle degrees about (cx, cy).
  void Quad0(int x, int y, float w, float h, float s0, float t0, float s1, float t1, float r, float g, float b);
  void QuadZ(float z, float spare, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
             float r, float g, float b);
  void QuadZ(float z, float spare, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
             float r, float g, float b, float a);
  void QuadXYZ(const CVector& d, float e, float z, float spare, float x, float y, float w, float h, float s0,
               float t0, float s1, float t1, float r, float g, float b, float a);
  void QuadRotZ(float z, float spare, float cx, float cy, float hw, float hh, float angle, float s0, float t0,
                float s1, float t1, float r, float g, float b, float a);

  // CPU shadow volumes into the stencil buffer (shadowdraw.cpp). Light n's position
  // is the first three floats of its record; a light outside the table or a null
  // mesh draws nothing. Both leave the mesh's face tags (1 facing the light or
  // marked) and transformed geometry as computed.
  // The silhouette of the mesh as seen from the light, each edge extruded away
  // from it, drawn incrementing one winding and decrementing the other in the
  // shadow-volume buffer (immediateBuffers[2]); a silhouette longer than that
  // buffer holds (3,333 edges) is drawn in several batches. Nothing without the
  // drawing switch, a stencil buffer or a silhouette edge.
  void DrawShadowVolume(int light, CObject3D* obj);
  // Immediate quads for the faces that hide `point` from the light (and then for
  // the others), around a full-viewport stencil step. Nothing without the drawing switch.
  void DrawShadowVolumeExotic(int light, CObject3D* obj, CMatrix world, CMatrix orientation, CVector point,
                              float extrusion);

  // Light projections (lightshadows.cpp, lightmapshadows.cpp, projtextures.cpp):
  // shadows and projected images cast from light n onto a plane, an object or a
  // collision mesh, written to shadowFlat or *shadowMappedBuffer and drawn, or
  // only recorded while statement state 69 is 0. A light outside the table or a
  // null object writes nothing. The two buffers grow to hold the whole projection
  // (the flat and plane members take the occluder's counts at once); in a buffer a
  // caller lent, geometry beyond its room is skipped.
  void LightShadowsPlaneFlat(int light, CObject3D* occluder, float a, float b, float c, float d);
  void LightShadowsPlaneMapping(int light, CObject3D* occluder, float a, float b, float c, float d, CVector origin,
                                CVector uEnd, CVector vEnd, float uScale, float vScale);
  void LightShadowsObjectMapping(int light, CObject3D* occluder, CObject3D* receiver);
  void LightShadowsObjectMapping_nT(int light, CObject3D* occluder, CObject3D* receiver);
  void LightShadowsMeshMapping(int light, CObject3D* occluder, CCollisionMesh* mesh);
  void LightShadowsMeshMapping2(int light, CObject3D* occluder, CCollisionMesh* mesh);
  void LightShadowsMeshMapping2b(int light, CObject3D* occluder, CCollisionMesh* mesh);
  void LightShadowsMeshMappingBL(int light, CObject3D* occluder, CCollisionMesh* mesh, unsigned int flags);
  void LightProjectTexture(int light, CVector target, float su, float sv, CObject3D* receiver, int m, int flags);
  void LightProjectTexture(int light, CVector target, float su, float sv, CObject3D* receiver, int m);
  void LightProjectObject(int light, CObject3D* projected, CObject3D* receiver);
  // Textures cast from light n onto the coplanar face groups of a collision mesh
  // (lightproj_mesh.cpp), appended to *shadowMappedBuffer: flags bit 0 empties it
  // first; bit 1 writes the receiving face's own mapping (its group's leading
  // face's, extended over the group) as first coordinates and the projector's as
  // second, else the projector's first with colour (1, 1, 1). The projector is a
  // textured mesh, or a quad of half-sizes a and b about `centre` facing the light
  // and cut into an n x n grid (n above 99 counts as 99; bit 2: the groups in the
  // frustum through the quad, which then starts at the centre unless the light is
  // steep). A zero quad direction or n <= 0 writes nothing; a triangle with a
  // corner that found no room is not written.
  void LightProjectMesh(int light, CObject3D* projector, CCollisionMesh* mesh, int flags);
  void LightProjectTextureMesh(int light, CVector centre, float a, float b, CCollisionMesh* mesh, int n, int flags);
};

extern C3DAPI Render;
extern C3DAPI* TheClass3DAPI;

// One light map handed out by the atlas: its page, tile, cell offset in the tile and
// size in cells, with the copies of its patched texels that it owns.
struct CLightmap {
  int page;
  int tileX, tileY;
  void* backup;
  unsigned char* backupRGBA;  // the last patch as RGBA
  int cellX, cellY;
  int cellsX, cellsY;
  int backupBytes;  // size of backupRGBA
};
// Side of a light-map page in texels (128).
extern int TILE_LIGHTMAPS;

// Writes into out (room for capacity ints) a triangle strip of vertex indices that
// starts at face `face` and walks across shared edges over faces whose tag is 0,
// setting the tag of each face taken to 1; returns the number of indices written
// (0 for a face outside the mesh or already taken, or room for fewer than three).
int GetListIndexGroupStrip(CObject3D* obj, int* out, int face, int capacity);

// The texture slot -1 - k of surface code 50038 + k; -1 for any other value.
int SecondaryTextureFromSurface(int code);

// Capabilities and switches read by the interface and the effects.
extern int G_Multitexture, G_Dot3, G_PS;
extern unsigned char G_VertexProgram_ShadowVolume;
extern double lib3d_prevdt;

// Interface object and texture slots (api.cpp): the log switch (0 at start; set,
// the interface writes what it compiles and what fails to standard output) and
// the shared buffer that convertss returns.
extern unsigned char LOGING;
extern char sstempcnvss[4096];

// Quads a batch buffer can hold: its vertices and indices as Init made them.
int QuadRoom(const CVertexBuffer& vb);

// Small free functions.
double getLIB3DTime();
void LIB3DLog(const char* text);
void LIB3DLog(const char* text, const CVector& v);
void LIB3DLog(const char* text, int value);
int FichierExistant(const char* path);
int Exposantde2(int n);
// The share of light l's colour that reaches point p with the given normal, as
// C3DAPIBASE::Light computes it, for a light record the caller keeps.
float LightReach(const CLight3D& l, const CVector& p, const CVector& normal);
int getNumCores();
char* convertss(const char* text);
int GetCloserLight(C3DAPIBASE* api, const CVector& p);
int GetSecondCloserLight(C3DAPIBASE* api, int excluded, const CVector& p);

// Projection builders (left-handed).
void MatrixOrthoLH(CMatrix* m, float w, float h, float zn, float zf);
void MatrixOrthoLHS(CMatrix* m, float w, float h, float zn, float zf);
void MatrixPerspectiveFovLH(CMatrix* m, float fovy, float aspect, float zn, float zf);
void OrthoMatrix(CMatrix* m, float l, float r, float b, float t, float zn, float zf, float s);
