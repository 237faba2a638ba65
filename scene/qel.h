// The scene QEL: one plain object of fixed-capacity tables (world and added
// objects with their parallel per-object tables, clones, links, texture and bump
// slots, lights, vegetation, settings), the global editor scene `Scene` and the
// scene that scripts and drawing act on, `ActualScene`.
#pragma once

#include <stdio.h>   // Required for: FILE
#include <stdlib.h>  // Required for: free

#include <vector>

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"  // CRGBA
#include "render/textureslot.h"    // TextureSlot

class C3DAPIBASE;
class CVertexBuffer;
class CContextEffectParameters;
class CPhysic;
class CPhysicObject;
class CTextureAPIContainer;
class CTree;
class CNode;
class CVegetal;
struct CGenerator;
class CBSPLight;
struct CTriangles;
struct anim_class;
class Fonction;
class QEL;
struct CPhysicProp;

enum {
  SCENE_OBJECTS = 8192,
  SCENE_CLONES = 16384,
  SCENE_SLOTS = 448,
  SCENE_LINKS = 256,
  SCENE_LINK_CHILDREN = 32,
  SCENE_LIGHTS = 256,
  SCENE_THREADS = 32,
  SCENE_MATERIALS = 4096,
  SCENE_SCRIPT_SHADERS = 64,
  SCENE_EFFECTS = 169,
  SCENE_EFFECT_NUMBERS = 128,
  SCENE_NODES = 256,
  SCENE_COMMENT = 4096,
  SCENE_PENUMBRAS = 1024,
  // Renderer texture numbers derived from slot s.
  RENDER_GLOW_OFFSET = 2048,
  RENDER_LIT_OFFSET = 2944,
  RENDER_NORMAL_OFFSET = 448,
  RENDER_DISPLACE_OFFSET = 2496,
  RENDER_HORIZON_OFFSET = 1120,
};

// The light-map size a new scene takes (16 at start; the settings dialog sets it).
extern int DEF_SIZE_LIGHTMAP_INIT;

// A deferred decoding job of one texture slot. State: -1 none or finished, 0
// pending, 1 decoding (its thread owns the slot), 666 decoded, waiting for upload.
struct DeferredJob {
  int Slot;
  std::atomic<int> State;
  int Flags;
  QEL* Owner;
  void* Thread;  // the decoding thread's handle until it is joined
};

struct TextureUpdate {
  int TextureChanged;
  int BumpChanged;
};

struct Clone {
  CVector Position;
  CVector Rotation;
  CVector Scale;
  CVector TagPosition;
  unsigned char TagPending;
  unsigned char Drawn;
  short Source;  // -1 free
  unsigned char CloneKind;
  unsigned char CastShadow;
  short Key1, Key2;
  float FirstInterpolation;
  short SecondKey1, SecondKey2;
  float SecondInterpolation;
  float Interpolation;
  unsigned char TwoAnimations;
  unsigned char PivotsMode;
  unsigned char GroundPlaced;
  short ShaderIndex, ShadowShaderIndex;
  Fonction* ShaderFunction;
  Fonction* ShadowShaderFunction;
  Fonction* PreShader;
  Fonction* PreShaderShadows;
  Fonction* GenerateFunction;
  Fonction* Method;
  CMatrix WorldMatrix;
  CMatrix* Pivots;  // owned (new[])
  short Tag;
  short DeformablePivot, Deformable;
  unsigned char Visible;
  unsigned char ShadowMapVisible;
  unsigned char DrawEnviro;
  unsigned char ExteriorDrawn;
  unsigned char OnlyShadow;
  int ForceDraw;
  CVector4 VSParam, PSParam;
  int Values[4];
  float FloatValues[4];
  int Param;
  int OptimizedOcclusion;
  float OcclusionRadius;
  CVector OcclusionCentre;
  float Height;
  CPhysicProp* Prop;  // owned
};
// A record's start values: no source, no shader or functions, identity matrix,
// environment drawing on; what it owned (pivots, prop) released.
void InitCloneRecord(Clone* c);
// Releases a record made with new, with its pivots and prop; null does nothing.
void FreeCloneRecord(Clone* c);

struct CloneOcclusion {
  int Computed;
  float BoundRadius;
  CVector BoundCentre;
};

struct LinkRecord {
  short Parent;
  short Children[SCENE_LINK_CHILDREN];
  CVector Offsets[SCENE_LINK_CHILDREN];
  int IsWorld;  // nonzero: a link between world objects
  short nbChildren;
};

// The 360-byte header record of a scene file, kept in memory.
struct SceneHeader {
  char Magic[4];
  char Text[256];
  int WorldLayout;         // 260
  int AddedLayout;         // 264
  int LightsLayout;        // 268
  int Reserved272;         // 272
  int TexturesLayout;      // 276
  int EditLogFlag;         // 280
  int Reserved284;         // 284
  int BumpMapsLayout;      // 288
  short CameraLayout;      // 292
  short NurbsFlag;         // 294
  int TreesLayout;         // 296
  int PrecalcLayout;       // 300
  int LightmapsLayout;     // 304
  int NodesFlag;           // 308
  short SkinLayout;        // 312
  unsigned char LodFlag;   // 314
  unsigned char ReflectionFlag;
  int Reserved316;         // 316
  int StorageForm;         // 320
  unsigned char J2KTextures;     // 324
  unsigned char LightmapTexels;  // 325
  unsigned char Displacement;    // 326
  unsigned char AddedTexts;      // 327
  unsigned char PropsLayout;     // 328
  unsigned char VegetalsLayout;  // 329
  unsigned char EnvironmentLayout;  // 330
  unsigned char Reserved331;
  unsigned char PackingForm;     // 332
  unsigned char Reserved333;
  unsigned char VegetalShadows;  // 334
  unsigned char Precision;       // 335
  unsigned char CommentFlag;     // 336
  unsigned char KeysLayout;      // 337
  unsigned char ScriptLayout;    // 338
  unsigned char ThumbnailFlag;   // 339
  unsigned char RunScripts;      // 340
  unsigned char EnvMapLayout;    // 341
  unsigned char Reserved342;
  unsigned char Reserved343;
  unsigned char WorldKeysFlag;   // 344
  unsigned char Reserved345[3];
  unsigned char LightingModesLayout;  // 348
  unsigned char AddedFlagWords;       // 349
  unsigned char RawContainers;        // 350
  unsigned char LinksLayout;          // 351
  unsigned char RawTextures;          // 352
  unsigned char GlowSwitch;           // 353
  short ShadowMethod;                 // 354
  short InsideFilesLayout;            // 356
  unsigned char TextureOptions;       // 358
  unsigned char Reserved359;
};

// A mirror plane: the world objects with a face on it, the plane of the first of
// them, and that face's blur count and parameter.
struct refl {
  CList<int> objects;
  CPlane plane = {0, 0, 0, 0};
  int blurCount = 0;
  float blurParam = 0;
};

// The scene's own copy of one light of the renderer's table (the values a scene
// file carries for it).
struct SceneLight {
  CVector Position;
  float Color[3];
  float Attenuation;
  float Range;
  int Shadow;  // 1: the light casts shadows
};

// One file stored inside the scene.
struct QELFile {
  char name[1024];
  unsigned char* data;  // owned (malloc)
  int size;
  unsigned char linked;
  char path[1024];
  char time[32];

  // Frees the data and reads the whole file at path; 0 when it cannot be read.
  int loadfromdisk(const char* path);
};

// Four stored placements of an added object.
struct AddedPlacement {
  CVector Position;
  CVector Rotation;
  CVector Scaling;
};

struct VegetalPair {
  CVegetal* Near;
  CVegetal* Far;
};

// Thumbnail image kept with the scene (owned, malloc).
struct SceneThumbnail {
  unsigned char* Data;
  int Size;
  ~SceneThumbnail() { free(Data); }
};

// One edge of a patch outline gathered by the light shadow construction: world
// positions and generator vertex indices of its ends, the face across it (-1 none)
// and the outline walk's mark.
struct OutlineEdge {
  CVector start;
  CVector end;
  int neighbour;
  int startIndex;
  int endIndex;
  int used;
};

class SecondaryScene;

// One record of the segment table of a walked bone tree.
struct NodeSegment {
  CVector Start;
  CVector End;
  short Node;    // id of the parent node
  short Child;   // id of the child node; -1 for an end-point record
  float Weight;  // children of Node; 1 for an end-point record
};

// The segment table: records on the C heap, grown as a walk needs them.
struct NodeSegmentTable {
  NodeSegment* Records;
  int Capacity;
  NodeSegment& operator[](int i) { return Records[i]; }
  const NodeSegment& operator[](int i) const { return Records[i]; }
  ~NodeSegmentTable() { free(Records); }
};

// Light-map sets waiting for their upload (lighting/lightmapsets.cpp).
struct LightmapPendingNode {
  int index;              // light-map index of its set
  int cells;              // size class: 1 quarter, 2 half, 4 full
  unsigned char* pixels;  // malloc, (cells x SIZE_LIGHTMAPS / 4) squared RGBA texels; null: ambient
  LightmapPendingNode* next;
  LightmapPendingNode* prev;
};
struct LightmapPendingList {
  LightmapPendingNode* head;
  LightmapPendingNode* tail;
  LightmapPendingNode* cursor;
  int count;
  int last;  // -1 after every change
};

// Every member of the scene; value-initialised (zero) before the defaults are set.
struct QELFields {
  // Camera, render state and lighting settings.
  CVector Camera;
  CVector Target;
  int RenderTarget;
  int RenderPass;
  int GroupMasks[4];
  char* EditLogText;  // owned (malloc)
  CRGBA UnderwaterColor;
  CRGBA LightmapThirdColor;  // the light-map cache's third colour
  CRGBA Ambient;
  CRGBA AmbientSecond;
  CRGBA DayLightColor;
  CVector DayLightVector;
  C3DAPIBASE* Renderer;
  int LightmapSize;
  CList<SecondaryScene*> SecondaryScenes;
  CGenerator* Generator;  // the light shadow construction's, made on first use
  CGenerator* Generators[SCENE_THREADS];
  SceneHeader Header;

  // Texture tables.
  TextureSlot Textures[SCENE_SLOTS];
  TextureSlot BumpMaps[SCENE_SLOTS];
  unsigned char* ReducedTextureSource[SCENE_SLOTS];
  unsigned char* ReducedBumpSource[SCENE_SLOTS];
  short TextureDetails[3][SCENE_SLOTS];
  TextureSlot BackupTextures[SCENE_SLOTS];
  TextureSlot BackupBumpMaps[SCENE_SLOTS];
  DeferredJob DeferredJobs[SCENE_SLOTS];
  unsigned char DeferredPending;
  int DeferredFlags;
  unsigned char TextureUnpacked[SCENE_SLOTS];
  int DeferredMaxThreads;
  int DecodeAtOnce;  // texture decodings the last load's budget lets run together (0: any)
  int DeferredRunning;
  TextureUpdate TextureUpdates[SCENE_SLOTS];
  int TextureStatus[SCENE_SLOTS];
  int BumpStatus[SCENE_SLOTS];
  int IgnoreTextureKeywords;
  std::atomic<int> TextureCompressing[SCENE_SLOTS];  // PNG copy of the slot being made

  // Counts.
  int nbLights;
  int nbWorld;
  int nbAdded;
  unsigned char DrawEachEnviro;
  unsigned char LightLinks[SCENE_OBJECTS];  // links of world objects for the light calculation

