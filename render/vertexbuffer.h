// The vertex buffer: CPU arrays of every attribute, their upload through the back
// end, draw groups, morph streams, the attached effect and its named parameters.
#pragma once

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"

class CVertexProgram;
class CVertexBuffer;
class CObject3D;
class C3DAPI;
struct CVertex;
struct CRGBA;

// Vertex-format bits of CVertexBuffer::format.
enum : int {
  VB_POSITIONS = 0x1,
  VB_COLOURS = 0x2,
  VB_TEX0 = 0x4,
  VB_NORMALS = 0x8,
  VB_TEX1 = 0x40,
  VB_MAPPING = 0x80,
  VB_TRANSFORMED = 0x100,
  VB_TEX1_LAYOUT6 = 0x200,
  VB_TEX2 = 0x400,
  VB_COLOURS_TEX1 = 0x800,
  VB_SHADOW_VOLUME = 0x1000,
  VB_EDGE_SOURCES = 0x2000,
  VB_EFFECT = 0x4000,
  VB_SKINNING = 0x8000,
  VB_TEX3 = 0x40000,
  VB_MORPH = 0x80000,
  VB_NO_CAPS = 0x100000,
  VB_BUFFER_OBJECTS = 0x200000,  // OpenGL: held in buffer objects
  VB_KEY_STREAMS = 0x1000000,
  VB_ALL_ATTRIBUTES = 0x2000000,
  VB_ALTERNATIVE_COLOUR = 0x8000000,
};

// One named effect parameter; the list belongs to the compiled effect.
struct Env {
  float matrix_array[4096];  // kind 2: 256 matrices
  float vector_array[1024];  // kind 3: 256 vectors
  float value_matrix[16];    // kind 1
  float value_vector[4];     // kind 0
  int highest_element = 0;
  char name[24] = {};
  int texture = 0;  // kinds 4 and 5: back-end id, or ~surface for an off-screen surface
  int kind = 0;     // 0 vector, 1 matrix, 2 matrix array, 3 vector array, 4 texture, 5 vertex texture
  int stage = -1;   // sampler index, -1 none
  bool changed = false;
  int vertex_offset = -1;    // floats into the vertex constant block, -1 until resolved
  int fragment_offset = -1;  // floats into the fragment constant block
};

// One draw group: a run of the index array with its own textures and blending class.
struct CIndicesSE {
  int IndexStart = 0;  // 3 x first triangle
  int IndexEnd = 0;    // 3 x (last triangle + 1); not drawn unless above IndexStart
  int VertexMin = 0;
  int VertexMax = 0;
  int reserved1 = -1;
  int reserved2 = -1;
  short nT = 0;   // texture slot; negative stops the whole buffer from drawing
  short nT2 = 0;  // second texture slot
  short nL = 0;   // light-map page
  short nLV = 0;  // second light-map page
  short ref = 0;  // blending class: 0 opaque, 1 alpha blended, 2 additive
  short tag = 0;  // face tag, passed to the per-group context functions
  int id = -1;    // drawn only while equal to the interface's group flag
  int strip = 0;  // non-zero: a triangle strip
};

// A material group of a buffer drawn in material groups: its material index and
// the slot of the material lookup's output that it draws with (-1 none).
struct CMaterialGroup {
  short material = 0;
  int slot = -1;
};

// Per-group parameter hooks of a drawing pass.
class CContextEffectParameters {
 public:
  unsigned long long word = ~0ULL;
  void (*texture_callback)(CVertexBuffer*, char*, int) = nullptr;
  void (*texture_callback2)(CVertexBuffer*, char*, int) = nullptr;
  void (*vector_callback)(CVertexBuffer*, char*, int) = nullptr;
  void (*vector_callback2)(CVertexBuffer*, char*, int) = nullptr;
  bool (*context_callback)(CVertexBuffer*, int, int, int) = nullptr;
  char* names[128] = {};
  int name_count = 0;

