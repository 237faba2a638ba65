// The progress of a long script function: a plain bar across the middle of the
// view, or frames drawn by a script function of its own, presented by the
// callback the executor calls after each operation.
#pragma once

class Fonction;
struct Variable;

// The script function that draws the custom frames; set, play start runs OPEN
// without a frame around it and then clears it.
extern Fonction* customfn;
// The fraction of the last custom frame, -1 when the display is installed.
extern float progress_value;

// The two callbacks the executor calls with the fraction done.
void fnct_progress_fn(float f);
void fnct_progress_fn_custom(float f);

int script_progress(Variable* args);
int script_progress_custom(Variable* args);