  int BumpMapsOn;
  char* AutoSavingFileName;  // owned copy
  unsigned char AutoSaving;
  int AutoSavingDelay;
  unsigned char AutoSavingSecond;
  int AutoSavingSecondDelay;
  CObject3D* MaterialObjects[SCENE_MATERIALS];
  unsigned char AddedVisible[SCENE_OBJECTS];
  unsigned char WorldVisible[SCENE_OBJECTS];
  unsigned char AddedOnlyShadows[SCENE_OBJECTS];
  unsigned char WorldOnlyShadows[SCENE_OBJECTS];
  unsigned char AddedAnimated[SCENE_OBJECTS];
  unsigned char WorldAnimated[SCENE_OBJECTS];
  CloneOcclusion CloneOcclusionAdded[SCENE_OBJECTS];
  CloneOcclusion CloneOcclusionWorld[SCENE_OBJECTS];
  CList<QELFile> InsideFiles;
  Clone Clones[SCENE_CLONES];
  Clone* Impostors[SCENE_OBJECTS];  // the scripts' impostor records by number, owned
  CVertexBuffer* ScriptShaders[SCENE_SCRIPT_SHADERS];
  char ScriptShaderNames[SCENE_SCRIPT_SHADERS][128];
  // The kind of each slot's last build from a file (-1 at start), kept when freed.
  int ScriptShaderKinds[SCENE_SCRIPT_SHADERS];
  int nbScriptShaders;
  int SelfShadowedClones;
  Fonction* WorldMethods[SCENE_OBJECTS];
  Fonction* AddedMethods[SCENE_OBJECTS];
  int MethodsOn[4];
  int CloneMethodsOn;
  Fonction* PreShaderExterior;
  Fonction* PreShaderLighting;
  Fonction* PreShaderDynamic;
  unsigned char WorldAttribute[SCENE_OBJECTS];
  CTree* WorldTrees[SCENE_OBJECTS];
  CTree* WorldTreesSaved[SCENE_OBJECTS];
  CVector WorldSavedPosition[SCENE_OBJECTS];
  CVector WorldSavedRotation[SCENE_OBJECTS];
  CNode* WorldNodes[SCENE_OBJECTS][SCENE_NODES];
  short WorldNodesCount[SCENE_OBJECTS];
  CObject3D* World[SCENE_OBJECTS];
  CObject3D* WorldParts[SCENE_OBJECTS];
  CObject3D* WorldPartsB[SCENE_OBJECTS];
  CObject3D* Added[SCENE_OBJECTS];
  CObject3D* WorldPhysicEnv[SCENE_OBJECTS];
  CObject3D* WorldPhysicObjects[SCENE_OBJECTS];
  CObject3D* AddedPhysicObjects[SCENE_OBJECTS];
  CObject3D* VoxelObject = nullptr;  // the scripts' last height field, owned
  // The scripts' physics environments by number (null when absent), each with its mesh
  // object in WorldPhysicEnv, the world object it follows (-1 none, 666 the added
  // objects' copies), the steps it is owed, the key time it follows and its callback.
  CPhysic* PhysicEnvironments[SCENE_OBJECTS];
  int PhysicFollowed[SCENE_OBJECTS];
  float PhysicAccumulator[SCENE_OBJECTS];
  float PhysicFollowTime[SCENE_OBJECTS];
  Fonction* PhysicCallback[SCENE_OBJECTS];
  // Per added object: the environment its prop body is in (-666 none; 0 or more,
  // the key-frame player leaves it alone) and that body (owned with its
  // collision mesh object, null for none).
  int AddedEnvironments[SCENE_OBJECTS];
  CPhysicObject* AddedBodies[SCENE_OBJECTS];
  unsigned char PhysicMatricesWritten;  // a step wrote the props' matrices
  int Built;  // 1 once a load has finished: new added objects get their buffers at once
  CVertexBuffer* AddedEdgesVB[SCENE_OBJECTS];
  CVertexBuffer* WorldVB[SCENE_OBJECTS];
  CVertexBuffer* WorldDynamicVB[SCENE_OBJECTS];
  // The two entries of a world object's skinned drawing buffer; both may hold the same buffer.
  CVertexBuffer* BonesBuffer[SCENE_OBJECTS];
  CVertexBuffer* BonesBufferB[SCENE_OBJECTS];
  CVertexBuffer* WorldEdgesVB[SCENE_OBJECTS];
  CVertexBuffer* AddedVB[SCENE_OBJECTS];
  CVertexBuffer* WorldEditVB[SCENE_OBJECTS];
  CVertexBuffer* AddedEditVB[SCENE_OBJECTS];
  CVertexBuffer* AddedDiffuseVB[SCENE_OBJECTS];
  CVertexBuffer* VegetalShadowVB[SCENE_OBJECTS];
  CVertexBuffer* WorldLightmapVB[SCENE_OBJECTS];
  unsigned char* VegetalShadowMaps[SCENE_OBJECTS];  // owned (malloc)
  short VegetalShadowSizes[SCENE_OBJECTS];
  LinkRecord Links[SCENE_LINKS];
  int nbLinks;
  int CleanWorld, CleanAdded, CleanLights, CleanVegetals;
  int CleanTextures;
  int VegetalFullShadowMaps;
  int CleanInsideFiles, CleanLightmapData;
  int HighPrecision;
  unsigned char AddedProps[SCENE_OBJECTS];
  CMatrix ViewMatrix;
  CBSPLight* BSPDayLight;
  CBSPLight* BSPLights[SCENE_LIGHTS];
  CBSPLight* LightBSPCopies[SCENE_THREADS][SCENE_LIGHTS];
  CBSPLight* DayLightBSPCopies[SCENE_THREADS];
  int CamXDep, CamYDep;
  float CamZoom;
  int Focus;
  int FocusOld;
  int CurrentType;  // the Layer every new object takes (0 at start)
  int SceneID;
  int SuperRendu;
  int LightTool;
  int MappingDisplay;
  int VegetalMode;
  int EnviroSurface;
  int Displacement;
  AddedPlacement* AddedPlacements[SCENE_OBJECTS][4];
  VegetalPair Vegetals[SCENE_OBJECTS];
  unsigned char* VegetalData[SCENE_OBJECTS];  // owned (malloc)
  int nbVegetals;
  int SceneMode;
  CMatrix EyeMatrix;
  CMatrix SecondaryBaseMatrix;
  CVertexBuffer* SceneEffects[SCENE_EFFECTS];  // positions: scene/effectslots.h
  // The effect table (effecttable.cpp). EffectRegister[n]: the position of effect
  // number n (0 to 122), null when not registered; EffectBackup[n]: what that
  // position held at the last backup; EffectReference[n]: the loaded shader a
  // script put in its place, -1 for the built-in effect. EffectBuilt[k]: the
  // buffer this scene built for position k, which only this scene releases
  // (copies from other scenes are never recorded here).
  CVertexBuffer** EffectRegister[SCENE_EFFECT_NUMBERS];
  CVertexBuffer* EffectBackup[SCENE_EFFECT_NUMBERS];
  int EffectReference[SCENE_EFFECT_NUMBERS];
  CVertexBuffer* EffectBuilt[SCENE_EFFECTS];
  unsigned char EffectsComplete;  // the method 3 effects are built
  int NotBumpFromHeight;          // 1: "Bump" reads the normal maps of stage 14
  // Object drawing state, set by the passes and read by the object draws.
  // lightPass: -1 ambient and every light, 0 ambient only, 1 to 3 that light alone;
  // drawingStage: the running pass's stage (0 to 2) for environment-mapped objects;
  // actualCloneIndex: the clone being drawn (-1 none), whose two vectors replace the
  // object's "VSParams" and "PSParams"; honourShadowToggles: addedShadowToggle[n] 1
  // keeps added object n from drawing (cleared while clones draw).
  int lightPass = -1;
  int drawingStage;
  int fixedLighting;
  int honourShadowToggles = 1;
  int lodHighlight = -1;
  int exteriorLighting;
  int dayLightOff;
  int singleLightKind;
  int singleLightEnvMapped;
  int useLodBuffers;
  int environmentTexture;
  int environmentSurfaceTexture;
  unsigned char drawingEnviro;
  CContextEffectParameters* ambientContext;
  int actualCloneIndex = -1;
  CVector4 actualCloneVSParams;
  CVector4 actualClonePSParams;
  unsigned char addedShadowToggle[SCENE_OBJECTS];
  float shadowVolumeLength = 15.0f;
  // Visible lights of the frame (lightchoice.cpp): nbVisibleLights entries, nearest
  // the camera first, each a light index and (x, y, z, 1.2 x range squared).
  int visibleLights[1024];
  CVector4 visibleLightRecords[1024];
  // Visibility tests (visibility.cpp): the screen bound of world objects in exterior
  // reflections, the last shadow-map view (half size, eye, unit direction) and the
  // eye and four far corners of the camera's view volume.
  float exteriorReflectionOcclusion = 1.0f;
  unsigned char aggressiveOcclusion = 0;  // set by scripts (setOcclusionAgressive)
  float shadowMapExtent;
  CVector shadowMapEye;
  CVector shadowMapDirection;
  CVector viewPyramid[5];
  // Sun flares and the daylight test (sunflare.cpp): the flares' size factor, the
  // mirrored drawing of a reflection (a white halo, no glare), and the shadowing
  // array as the potentially-visible-set code keeps it (cell (ix, iy, iz) at
  // ix + nx (iy + ny iz), bit 1: lit by the daylight).
  float dayLightScale = 1.0f;
  // Light-attenuation scale: a light's attenuation is multiplied by it for the
  // editor's range circles and for the light-map baking.
  float attenuationScale = 1.0f;
  int inverseCulling;
  // Potentially visible sets and the shadowing array (pvs.cpp). pvsTable: pvsCount
  // x pvsCount bytes, [pvsCount i + j] 1 when world objects i and j may see each
  // other; shadowingArray: the cell (ix, iy, iz) at ix + nx (iy + ny iz), bits 1 day
  // light, 2, 4, 8 the first, second and third light of the world object there.
  struct PVSBytes {  // malloc, freed with the scene
    unsigned char* Data = nullptr;
    PVSBytes() = default;
    PVSBytes(const PVSBytes&) = delete;
    PVSBytes& operator=(const PVSBytes&) = delete;
    ~PVSBytes() { free(Data); }
  };
  PVSBytes pvsTable;
  int pvsCount;
  PVSBytes shadowingArray;
  int shadowingCounts[3];  // -1 after freeing
  CVector shadowingScale;  // cells per unit
  CVector shadowingMin, shadowingMax;
  int ModeFlag, ReflectionVBMode;
  int LightmapSwitch;  // random-shadows switch of the light-map baking
  int LitTextures, VegetalShadowBase, VegetalShadowQuality, RawTexturesMode, AlphaOverride;
  short AlphaOverrideValue[SCENE_SLOTS];
  int DynamicLightingData;
  char Comment[SCENE_COMMENT];
  char* ScriptTexts[4];  // owned (malloc)
  float ZFar, ZFarShadows, ZFarLOD, ZFarParticles;
  unsigned char LoadedAsSecondary;
  int nbClones;
  float LightPenumbra[SCENE_PENUMBRAS];
  float LightPenumbraLevel[SCENE_PENUMBRAS];
  int BaseAddedCount;
  int GlowTextures;
  int TextureCollisionTest[SCENE_OBJECTS];
  unsigned char DrawClones[3];
  float WaterLevel;
  int nbVisibleLights;
  int KeepLightsOnce;
  int WorldTags[SCENE_OBJECTS];
  int AddedTags[SCENE_OBJECTS];
  float Clipping;
  unsigned char DrawEnvMappingInLight;
  unsigned char SameShaderForLOD;
  float LightDrawThreshold;

  // Scene option switches of the lighting, shadow and texture code.
  int SingleLight;
  int FlatDirection;
  int ShadowPasses;
  int ShadowPassesForced;
  int VegetalShadowTest;
  int LoadRebuild;
  int DynamicLightBounds;
  unsigned char WaterEffect[2];
  unsigned char DayLightSpot;
  unsigned char ImpostorsOn;

  // Owned buffers of the light calculation and of scene scaling.
  unsigned char* RandomShadowsBuffer;  // malloc
  unsigned char* ScaleBuffer;          // malloc, 262144 bytes

  // Scene file state (sceneio.h).
  SceneThumbnail Thumbnail;
  int ScriptParameters[16];
  unsigned char WorldLightingMode[SCENE_OBJECTS];  // 0 light-mapped
  int shadowsMethod, interiorShadowsMethod, dynamicShadowsMethod;
  int shadowMappingPrecision;  // 0, 1 or 2: the shadow-map surface of the drawing passes
  int drawMethodStatic;        // shadow method forced by a script; -1 none
  // How the scene is placed when drawn as a secondary scene: rotation (degrees),
  // then translation, then the matrix.
  CVector placementRotation;
  CVector placementTranslation;
  CMatrix placementMatrix;
  int ImportFlag;        // loads append the file's objects
  int DontLoadTextures;
  unsigned char RunScriptsMask;
  unsigned char GlowSwitch;
  int TextureRawDataOption;  // 0 or 1
  char RawDataFileName[1024];  // swap file of raw pixels; empty for none
  int RawDataInMemory;         // 1 while the raw pixels are in memory
  int HeightmapOption;       // 0 or 1
  int MetaVegetation;
  CRGBA BaseColor;   // red, green and blue 0.3 after a load without option 0x8
  int PVSOn;         // potentially-visible-set switch; a completed load turns it off
  int PVSWalkDepth;  // depth of the visible-set walk; 2 after a completed load
  char RepertoireQELTemporaire[1024];  // folder of the save backup; empty for none
  char SceneName[1024];
  unsigned loadOptions;
  void (*loadProgress)(const char* text, float fraction);
  void (*saveProgress)(float fraction);
  int LoadFailed;           // the last load stopped on a damaged or refused file
  char LoadErrorText[256];  // its message
  char SaveErrorText[256];  // why the last save failed; empty after a good one
  // Editor state kept with the scene file's settings.
  int SelectionMode;
  int GlowLevel;
  int ObjectMode;  // added (1) or world (0) objects at save time; negative: unchanged
  int TabObjects[4];          // the current object each object group remembers
  unsigned char TabModes[4];  // and its table (TOGGLE_ADDED: 1 added, 0 world)
  int MetaballsPercent;
  int MetaballsPotential;
  CRGBA FourthColor;  // kept only for the file
  // Key frames, lights and the edit log of the scene file.
  anim_class* anim;            // the scene's key-frame record; null for none
  int animDisabled = 0;        // set: play advances the clock but places nothing by keys
  unsigned char AnimUpdated;   // set by a load that read key frames, cleared by the editor
  int lodlight[SCENE_PENUMBRAS];
  SceneLight LightCopies[SCENE_PENUMBRAS];
  // Post-load steps, world-object links and the light-map baking at load (postload.cpp).
  int DayLightMode;        // the daylight setting: 0, 1 or another value
  int ShadowsInLightmaps;  // shadows baked into the light maps
  float VertexAlpha = 1.0f;
  int LightmapGroupCounter;  // running group number of the baking
  unsigned char CloneBuffersSwitch;
  int AddedGround[SCENE_OBJECTS];  // ground world object of each added object, -1 none
  int WorldLightList[SCENE_OBJECTS][3];  // the lights LightSort last chose per world object, -1 unused
  short worldAdjacency[SCENE_OBJECTS][64];
  signed char worldAdjacencyCount[SCENE_OBJECTS];
  int LinkPath[8];
  int WorldGather[SCENE_OBJECTS];  // gather marks of the light merging
  // Light shadow BSPs built from the scene (lighting/lightbspscene.cpp): the patch
  // outline edges (empty between patches), the light fade radius, and the
  // visibility table, VisibilityTableSize square, byte [j * size + h] non-zero when
  // world object j can be seen from h (null: none; owned by whoever sets it).
  CList<OutlineEdge> OutlineEdges;
  float LightFadeRadius = 12.0f;
  unsigned char* VisibilityTable = nullptr;
  int VisibilityTableSize = 0;
  // Light gathering and light slots (lighting/gather.cpp, lighting/lightslots.cpp).
  CList<long long> FoundLights;           // ranking keys of the light search
  unsigned char FoundLightFlags[1024];    // per light of the interface's table: listed
  unsigned char ObjectLightCount[SCENE_OBJECTS];    // light lists, by object index
  short ObjectLights[SCENE_OBJECTS][15][2];         // light number, distance
  int LightSearchDepth = 4;     // link steps of the light search
  short AddedDrawingCode[SCENE_OBJECTS];  // -1 glass or environment-mapped, 1 a reflecting face, 0
  int WorldLightGroup[SCENE_OBJECTS][2];  // first light-map number and highest light-map index
  // Light-map sets and baking (lighting/lightmapsets.cpp, lighting/lightmapbake.cpp):
  // each world object's light-map records (new[], six CVector a record, record 0
  // unused) and pending sets, written only by the job baking that object;
  // the one image of the scene-kept resamplers.
  CVector* WorldLightmapRecords[SCENE_OBJECTS];
  LightmapPendingList WorldLightmapPending[SCENE_OBJECTS];
  unsigned char* LightmapScaleImage;  // malloc
  // Bone-tree segments, picking and face tests (bonetools.cpp).
  NodeSegmentTable Segments;  // of the last tree walked
  int SegmentCount;
  unsigned char UseSavedPalette = 1;  // a walk from the root copies the saved palette
  unsigned char SegmentLeafEnds;      // walks add an end-point record for leaf children
  float NodeCubeSize = 0.3f;
  CVector IntersectionPoint;  // of the last successful face test
  CVector ProjectedPoint;     // of the last projection on a segment
  int PickViewSize[2] = {-1, -1};  // view size of mouse rays when the width is above 0
  // Polar-mapping meshes (silhouette.cpp); shared with another scene when PolarTetraShared is 1.
  CVertexBuffer* PolarTetraBuffers[4];
  CObject3D* PolarTetraObjects[4];
  CVertexBuffer* PolarTetraEffect;
  unsigned char PolarTetraShared;
  // Set by a save that left out a bone tree too large for the file; the editor
  // frame shows it once and clears it.
  int TreeSaveError;
  unsigned char SingleObject;  // animation files hold the current added object's track only

};