  void reset();
  void setContextFunction(bool (*f)(CVertexBuffer*, int, int, int));
  void setTextureFunction(void (*f)(CVertexBuffer*, char*, int));
  void setTextureFunction2(void (*f)(CVertexBuffer*, char*, int));
  void setVectorFunction(void (*f)(CVertexBuffer*, char*, int));
  void setVectorFunction2(void (*f)(CVertexBuffer*, char*, int));
  int registerName(char* name);
  bool update(CVertexBuffer* vb, int a, int b, int c);
};

// The live list of initialised buffers. Never destroyed: buffers with static
// storage release themselves from it at exit, in whatever order exit runs.
struct VBElement {
  CVertexBuffer* vb;
};
class VBContainer : public CList<VBElement> {
 public:
  void New(CVertexBuffer* vb);
  void Del(CVertexBuffer* vb);
  void Free();
  void Release();
  void Restore();
};
extern VBContainer& VertexBufferContainer;
extern int api3d_number_vertexbuffers;

class CVertexBuffer {
 public:
  // Texture roles of the grouped draw (index into role_names / role_parameters).
  // In the class: the editor's current texture slot is a global of the same
  // name as the first.
  enum {
    TEXTURE_NT = 1, TEXTURE_NT2, TEXTURE_NL, TEXTURE_NLV, TEXTURE_BUMP,
    TEXTURE_0, TEXTURE_1, TEXTURE_2, TEXTURE_3, TEXTURE_4, TEXTURE_5, TEXTURE_6, TEXTURE_7,
    TEXTURE_NTPLUSONE, TEXTURE_BUMPPLUSONE,
  };
  // The buffer's own name (a script shader's file name or "Shader from String").
  char name[32] = {};
  int format = 0;
  int vertex_capacity = 0;
  int index_capacity = 0;
  CVertexBuffer* cap_buffer = nullptr;  // owned: made with new, deleted by Release
  CVertexBuffer* lod_buffer = nullptr;
  unsigned char lod_owned = 0;  // 1: lod_buffer is this buffer's own (new); Release deletes it
  unsigned char material_grouped = 0;  // drawn in material groups
  CList<CMaterialGroup> material_groups;
  unsigned char groups_used = 0;
  int vertex_count = 0;
  int index_count = 0;
  int vertex_layout = 0;
  CList<CIndicesSE> groups;
  int light_index = -1;
  float extrusion = 0;
  int* source_vertex = nullptr;
  int* source_face = nullptr;
  CVertexProgram* effect = nullptr;
  C3DAPI* api = nullptr;
  char* role_names[16] = {};
  int locked_stream = -1;
  float interpolant = 0;
  int effect_borrowed = 0;
  int edge_triangle_count = 0;
  int edge_vertex_count = 0;
  int stream_a = -1;
  int stream_b = 0;
  unsigned char blended_groups = 1;
  unsigned char parameters_changed = 0;
  unsigned char initialised = 0;
  unsigned char value_coef = 0;
  CMatrix matrix;  // identity; setMatrixViewProj keeps its product here
  int vertex_slot = -1;
  int index_slot = -1;
  int stream_slots[1024];
  void* staging = nullptr;  // the back end's interleaving block
  int staging_size = 0;
  float** stream_positions = nullptr;
  float** stream_normals = nullptr;
  unsigned char textures_changed = 1;
  int stream_count = 0;
  int* indices = nullptr;
  float* positions = nullptr;
  float* colours = nullptr;
  float* normals = nullptr;
  float* texcoords0 = nullptr;
  float* texcoords1 = nullptr;
  float* texcoords2 = nullptr;
  float* texcoords3 = nullptr;
  float* weights = nullptr;
  float* skin = nullptr;
  unsigned char* bone_indices = nullptr;
  int effect_slot = -1;
  // The number of the scene effect this buffer carries; -666 for none.
  int effectNumber = -666;
  // As a scene's script shader: 1 while it takes part in the shared parameter
  // updates. contextStamp -555 makes its next grouped draw apply its context again.
  int inUse = 0;
  int contextStamp = 0;
  Env* quick_parameters[256] = {};
  Env* role_parameters[16] = {};
  // Read by the draw path: the centre and the light vector of environment mapping,
  // the three lights of the bump effects and a count kept for the frame statistics.
  CVector centre = {0, 0, 0};
  CVector light_vector = {0, 0, 0};
  int bump_lights[3] = {0, 0, 0};
  int primitive_count = 0;

