// Secondary scenes as the scene scripts keep them: freeing one slot of SCENES,
// the resting state of a scene loaded to run beside the main one, and the name of
// the secondary file whose script failed.
#pragma once

#include <functional>

class CObject3D;
class CTextureAPIContainer;
class Program;
class QEL;
class SecondaryScene;
struct CLightmap;
template <class T>
class CList;

// The current tab's texture container, light-map container and light-map list,
// refreshed every frame by the editor: the default containers that every call
// into a secondary scene selects again when it ends.
extern CTextureAPIContainer* RenderDefaultTextureContainer;
extern CTextureAPIContainer* RenderDefaultLightmapContainer;
extern CList<CLightmap>* RenderDefaultLightmaps;
// The default texture (light-map) container, the renderer's own when none is set.
CTextureAPIContainer* DefaultTextureContainer();
CTextureAPIContainer* DefaultLightmapContainer();
// The nodes of a light-map list (their backups) and the list itself; nothing for null.
void FreeSecondaryLightmapList(CList<CLightmap>* list);
// A fresh secondary scene's settings before its file: emptied, the play
// parameters, no clones, every object shown, animated and not only a shadow.
void SetUpSecondaryScene(QEL* scene);

// Makes the default containers and light-map list the renderer's current ones.
void SelectDefaultContainers();
// Before the current containers are left: the light-map list the renderer holds
// (rebuilt since they were selected, perhaps) is kept by their owner, the
// defaults or the slots whose light-map container is current.
void KeepCurrentLightmapList();
// Makes the slot's containers and light-map list current (a list the renderer
// makes for its light maps becomes the slot's when the slot is left).
void SelectSecondaryContainers(SecondaryScene* s);
// A list the renderer made while the slot's light maps were current is kept by
// the slot.
void KeepSecondaryLightmapList(SecondaryScene* s);

// Name of the secondary scene file whose script raised the pending run-time
// error; null when none did.
extern char* SECONDARIES_RUNTIME_FLAG;
// After a slot's function returned with an error pending: the flag names a copy
// of the scene's file name (the scene may be freed before the report), unless
// an inner call set it already.
void MarkSecondaryError(const QEL* scene);

enum { SECONDARY_STACK = 8 };
// The slots whose script functions are running, innermost last: a call into a
// slot pushes its number before and pops it after.
extern int stackSecondaries[SECONDARY_STACK];
extern int nstackSecondaries;
// The scene that acted before secondarySceneSwitchParent; null otherwise.
extern QEL* BackSwitch;

// Before a program is released or replaced: every method, clone function and
// scene-switch function naming one of its functions, in the main scene and in
// every slot's scene, is cleared.
void ScriptForgetProgram(const Program* program);

// Before an object of releasing goes: every entry naming it in the scenes that
// share objects with it (the main scene and the slots that borrow objects) is
// cleared, so that neither a borrower nor the lender keeps a pointer to it.
void ScriptForgetSharedObject(const QEL* releasing, const CObject3D* obj);

// Frees the secondary scene of the slot: it leaves the drawing lists of Scene and
// ActualScene, then its scene, containers and program are destroyed unless a tab
// lent them (lentByTab: the record alone goes) or another slot still holds them;
// object blocks shared with another slot are only forgotten, and so are the
// objects a borrowedObjects slot lends from the acting scene. Freeing the owner of
// duplicates (records with sourceSlot naming it) hands scene, program and
// containers to the first of them. The slot becomes null. Nothing for an empty
// or out-of-range slot.
void freeSecondaryScene(int slot);

// Whether freeing the slot would free code or data in use: its number is on
// stackSecondaries, its scene acts or is BackSwitch, or its program is still compiling.
bool SecondarySceneInUse(int slot);

// Compile threads of slot programs, one per program, owned here and joined
// before the program is used, replaced or freed (main thread only). Start runs
// body on a new thread for p; false when none could start (body not run).
bool StartSecondaryCompile(Program* p, std::function<void()> body);
// Waits for p's compile thread; nothing when it has none.
void JoinSecondaryCompile(const Program* p);
// Waits for every compile thread.
void JoinSecondaryCompiles();

// Memory that filled slots may take together, in bytes: each distinct scene
// counts its scene record, its animation record and what its load reserved
// from the reader's budget. 0 (the start value) stands for half the machine's
// physical memory.
extern long long SecondaryScenesCeiling;
long long SecondaryScenesCeilingBytes();
long long SecondaryScenesMemory();
// What one more scene record and animation record cost.
long long SecondarySceneRecordBytes();

// Face centres and coefficients of an object for the collision tests.
void PrecalcObjCoef1(CObject3D* object);

// Empties the slot's scene (its objects, textures and light maps) with its own
// containers current, or with no renderer for a slot on the default texture
// container; the containers current before are current again (the default ones
// when the slot's were). The scene object itself is left to the caller.
void CleanSecondaryScene(SecondaryScene* s);

// Frees every slot in order, skipping (with a log line) the ones in use.
void ClearSecondaryScenes();

// Puts a freshly loaded secondary scene at rest before its script runs: the
// start pose of its key frames recorded, every object visible, each object's
// matrix rebuilt from its rotation and position, the settings 33 and 31, and the
// added objects' transform flags cleared. Nothing for null.
void LoadInitScene(QEL* scene);