class QEL : public QELFields {
 public:
  QEL();
  ~QEL();
  QEL(const QEL&) = delete;
  QEL& operator=(const QEL&) = delete;
  // Copies every field into dst (qelsnapshot.cpp): atomics by value, pointers
  // and list heads shared, nothing deep-copied. dst's own pointers are
  // overwritten, not released: the caller knows who owns what.
  void SnapshotTo(QEL& dst) const;

  // Tables (scene.cpp).
  // Lowest free texture slot; -1 when every slot is in use.
  int GetIndexTextureNotUsed();
  // Waits until every PNG copy being made in the background is complete and no
  // deferred decoding thread works on a slot.
  void WaitThreads();

  // Decoding of packed slots (texturepool.cpp).
  // Decodes the texture and bump map of the slot once; 1 when it did.
  int UnpackTexture(int slot);
  int UnpackTexture(int slot, int flags);
  // Puts 16 x 16 placeholders on the renderer and queues one job per present
  // texture with a PNG or JPEG 2000 copy (raw pixels stay as they are), then
  // takes the first step; nothing while deferred decoding runs.
  void StartDeferredTextures(int flags);
  // One step on the main thread: uploads decoded slots, starts threads for
  // pending ones; returns whether deferred decoding was under way on entry.
  int ProcessDeferredTextures();
  // Waits until no deferred job is being decoded, and joins the threads.
  void WaitDeferredTextures();

  // Release for play and the swap file of raw pixels (playrelease.cpp).
  void FreeRessourcesForRealtime();
  void FreeRessourcesForRealtimeExceptRawTexture();
  void FreeRessourcesForRealtimeNoPeek();
  void FreeRessourceForRealtimeNoPeek(int slot);
  void FreeRessourcesForRealtimeWorldParts();
  void FreeRessourcesTextureSingleForRealtime(int slot);
  // read 0: writes the raw pixels to the swap file (replaced whole, every write
  // checked) and only then frees them; read 1: reads them back, all or nothing.
  // 0 when done (or nothing to do with raw pixels not kept); -1 without a swap
  // file name, when the file cannot be written or read, or is damaged (nothing
  // changed then).
  int RawData(int read);
  // Per-thread copies of the day-light and light BSPs (sharing their nodes), made
  // or refreshed; CleanGenerators frees them and the generator records.
  void DuplicateBaseBSP();
  // The same for the first `threads` threads; the copies of the others are freed.
  void DuplicateBaseBSP(int threads);
  void CleanGenerators();
  void resetClone(int n);
  void resetClones();
  void SetSurface(int code);
  void shaders_null();
  void init_shaders();

  // Secondary scenes registered with this one (secondarydraw.cpp).
  void registerSecondaryScene(SecondaryScene* s);
  void deleteSecondaryScene(SecondaryScene* s);
  // View test of a sphere, the frame's visible lights and the choice of an object's
  // three lights (lightchoice.cpp). Light indices are those of the renderer's table;
  // -666 is an object's "no own light", -1 an empty choice.
  struct sort_value {
    float key;
    int index;
  };
  // Whether the sphere may show in the renderer's current view.
  bool Occlusion(const CVector& centre, float radius) const;
  void CalcVisibleLights();
  // The three lights of world object wo of scene (this when null) when wo >= 0,
  // else of obj (null: none of its own), completed from the visible lights in
  // range of p (kept in scene's WorldLightList for a world object); LightSortExt gives
  // the object's own light alone.
  void LightSort(CObject3D* obj, CVector p, int wo, int* first, int* second, int* third, QEL* scene);
  void LightSortExt(CObject3D* obj, CVector p, int wo, int* first, int* second, int* third, QEL* scene);
  // Whether added object n stands lit in light's shadow tree (false for a negative light).
  bool TrivialTestAddedLightWO(int n, int light);
  // NaN keys of entries 0 to high become 0, then entries low to high are sorted by
  // key, largest first.
  static void QuickSort(sort_value* values, int low, int high);
  static void QuickSortB(sort_value* values, int low, int high);
  static bool IsNan(float v);
  // Visibility tests (visibility.cpp): true when the volume may show on the current
  // view (Renderer's view and projection), false only when it surely does not.
  bool OcclusionWO(int n, int mode);
  bool OcclusionADDED(int n, int unused);
  bool OcclusionM(CObject3D* obj, int unused);
  bool Occlusion(const CVector& a, const CVector& b);
  bool OcclusionNoZFAR(const CVector& a, const CVector& b);
  bool OcclusionNoZFAR(const CVector& p, float r);
  bool OcclusionFr(const CVector& p, float r);
  bool OcclusionSpe(const CVector& p, float r, float R);
  bool OcclusionSpeNoZFAR(const CVector& p, float r, float R);
  bool OcclusionShd(const CVector& p, float r);
  bool OcclusionShadows(const CVector& p, const CMatrix& view);
  bool OcclusionShadowMap(const CVector& p, float r);
  // The part of the sphere's radius that the current view sees, in world units.
  float DistanceFromView(const CVector& p, float r);
  bool OcclusionSimple(const CVector& p, float r);
  // False when the shadow of the sphere cast along direction surely misses viewPyramid.
  bool BallShadowVisible(const CVector& direction, const CVector& centre, float radius);
  // Sun flares and the daylight test (sunflare.cpp). The flares are screen quads
  // with texture 1022 queued on the renderer and drawn by one flush each.
  void DrawDayLight();
  void DrawLightVector(CVector point);
  bool ExteriorLighted(const CVector& p);
  // Whether the daylight test looks at vegetal v for p: within 20 units of it.
  bool VegetalShadowTested(int v, const CVector& p) const;
  // Vegetal shadows of the daylight (exact, and by the vegetal's box); no vegetal
  // shadows anything until the vegetal shadow maps are read.
  bool ShadowedByVegetals(int v, CVector p, float halfSize);
  bool ShadowedByVegetalsGruge(int v, CVector p, float unused);
  // Potentially visible sets and the shadowing array (pvs.cpp). Missing tables mean
  // no restriction to their readers.
  void Recurs_pPVS(int from, int n, int depth, int max);
  // The walk of CreatePVS: marks (InView 1, VisibilityStep the cost) the objects
  // reached within max costly link steps; a step into an object inside the
  // current one's box grown by 0.1 is free.
  void Recurs_CheckVisibilityPVS(int prev, int cur, int cost, int max);
  void CreatePVS();
  void CreatePVS(int steps, float rayLength);
  void CreateArrayForShadowing();
  int WOBetween(int a, int b);
  // Both files next to the scene name (its extension replaced); the .pvs and .shd
  // files replaced whole. False when a file could not be written.
  bool SavePVS(const char* sceneName);
  // True when the table read has a row per world object. A damaged or hostile
  // file, either of the two, is refused with nothing changed.
  bool LoadPVS(const char* sceneName);
  void FreePVS();
  void FreeArrayForShadowing();
  // 1 when the table says i and j may see each other, or has no row for them.
  int PVSVisible(int i, int j) const;
  // The index of the point's cell; -1 without an array or with zero cells.
  long long ShadowingCell(const CVector& p) const;
  int ArrayBoxesLighted(CVector p);
  int ArrayBoxesLightedLightWO(int n, CVector p, int light);
  int ArrayBoxesLightedLight(CVector p, int light);

  // Scene frame (framedraw.cpp). Draw prepares the frame, runs the whole-scene pass
  // of the shadow method and lights the scene with its secondary scenes' fixed
  // lights; the pass number, flags and shadow setting go to the pass unchanged.
  void Draw(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2, bool f3,
            bool f4, int shadow, bool lowRender);
  void resetContexts(int c);
  void DrawFlatAtEnd();
  int DrawAdded(int n, CVector pos, const CMatrix& world, const CMatrix& reflect, int excludedLight, int a, int b,
                int environment, QEL* lights);
  CVector exteriorMulti = {0, 0, 0};
  int noExteriorObject = 0;
  int cloneCulling = 0;  // clones: 0 default, 1 CW, 2 CCW, 3 no culling
  int drawingFrame = 0;
  int drawingSecondaryLight = 0;
  CTextureAPIContainer* frameTextures = nullptr;
  CTextureAPIContainer* frameLightmaps = nullptr;
  CTextureAPIContainer* frameActiveLightmaps = nullptr;
  // What a frame ran, appended while a list is installed: each whole-scene pass and
  // each secondary-scene light's DrawDynamicLight, with the light slot (-1 for a
  // pass), the shadow setting given, and the method, shadow-map precision and
  // VECTOR_MULTI.y it ran with.
  struct DrawPassNote {
    const char* pass;
    int light;
    int shadow;
    int method;
    int precision;
    float multiY;
  };
  std::vector<DrawPassNote>* drawPassLog = nullptr;

  // Clones are drawn while set (RenderScene sets it while playing); the mirrored
  // scene of an exterior reflection is drawn with low-detail buffers while
  // reflectionLod is set.
  unsigned char clonesEnabled = 1;
  unsigned char reflectionLod = 0;

  // The whole-scene passes, one per shadow method (softpass.cpp, directpass.cpp,
  // shadowmappass.cpp, stencilpass.cpp).
  void DrawSOFTSHDMAP(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2,
                      bool f3, bool f4, int shadow);
  void DrawDIRECTSHDMAP(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2,
                        bool f3, bool f4, int shadow);
  void DrawSHDMAP(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2, bool f3,
                  bool f4, int shadow);
  void DrawSTENCIL(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2, bool f3,
                   bool f4, int shadow);
  void DrawDynamicLight(int light, int mode);
  void DrawDynamicLighting(bool stencil);
  int DrawQuickDynamicLighting(int, int, float, float);
  // VECTOR_MULTI's depth scale and bias (x, z) for a light (the script's override
  // when set), handed to the effects.
  void SetupVarsShadowMapping(int light);
  unsigned char multiOverride = 0;
  float multiOverrideX = 0, multiOverrideZ = 0;
  // The dynamic-light pass's bookkeeping: pass counter, cached light, shadow-map flags.
  int dynamicLightPassCount = 0;
  int dynamicLightCached = -1;
  int dynamicShadowMapFlags[4] = {1, 1, 1, 1};

  // Second reality (secondreality.cpp): the mirrored scene of one reflection plane;
  // a and b go to the quick dynamic lights (unless reflDynamicLightsOn is 0).
  void DrawSecondReality(refl* plane, CObject3D* mirror, const CMatrix& reflection, float a, float b);
  Fonction* reflectionHook = nullptr;

  // Shadow mapping of one light (singleshadow.cpp): light a renderer slot or -666
  // the sun; 1 when something was drawn into the shadow map. target: the surface to
  // go back to after the depth pass.
  int SingleShadowMapping(CMatrix& camera, int light, CVector& direction, int target);
  CMatrix shadowCameraView = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  int shadowMapTarget = 0;
  int shadowMapTexture = 0;
  CVector shadowLightVector = {0, 0, 0};
  int shadowStencilCleared = 0;
  float shadowSpotFov = 90.0f;
  float shadowSpotRatio = 1.0f;

  // The frame's object state (framestate.cpp). SetFrame brings every object's
  // visibility, ground world object, three lights and world matrix up to date for
  // the renderer's current view, and sets exteriorLit; SetFrame(n) does it for added
  // object n alone. WO_Close and ADD_Close: the nearest plain world object, or added
  // object, whose sphere (1.1 x radius) holds p; -1 none.
  void SetFrame();
  void SetFrame(int n);
  int WO_Close(CVector p);
  int ADD_Close(CVector p);
  unsigned char exteriorLit = 0;
  int CurrentGroup = 0;  // the current object group, 0 to 3: its GroupMasks entry says which groups show
  // The editor's sub-object modes (at most one of the three selection modes is
  // on) and its light-editing flag, 0 off.
  int FacesMode = 0;         // face selection
  int VertexTagsMode = 0;    // tagged-vertex selection
  int FaceCreationMode = 0;  // face creation
  int LightsMode = 0;        // light editing

