// The scene calculation: shadow trees of the lights, light maps of the world
// objects, their drawing buffers, then the added objects, the vegetal shadow
// maps and the emitters' projections. It runs on the calling thread and hands
// the per-object light maps and buffers to the two worker pools.
#pragma once

class QEL;

// 1: the light-map and buffer stages use the worker pools; 0: the calling thread.
extern int THREADSCALC;
// Abort request: 0 while the pass may go on; 1 asks it to stop at its next
// check; set to 1 by the pass when it ends.
extern int EXITTH;
// Seconds taken by the last completed pass.
extern float SPENT_TIME;
// 1 once a pass has started.
extern int calculated_now;
// 1 while a pass runs, -1 once it ended (normally or aborted), 0 idle.
extern int processing_world_illumination;
// The world objects whose shadow cut failed, "(w)" then ",(w)" each; at most
// about 4,000 bytes, the rest counted after ",...".
enum { CALCULATE_ERROR_SIZE = 4096, CALCULATE_ERROR_LIMIT = 4000 };
extern char str_error_bspapply[CALCULATE_ERROR_SIZE];
// count_number_of_triangularisation (mesh/polygons/triangulation.h) is reset by a pass with world objects.
// 1 once the final stage of a pass has run.
extern int SCENE_CALCULATED;
// Progress of the shadow cut's face loop; the pass clears both.
typedef void (*BspApplyProgressInit)(int count);
typedef void (*BspApplyProgressStep)(int done);
extern BspApplyProgressInit fonction_progress_bspapply_init;
extern BspApplyProgressStep fonction_progress_bspapply_step;

// The scene the pass calculates: the editor's Scene unless set otherwise.
extern QEL* CalculationScene;

// Runs the pass on the calling thread; returns at once while one runs. Ends by
// setting the scene's SuperRendu to 1 and the Calculate button's toolbar state
// (also after an abort).
void InitThreadProcessing();
// The pass; the argument is not used.
void ThreadDialog(void* unused);
// One stage (1 to 6) of the pass, with THREADSCALC set to 1.
void ProgressionCalcul(int stage);

// The text listing the failed objects (in table order) within the bound.
void FailedObjectsText(const int* objects, int count, char* out, int size);
