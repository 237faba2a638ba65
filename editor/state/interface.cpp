// The interface globals at program load: the column shown, the strip and the
// command line empty, the generator at its defaults.
#include "editor/state/interface.h"

float SIZE_RIGHT_WINDOW = 240.0f;
int TOGGLE_SHOWRIGHTWINDOW = 1;
int H_SIZE_RRENDER_X = 0;
int H_SIZE_TRENDER_Y = 0;
int delay_www = 0;

int CORRESPONDACE_TEXTURE[STRIP_ENTRIES];
int offsettextures[STRIP_ENTRIES][2];
float TRENDER_POSX = 0;
int SELECTED_TEXTURE = -1;
int RENDER_SELECTED_TEXTURE = 0;

float mappereditmania[2] = {0, 0};
float sprayeditmania[2] = {0, 0};
float undoeditmania[2] = {0, 0};

int ALPHA_COUNTER_TEXTEDITOR = 0;

int TABCOMMAND = 0;
float ALPHACOMMAND = 0;
float INCALPHACOMMAND = 0;

bool CommandLineTakesKeys() { return TABCOMMAND == 1 || (TABCOMMAND == -1 && INCALPHACOMMAND > 0); }
unsigned char LASTISABUG = 0;
float fondu_commands[8];
float sc_cligno = 0;
CList<CommandLineRecord> prevcommandlines;

char toggle_list = 0;
int scroll_toggle_list = 0;

int NUM_SCN_ONGLETS = 0;
int SIZE_FILEBAR_H = 0;

ParamGen PGDefault = {8, 4, 4, 4, 8, 0, 0, 0, 2};
ParamGen PGEdit = {8, 4, 4, 4, 8, 0, 0, 0, 2};
ParamGen PGActif = {8, 4, 4, 4, 8, 0, 0, 0, 2};