  // Shadow casters of one light (shadowcasters.cpp). A light's list: the world objects
  // collected for it. ShadowCasters draws, into the loaded shadow map, the added
  // objects, clones, bone trees and secondary scenes' casters of light (-666 the
  // sun) for slot, then the list's world objects when anything else was drawn;
  // 1 when something was drawn before the list.
  struct wolight {
    CList<int> objects;
    int light = -1;
    wolight* next = nullptr;
    wolight* previous = nullptr;
  };
  int ShadowCasters(int slot, const CMatrix& view, wolight* list, int light, CVector& direction);
  // Whether o, standing in world object W of this scene, casts for (slot, light);
  // own: the triple used when W names no world object. lights: the scene that
  // chooses the lights without stored slots.
  bool CastsForLight(CObject3D* o, int W, const CVector& p, int slot, int light, const int* own, QEL* lights);
  // Added objects standing in no world object, in a visible one, or in exterior water.
  bool ZoneShown(int W);
  int shadowLevelHigh = 0;            // the objects' stored light slots choose the casters
  int shadowSurfaceClear[5] = {};     // 1: the surface holds a map to clear before reuse
  int shaderParamsSource = -1;        // >= 0: sceneVSParams and scenePSParams for every object
  CVector4 sceneVSParams = {0, 0, 0, 0};
  CVector4 scenePSParams = {0, 0, 0, 0};

  // Mirror planes (mirrorplanes.cpp). CollectMirrorPlanes gathers the reflecting
  // planes of the visible empty world objects into reflTable (a plane facing along
  // the view opens no record; planes past the 128th distinct one are left without a
  // reflection); MarkMirrorPlane(k) writes record k's objects into the stencil;
  // DrawReflections draws each record's mirrored scene in place (reflectionDetail
  // 0) or into the reflection surface, composited (and blurred by the record's
  // count) when reflectionDetail is 1 (the pass calls it when its reflections and
  // mirrors are on; without a stencil buffer or while mirrored it draws nothing);
  // ReleaseMirrorPlanes empties the records' object lists and sets the camera
  // matrices of the ambient effects again (those of the pass `variant`, a LIT_
  // value). unitPlanes (the soft pass): each record's plane is made unit as it
  // opens, and the reflections leave the objects' own planes as they are.
  static constexpr int REFL_RECORDS = 128;
  void CollectMirrorPlanes(bool unitPlanes = false);
  void MarkMirrorPlane(int k);
  void DrawReflections(float width, float height, bool unitPlanes = false);
  void ReleaseMirrorPlanes(int variant = LIT_SHADOWMAPS);
  refl reflTable[REFL_RECORDS];
  int reflCount = 0;
  int reflectionDetail = 1;
  int reflectionTarget = 50045;
  int reflectionTexture = -8;
  int forceScale = 0;

  // The light and shadow passes' shared state (passhelpers.cpp): switches of what a
  // pass lights, the frame's shadow-map views, the light-use table and the secondary
  // scenes' placement while they draw. Helpers: the colour state of a pass (colour
  // only inside the mirror's stencil mark while mirrored, outside water), culling that
  // follows the mirror, an object's or the scene's shader vectors, and a secondary
  // scene placed and its containers installed, then the frame's given back.
  void PassColourState();
  void PassMirrorCulling();
  void PassShaderParams(CVertexBuffer* fx, const CObject3D* o) const;
  void PlaceSecondary(SecondaryScene* s);
  void InstallSecondaryContainers(SecondaryScene* s);
  void RestoreRenderContainers();
  // The shadow receivers' selectors on one family (SHADOWMAPPING1, 4 or S) in this
  // scene and, unless it is secondary, in its registered ones (this scene's effects).
  enum { SHADOWMAP_ONE = 0, SHADOWMAP_FOUR, SHADOWMAP_SPOT };
  void SetShadowMapFamily(int family);
  // The start of a shadowing light's turn: no world object in the visible set, the
  // light's depth scale (the day light's saved one, or SetupVarsShadowMapping), draw
  // variant 1 and no alpha test.
  void ShadowTurnStart(int light);
  unsigned char activeDaylight = 1;  // the day light is drawn
  unsigned char activeLights = 1;    // the renderer's lights are drawn
  // The light-variables switch a script sets, with its two values.
  unsigned char lightVariables = 0;
  float lightVariablesX = 0, lightVariablesZ = 0;
  unsigned char noParentLookup = 0;  // objects of this secondary scene stand in no zone
  int decalTextureBase = 0;
  int stencilClean = 0;  // 1: the stencil holds no shadow marks
  int lightUseTable[SCENE_OBJECTS] = {};  // [0] the day light, [1 + n] light n: 0 to draw, 1 drawn, -1 not
  // The last shadow map's surfaces and view (the eye, unit axis, range and extent
  // are shadowMapEye, shadowMapDirection, shadowMapRange and shadowMapExtent).
  int shadowSurface = 50046;
  int shadowMapSize = 0;
  int fourtyMapSize = 0;
  int shadowMethodContext = 0;  // 2 the scene passes' point lights, 1 the dynamic lights
  float fourtyFov = 135.0f, fourtyAspect = 1.0f;
  CMatrix shadowRefMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  CMatrix shadowRefMatrices[4];
  CVector scriptLightPosition = {0, 0, 0};
  CMatrix sunShadowView = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  float sunShadowFar = 0;
  int singleShadowMapResult = 0;
  int exteriorShadowsFrozen = 0;
  CVector savedMultiplier = {0, 0, 0};
  // Hooks of the lit passes and the light they are run for.
  Fonction* preshaderTime = nullptr;
  Fonction* preshaderClones = nullptr;
  Fonction* aftershaderExterior = nullptr;
  Fonction* aftershaderLight = nullptr;
  Fonction* aftershaderDynamic = nullptr;
  int preshaderLightValue = 0, preshaderShadowing = 0, preshaderDetails = 0, preshaderType = 0;
  void RunPassHook(Fonction* hook);
  // (end of the passes' shared state)

  // The scene pass with shadow maps and the world objects' ambient stages
  // (shadowmappass.cpp, ambientworld.cpp).
  // Stages of the ambient image every scene pass draws: kind-empty world objects
  // first (not while mirrored or when ShadowPassesForced), the water effects'
  // parameters, the world objects' unlit passes (shadows: the draw variant of
  // the plain objects' second pass), the water surfaces. Kind 55 is never drawn.
  // variant (a LIT_ value): the pass whose water effects take the parameters (the
  // direct and soft passes' shadowed water effects too, with the ambient colour).
  void AmbientFirstEmpty();
  void AmbientWaterParameters(int variant = LIT_SHADOWMAPS);
  void AmbientWorldObjects(bool shadows);
  void AmbientWaterSurfaces();
  // The spine's pieces the other scene passes share: the BASIC effect family in the
  // selectors (and, unless LoadedAsSecondary, the secondary scenes'), "VIEWPROJ"
  // and "REFLEC" on the ambient effects, the way back to the entry target and
  // view, and the end state (dayLightOff 1 again). For LIT_DIRECT and LIT_SOFT the
  // selectors take the shadowed water effects and the D-mix pair of the pass's day
  // light family too (closing: the BASIC D pair, the passes' last restore), and
  // the camera matrices go to the pass's twenty effects at entry, sixteen after
  // the reflections.
  void PassAliasesBasic(int variant = LIT_SHADOWMAPS, bool closing = false);
  void PassCameraMatrices(int variant = LIT_SHADOWMAPS, bool afterReflections = false);
  void PassBackToTarget(int target, const CMatrix& view);
  void PassEndState();
  // The frame of the shadow-map passes (LIT_SHADOWMAPS, LIT_DIRECT or LIT_SOFT):
  // the spine's stages in order; the direct and soft frames leave the water out of
  // the ambient image, draw the three light lists and restore the selectors last.
  void ShadowMapFrame(int variant, CVector camera, CVector target, float width, float height, bool reflections,
                      bool shadows, bool mirrors, int shadowLevel);
  CVector waterScale = {1, 1, 1};
  CVector4 waterParams = {0.05f, 0.01f, 0.03f, 0.015f};
  CVector4 waterParams2 = {8, 1, 5, 5};
  CVector4 waterParams3 = {3, 2, 1, 10};  // the second water's speed and hypnosis
  int waterTexture = -8;
  int waterTarget = 50045;  // the surface the water effect draws into, read as waterTexture
  // (end of the shadow-map pass)

  // Added objects, clones, bone trees and secondary scenes in the ambient pass
  // (ambientadded.cpp).
  // Flat added objects; the marks' reset and the added objects' draw order; the
  // added objects of the ambient pass (and of the mirrored scene); the secondary
  // scenes' camera and placed matrices; clones, bone trees and secondary scenes.
  void AmbientFlatAdded();
  void AmbientResetAndSort();
  void AmbientAddedObjects();
  void AmbientMirroredAdded();
  void AmbientSecondaryTransforms(const CVector& camera, const CVector& target);
  void AmbientClonesTreesSecondaries();
  // Group g (0 to 3) of the added-object walks: environment mapping 0 or 1, without
  // or with key-frame morphs.
  bool AddedInGroup(int n, int g);
  // The secondary scene's added objects, restored from the record, farthest first.
  void BuildSecondarySortList(SecondaryScene* s);
  sort_value addedSortList[4 * SCENE_OBJECTS];
  int addedSortCount = 0;
  sort_value secondarySortList[SCENE_OBJECTS];
  int secondarySortCount = 0;
  short addedLightLink[SCENE_OBJECTS] = {};  // negative: no light slot in the lit passes
  float waterThresholdOffset = 0;
  // (end of the ambient added objects)

  // The single shadow map of one light and the receivers' bindings (lightshadowmaps.cpp).
  int MainSingleShadowMapping(int slot, CMatrix& view, wolight* list, int light, CVector& direction, int savedState);
  void AffectRefsEffectsOne(CVector& lightPosition);
  void SetupShadersRefs(const char* name, CVector& lightPosition);
  void AffectRefsEffectsFourty(int part, CVector& lightPosition);
  void AffectRefsEffectsSpot(CVector& lightPosition);
  void AffectRefsEffectsSpotMap(CVector& lightPosition);
  // The daylight map's orthographic extent from the objects around the camera
  // (read with the camera's view loaded).
  float SunShadowExtent();
  // The last daylight map as a frozen daylight binds it again: its eye, unit axis,
  // extent and result (the shadow view record and singleShadowMapResult follow the
  // last map of any light). Until a daylight map is drawn: the least extent, result
  // 0, and the shadow distance is left alone.
  struct SunShadowRecord {
    CVector eye = {0, 0, 0};
    CVector axis = {0, 0, 0};
    float extent = 16;
    int result = 0;
    unsigned char stored = 0;
  };
  SunShadowRecord sunShadow;
  // (end of the single map)

  // Stencil marks of a light's shadow receivers (shadowreceivers.cpp).
  // The single map's receivers (the light's list; its slot is that of the shadow
  // light list holding the node, the camera view shadowCameraView), the four-part
  // maps' of a scene light and of a dynamic light (light: an entry of the light
  // table, its range chooses the receivers), and the script light's single map's.
  // The stencil holds 1 where a receiver lies in the light's shadow; the two
  // four-part forms return 0.
  void MarkReceiversSingle(wolight* list, int light);
  int MainSingleShadowMappingStencil(int slot, CMatrix& view, wolight* list, int light, CVector& direction,
                                     int savedState);
  int SingleShadowMappingStencil(CMatrix& view, int light, CVector& direction, int spare);
  void MarkReceiversGeneric(CMatrix& view, int light);
  // (end of the receivers' marks)

  // Four-part shadow maps of a point light (fourpartmaps.cpp). The map of part 0 to 3
  // of light (-666 the sun) goes to surface shadowSurface + part of the set that the
  // precision and the light's size class choose (the sun and lights past the
  // tables: class 1); 1 when a caster was drawn. A part outside 0 to 3 is refused
  // (0, nothing changed), as is a light without a table entry once the set is
  // chosen. The surface and the part's view stay current; savedState is not read.
  int MainSingleShadowMappingFourty(int part, int slot, CMatrix& view, wolight* list, int light,
                                    CVector& direction, int savedState);
  // The unit direction of part p (0 to 3); any other part looks along part 0's.
  static CVector FourtyDirection(int part);
  // (end of the four-part maps)

  // The shadow light lists and their renderings (shadowlights.cpp).
  // The light-use table and the objects' slot marks; the shadow stage (lists built,
  // each light's maps and stencil marks, its shadowed lit pass); the lists.
  // List k holds the lights (-666 the day light) that cast shadows through slot k,
  // each with the world objects it lights. Lists 0 and 1 are emptied by the stage;
  // list 2 is kept from pass to pass and freed with the scene's clean-up.
  struct wolightList {
    wolight* head = nullptr;
    wolight* tail = nullptr;
    wolight* cursor = nullptr;
    int count = 0;
    wolightList() = default;
    wolightList(const wolightList&) = delete;
    wolightList& operator=(const wolightList&) = delete;
    ~wolightList() { Free(); }
    void Free() {
      while (head) {
        wolight* next = head->next;
        delete head;
        head = next;
      }
      tail = cursor = nullptr;
      count = 0;
    }
  };
  void ShadowLightUseTable();
  // Nothing while mirrored or without a renderer. variant LIT_DIRECT or LIT_SOFT:
  // no stencil clear, all three lists drawn (each light's turn) and emptied.
  void ShadowLightStage(int shadowLevel, int savedTarget, const CMatrix& savedView,
                        int variant = LIT_SHADOWMAPS);
  // ownSlotsAlone: an added object in no world object joins under its own second
  // triple (the stencil pass), not its first.
  void BuildShadowLightLists(bool ownSlotsAlone = false);
  // Nothing for k outside 0 to 2.
  void FreeShadowLightList(int k);
  // One light of list s: its maps, stencil marks and shadowed lit pass; false when
  // it was left to the lights without shadows.
  bool ShadowLightNode(int s, wolight* node, int savedTarget, const CMatrix& savedView);
  wolightList shadowLightLists[3];
  // Membership of the node being filled: shadowListMarks[i] == shadowListStamp
  // while world object i is in it (an object's three slots would otherwise cost a
  // scan of the node's list each).
  unsigned shadowListMarks[SCENE_OBJECTS] = {};
  unsigned shadowListStamp = 0;
  // (end of the light lists)