  CVertexBuffer();
  ~CVertexBuffer();
  CVertexBuffer(const CVertexBuffer&) = delete;
  CVertexBuffer& operator=(const CVertexBuffer&) = delete;

  // Arrays and back-end buffers. A negative count, or a vertex count above
  // INT_MAX / 4 (arrays an int cannot index), gives none.
  void Init(int vertices, int indices);
  void Init(int vertices, int indices, int streams);
  void LockVertices();
  void UnlockVertices();
  void LockStream(int n);
  void UnlockStream();
  void LockIndices();
  void UnlockIndices();
  void Purge();
  void Release();
  void SetAPI(void* api);
  void SizeVB(int size);

  // Accessors. A write outside the capacities, or to an array the format did not
  // allocate (or that Purge freed), is dropped.
  void SetVertex(int n, float x, float y, float z);
  void SetVertex(int n, const CVector& v);
  void SetNormal(int n, float x, float y, float z);
  void SetNormal(int n, const CVector& v);
  void SetColor(int n, float r, float g, float b, float a);
  void SetColor(int n, float r, float g, float b);
  void SetTexCoo(int n, float u, float v);
  void SetTexCoo(int n, const CVector2& uv);
  void SetTexCoo2(int n, float u, float v);
  void SetTexCoo2(int n, const CVector2& uv);
  void SetTexCoo3(int n, float u, float v);
  void SetTexCoo3(int n, const CVector2& uv);
  void SetTexCoo4(int n, float u, float v);
  void SetTexCoo4(int n, const CVector2& uv);
  void SetIndices(int t, int a, int b, int c);
  void SetIndice(int i, int a);
  void SetWeights(int n, int k, float w);
  void SetMatrixIndex(int n, int k, int bone);
  void InitWeights(int n, int k);
  void InitMatrixIndex(int n, int k);

  // Building from a mesh (meshbuffer.cpp). Each leaves locked_stream at -1 and
  // uploads what it wrote. A null mesh or one without vertices leaves the buffer as
  // it is.
  // Rebuilds the buffer from the whole mesh: vertex k of the mesh is vertex k here,
  // triangle j face j; a face with a corner outside the mesh becomes 0, 0, 0.
  void CreateFrom2(CObject3D* obj, int format);
  // Rebuilds it from the faces whose tag equals `tag`, their vertices renumbered in
  // mesh order; leaves it untouched when no face has the tag. Rewrites every vertex's
  // `flags` (1 on the vertices taken, 0 elsewhere). A face with a corner outside the
  // mesh is not taken.
  void CreateFrom(CObject3D* obj, int tag, int format);
  // Target 0 refills the base arrays, target n morph stream n - 1, from key frame
  // `key`. A target without a stream or a missing key frame writes nothing.
  void FillMorphStream(int target, CObject3D* obj, int key);
  // Refills an edge buffer through source_vertex / source_face from the stored
  // (Calc: transformed) positions and face normals; an entry outside the mesh
  // gives a zero position or normal.
  void FillMorphStreamEDGESDG(int target, CObject3D* obj);
  void FillMorphStreamEDGESDGCalc(int target, CObject3D* obj);
  // Replaces the contents with a unit cube of format 135; the effect stays.
  void BasicEffect();

