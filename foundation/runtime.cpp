// Run-time data of the subsystems scene scripts drive, and the slots of their calls.
#include "foundation/runtime.h"

int PHYSIC_ITERATIONS = 10;
float CONSTANT_STATIC_VELOCITY = 0.03f;
float CONSTANT_STATIC_TORQUE = 0.03f;
int PhysicMultithreadToggle = 1;
float ENV_FRICTION = 0.3f, ENV_RESPONSE = 0.3f;
float OBJ_RESPONSE = 0.5f, OBJ_FRICTION = 0.3f;
int STATIC_METHOD_VALUE = 1;
float SCALE_DEFORM = 1.0f;
float MUL_MASS_SECONDARY = 1.0f;
float K_MUL_MASS = 10.0f;
float DEFORMABLE_FRICTION_FIXED = 0.1f;
float DEFORMABLE_FRICTION = 0.9f;
int MESH_STYLE_DEFORMABLE = 0;
bool BOOLEAN_LINKED_COLLISION = false;

float QUADS_R = 1.0f, QUADS_G = 1.0f, QUADS_B = 1.0f, QUADS_A = 1.0f;
float VALUE_PARTICULES_SCALE = 1.0f;
float QUICKBALLS_f = 0.15f, QUICKBALLS_a = 1.0f;
float ZFARPARTICLECALC = -1.0f;
int NUMBASICLIGHT_RENDER = 0;
int FSRActivated = 0;
int SceneDeferredActive = 0;
int FONT = -1;
int MultiThreadCompileScript = 0;
unsigned DEFAULTFLAGSLOADQEL = 0;
QEL* ActualTextureScene = nullptr;
char loadanotherqel[1024] = "";
char NameOfQEL[1024] = "", PreviousNameOfQEL[1024] = "";
int base_qel_variable = 1;
int load_another_qel = 0;

char SCRIPT_RUNTIME_ERROR_DEBUG[SCRIPT_DEBUG_TEXT] = "";

CObject3D* ScriptObjects[SCRIPT_OBJECTS] = {};
CObject3D* ScriptObject = nullptr;

void* Sound[SOUND_SLOTS] = {};
int MUSIC[MUSIC_SLOTS] = {};
int SOUND_STARTED = 0;
RuntimeQueryFunction SoundUsedByOtherTabsHook = nullptr;

RuntimeStepFunction Reset3DSoundsHook, Process3DSoundsHook, ClearAllSoundsHook;
RuntimeStepFunction INITTHREADSQELHook, KILLTHREADSQELHook;
RuntimeStepFunction ENDTHREADSQELHook;
RuntimeStepFunction INIT_IMAGESHook, FREE_IMAGESHook;
RuntimeStepFunction INIT_QUICKBALLSHook;
RuntimeStepFunction INITBRUSHMANIASCRIPTSHook, IblissResetHook;
RuntimeStepFunction ResetAddedMethodsHook, ProcessAddedMethodsHook, ResetNbTexsSceneHook;
RuntimeStepFunction FreeAllLinkedListHook, initbufferstackptrHook, CleanBanksClonesHook;
RuntimeStepFunction ScriptFilesStartHook, ScriptFilesStopHook;
RuntimeFolderFunction ScriptFilesStartInHook;

namespace {
inline void Run(RuntimeStepFunction f) {
  if (f) f();
}
}  // namespace

void Reset3DSounds() { Run(Reset3DSoundsHook); }
void Process3DSounds() { Run(Process3DSoundsHook); }
void ClearAllSounds() { Run(ClearAllSoundsHook); }
void INITTHREADSQEL() { Run(INITTHREADSQELHook); }
void KILLTHREADSQEL() { Run(KILLTHREADSQELHook); }
void ENDTHREADSQEL() { Run(ENDTHREADSQELHook); }
void INIT_IMAGES() { Run(INIT_IMAGESHook); }
void FREE_IMAGES() { Run(FREE_IMAGESHook); }
void INIT_QUICKBALLS() { Run(INIT_QUICKBALLSHook); }
void INITBRUSHMANIASCRIPTS() { Run(INITBRUSHMANIASCRIPTSHook); }
void IblissReset() { Run(IblissResetHook); }
void ResetAddedMethods() { Run(ResetAddedMethodsHook); }
void ProcessAddedMethods() { Run(ProcessAddedMethodsHook); }
void ResetNbTexsScene() { Run(ResetNbTexsSceneHook); }
void FreeAllLinkedList() { Run(FreeAllLinkedListHook); }
void initbufferstackptr() { Run(initbufferstackptrHook); }
void CleanBanksClones() { Run(CleanBanksClonesHook); }
void ScriptFilesStart() { Run(ScriptFilesStartHook); }
void ScriptFilesStop() { Run(ScriptFilesStopHook); }
void ScriptFilesStartIn(const char* folder) {
  if (ScriptFilesStartInHook) ScriptFilesStartInHook(folder);
}