  // Lit passes per light (litpasses.cpp).
  // The shadowed lit pass of one light (-666 the day light) of list k (0 to 2),
  // after its stencil marks; the lights whose lightUseTable entry is still 0, once
  // each (depthBias: the stencil pass draws them at 4); the glass added objects at
  // the end (only with ShadowPasses, not mirrored).
  // variant: the pass it serves (LIT_STENCIL: depth bias 4 until the clones, no
  // light-mapped redraw for list 2, an exterior added object's first light the day
  // light while it stands in daylight; LIT_DIRECT and LIT_SOFT: no stencil state,
  // the objects' own shadow-reading effects, light-mapped objects of list 0 redrawn
  // with the ambient of the light's shadow and the others not at all, clones
  // without self-shadows, the water surfaces through the second water selector).
  // Unshadowed under LIT_DIRECT and LIT_SOFT, the day light's water surfaces come
  // after the light's other draws, blended over the ambient image.
  enum { LIT_SHADOWMAPS = 0, LIT_STENCIL = 1, LIT_DIRECT = 2, LIT_SOFT = 3 };
  static bool DirectVariant(int variant) { return variant == LIT_DIRECT || variant == LIT_SOFT; }
  void LitPassShadowed(int k, wolight* node, int light, int variant = LIT_SHADOWMAPS);
  void LitPassesUnshadowed(int depthBias = 0, int variant = LIT_SHADOWMAPS);
  void GlassAddedObjects();
  // (end of the lit passes)

  // The scene pass with stencil shadow volumes (stencilpass.cpp).
  // The shadow stage: the light lists built, then lists 2, 1 and 0 walked and
  // emptied; each light's casters drawn as volumes into a cleared stencil, and the
  // light added where the stencil stays zero. StencilCasters draws the volumes of
  // one light of list k (added objects, clones, bone trees, secondary scenes'
  // casters) and tells whether any was drawn; camera is the point of the cone test.
  void StencilShadowStage(int shadowLevel, const CVector& camera);
  void StencilShadowLists(const CVector& camera);
  bool StencilCasters(int k, int light, const CVector& camera);
  // Depth limit of the mirror marks' walk of the visible set (the stencil pass
  // walks one level of links less).
  int mirrorWalkDepth = 2;
  // (end of the stencil pass)

  // The scene passes with direct and with soft shadow maps (directpass.cpp,
  // softpass.cpp): the shadow-map frame under LIT_DIRECT and LIT_SOFT. A light's
  // turn of list k: its maps, the camera matrices of its family, and when the maps
  // hold casters its shadowed lit pass and the selectors given back; false when
  // it is left to the lights without shadows. dayLightOff of the frame: with
  // shadows, 0 only when every added object casts no shadow.
  bool DirectLightTurn(int k, wolight* node, int savedTarget, const CMatrix& savedView, bool soft);
  int DirectDayLightOff(bool shadows) const;
  // (end of the direct and soft passes)

  // The direct and soft passes' shadow maps of one light, the probe copy and the
  // effect families switched for the light (directmaps.cpp). 1 when casters were
  // drawn; soft: the soft pass's families.
  int DirectLightMaps(int k, wolight* node, int light, int savedTarget, const CMatrix& savedView, bool soft);
  void DirectAfterLightRestore(bool soft);
  // The four point-light maps copied into fourtyProbeTarget. Only a secondary
  // target (50038 to 50061) is a probe; any other value means none.
  void FourtyProbeCopy();
  bool FourtyProbeActive() const;
  int fourtyProbeTarget = 0;
  // (end of the direct maps)

  // Shadow maps and shadow volumes of a dynamic light (dynamicshadows.cpp).
  // Part p (0 to 3) of a dynamic point light's four maps (light -666 the sun), of a
  // script light's (quality 0, 1, 2: the third, second, first set; any other keeps
  // the set) and a spot light's one map; casters taken by their distance from the
  // light, then the room holding the camera (the script light: every visible world
  // object). 1 when a caster was drawn; its dynamicShadowMapFlags entry (the spot's
  // is 0) then asks for a clear before the next map. A part outside 0 to 3, a light
  // outside the table (0 to 1023; carried lights lie past lightCount) and, for the script and spot maps, the sun are
  // refused (0, nothing changed). noReceiverBinding: the caller binds the spot's
  // receivers itself. savedState is not read.
  int SingleShadowMappingFourty(int part, CMatrix& view, int light, CVector& direction, int savedState);
  int SingleShadowMappingFourtyGeneric(int part, CMatrix& view, int light, CVector& direction, int savedState,
                                       int quality);
  int SingleShadowMappingSpot(CMatrix& view, int light, CVector& direction, int savedState,
                              int noReceiverBinding);
  // The stencil volumes of a dynamic light's casters (the same stage for the three
  // passes, kind DYN_POINT, DYN_SPOT or DYN_SPOTMAP); true when one was drawn (the
  // stencil then holds marks, stencilClean 0). Another kind, or a light outside the
  // renderer's table, is refused (false, nothing set).
  // rules VOLUMES_SCRIPT: the script's shadow pass draws them with depth bias -1,
  // every added object may cast (shadowVolumeAddedOnly is not read), this scene's
  // added objects reach 4 past their radius or the range, and a bone tree is left
  // out when the room it stands in is not visible (rather than not lit).
  enum { VOLUMES_PASS = 0, VOLUMES_SCRIPT = 1 };
  bool DynamicLightVolumes(int light, int kind, int rules = VOLUMES_PASS);
  int dynamicShadowMethodOverride = -1;  // >= 0: the dynamic shadow method of one pass
  int shadowVolumeAddedOnly = -1;        // >= 0: the light's shadows are this added object's alone
  // (end of the dynamic shadows)

  // The dynamic light passes' shared stages and the point light pass
  // (dynamiclights.cpp). The effect variant sets fill the eleven lit selectors (and
  // the secondary scenes').
  enum { DYN_POINT = 0, DYN_SPOT = 1, DYN_SPOTMAP = 2 };
  enum {
    VARIANT_BASIC = 0,
    VARIANT_FOURTY,
    VARIANT_FOURTY_SOFT,
    VARIANT_SPOT,
    VARIANT_SPOT_SOFT,
    VARIANT_SPM,
    VARIANT_SPOTM,
    VARIANT_SPOTM_SOFT
  };
  void SelectVariantSet(int set);
  // Stage 1 (returns the dynamic shadow method to put back), the rooms holding the
  // light, the lit draws (stages 9 to 17; texture: the projected map of DYN_SPOTMAP)
  // and the end. A light outside the renderer's table, an unknown kind or no
  // renderer draws and changes nothing.
  int DynamicLightEntry();
  void DynamicLightRooms(int light);
  void DynamicLightDraws(int light, int kind, bool shadowed, int texture);
  void DynamicLightEnd(int remembered);
  // (end of the dynamic light passes)

  // Spot and projected-map light passes (spotlights.cpp).
  void DrawSpotLight(int light, CVector direction, int shadows);
  void DrawSpotLight(int light, CObject3D* object, int axis, int shadows);
  void DrawSpotLight(int light, int added, int shadows);
  void DrawSpotLightMap(int light, CVector direction, int shadows, int texture);
  void DrawSpotLightMap(int light, CObject3D* object, int axis, int shadows, int texture);
  void DrawSpotLightMap(int light, int added, int shadows, int texture);
  // The spot's direction: (0, s, 0), s -1 for a negative axis, else 1, turned by the
  // rotation of the object's matrix when there is an object.
  static CVector SpotDirection(const CObject3D* object, int axis);
  // The same from added object n - 1 (n above 0) or -n - 1 (n below 0, s = -1); 0,
  // an entry outside the table or an empty one leave (0, s, 0).
  CVector SpotDirectionOfAdded(int added);
  // The variant set (VARIANT_...) that a spot (DYN_SPOT) or projected-map
  // (DYN_SPOTMAP) pass selects for its lit draws under a dynamic shadow method,
  // with or without shadows; -1 when it leaves the selectors as they are.
  static int SpotVariantSet(int kind, int method, int shadows);
  // (end of the spot lights)

  // The dynamic lights of the frame and inside reflections (framelights.cpp).
  // DrawDynamicLighting and DrawQuickDynamicLighting (declared with the frame's
  // passes) write the lights that added objects carry behind the renderer's lights
  // and draw each; the quick forms draw into a reflection, without shadows.
  // SetFallOff: the soft dynamic-light effects' fall-off (dynamic method 3 only).
  void SetFallOff(float fall);
  void DrawQuickDynamicLight(int light, int secondaries, int clones);
  void DrawQuickSpotLightMap(int light, CVector direction, int texture, int secondaries, int clones);
  // A carried light accepted by the last call, by its entry in the renderer's light
  // table. owner: the carrier's index for a light of its own object alone, -666 for
  // a light of every object whose carrier casts no shadow, else -1. spot: 0 a point
  // light, else +-(carrier + 1) with the sign of its type, and axis its direction
  // (the carrier's +y, or -y for a negative type, as the carrier stood); map: it
  // projects mapTexture. secondary: a secondary scene's object carries it.
  struct CarriedLight {
    int owner = -1;
    int precision = 0;
    float falloff = 0;
    int shadows = 0;
    int spot = 0;
    int map = 0;
    float mapRadius = 0;
    int mapTexture = 0;
    CVector axis = {0, 1, 0};
    unsigned char secondary = 0;
  };
  enum { CARRIED_LIGHTS = 1024 };  // the renderer's light table
  CarriedLight carriedLights[CARRIED_LIGHTS];
  // Entry k's axis ((0, 1, 0) for k outside the table), and the shadow switch its
  // pass gets when the frame allows shadows.
  CVector CarriedLightAxis(int k) const;
  int CarriedLightShadows(int k, bool shadows) const;
  unsigned char fullDrawDynamicLight = 0;
  int dynamicLightRecursDepth = 2;
  int reflSecondaries = 0;
  int reflClones = 0;
  int reflDynamicLightsOn = 1;
  int onlyShadowsActive = 0;
  int spotCloneDrawing = 0;
  // (end of the frame's dynamic lights)

  // The script light's shadow map and the script shadow passes (scriptshadows.cpp).
  // The orthographic map of light (an entry of the light table: its place and range
  // choose the casters) along direction, on the surface set of type (0, 1, 2; any
  // other keeps the last set), then its receivers' stencil marks; 1 when a caster
  // was drawn. A light outside the table draws nothing (0).
  int SingleShadowMappingGeneric(CMatrix& view, int light, CVector& direction, int savedState, int type);
  // The shadows of light (an entry of the table, or the one just past its count) and
  // of a directional light (its temporary light takes the entry past the count),
  // left bound for the script's own lit draws; 1 when shadowed. A light without an
  // entry draws nothing (0); the table's count is the same afterwards.
  int DrawDynamicLightShadowing(int light, bool shadows, int quality);
  int DrawDynamicLightShadowingOne(CVector direction, CVector color, bool shadows, int quality);
  // The scene's side of the script's shadow requests: a point light written past the
  // table's count (-1 when out of sight) or a directional one; a light of the table
  // (0 when out of sight), or, when negative, the daylight with its own depth scale.
  int DrawRenderShadows(CVector p, CVector color, float att, float range, int stencil, int details,
                        int directional);
  int DrawRenderShadowsBuiltIn(int light, int stencil, int details);
  // Shared with the single map (lightshadowmaps.cpp): secondary target n as the map's
  // surface (its texture and size follow; n outside the targets changes nothing),
  // and the light's view-projection, eye and depth scale on the three depth effects
  // and the three current receivers, then the buffers' bindings of kind.
  void SingleMapSurface(int target);
  void BindSingleMapEffects(CVector& eye, int kind);
  // (end of the script shadows)

  // Script shaders and the parameters the passes share (shadersetup.cpp). The plain
  // forms run on this scene and, unless it is secondary, on every registered one.
  void clean_shaders();
  // Nothing keeps naming script shader k: the effect positions it stands in get
  // their built-in effect back, object and material contexts naming it are emptied.
  void ForgetScriptShader(int k);
  int CheckIfVariableNameShadersAreOk();
  void SetupBaseEffectsSingle();
  void SetupBaseEffects();
  void SetupDynamicLightEffectsSingle(int n);
  void SetupDynamicLightEffects(int n);
  void SetupSecondarySceneSizeValueSingle(int which);
  void SetupSecondarySceneSizeValue(int which);
  void SetupShadersRefsSingle(const char* name, CVector light);
  void SetupShadersFalloffSingle(CVector f);
  void SetupShadersFalloff(CVector f);
  void SetupVBZsSingle(int kind, CVector light);
  // The shadow-map size parameter (empty: none) and the single and four-part map sizes.
  char shadowMapSizeVarName[128] = {};
  int shadowMapSizeOne = 0, shadowMapSizeFourty = 0;

