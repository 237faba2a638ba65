// The host of the mesh-generation scripts: the one loaded script (checked,
// wrapped as the body of LOOP and compiled against TranslateMesh), the
// freehand stroke it reads with its box and size, the run at the end of a
// stroke, and the small utility built-ins of the mesh table.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "foundation/globals.h"  // Required for: VELMORA_PATH_SIZE
#include "foundation/list.h"     // Required for: CList
#include "script/translation.h"  // Required for: TranslationVars, TranslationClass

class CObject3D;
class Program;
struct Variable;

// The freehand stroke: points in view pixels, in drawing order.
struct ArtistPoint {
  int x, y;
};
extern CList<ArtistPoint> shape_artistmesh;

// The loaded script's program; empty (no LOOP) when no script is current.
extern Program& GenMesh;
// The last script that loaded without error ("basic.mesh" at start-up).
extern char prev_mesh_script[VELMORA_PATH_SIZE];
// The error text of the last refused script: "ERROR", CR LF, then CR LF and
// each message (at most 255 characters each).
enum { MESH_SCRIPT_ERROR_SIZE = 16384 };
extern char serror_script_mesh[MESH_SCRIPT_ERROR_SIZE];
// The stroke's box in view pixels and its size: the constants of the table.
extern int OBJECT_X0, OBJECT_Y0, OBJECT_X1, OBJECT_Y1, OBJECT_MAXX, OBJECT_MAXY;
extern float VAR_R, VAR_PI;

// The buffers a wrapped script must fit: the load's and the check's.
enum { MESH_SCRIPT_WRAP_SIZE = 65536, MESH_SCRIPT_CHECK_SIZE = 1048576 };
// The script text as the body of LOOP between an empty OPEN and CLOSE, CR LF
// line ends, into out (size bytes): its length, or -1 with out empty when it
// does not fit (*length gets the length it would need, terminator excluded).
long long MeshScriptWrap(const char* text, char* out, size_t size, long long* length = nullptr);

// Loads the script of that plain name from the bundle's Scripts folder and
// makes it current: 1 when it is. A name with "/" or "..", a file that does
// not read, or a script with compile messages is refused (0): the previous
// script is loaded again once, and when that fails too no script is current;
// the refusal's text is shown through the ErrorInScript hook.
int LoadMeshScripts(const char* name);
// Compiles the text in a scratch program: 1, with the messages in
// serror_script_mesh, when it is refused; 0 otherwise (also for an empty text).
int VerifyErrorsScript2(const char* text);
// Runs the current script once for the stroke with size R: LOOP's result, or 0
// without a current script. The int argument is not used.
int ArtistMesh(float R, int unused);
int DoMeshScript(float R);
// Releases the compiled script: no script is current after it.
void FreeMeshScripts();

// The mesh table, 61 entries, and its class table (only the end mark).
enum { MESH_TABLE_SIZE = 61 };
extern const TranslationVars TranslateMesh[MESH_TABLE_SIZE];
extern const TranslationClass ClassMeshes[1];

// The utility built-ins of the table.
int script_mesh_rand(Variable* args);
int script_mesh_pair(Variable* args);
int script_mesh_impair(Variable* args);
int script_mesh_smooth_shape(Variable* args);
int script_mesh_get_shape_length(Variable* args);
int script_mesh_get_value_shape_x(Variable* args);
int script_mesh_get_value_shape_y(Variable* args);
int script_mesh_get_value_shape_max_x(Variable* args);
int script_mesh_get_value_shape_max_y(Variable* args);
float script_mesh_get_path_x(Variable* args);
float script_mesh_get_path_y(Variable* args);
float script_mesh_get_path_z(Variable* args);
int script_mesh_get_path_nb(Variable* args);
int script_mesh_get_value_x0(Variable* args);
int script_mesh_get_value_y0(Variable* args);
int script_mesh_get_value_x1(Variable* args);
int script_mesh_get_value_y1(Variable* args);
