// Plain run-time data of the subsystems that scene scripts drive (physics,
// particles, sound, images, script threads and the objects scripts make), as
// play mode sets and resets it, and the slots through which play calls into
// those subsystems: each subsystem installs its function; unset, the call does
// nothing.
#pragma once

class CObject3D;
class QEL;

// Physics settings scripts change, at their play-start values.
extern int PHYSIC_ITERATIONS;            // 10
extern float CONSTANT_STATIC_VELOCITY;   // 0.03
extern float CONSTANT_STATIC_TORQUE;     // 0.03
extern int PhysicMultithreadToggle;      // 1
extern float ENV_FRICTION, ENV_RESPONSE;  // 0.3, 0.3
extern float OBJ_RESPONSE, OBJ_FRICTION;  // 0.5, 0.3
extern int STATIC_METHOD_VALUE;           // 1
extern float SCALE_DEFORM;                // 1
extern float MUL_MASS_SECONDARY;          // 1
extern float K_MUL_MASS;                  // 10
extern float DEFORMABLE_FRICTION_FIXED;   // 0.1
extern float DEFORMABLE_FRICTION;         // 0.9
extern int MESH_STYLE_DEFORMABLE;         // 0
extern bool BOOLEAN_LINKED_COLLISION;     // false

// Drawing settings scripts change: the colour of script quads, the particle
// scale, the quick balls' factor and alpha, the particles' far distance (-1
// none), the basic lights drawn, the upscaler, deferred texture loads while
// playing, the font of script texts (-1 none).
extern float QUADS_R, QUADS_G, QUADS_B, QUADS_A;
extern float VALUE_PARTICULES_SCALE;
extern float QUICKBALLS_f, QUICKBALLS_a;
extern float ZFARPARTICLECALC;
extern int NUMBASICLIGHT_RENDER;
extern int FSRActivated;
extern int SceneDeferredActive;
extern int FONT;
// Scripts compiled on a worker while a scene runs.
extern int MultiThreadCompileScript;
// Texture-size load flags added to every load of a secondary scene (the main
// scene's own at start-up).
extern unsigned DEFAULTFLAGSLOADQEL;
// The scene whose textures script drawing uses (the editor's scene at rest).
extern QEL* ActualTextureScene;
// The scene file a script asked to load next, set to the scene's name at play start.
extern char loadanotherqel[1024];
// The base names of the scene file now loaded and of the one loaded before.
extern char NameOfQEL[1024], PreviousNameOfQEL[1024];
// 1: the loaded scene is the base scene (set at start and by each load).
extern int base_qel_variable;
// Request to the editor's frame, 0 none: 666 stop the play (also set when a
// scene is loaded while playing), 777 stop the running scene module.
extern int load_another_qel;

// The text of the scripts' debug display, shown with a run-time error.
enum { SCRIPT_DEBUG_TEXT = 1024 };
extern char SCRIPT_RUNTIME_ERROR_DEBUG[SCRIPT_DEBUG_TEXT];

// Objects made by scripts: a table of SCRIPT_OBJECTS entries (null where free)
// and a single one; the scene owns them while it plays.
enum { SCRIPT_OBJECTS = 4096 };
extern CObject3D* ScriptObjects[SCRIPT_OBJECTS];
extern CObject3D* ScriptObject;

// Sound: the script sound slots and the song number of each music slot.
enum { SOUND_SLOTS = 2048, MUSIC_SLOTS = 8 };
extern void* Sound[SOUND_SLOTS];
extern int MUSIC[MUSIC_SLOTS];
// 1 once a script started sound or music.
extern int SOUND_STARTED;
// True when another scene tab still holds sounds (unset: none does).
typedef bool (*RuntimeQueryFunction)();
extern RuntimeQueryFunction SoundUsedByOtherTabsHook;

// Calls into the subsystems; each runs its slot when set.
typedef void (*RuntimeStepFunction)();
extern RuntimeStepFunction Reset3DSoundsHook, Process3DSoundsHook, ClearAllSoundsHook;
extern RuntimeStepFunction INITTHREADSQELHook, KILLTHREADSQELHook;
// The editor's exit: every thread the scripts of any tab started stopped and joined.
extern RuntimeStepFunction ENDTHREADSQELHook;
extern RuntimeStepFunction INIT_IMAGESHook, FREE_IMAGESHook;
extern RuntimeStepFunction INIT_QUICKBALLSHook;
extern RuntimeStepFunction INITBRUSHMANIASCRIPTSHook, IblissResetHook;
extern RuntimeStepFunction ResetAddedMethodsHook, ProcessAddedMethodsHook, ResetNbTexsSceneHook;
extern RuntimeStepFunction FreeAllLinkedListHook, initbufferstackptrHook, CleanBanksClonesHook;
// The script files at play start (their folders follow the played scene) and stop (every file closed).
extern RuntimeStepFunction ScriptFilesStartHook, ScriptFilesStopHook;
// The same start for a scene module: the folders follow the module's own file, in folder.
typedef void (*RuntimeFolderFunction)(const char* folder);
extern RuntimeFolderFunction ScriptFilesStartInHook;

void Reset3DSounds();
void Process3DSounds();
void ClearAllSounds();
void INITTHREADSQEL();
void KILLTHREADSQEL();
void ENDTHREADSQEL();
void INIT_IMAGES();
void FREE_IMAGES();
void INIT_QUICKBALLS();
void INITBRUSHMANIASCRIPTS();
void IblissReset();
void ResetAddedMethods();
void ProcessAddedMethods();
void ResetNbTexsScene();
void FreeAllLinkedList();
void initbufferstackptr();
void CleanBanksClones();
void ScriptFilesStart();
void ScriptFilesStop();
void ScriptFilesStartIn(const char* folder);