  // Environment views and exterior reflections (envview.cpp).
  void DrawEnviro(CVector direction, CVector eye, int depth);
  void DrawEnviro(CVector direction, int n);
  bool IsExteriorReflection();
  void CloseGrugeReflection();
  int ReflectionPlane();
  void SetInverseCulling(int on);
  void SetRenderTarget();
  void BackToDrawingSurface(int target);
  bool MiniMaxiRefl(CObject3D* o);
  // The first exterior world object's first reflecting plane as the physics world's
  // water plane (strength 1, friction 0.5); false when no exterior object has one.
  bool SetEnvPhysicWater(CPhysic* physics);
  // The scene's six per-part contexts (owned, made on first use): k 0 to 2 the first,
  // second and third light (smoothing_set1, 2, 4), 3 context 00, 4 the texture
  // context, 5 the ambient one, which ambientContext names once made. Reset and
  // given their context functions; PartContext(k) null outside 0 to 5.
  void ResetPartContexts();
  CContextEffectParameters* PartContext(int k);
  struct PartContextSet {
    CContextEffectParameters* Slots[6] = {};
    PartContextSet() = default;
    PartContextSet(const PartContextSet&) = delete;
    PartContextSet& operator=(const PartContextSet&) = delete;
    ~PartContextSet();
  };
  PartContextSet partContexts;
  // The exterior reflection: the mirror object (-1 none) and its unit plane, the box
  // of the mirrors met by the last preparation, and the separate-surface form (the
  // surface code and its texture, the target before it, the stored-size projection).
  unsigned char reflectionPlaneOn = 0;
  int mirrorObject = -1;
  CPlane mirrorPlane = {0, 0, 0, 0};
  CVector reflectionBoxMin = {0, 0, 0};
  CVector reflectionBoxMax = {0, 0, 0};
  int noExteriorReflections = 0;
  unsigned char reflectionToSurface = 0;
  int reflectionSurface = 50045;
  int reflectionSurfaceTexture = -8;
  int reflectionSavedTarget = 13;
  int waterEffectScaling = 0;

  // Added-object drawing (addeddraw.cpp). lights: the scene whose light pass, lights
  // and world objects apply (this scene, or the main one while a secondary draws).
  int HasKeys(int n);
  void SetMorph(int n);
  int DrawAdded(int n, CVector pos, const CMatrix& world, const CMatrix& reflect, int excludedLight, int, int,
                int environment, CMatrix* matrices, QEL* lights);
  int DrawAddedExt(int n, int dayLight, CVector pos, const CMatrix& world, const CMatrix& reflect,
                   int excludedLight, int environment, int, CMatrix* matrices, QEL* lights);
  int DrawAddedExt(int n, int dayLight, CVector pos, const CMatrix& world, const CMatrix& reflect,
                   int excludedLight, int environment, int, QEL* lights);
  void DrawAddedNormal(int n, QEL* lights);
  void DrawAddedSingleLight(int n, CVector pos, const CMatrix& world, int light);
  void DrawAddedAmbient(int n, CVector pos, const CMatrix& world, int light);
  int DrawAddedFlat(int n, bool atEnd, QEL* lights);

  // Shadow-method changes and the shadow-volume edge buffers (shadowmethod.cpp).
  void UpdateVertexBufferInChangeOfShadowsMethod(int m);
  void UpdateVertexBufferInChangeOfShadowsMethodDynamic(int m);
  void UpdateVertexBufferInChangeOfShadowsMethodInterior(int m);
  void UpdateShadersOf(QEL* other);
  void InitEdgesVertexBuffers(QEL* governing);
  void FreeEdgesVertexBuffers(QEL* scene);
  void CreateFullEdgesBuffers();
  void DeleteFullEdgesBuffers();
  // Builds the bone drawing buffer of world object n from its posed copy (kept by
  // the caller) and, with method 0, its edge buffer when it has none.
  void CalculateBonesDrawingVertexBuffer(int n, CObject3D* posed);
  // The methods whose effects have been built: byte m set once method m (0 to 3) was.
  unsigned char effectsBuiltFor[4] = {};

  // Stencil shadow volumes (stencilvolumes.cpp).
  void SetShadowVolumeLength(float length);
  void DrawObjShadowVolume(CVertexBuffer* edges, CObject3D* o, CVector, CVector light, float length);
  void DrawObjMorphShadowVolume(CVertexBuffer* edges, CObject3D* o, CVector, CVector light, float length);
  void DrawObjTreeShadowVolume(int n, CVector, CVector light, float length);
  void DrawAddedWeightedShadowVolume(int n, CVector p, CMatrix* palette, int light, float length);
  void DrawAddedShadowVolume(int n, int light, const CMatrix& world);
  void DrawAddedShadowVolumeConic(int n, int light, CObject3D* o, const CMatrix& world, QEL* scene);
  int GetLightAdded(int n, CVector p);
  int GetLightAddedSnd(int n, CVector p);
  // Light choice: the ground world object's three lights and their distances to p.
  bool AddedLights(int n, const CVector& p, int light[3], float distance[3]);

