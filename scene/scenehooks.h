// Entry points of higher subsystems that the scene calls. The script reader
// installs them at start-up; until then they answer with their safe defaults.
#pragma once

// The text between the first double quote and the closing one, with the escapes
// of script strings resolved, in a shared buffer; null without a double quote.
typedef char* (*QuotedTextFunction)(const char* text);
extern QuotedTextFunction SceneQuotedTextHook;
// Calls the installed function; null when none is installed or text is null.
char* SceneQuotedText(const char* text);

// Runs a compiled script function to its end (the drawing's before and after
// functions, the clones' shader functions, the reflection hook).
typedef void (*RunFunctionFunction)(void* function);
extern RunFunctionFunction SceneRunFunctionHook;
// Calls the installed function; nothing runs when none is installed or function is null.
void SceneRunFunction(void* function);

// Draws particle slot n (0 to 127) when it holds an active system of the group
// asked (0 the alpha-blended kind, 1 the additive kinds), over a w x h target seen
// from eye up to far. The particle code installs it; unset, nothing is drawn.
struct CVector;
typedef void (*SceneParticlesFunction)(int n, int group, float w, float h, const CVector& eye, float far);
extern SceneParticlesFunction SceneParticlesHook;

// Editor drawing steps around a scene frame (the vegetal shadow maps and light
// maps after the passes, the height cut of the draw flags, the selection
// circles) and the mapping of a world object's bone tree. The editor installs
// them; unset, the calls do nothing.
class QEL;
typedef void (*SceneStepFunction)(QEL* scene);
typedef void (*SceneBuildFunction)();
typedef void (*SceneObjectFunction)(int n);
extern SceneStepFunction DrawVegetauxShadowMapsandLightmapsHook;
extern SceneStepFunction Tag2SetDownDrawArtefactHook;
extern SceneBuildFunction GenereCerclesHook;
extern SceneObjectFunction MappingWOTreeHook;
void DrawVegetauxShadowMapsandLightmaps(QEL* scene);
void Tag2SetDownDrawArtefact(QEL* scene);
void GenereCercles();
void MappingWOTree(int n);

// The calculation window: bar 1 to 3 shows fraction v (0 to 1), the result text.
// The editor installs them (they process its pending events); unset, nothing is
// shown.
typedef void (*SceneProgressBarFunction)(float v);
typedef void (*SceneResultInfosFunction)(const char* text);
extern SceneProgressBarFunction SetProgressBar1Hook;
extern SceneProgressBarFunction SetProgressBar2Hook;
extern SceneProgressBarFunction SetProgressBar3Hook;
extern SceneResultInfosFunction SetResultInfosHook;
// Calls bar's hook (bars outside 1 to 3 do nothing).
void CalculationProgress(int bar, float v);
void CalculationResult(const char* text);
