// Values a playing script publishes for live tuning (shader parameters and script
// variables) with their stepping numbers, and the four colour presets of the
// scene's lighting kept in "%s/color_vector_presets.cfg".
#pragma once

struct Variable;

enum { PUBLIC_VALUES_MAX = 512 };

struct PublicValue {
  int slot;
  int kind;  // 0 shader parameter, 1 script int, 2 script float, 3 script vector
  char name[128];
  float value[4];
  float initial[4];
  float floatValue, floatInitial;
  int intValue, intInitial;
  Variable* variable;  // not owned
};
extern PublicValue ShaderVariables[PUBLIC_VALUES_MAX];
extern int nShaderVariables;

// Registrations past the table's 512 records are refused (result 0); 1 otherwise.
// A shader parameter is registered once per slot and name.
int AddShaderVariablePublic(int slot, const char* name, float x, float y, float z, float w);
int AddIntVariablePublic(Variable* v);
int AddFloatVariablePublic(Variable* v);
int AddVectorVariablePublic(Variable* v);

// One stepping number at (x, y) drawn with Rfont at size 0.35: a left click on it
// resets it, on an arrow multiplies by 1.05 / 0.95 (ints step by 1); a right click
// on an arrow steps by 0.1 to 0.5 (1 to 5) as the digit keys 2 to 5 say. Returns 1
// when the value changed (the button is consumed).
int DrawPublicValue(float x, float y, float* value, float reset);
int DrawPublicValueInt(float x, float y, int* value, int reset);

// A lighting state: ambient, interior and daylight colours (r, g, b, a) and the
// daylight direction.
struct LightingPreset {
  float ambient[4];
  float interior[4];
  float daylight[4];
  float direction[3];
};
extern LightingPreset PRESET[4], DEFAULTCOLOR, LOADCOLOR;
// The scene's lighting state comes from EDIT_HOOKS.SceneLighting.

void InitPresets();
// Reads the presets file into presets 0 to 3: 1 when it opened. Words missing at
// the end of a short file leave the values they would have given as they were.
int LoadPresets();
// Writes presets 0 to 3 (to a temporary name, then renamed); 0 when it cannot.
int SavePresets();
// n: 0 to 3 a saved preset, -1 the start-up state, -666 the loaded state. The
// daylight direction follows only while left Shift is held.
void LoadPreset(int n);
void SavePreset(int n);

// The panel of published values, shown while the scene plays.
extern int MODE_EDIT_PUBLIC_SHADER_VARIABLES;
extern int MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT;
extern float AmbientColorVariable[4], AmbientInteriorColorVariable[4], DayLightColorVariable[4];
// The scene's effect slots come from EDIT_HOOKS.PublicEffectName and
// EDIT_HOOKS.PublicEffectSetVector.

// Draws the panel at (x, y) with Rfont and applies the user's changes; after a
// change of a published value, the script text that reproduces every value goes
// to the clipboard.
void DrawPublicVariables(float x, float y);
int DrawPublicVariable(int record, float x, float y);
int DrawGlobalPublicVariable(int record, float x, float y);
float DrawGeneralVariable(float x, float y, float* value, const float* reset, const char* name);
// The script text of every record (at most 8,191 characters); returns its length.
int PublicValuesText(char* out, int size);

// While the scene plays: left Control and Space toggle the panel (with left Shift,
// with the scene's colours as well; without, only when a value is registered);
// each toggle takes the reset colours from the scene, and turning the panel off
// re-centres the pointer (EDIT_HOOKS.RecentreMouse). Returns 1 when it toggled.
int PublicPanelKeys();

// The multiple-selection check: requested by SET_TOGGLE_SELECTION, run by
// UPDATE_TOGGLE_SELECTION once the mode changed since the last check; the mode
// ends when fewer than two objects are selected (one left becomes the current
// object and the flags are cleared).
extern int UPDATE_SELECTION, PREV_TOGGLE_SELECTION;
void SET_TOGGLE_SELECTION();
void UPDATE_TOGGLE_SELECTION();