  // Edge buffers of stencil shadow volumes (shadowvolume.cpp): edge e from a to b
  // is vertices 4e to 4e + 3 at a, b, b, a, the first pair with the normal of the
  // first face holding a to b, the second with that of the first face holding b to
  // a (without one, the first face's normal negated). Edges are collected in a
  // hash table (memory in proportion to the edges), in the order their first
  // direction is met. A mesh without vertices or faces, or a lack of memory, leaves
  // the buffer as it is; faces with a corner outside the mesh give no edge.
  // The one-argument forms use format 4109.
  // Every edge, no caps.
  void CreateDegeneratedEdges(CObject3D* obj);
  void CreateDegeneratedEdges(CObject3D* obj, unsigned format);
  // Edges over welded vertices between two faces that are not coplanar.
  void CreateDegeneratedEdgesDynamic(CObject3D* obj);
  void CreateDegeneratedEdgesDynamic(CObject3D* obj, unsigned format);
  // Every edge, then the faces reversed as caps (none with 0x100000); optional
  // source tables, skin and key-frame streams. With key-frame streams the mesh's
  // transformed fields keep copies of its stored positions and normals.
  void CreateDegeneratedEdgesDynamicMerged(CObject3D* obj);
  void CreateDegeneratedEdgesDynamicMerged(CObject3D* obj, unsigned format);
  // Every edge, with the caps in cap_buffer (unless 0x100000). The cap buffer is
  // made with new, reused by the next build and owned by this buffer: Release (and
  // so the destructor) releases and deletes it.
  void CreateDegeneratedEdgesDynamicFacing(CObject3D* obj);
  void CreateDegeneratedEdgesDynamicFacing(CObject3D* obj, unsigned format);

  // CPU lighting and morphing (cpulighting.cpp): the base arrays filled from meshes
  // whose vertex k is buffer vertex k, then uploaded. The Apply forms need a mesh
  // (each mesh for ApplyMorph) with at least vertex_capacity vertices; otherwise
  // they write nothing, to the buffer or the mesh, and return false.
  // Mapping := the normal's x, y halved and moved by 0.5 (the old mapping becomes
  // the second one), colour := grey of the normal's z (0 when not positive), then
  // CreateFrom2 with positions, colours and both coordinate sets. False for a null
  // or empty mesh.
  bool PhongVertexBuffer(CObject3D* obj);
  // Each mesh normal through m (a point: translation included) becomes the
  // vertex's NormCalc w; coordinates (w.x / 2 + 0.5, w.y / 2 + 0.5); grey 0.5
  // while w.z is above -0.5, else -w.z.
  bool ApplyPhong(const CMatrix& m, CObject3D* obj);
  bool ApplySimplePhong(const CMatrix& m, CObject3D* obj);
  // The grey times k.
  bool ApplyPhong(const CMatrix& m, CObject3D* obj, float k);
  // Coordinates c (1 - k) + 0.5 k and grey g (1 - k) + k: k = 1 is flat white.
  bool ApplyWhitePhong(const CMatrix& m, CObject3D* obj, float k);
  // Positions a + (b - a) t from the two meshes' Stok.
  bool ApplyMorph(CObject3D* a, CObject3D* b, float t);

  // Effect attachment. Null on success, else a message: "ERROR SHADER" when the
  // back end refuses the effect, otherwise the compile error with its line. A
  // compile error's message is a heap text that the caller owns (128 bytes in the
  // editor, sized to the whole message in the viewer);
  // whoever gets a message gives it to FreeShaderMessage, which frees only such
  // texts. A failed effect is not kept, so the next call compiles again.
  const char* SetVertexProgram(char* text);
  const char* SetVertexProgram(char* text, int option);
  // Borrows other's effect (its back-end effect and quick table too).
  void CloneVertexProgram(CVertexBuffer* other);
  // Every declared parameter back to identity (matrices) or zero (vectors).
  void ResetVariablesVertexProgram();
  // Drops the effect: an owned one is freed with its back-end effect and its
  // registry entries, a borrowed one forgotten. The quick and role tables are cleared.
  void FreeVertexProgram();