  // Key-morph drawing (morphdraw.cpp). light: a renderer slot, -1 none, -666 the day
  // light; mode -1 one light, 0 lit, 1 and 2 the shadow volume.
  int DrawKeyMorph(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode, CVertexBuffer* vb,
                   CVertexBuffer* edges, CObject3D* o, QEL* lights);
  int DrawKeyMorphObject(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode, QEL* lights);
  int DrawKeyMorphObjectAdded(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode,
                              QEL* lights);
  int DrawKeyMorphShadowMapping(CVertexBuffer* vb, CObject3D* o, CVector pos, int key1, int key2, int, float, float,
                                float t);
  int DrawKeyMorphShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, CVector pos, int key1, int key2, int, float,
                                       float, float t);
  // Key-morph state and the light helpers shared with the bone-tree draws: the volumes'
  // camera test switch, the shadow-map morph mark; the temporary day light (its slot, -1
  // when the table is full), a light slot's parameters, the effect vectors.
  int cameraInShadowTest = 0;
  int shadowMapMorphDrawn = 0;
  int MorphTreeDayLight(CVector pos, QEL* lights);
  void MorphTreeLightParameters(CVertexBuffer* effect, int slot);
  void MorphTreeVectors(CVertexBuffer* effect, const CObject3D* o);
  // Whether the camera may lie in the volume a sphere (c, r) casts from l, extruded by e.
  static bool CameraMayBeInShadowVolume(const CVector& camera, const CVector& l, const CVector& c, float r, float e);

  // Bone-tree drawing (treedraw.cpp). pose 0 the tree's own, 1 a palette in world
  // space, 2 one relative to the renderer's world matrix.
  int WorldObjectTreeDrawing(int light, int n, int tag, CVector pos, int mode, int pose, QEL* lights);
  void PrecalcBonesTrees(int n);
  void ResetTreesVertexBuffer();
  void CloneAnimWoInterpolateTree(int c, int n);
  // Bone-tree state: the frame's exterior flag, the world objects' shadow toggles, the
  // CPU-skinned marks of their animated buffers, the tree last refused (and logged) per
  // object; the tree's node count, cached.
  int frameExterior = 0;
  unsigned char worldShadowToggle[SCENE_OBJECTS] = {};
  unsigned char worldCPUSkinned[SCENE_OBJECTS] = {};
  const CTree* treeRefused[SCENE_OBJECTS] = {};
  static int TreeNodeCount(CTree* tree);

  // Clone drawing (clonedraw.cpp): every clone of this scene lit by lights.
  void ClonesDrawing(QEL* lights);
  void ClonesDrawingSingleLight(int light, float range, QEL* lights);
  void ClonesDrawingSelfShadows(int light, bool stencilTest, QEL* lights);
  void ClonesStencilBufferShadowing(int light, QEL* lights);
  void ClonesStencilBufferShadowingSingleLight(int light, float range, QEL* lights);
  // Clone drawing state. clonesEnabled: clones are drawn at all; glowPass: the glow pass
  // runs (a clone's positive OcclusionRadius replaces its source radius); actualClone*:
  // the clone being drawn as its script functions see and change it.
  int glowPass = 0;
  CVector actualClonePosition{0, 0, 0};
  CVector actualCloneRotation{0, 0, 0};
  int actualCloneDraw = 1;
  int actualCloneSource = -1;
  // Matrices held by each clone's Pivots (0 while unknown: no palette is copied from it);
  // whoever allocates a clone's Pivots records its length here.
  int clonePivotsLength[SCENE_CLONES] = {};

  // Shadow-mapping object passes (shadowmapdraw.cpp): the depth pass into the map
  // and the mapping pass that reads it. light: a renderer slot or -666 the sun.
  void DrawShadowMapping(CVertexBuffer* vb, CObject3D* o, int light);
  void DrawMorphShadowMapping(CVertexBuffer* vb, CObject3D* o, int light);
  void DrawShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, int);
  void DrawMorphShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, int);
  int WorldObjectTreeDrawingShadowMapping(int, int n, int, CVector, int mode, QEL* lights);
  int WorldObjectTreeDrawingShadowMappingStencil(int, int n, int, CVector, int mode, QEL* lights);
  bool ClonesStencilBufferShadowMapping(int light, QEL* lights);
  bool ClonesStencilBufferShadowMappingStencil(int light, QEL* lights);
  void SetupVBZs(int kind, CVector& light);
  // Shadow-map state: the map holds casters (cleared to white before the next light);
  // a light's mapping pass also takes clones whose second light is that light; low
  // detail for the sun's and the other lights' depth passes; the light's range.
  int shadowMapDirty = 0;
  int twoLightPass = 0;
  int shadowsLOD = 0;
  int shadowsInteriorLOD = 0;
  float shadowMapRange = 0;
  // Set for a clone's pre-shader: a shadow pass runs; the added object whose shadow
  // the clone casts instead (-1 none).
  int shadowsClone = 0;
  int cloneShadowsMap = -1;

  // Vegetation shadow drawing and scene switches (vegetationdraw.cpp).
  void DrawShadowMaps();
  void DrawShadowMapsDec();
  void CreateVertexBufferc(int n, int mode, CObject3D* o);
  void SetEnviroPrecalc(int value);
  void SetThumb(char* data, int size);
  void SetDumpName(char* path);
  void ReloadBumpMaps();
  void BSPHighPrecision();
  void BSPLowPrecision();
  void SetFog(int mode, float a, float b, float c);
  // Dynamic vegetal shadows (the context is the caller's), the stored fog values, the mesh generator.
  int vegetalDynamicShadows = 0;
  CContextEffectParameters* vegetalShadowContext = nullptr;
  int fogMode = 0;
  float fogValues[3] = {};
  struct MeshGenerator {
    CGenerator* generator = nullptr;  // 150,000 vertices and 50,000 faces, made on first use
    MeshGenerator() = default;
    MeshGenerator(const MeshGenerator&) = delete;
    MeshGenerator& operator=(const MeshGenerator&) = delete;
    ~MeshGenerator();
  } meshGenerator;

  // The effect table (effecttable.cpp). shaders_init builds the effects missing for
  // shadowsMethod, then backs them up, resets the selectors and sets the multi-light
  // parameters and the texture stages; full_shaders_init builds all of them (the
  // method kept) and shares the block with the registered secondary scenes.
  void shaders_init();
  void full_shaders_init();
  void MultiShaders();
  // Binds every built effect's texture names, "Bump" on stage 14 when normalMaps is
  // non-zero, else 5.
  void TextureNTplusONEorBump(int normalMaps);
  // Registers every numbered position (for a block copied from another scene), then
  // backs up.
  void RegisterShaders();
  void BackupShaders();
  void RestoreShaders();
  // Releases the effects this scene built, empties the block and the registers.
  void shaders_kill();
  // Script swaps: loaded shader shd (0 to 63) in place of effect ref, or the backup
  // back. -1, nothing changed, for a ref outside 0 to 122 or not registered, or a
  // shader slot that is empty; 0 when done.
  int SetShaderReference(int ref, int shd);
  int RestoreShaderReference(int ref);

  // The selectors under the drawing passes' names (positions in effectslots.h).
  CVertexBuffer*& currentBumpWOEffects(int i);       // 0 BUMPWO, 1 BUMPWO_A, 2 BUMPWO_D
  CVertexBuffer*& currentBumpWODMixEffect();
  CVertexBuffer*& currentBumpWOMorphEffects(int i);  // the same for morphs
  CVertexBuffer*& currentBumpWODMixMorphEffect();
  CVertexBuffer*& currentMorphEffects(int i);        // 0 MORPH_EMPTY, 1 MORPH_PLAIN
  CVertexBuffer*& currentBump2Effect();
  CVertexBuffer*& currentBumpEnvmapEffects(int i);   // 0 plain, 1 morph
  CVertexBuffer*& currentWaterEffect(int i);         // 1 is left to the passes
  CVertexBuffer*& currentWaterShadowEffect();
  CVertexBuffer*& currentWaterAmbientEffect();
  CVertexBuffer*& currentWaterSoftShadowEffect();
  CVertexBuffer*& currentKeyMorphEffect();
  CVertexBuffer*& currentShadowMapEffect();
  CVertexBuffer*& currentShadowMapMorphEffect();
  CVertexBuffer*& currentShadowMapTreeEffect();
  void FreeTetra();
  void InitLightmaps();
  void UploadLightmapWorldObjects();
  void ShadowMapsVegetalsInit();
  void ShadowMapsVegetalsKill();
  // Vegetal shadow maps and their tests (lighting/vegetalshadows.cpp, lighting/vegetaltests.cpp).
  int VegetalShadowSize(float size, int previous) const;
  unsigned char* PrecalcShadowMapVegetal(int i, int w, int h, unsigned char* alpha, int tw, int th);
  void VegetalShadowTexture(unsigned char* rgba, const unsigned char* map, int s) const;
  void ProjectVegetalShadows();
  static bool IntersectQuad(CVector a, CVector b, CVector p0, CVector p1, CVector p2, CVector p3, CVector n);
  void SetDynamicShadowsForVegetals(bool (*fn)(CVertexBuffer*, int, int, int));
  // World object n's calculated render copy (null for an index outside the table) (lightmapdraw.cpp).
  CObject3D* RenderCopy(int n);
  // Emitter projections (lighting/emitters.cpp): the textures of the world objects
  // of status 55 cast from a light behind each onto the other world objects, into
  // WorldLightmapVB; built once, freed, and drawn over the scene each frame.
  void LightMapsInit();
  void LightMapsKill();
  void DrawLightMaps();
  void CalculateBonesDrawingVertexBuffer(int n);

  // Clean-up, reset and release (clean.cpp).
  void Clean();
  void ResetWorldObjectsAndTextures();
  void ResetWorldObjectsAnd(int textures);
  // Every texture and bump-map slot emptied, with its renderer images (raw pixels
  // kept in raw-texture mode), as ResetWorldObjectsAnd(1) empties them.
  void FreeTextureSlots();
  void CleanAll_Obj_Vb();
  // Frees every physics environment with its mesh object and clears each environment's slots.
  void FreePhysicEnvironments();
  // The body out of every environment of the scene that holds it.
  void BodyLeavesEnvironments(CPhysicObject* body);
  // Added object n's prop body out of every environment holding it, then freed
  // with its collision mesh object;
  // n's environment number back to -666.
  void ReleaseAddedBody(int n);
  void SetToNull();
  void CleanAllExceptObjects();
  void CleanRRD();
  void ResetWorldObjectsAndTexturesSuperRendu();
  void CleanImpostors();
  void CleanImpostorsClones();
  void CleanKeepTextures();
  void CleanAdded(int n);
  void CleanAddedEdgesDG(int n);
  void KillAdded(int n);
  void KillAddedVB(int n);
  void SRCleanWO(int n);
  void FreeTexture(int n);
  void FreeRenderSideTexture(int n);
  void FreeBackupTexture(int n);
  void FreeBackupTextures();
  void InitBackupTextures();
  void StartTreePropsDuplicates();
  void ResetTreePropsDuplicates();
  void Kill();

  // Texture and bump slots (textures.cpp). Slot numbers outside 0..447 are refused.
  void InitTexture(int slot, char* rgba, int width, int height);
  void InitBump(int slot, char* heights, int width, int height);
  void EraseTexture(int slot);
  void EraseBump(int slot);
  void BlankBumpMap(int slot, int width, int height);
  void CompleteBumpMap();
  void SaveBackupTexture(int slot);
  void LoadBackupTexture(int slot);
  // A slot kept whole elsewhere: copy gets the slot's values with copies of
  // its pixels and packed streams (the renderer's and derived images are not
  // kept). The copy owns them until PutSlotBack gives them to the slot.
  static void KeepSlot(const TextureSlot& slot, TextureSlot* copy, int bytesPerPixel);
  // Texture and bump map of slot from kept copies (an empty copy empties that
  // half): the slot's own buffers released, a reduced slot's 512 x 512 copy
  // made again; the copies are left empty. The caller reloads the renderer's images.
  void PutSlotBack(int slot, TextureSlot* texture, TextureSlot* bump);
  void CleanUpdates();
  void StatusIT(CObject3D* obj);
  // New 512 x 512 nearest-pixel copies (malloc); null for a size below 1 or no pixels.
  static unsigned char* StrechRGBATo512(const unsigned char* src, int width, int height);
  static unsigned char* StrechGrayTo512(const unsigned char* src, int width, int height);

  // Renderer images of the slots: uploads, reloads, reduced and full variants, glow
  // copies and vegetal shadow textures (texturereload.cpp). Modes of SetTextureTo and
  // SetBumpTo: 0 reduced, 1 full, 666 the current choice again.
  void UploadTexture(int slot, char* rgba, int width, int height);
  void UpdateTextureFromRaw(int slot);
  void ReloadTextureAndBumpMap(int slot);
  void ReloadTextures();
  void ReloadTexturesSnd();
  void SetTextureTo(int slot, int mode);
  void SetBumpTo(int slot, int mode);
  void ShiftTexture(bool on);
  void ShadowMapsVegetalsReload();

  // Bump, normal, horizon and lit textures (bumpmaps.cpp).
  void CreateBumpMap(int slot, char* heights, int width, int height);
  // A new height field (malloc, the caller frees it) of the texture slot's size:
  // each height the integer part of 0.3 R + 0.6 G + 0.1 B of its pixel. Null for
  // a slot out of range or without pixels.
  char* CalculateBumpMap(int slot);
  void BumpMapVoid(int slot);
  void GenerateFakeBumpTexture(int slot, char* heights, int width, int height);
  void FreeBumpMap(int slot);
  static void Smooth(unsigned char* image, int width, int height);
  // The normal map (slot + 448) alone, from the prepared map or the heights.
  void CreateBumpMapMinima(int slot, char* heights, int width, int height);
  // Rewrites the rectangle (x, y, w, h) of the normal, displacement and horizon
  // maps from the slot's whole height field (the bump record's size).
  void FastBumpMap(int slot, char* heights, int x, int y, int w, int h);
  // The colour texture lit through the heights' normals, unshaded by the ambient
  // colour (malloc, the caller frees it); null without a colour texture or heights.
  unsigned char* FakeTexture(int slot, char* heights, int width, int height);
  static char* CreateRawNormalMap(char* heights, int width, int height);
  // Cross-weighted smoothing of an int image in place (missing neighbours count as the centre).
  static void Conv(int* image, int width, int height);

  // Option codes, camera, video and modes (settings.cpp).
  void SetParams(int code);
  void SetCamera(CVector eye, CVector target);
  void InitVideo(int width, int height, float ratio);
  void InitVideoWindowed(int width, int height, float ratio);
  void SetMode(int mode);
  void SetLowPrecision();
  void SetHighPrecision();
  void SetAutoSavingFileName(const char* name);
  void SetAutoSavingParameters(bool a, int b, bool c, int d);
  void InitEffects();
  void SetWordObjectDynamicDataRenderStuffs(int n, int unused);
  void FreeWordObjectDynamicDataRenderStuffs(int n);
  // World object n's skinned drawing buffers released (once when both entries
  // hold the same one) and both entries cleared; nothing outside the table.
  void ReleaseBonesBuffers(int n);
  // World object n's tree (the saved one is the owned one while it is set) and
  // temporary nodes released, their entries cleared; nothing outside the table.
  void ReleaseWorldBones(int n);
  void DrawGreen(CVector camera);

  // Object links (links.cpp). Results of the removals: 666 record removed,
  // 1 child removed or not found, 0 no record.
  // 0 when added, -1 when refused (full table or full record).
  int setlink(int parent, int child, CVector offset);
  int setlink(int parent, int child, CVector offset, float world);
  int unlink(int parent, int child);
  int unlinkWorld(int parent, int child);
  int SingleUpdateLinks(int n);
  int SingleUpdateLinksWorld(int n);
  void UpdateLinks(int n);
  void UpdateLinksWorld(int n);
  void CleanHierarchicalLinks(int n);
  void CleanHierarchicalLinksAdded(int n);
  void ReplaceHierarchicalLinks(int from, int to);
  void ReplaceHierarchicalLinksAdded(int from, int to);
  void TagAddedLink(int depth, int n);
  // The parent added object of added object n, or -1.
  int Ancestor(int n);
  // The pivot of child in parent's link record (parent's frame), or (0, 0, 0).
  CVector Pivotfc(int parent, int child);

  // Statistics and lookups (lookups.cpp).
  void GetObjectsUsage(double& a, double& b, double& c, double& d, double& e, double& f);
  double GetTexturesUsage(int plain);
  CObject3D* GetMaterialObject(CObject3D* obj, int material);
  // Numbers the material groups of vb (or of its low-detail buffer) that have a
  // material object: out[0] = -1, then their material indices; each group's slot
  // is its place in out, -1 without an object. out holds one entry more than the
  // buffer has groups. Returns the entries written.
  int GetMaterialRelatives(CVertexBuffer* vb, int* out);
  // Every material group's slot back to -1 (the same buffer choice).
  void Resetnfo(CVertexBuffer* vb);
  int WO_w(CVector p);
  void SetRadiusCalc();
  void MakeObjectDoingLikeClothe(CObject3D* obj);

  // World-object links, bounds and the baking at load (postload.cpp).
  void CalcLinks();
  bool LinkOk(int a, int b);
  int DistanceLinkWO(int prev, int cur, int target, int depth);
  // Marks (CObject3D::InView 1) the world objects reachable from cur within max
  // link steps, overlapping "Exterior" objects counting as one space; prev is
  // not walked back to. Callers pass prev -1 and depth 0, which first clears
  // every mark (a cur that is not a world object then marks nothing).
  void Recurs_CheckVisibility(int prev, int cur, int depth, int max);
  // Whether light c (negative: any light) reaches world object n: its own
  // object, an object seen from it within two link steps, or one whose position
  // lies strictly inside such an object's box grown by 0.1. The light's own
  // object is the one its shadow tree names; the walk leaves its marks.
  bool PrimaryLight(int n, int c);
  int TagWorldObjects(int prev, int cur, int target, int bit, int depth);
  void RecursCoplanarFaces(int tag, int group, int face, int ref, CGenerator* gen);
  // Light gathering and light slots (lighting/gather.cpp, lighting/lightslots.cpp).
  // a is not b and a's position lies strictly inside b's box grown by m.
  bool ObjectInclusion(CObject3D* a, CObject3D* b, float m);
  // a is not b and a's position lies strictly inside b's x and z bounds grown by
  // 0.3; height is not tested.
  bool Inclusion(CObject3D* a, CObject3D* b);
  // Gather marks (WorldGather) 1 on the world objects the light of world object
  // host reaches within max link steps; position and reach are not used.
  void Recurs_MergeObjectsLight(int host, CVector position, float reach, int max);
  // Gather marks (AddedGround) 1 on the added objects one of whose box edges the
  // light at l reaches within r (heights within 0.65 of the fade radius).
  void Recurs_MergeObjectsLightAdded(int host, CVector l, float r, int max);
  // Lists the lights near world object target met around cur in FoundLights.
  void Recurs_FindLights(int prev, int cur, int depth, int target);
  // The six best lights of world object wo (link depth, then distance) in
  // out[0..5], -1 for none.
  void TabLight(int wo, int* out);
  void Boxes();
  void Boxes(int n);
  void BoxesAdded(int first);
  // Steps 5 and 6 of the added part for added object i from its recorded list.
  void AddAddedToScene(int i);
  // Releases added object i's own buffers; an impostor owns none.
  void SRCleanWOAdded(int i);
  // Before added object i's main and shadow-volume buffers are released or
  // rebuilt: an impostor forgets the copies it holds; otherwise every other added
  // object forgets its copies of them.
  void ForgetSharedAddedBuffers(int i);
  // Before vb is released: every added entry but keep's forgets it, those above
  // nbAdded as well (a lowered count leaves them).
  void ForgetAddedBuffer(const CVertexBuffer* vb, int keep);
  // The texture slot of o's first face on an emitting texture, -1 none.
  int DetectFacesEmitances(CObject3D* o);
  // o's box from the local positions of its vertices.
  void CalcBox(CObject3D* o);
  int WO_w_added(CVector p);
  // Shadow BSPs from the scene (lighting/lightbspscene.cpp). Light i's BSP, with
  // rebuild switch r (trees kept at 0 or below) and reach factor f; lights outside
  // the table of light BSPs or the renderer's light table are left alone.
  void CalculeBSPLight(int light, float r, float f);
  void CalculeBSPLight(int light, float r);
  // The day-light BSP; daylight is the day-light BSP argument (1: no vegetation,
  // -2: each entry's first tree, other values its second tree).
  void CalculeBSPDayLight(int daylight);
  // The trees of CalculeBSPDayLight(daylight) (when day) followed by those of
  // CalculeBSPLight(l, 1, f) for every light, built on up to `workers` threads
  // (each object's patches and each light's index a job). The gathering
  // generator and outline list are left alone: every job has its own.
  void CalculeShadowTrees(bool day, int daylight, float f, int workers);
  // The same trees, and CreateLightmapWorldObjects1(objects, count, workers)'s
  // records and numbers, on the same workers: an object's records are computed
  // once every tree that gathers it has read it.
  void CalculeShadowTreesAndReserve(bool day, int daylight, float f, int workers, const int* objects, int count);
  // Empties the generator and appends the world objects near the light at L and
  // seen from host h (the visibility table's column h, or links within depth).
  void Recurs_MergeObjectsLightGen(int h, CVector L, float reach, int depth);
  // The side groups of every closed loop of OutlineEdges, for a point light at L
  // or along the day-light vector.
  void AddPortion(CList<CTriangles>* groups, CVector L);
  void AddPortionDirectionnal(CList<CTriangles>* groups);
  // The first unused outline edge starting at vertex v, or the first unused one;
  // null when none. The list's cursor is left on it.
  OutlineEdge* Suivante(int v);
  OutlineEdge* GetEdge();
  // One job of the light-map pool: world object `slot` baked on worker k into its
  // pending sets (it writes only that object, its records and its pending list).
  void CreateLightmapWorldObject2(int k, int slot);
  // Light-map sets and baking (lighting/lightmapsets.cpp, lighting/lightmapbake.cpp).
  void InitLightmapsLoad();
  // Reserves world object i's light-map numbers (main thread, table order).
  void CreateLightmapWorldObject1(int i);
  // The same for each of the count objects in list order; their light-map
  // coordinates are computed on up to `workers` threads first (each touches
  // only its object), the numbers then follow the list on this thread.
  void CreateLightmapWorldObjects1(const int* objects, int count, int workers);
  // Its parts. The object-local one: world object i's records and face groups
  // (touching only that object and its entries); its highest group, -1 when it
  // takes no numbers.
  int LightmapRecordsOf(int i);
  // The entries of the list whose object no earlier entry holds; the others
  // (computed again after them, in list order) go to *again.
  std::vector<int> FirstLightmapEntries(const int* objects, int count, std::vector<int>* again) const;
  // The numbers, in list order, from each entry's highest group.
  void NumberLightmapObjects(const int* objects, int count, const int* highest);
  // Bakes and uploads world object i at once, on the calling thread.
  void CreateLightmapWorldObject(int i);
  // Lays out world object i's sets without baking; the next light-map number.
  int CreateLightmapWorldObject_precalc(int i);
  // What the workers read but must not compute: missing vegetal boxes and the
  // matrices of the objects under physics (main thread, before the pool starts).
  void PrepareLightmapWorkers();
  // The eight full-size images of light-map index n of world object i (layer 1,
  // direction map, layers 2 to 7), with worker t's shadow trees (t < 0: the
  // scene's own). False when the index has no record or S is below 2.
  bool BakeLightmapIndex(int i, int t, int n, unsigned char* images[8]);
  // Ends index n of object i: class k from its record, faces numbered c, vertices
  // fitted; the images (null: none) go to the pending list or the atlas. The number
  // the set took (c), -1 when the atlas refused it.
  int FinishLightmapSet(int i, int n, unsigned char* images[8], bool upload);
  void FreeLightmapPending(int i);
  // New malloc images of class 4, 2 and 1 (point sampling); null without memory.
  unsigned char* scale1mt(unsigned char* image);
  unsigned char* scale2mt(unsigned char* image);
  unsigned char* scale4mt(unsigned char* image);
  // The same into LightmapScaleImage.
  unsigned char* scale1(unsigned char* image);
  unsigned char* scale2(unsigned char* image);
  unsigned char* scale4(unsigned char* image);
  void CalcLightingEmitance(CObject3D* e, CVector p, float* r, float* g, float* b);
  void BoxVegetal(CVegetal* v);
  CObject3D* CubeVegetal(CVegetal* v);
  // World-object drawing copies and buffers (lighting/worldbuffers.cpp).
  // mode 1: shadows cut into the copy; 0: shadows in the light maps. With the
  // threads-off byte clear only the copy is built; FinalizeVertexBuffer makes
  // the buffers on the main thread. The reflection buffer may be the main
  // buffer itself; ReleaseWorldObjectBuffers frees it once.
  unsigned char VertexBufferThreadsOff = 1;
  void CreateVertexBuffer(int w, int mode);
  void CreateVertexBuffer(int w, int mode, CBSPLight** lights, CBSPLight* day, CGenerator** gen);
  void FinalizeVertexBuffer(int w);
  void FinishVertexBuffer(int w);
  // A new dynamic-light buffer of world object w drawn from d, the geometry its main
  // buffer draws (turned over as the object's kind asks); null without a renderer.
  CVertexBuffer* DynamicLightBuffer(int w, CObject3D* d);
  void ReleaseWorldObjectBuffers(int w);
  CVertexBuffer* CreateReflectVB(CObject3D* obj, CVertexBuffer* vb);
  CVertexBuffer* CreateReflectVBSM(CObject3D* obj, CVertexBuffer* vb);
  void CalculateVertexBufferWorldClones(int n);
  // Added-object buffers (lighting/addedbuffers.cpp). Rebuilds added object i's
  // main buffer (the low-detail mesh's attached), its effect and stages, and its
  // stencil shadow volume; mode 666 adds bone weights. Copies of another object's
  // buffers are forgotten and the object's own old buffers released first.
  void CreateVertexBufferAdded(int i, int mode);
  void CreateVertexBufferAdded(int i);
  // The steps after the sections of a load; returns the lighting-loaded mark.
  bool PostLoad(unsigned options, bool lit);

  // Scene files (sceneheader.cpp, scenewriter.cpp, scenereader.cpp).
  // Writes the 360-byte header record; false when a write failed.
  static bool SaveHeader(const SceneHeader* header, FILE* f);
  // Reads the header record from f, or from the in-memory image while it is set.
  static void ReadHeader(SceneHeader* header, FILE* f);
  // Writes the scene to path through a temporary file renamed over it; false,
  // and the old file untouched, on any failure or refused content.
  bool Save(const char* path, bool lightingAndShadows, int jpeg2000Form, bool thirdForm, int options);
  // Reads a scene file (or the image set by SetQELTemporaryFile). Returns the
  // lighting-loaded mark, or 1 after an early end; LoadFailed tells a refused file
  // (one without its whole header record, damaged, or past the load's memory
  // budget), which leaves the scene as it was.
  bool Load(const char* path, unsigned options);
  bool Load(const char* path) { return Load(path, loadOptions); }

  // Animation files (animfiles.cpp): the text form (the current added
  // object's track alone while SingleObject is set) and the binary form. False,
  // with LoadErrorText or SaveErrorText saying why, when a file cannot be
  // opened, read or written, is damaged (nothing is then changed), or a
  // single-object form has no current added object.
  bool SaveAnim(const char* path);
  bool LoadAnim(const char* path);
  bool SaveAnimSingle(const char* path);
  bool LoadAnimSingle(const char* path);
  bool SaveAnimANM(const char* path);
  bool LoadAnimANM(const char* path);

  // Files stored inside the scene (scenestored.cpp). Lookups compare each
  // record's base name with the whole name asked for.
  QELFile* LoadingInsideFile(const char* name);
  // Replaces the record of that name by a copy of the bytes; 0 for a name of
  // 1024 bytes or more.
  int SavingInsideFile(const char* name, const void* bytes, int size);
  int DeleteInsideFile(const char* name);
  int IsInsideFile(const char* name);
  void DeleteAllInsideFiles();
  // Adds every file the text names between double quotes (base names only),
  // read from directory_getall, that the list does not hold yet.
  void GetAllScriptInsideFiles(const char* text);

  // Bone-tree segments, picking and skinning tools (bonetools.cpp). Mouse rays
  // run from the camera through the renderer's pick point; without a renderer
  // nothing is hit.
  void CalcSegmentsNode(CTree* tree, CNode* node, int recursion);
  void CalcSegmentsNode(CTree* tree, CNode* node);
  int SelectNode(CTree* tree, CMatrix matrix, float mx, float my, CVector camera, float scale);
  int AfficheTreeNodes(CTree* tree);
  void DrawCircle(CVector centre, float radius, float r, float g, float b, float bias);
  void DrawCircle(CVector centre, float radius, float r, float g, float b);
  int TestCube(CVector position, float sx, float sy, float sz, float mx, float my, CVector camera);
  int TestCubeVect(CVector point, float radius, int mx, int my);
  int GetObject(CObject3D* obj, float mx, float my, CVector camera);
  // Faces with a corner pointer missing are never crossed.
  int IntersectFace(const CVector& a, const CVector& b, const CFace* face);
  int IntersectFaceSc(const CVector& a, const CVector& b, const CFace* face, float factor);
  int IntSegment(const CVector& a, const CVector& b, const CVector& v);
  void CalcApproxCubes(CTree* tree, CMatrix matrix, CObject3D* obj, float factor);
  // 0 when done; -1 (with a log line) without an object or nodes, or out of memory.
  int AffectationWeights2(CObject3D* obj, CTree* tree);
  int Fix_bugs(CObject3D* obj);
  void TreesCenters();
  // Poses world object n on its bone tree: a vertex whose bone has no palette
  // matrix keeps its local position.
  void DOFrame(int n);

  // Silhouette cards and polar-mapping meshes (silhouette.cpp). Cards and the
  // objects made from them belong to the caller (null without a source object).
  CObject3D* Create3DSilhouette(CObject3D* obj);
  CObject3D* Create3DSilhouettePartial(CObject3D* obj, CMatrix matrix);
  void SilhouetteLine(CObject3D* obj, int a, int b, int* mins, int* maxs);
  // Nothing without a renderer or while PolarTetraEffect is set.
  void CreatePolarMappingTetra();
  void DuplicatePolarMappingTetra(QEL* other);

  // The lighting calculation (lighting/calculate.cpp).
  // Step counter of the one-thread relighting (Init_CalculateLighting, then
  // Do_CalculateLighting until it returns true).
  int LightingStep = 0;
  // 1 when world object w's last shadow cut failed (written only by w's job).
  unsigned char VertexBufferFailed[SCENE_OBJECTS] = {};
  void Init_CalculateLighting();
  bool Do_CalculateLighting();
  // One relighting step: the lights' trees, the light maps, then the buffers of
  // the world objects; true once finished (at once when SuperRendu is not 1).
  bool Step(int i);
  // The day-light tree with DayLightMode; light n's tree with switch and reach 1.
  void CalculeBSPDayLight();
  void CalculeBSPLight(int light);
  // The main and reflection buffers of a mode-0 drawing copy (shadows in the
  // light maps); FinalizeVertexBuffer makes them for the copies built on workers.
  void LightmappedBuffers(int w);
};