  // Named parameters.
  void setMatrix(const char* name, const CMatrix& m);
  void setMatrixArrayElement(const char* name, int n, const CMatrix& m);
  void setVector4(const char* name, const CVector4& v);
  void setVector4ArrayElement(const char* name, int n, const CVector4& v);
  void setVector(const char* name, const CVector& v);
  void setPoint(const char* name, const CVector& v);
  void setVectorArrayElement(const char* name, int n, const CVector& v);
  void setRGB(const char* name, const CRGBA& c);
  void setRGB(const char* name, float r, float g, float b);
  void setRGBA(const char* name, float r, float g, float b, float a);
  void setFloat(const char* name, float f);
  void setMatrixWorld(const char* name);
  void setMatrixViewProj(const char* name);
  void setMatrixViewProjTex(const char* name);
  void setMatrixWorldViewProj(const char* name);
  void setDword(const char* name, unsigned int value);
  // Texture parameters: a negative slot is ~surface. setTexture returns 0 when it
  // updated a record, 1 when it created one, -1 when there is no effect or name.
  int setTexture(const char* name, int slot);
  void setTextureVS(const char* name, int slot);
  void setLightmap(const char* name, int slot);
  void setTextureAssociation(const char* name, int role);
  void resetAssignation();
};

// Releases and deletes vb and clears the pointer; null does nothing.
inline void ReleaseVertexBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// OpenGL flavour: true when the buffer's arrays live in buffer objects (flag
// VB_BUFFER_OBJECTS, not all attributes, and morphing only with layout 5).
bool VBUsesBufferObjects(const CVertexBuffer* vb);

// Room for at least this many vertices and indices in an initialised buffer
// without streams, what it holds kept and the new room as Init leaves it; the
// back end's buffers are made again. False, the buffer unchanged, for a buffer
// with streams, a vertex count Init would refuse, or a lack of memory.
bool GrowVertexBuffer(CVertexBuffer* vb, int vertices, int indices);

// Releases a buffer and deletes it; nothing for null.
void DELETEVERTEXBUFFER(CVertexBuffer* vb);

// Writes a skinned mesh vertex's four bone numbers and weights into vertex n.
void CopyVertexSkin(CVertexBuffer* vb, int n, const CVertex& v);

// Installs the rendering interface's hooks into lower folders (mesh's FreeVBHook:
// Release, then delete). Done by a static initialiser of the vertex buffer code;
// calling it again does no harm.
void RenderInstallHooks();

// Welded edges of the edge buffers; welded has an entry for every vertex number
// that a, b, the mesh's faces and the list use.
class EdgeList;
// True when a face holds the welded edge a to b, another holds b to a, and the
// dot product of their stored normals is at most 1 - SMALLF2.
bool CDED_Valid(CObject3D* obj, int a, int b, int* welded);
// The first list edge with the welded ends of a and b in either order; -1 when a
// and b are (or weld to) one vertex or no edge matches.
int CDED_WitchEdge(EdgeList* list, int* welded, int a, int b);

// Frees a message of SetVertexProgram; null and the constant texts are left alone.
void FreeShaderMessage(const char* message);

// Non-zero when the buffer's effect declares the name as a constant or a pixel vector.
int VertexProgramDefinedVar(CVertexBuffer* vb, const char* name);

// Effect sharing: equal effect texts compile once when the switch is on.
extern unsigned char EffectSharing;
struct CShaderString {
  char* text;
  CVertexBuffer* owner;
  int length;
};
extern CList<CShaderString>& AllocatedShaders;  // never destroyed, like the live list
// The first entry of that exact length and those bytes, or null.
CShaderString* IsSameShader(const char* text, int length);
// Appends an entry with a copy of the text; null for a null text or negative length.
CShaderString* RegisterShader(const char* text, int length, CVertexBuffer* owner);
// Removes every entry owned by the buffer and frees its text copy. A buffer that
// was given a second text while it had an effect owns two entries; leaving one
// would point later look-ups at a released buffer.
void UnregisterShader(CVertexBuffer* owner);