// Shadow passes' parameter vector, stored with the scene's environment: x depth
// scale, y penumbra, z depth bias.
extern CVector VECTOR_MULTI;
// The lights' depth scale and bias (VECTOR_MULTI x and z) unless a script overrides
// them. The maps are sampled with linear filtering, which a packed depth survives
// only while its coarsest digit stays 0: the scale keeps it so up to 1 / (256 x
// scale), about 49 units from the light, and the bias (half a unit there) covers
// the 8 bits a filtered texel keeps of the next digit.
constexpr float SHADOW_DEPTH_SCALE = 8e-5f;
constexpr float SHADOW_DEPTH_BIAS = 4e-5f;
// The far distance of the lights' shadow depths.
extern float LIGHTDIST;
// 0 during the main passes of a frame, 2 while secondary scenes' lights are drawn.
extern int globalActualLight;
// Tuning of the light and shadow passes: the four-part maps' field of view, the
// probe's, the day light's shadow extent (least and most), the dynamic lights'
// depth bias and the dynamic lights drawn (with shadows) in the last frame.
extern float ANGLE_FOURTY;
// ANGLE_FOURTY as the editor started, put back when a script starts.
extern float STARTING_ANGLE_FOURTY;
extern float PROBE_VALUE_FOV;
extern float PROBE_VALUE_ASPECT;
extern float DIST_MIN_SHADOWMAPPING_DAYLIGHT;
// The spot-map effects of scene take "Radius" = (1 / range, -1 / range, 0)
// before a spot-map pass of that range.
void UpdateShaderSpot(QEL* scene, float range);
extern float MAX_DIST_SHADOWMAPPING;
extern int dyn_zbias_value;
extern int DRAWDYNAMICLIGHTS_NB;
extern int DRAWDYNAMICLIGHTSSHADOWS_NB;
// The NotBumpFromHeight last applied by the editor's frame step.
extern int scene_notbumpfromheight;

// The alpha bytes of an RGBA image, width x height (malloc); null for no image.
unsigned char* shadowmapalphatexture(int* w, int* h, char* rgba, int width, int height);
extern QEL Scene;
extern QEL* ActualScene;
// The lighting colours as last backed up: ambient, second ambient, day light
// (all zeros until the first backup).
extern CRGBA AMBIENT_save;
extern CRGBA AMBIENT_SND_save;
extern CRGBA DAYLIGHT_save;

// World object i of q drawn into the current shadow map with its own depth effect
// (or "SHADOWZBUFFER"), when it is shown and visible; false when nothing was drawn.
bool DrawWorldIntoMap(QEL* q, int i);

// Copies the effect block of the source scene, except the second water selector
// (FX_SEL_WATER_1) and reserved position FX_RESERVED_160.
void MOVQELSHADERS(QEL* destination, QEL* source);

// Points the texture slot loaders of the rendering interface at this scene's
// tables (null: no scene, the loaders do nothing); Bound tells whether they are.
void SceneSlotsBind(QEL* q);
bool SceneSlotsBound(const QEL* q);

// Colour curves filled at the start of every scene load.
extern int precalc_colors[8][256];
void FillPrecalcColors();

// Folder (ending with '/') that GetAllScriptInsideFiles reads from; the folder
// of the editor's scene script for LoadInsideFilesAllFromScript is current_path.
extern char directory_getall[1024];
// 1 when path names a regular file that can be opened for reading.
int QELfexist(const char* path);
// The path of a file named without a folder: current_path, '/' and the name, or
// the name alone (the working folder) while current_path is empty. A name that
// holds '/' or '\\' after its first character, or starts with '/', is kept as it
// is. False when the path does not fit.
bool CurrentFolderFile(const char* name, char* out, size_t size);
// The editor scene's stored files: all removed; replaced by the files the
// script text quotes (names of two characters or more, base names only), with a
// message giving the count; one added from disk unless its base name is there.
void ClearInsideFiles();
void LoadInsideFilesAllFromScript(const char* text);
int AddFILE(const char* path);

// Releases a stored-file node list: names cleared, data freed, nodes deleted.
void FreeInsideFiles(CList<QELFile>* files);

// Deletes the node pointers of one WorldNodes array and clears them: all 256, or
// (with the array's WorldNodesCount) the nodes in use.
void QELFREENODEARRAY(CNode** nodes);
void QELFREENODEARRAY(CNode** nodes, int count);

// Polar texture coordinates of a direction: longitude / 2 pi (moved by the
// offset and wrapped) and latitude / pi + 0.5.
CVector2 ConvertCoo(CVector d, float offset);
// The remainder of a by b, plus b when a is negative.
int modulo(int a, int b);
// The nearest light-map size the atlas takes (4 to 128, dividing 4 x TILE_LIGHTMAPS).
int LightmapSizeAccepted(int size);
// The point turned by minus the angle (radians).
CVector2 rotate(CVector2 p, float angle);
// The four-way tessellation of the object, which is released; null stays null.
CObject3D* Tess(CObject3D* obj);
