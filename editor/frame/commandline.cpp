// The command line: the line and its cursor, the keys, completion from the
// command prototypes, running a line with its undo record and log line, the
// history, and the drawing of the bar, the help rows and the recalled lines.
#include "editor/frame/commandline.h"

#include <math.h>    // Required for: fmodf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strcmp(), strncmp(), strstr(), memmove()

#include <new>  // Required for: std::bad_alloc

#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"  // Required for: EditorInfos()
#include "editor/state/modes.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/textcommands/linerun.h"  // Required for: script_command_guarded()
#include "editor/textcommands/textcommands.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

char str_commandline[COMMAND_LINE_SIZE] = "";
int str_commandline_pos = 0;
int prevcommandlines_pos = 0;

// Completion takes the first match and the help rows list the others in this
// order; three texts stand twice.
// clang-format off
const char* const script_prototypes[COMMAND_PROTOTYPES + 1] = {
    "TPOS SPACE", "TNEG SPACE", "RPOS SPACE", "RNEG SPACE", "SPOS SPACE RETURN", "SNEG SPACE RETURN", "TOK PARAM",
    "SELECTED NUM", "UNDO", "ADD CUBE X Y Z", "ADD CYLINDER L R DEF", "ADD TUNNEL L H L2 DEF",
    "ADD STAIRS1 L H L2 h DEF R d", "ADD STAIRS2 L H L2 h DEF R d", "ADD SPHERE R DEF", "ADD ENVIRO R",
    "ADD GRID X Y Z", "ADD PRISM D L", "ADD ARC R E DEF", "ADD SPHERETRI R DEF", "ADD HALFPIPE F DEF",
    "ADD CONE L R DEF", "ADD TORUS R1 R2 DEF", "BEVEL", "ALLEXTERIOR", "DEGEN", "SET EMPTY", "SET PLAIN",
    "SET EXTERIOR", "OEF SCALE", "MERGEVERTICES", "ADDTOSELECTED", "APPLY", "REPLACE1", "REPLACE2", "REPLACE3",
    "REPLACE4", "POS1", "POS2", "POS3", "POS4", "STYLE1", "STYLE2", "REMESH", "SMOOTHNORMALS", "REDUCE",
    "LINEARMESH", "LINEARAPPROX", "LINEAR", "EXTRUSION", "TOGGLE ADDED", "TOGGLE SELECTION", "RECENTERVERTICESCLOSE",
    "SETSEL ADDED", "SETSEL WORLD", "SETSEL SELECTION", "SETSEL NOSELECTION", "CREATETAG X Y Z", "FLATTEN SCALE",
    "SMOOTHING 0/1", "ENVMAPPING 0/1", "SETMESH", "SETBOX", "SETFULLMESH", "SETSPHERE", "SETNAMES NAME",
    "SELECTLIGHT NUM", "ADDLIGHT NUM POSITION X Y Z COLOR R G B AR ATT RANGE [FO PENUMBRA]", "MAPXINF05",
    "MAPXSUP05", "MAPYINF05", "MAPYSUP05", "COOXPOS", "COOYPOS", "COOZPOS", "COOXNEG", "COOYNEG", "COOZNEG",
    "CONVERT TO WORLD", "CONVERT TO ADDED",
    "CONVERT TO ADDED FIRST", "DUPLICATE", "IMPORT3D OPEN FILENAME", "IMPORT3D SET MERGE/TO", "IMPORT3D GET NAME",
    "IMPORT3D CLOSE", "BOUNDING CENTER", "CENTER", "VERTICES MERGE", "VERTICES SPLIT", "VERTICES DUPLICATE",
    "CLOSECLOSE", "DETACH", "LOADBANK NUM OPEN", "LOADBANK TOP", "LOADBANK TEX", "LOADBANK GET NAME",
    "LOADBANK CLOSE", "GETBANK NUM", "MOVETO X Y Z", "EULERS X Y Z", "BOOLEAN ADD", "BOOLEAN SUB", "WAZABOOL",
    "ROT X-Y-Z VALUE", "FLIP X-Y-Z", "SCALE MUL VALUE", "VERTICES SELECT", "FACES SELECT", "LIGHT SET", "LIGHT EDIT",
    "ADDED EDIT", "GREEN EDIT", "GHOST", "FULLBOOL", "FACES DEL", "FACES TESSELATE", "BROKEN ITER", "BROKE NUM ITER",
    "BROKEPATCH TOBROKE ON ITER", "RTPATCH", "TESSELATECOOMAP", "TESSELATELENGTH VALUE", "TESSELATEROUND COEF",
    "TESSELATEBUMP ITER SCALE", "TESSELATE", "INVNORMALS", "TAGCLOSE NUM", "TAGS RESET", "TAG [LIST]",
    "UNTAG [LSIT]", "TEXTUREENV NT", "TEXTURE NT", "RANDOMIZE", "RANDOMIZE2", "RANDOMIZE4", "MAPPER AUTOMATIC",
    "MAPPER SPHERICAL", "MAPPER CYLINDRICAL", "MAPPER CYLINDRICALORTHO", "MAPPER PLANAR RADIAL",
    "MAPPER CLOSE RADIAL", "MAPPER PLANAR", "MAPPER CLOSE", "MAPPER BOUND", "MAPPER BOUND ORTHO", "MAPPER DORADOVE",
    "MAPPER INVERTX", "MAPPER INVERTY", "MAPPER INVERTLOCALX", "MAPPER INVERTLOCALY", "MAPPER ROTATELEFT90",
    "MAPPER ROTATERIGHT90", "MAPPER ROTATELOCALLEFT90", "MAPPER ROTATELOCALRIGHT90", "MAPPER SCALE2",
    "MAPPER SCALE4", "MAPPER SCALE8", "MAPPER SCALEDIV2", "MAPPER SCALEY2", "MAPPER SCALEYDIV2",
    "MAPPER SCALEYDIV2ANDHALF", "MAPPER XY", "MAPPER YZ", "MAPPER XZ", "ALIGNX", "ALIGNY", "ALIGNZ", "ALIGNMX",
    "ALIGNMY", "ALIGNMZ", "NURBS", "NURBSLOW", "CLOUDS W H MIN MAX SEED REPEAT FRAME", "ALPHATESSHIGH", "ALPHATESS",
    "ALIGNGROUND", "SELECTBYNAMES NAME", "SELECTADDEDBYNAMES NAME", "SELECTADDEDBYTEXTURE NT",
    "SELECTADDEDBYSCRIPT SCRIPT", "SELECTADDEDBYSCRIPTLESS SCRIPT", "SELECTADDEDWITHOUTSCRIPT SCRIPT", "ALLWORLD",
    "ALLEXTERIOR", "ALLINTERIOR", "ALLADDED", "INVSELECTION", "SELECTADDEDBASE", "SELECTADDEDSTRICT",
    "GRID NBX NBY NBZ PC BANK", "POPULATED SCALE NB DENSITY SEED BANK", "FRACTAL DEPTH NB PC SEED ORIENTATION BANK",
    "BACKUPSHAPE", "RESTORESHAPE", "RESETSHAPE", "SHAPE X Y Z", "SHAPED BANK PC ORIENTATION",
    "SCENEDISPLACE X Y Z SDAA SD", "MAPPERFULLSCENESCALING FACTOR",
    "FULLSCENESCALING SCALE SCALEX SCALEY SCALEZ PRE1 PRE2", "PROCEDURALBANK1 KEEP SCALE GRID DECAL",
    "PROCEDURALBANK2 KEEP SCALE GRID DECAL", "PROCEDURALBANK3 KEEP SCALE GRID DECAL",
    "PROCEDURALBANK4 KEEP SCALE GRID DECAL", "IMPOSTORS BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "VERTICALIMPOSTORS BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "VERTICALSINGLEIMPOSTORS BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "IMPOSTORS NTEXTURE PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER TAGX TAGZ RANDOM",
    "IMPOSTORSNOUNDER BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "VERTICALIMPOSTORSNOUNDER BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "VERTICALSINGLEIMPOSTORSNOUNDER BANK N PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER RANDOM",
    "IMPOSTORSNOUNDER NTEXTURE PERCENTSIZE PERCENTSIZEHEIGHT DENSITY ITER TAGX TAGZ RANDOM", "UNLINK A S",
    "LINK A S X Y Z", "DAYLIGHTVECTOR R G B", "DAYLIGHT R G B", "LIGHTCOLOR R G B", "AMBIENTINTERIOR R G B",
    "AMBIENT R G B", "DRAWAFTER", "NOCOLLIDE", "NOLODDRAW", "DRAWBEFORE", "DRAWFLAT", "ONLYSHADOW", "DRAWFLATAFTER",
    "FACES SETTEXREF NT", "FACES SETTAGTEX NT", "FACES SETWATERREFLECT NT OPACITY", "FACES SETREFLECT NT OPACITY",
    "FACES SETREF", "FACES TEXTURE NT", "FACES TEXTURE GROUND NT", "CLOSECLOSE", "SETENVMAPPING", "SETNONENVMAPPING",
    "SETCASTSHADOW", "SETDONOTCASTSHADOW", "SETGLASS", "WOS NUM", "CREATEFACE I0 I1 I2", "OPTIMIZE", "MERGE",
    "MERGEADDED", "INVNORMALS", "CENTERED", "MAPPER ALL", "MAPPER THIS", "REFLECTION RESET", "TRUNCATE NT Y",
    "SETTAGALPHA", "SETTAG15 SEED", "SETTAG110 SEED", "SETTAGNORMALRADIUS", "WARP \"XYZ\"",
    "PLUME4 X Y Z NT PC1 PC2 DENSITY SIZEX SIZEY", "PLUME X Y Z NT PC1 PC2 DENSITY SIZEX SIZEY", "NORMALIZE",
    "DISPATCHVERTICES", "DOUBLE", "RECENTERVERTICES", "GROUND", "TOP", "REDUCE MORE", "MAPPER DORADOVE HEAVENLY",
    "REFLECTALL NB KOEF", "REFLECT NP NB KOEF", "EXTRACT", "CENTERSIMILI", "BOUNDCENTERSIMILI", "CLEANNAN",
    "APPLY ROTATION", "FULLTAGCLOSE NUM", "REDUCE AGGRESSIVE", "REDUCE EDGES", "REDUCE MORE EDGES", "LOD DELETE",
    "LOD HALF", "LOD QUARTER", "LOD SIXTH", "BORDER FIT", "BORDER SMOOTH", "SETALLOVERGLOW COLOR", "DISPATCHMAP NT",
    "REPLACE VEGETALS", "REPLACE VEGETALS AS ADDED", "INSIDE REPLICATE ORIENTED", "INSIDE REPLICATE",
    "MAPCOORD ORGANIC XYZ", "MAPCOORD SPHERE XYZ", "VERTICES CLOSE FACES", "CLEAR TAG FACES", "CLEAR TAG VERTICES",
    "RECURS MAPPING", "REPLACE LIGHTS", "ORIENTATION PLANE", "PLANE APPROX", "FIT AFFINE", "CUT LOCAL",
    "CUT LOCAL TWICE", "QUICK UNSEEN", "SORTING", "SORTING ALEA", "SORTING RECURS", "CLOSE MERGE", "DELAUNAY NB",
    "DELAUNAY COLOR NB", "DELAUNAY REMAP NB", "COMPLETE XYZ", "SET MAPPING FACES", "SET MAPPING VERTICES",
    "RENAME NODE SRC DEST", "ALTER XYZ VALUE", "LOD DELETEALL", "SET TO CALC", "SELECT CONTOURS", "TOPOLOGIZE",
    "REDONDANT", "MAPPING APPROX NB", "COLORMAP TEXSIZE", "RETEXTURING", "BORDERING", "METABALLS POSITIVE",
    "METABALLS NEGATIVE", "IMPOSTOR TEXTURE SIZE", "ETOILE TEXTURE SIZE", "FIT SELECTED", "MAPPING UNWARP DOT",
    "MAPPING UNWARP LINEAR", "TEXTURE GROUP", "TEXTURE UNGROUP", "ORIENTATION VERTICAL",
    nullptr,
};
// clang-format on

namespace {

enum {
  KEY_RETURN = 13,
  KEY_V = 86,
  KEY_SMALL_V = 118,
  KEY_BACKSPACE = 127,
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_LEFT = 258,
  KEY_RIGHT = 259,
  KEY_DELETE = 296,
  KEY_HOME = 297,
  KEY_END = 299,
  KEY_LEFT_COMMAND = 338,
  WHITE_TEXTURE = 1023,
  FADES = 8,
};

const int kLineMax = COMMAND_LINE_SIZE - 1;

void Consume(int key) {
  TabKeys[key] = 0;
  timelapse[key] = 0;
  KeyDown = 0;
}

int LineLength() { return (int)strlen(str_commandline); }

void ClampCursor() {
  const int n = LineLength();
  if (str_commandline_pos > n) str_commandline_pos = n;
  if (str_commandline_pos < 0) str_commandline_pos = 0;
}

// Replaces the line with text, cut at the line's size.
void SetLine(const char* text) { snprintf(str_commandline, sizeof str_commandline, "%s", text); }

bool Blocked() {
  return SPRAY_MANIA || MAPPEREDIT_MANIA || Scene.FaceCreationMode || TOGGLE_AMPOULES || Scene.LightsMode == 1 ||
         TOGGLE_POZGREEN == 1 || TOGGLE_POZADDED == 1 || GEOMETRY_BLENDING || GEOMETRY_TAPING;
}

int RecordCount() { return prevcommandlines.Count(); }

// Copies history record k into the line.
bool Recall(int k) {
  if (k < 0 || k >= RecordCount()) return false;
  const CommandLineRecord* r = prevcommandlines[k];
  if (!r) return false;
  snprintf(str_commandline, sizeof str_commandline, "%.*s", (int)sizeof r->text - 1, r->text);
  ClampCursor();
  LASTISABUG = 0;
  return true;
}

void StartFades() {
  for (int i = 0; i < FADES; ++i) fondu_commands[i] = 1.0f - 0.125f * (float)i;
}

void Paste() {
  Consume(KEY_SMALL_V);
  Consume(KEY_V);
  Consume(KEY_LEFT_COMMAND);
  // GetClip writes at most the line's size less its terminator: a longer text is cut there.
  if (GetClip(str_commandline, (int)sizeof str_commandline) <= 0) str_commandline[0] = 0;
  str_commandline[kLineMax] = 0;
  // One line: a pasted text ends at its first line break (a line feed inside a
  // log line would replay as two commands), and tabs become spaces.
  for (char* c = str_commandline; *c; ++c) {
    if (*c == '\n' || *c == '\r') {
      *c = 0;
      break;
    }
    if (*c == '\t') *c = ' ';
  }
  ClampCursor();
  KeyDown = 0;
}

void Complete() {
  const char* p = isprototype(str_commandline);
  if (!p) return;
  SetLine(p);
  str_commandline_pos = LineLength();
}

void Backspace() {
  const int n = LineLength();
  if (str_commandline_pos > 0 && n > 0) {
    if (str_commandline_pos <= n)
      memmove(str_commandline + str_commandline_pos - 1, str_commandline + str_commandline_pos,
              (size_t)(n - str_commandline_pos + 1));
    --str_commandline_pos;
  } else {
    str_commandline_pos = n;
  }
}

void DeleteForward() {
  const int n = LineLength();
  if (str_commandline_pos >= 0 && str_commandline_pos < n)
    memmove(str_commandline + str_commandline_pos, str_commandline + str_commandline_pos + 1,
            (size_t)(n - str_commandline_pos));
}

bool Accepted(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.' || c == '_';
}

void Type() {
  unsigned char c = (unsigned char)(LastKeyDown & 0xFF);
  LastKeyDown = -1;
  KeyDown = 0;
  if (str_commandline_pos <= 0 && c == ' ') return;
  if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
  TabKeys[c] = 0;
  if (!Accepted(c)) return;
  const int n = LineLength();
  if (n >= kLineMax) return;  // the line is full: typing stops
  int at = str_commandline_pos < 0 ? 0 : str_commandline_pos;
  if (at > n) at = n;
  memmove(str_commandline + at + 1, str_commandline + at, (size_t)(n - at + 1));
  str_commandline[at] = (char)c;
  str_commandline_pos = at + 1;
}

// Something to run the line on: a valid current object, or a selected one in
// multiple-selection mode.
bool ObjectInHand() {
  int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (n > SCENE_OBJECTS) n = SCENE_OBJECTS;
  if (Scene.Focus >= 0 && Scene.Focus < n) return true;
  if (TOGGLE_SELECTION)
    for (int i = 0; i < n; ++i)
      if (WorldObjectSelected[i]) return true;
  return false;
}

// Lines that create or load objects run without an object in hand.
bool CreatesObjects(const char* line) {
  static const char* const words[] = {"ADD", "IMPORT", "LOAD", "CLOUDS", "SHAPE", "STYLE"};
  for (const char* w : words)
    if (strstr(line, w)) return true;
  return false;
}

bool IsUndo(const char* line) { return strcmp(line, "UNDO") == 0; }

void Return() {
  char line[COMMAND_LINE_SIZE];
  snprintf(line, sizeof line, "%s", str_commandline);
  // Whatever ran before has ended: the lines that follow are not its own.
  FinishUndoLines();
  if (ObjectInHand() || CreatesObjects(line)) {
    CommandExec(line);
  } else {
    // A refused line stays in the edit log, as a typed line does (the log never takes "UNDO").
    ADDSCRIPT(line);
    LASTISABUG = 1;
  }
  str_commandline[0] = 0;
  str_commandline_pos = 0;
  UpdatingToolbarCOmmandTab();
}

// The 2D state of the bar and of the recalled lines.
void FlatState() {
  Render.SetParams(1, 0);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.SetTexture(WHITE_TEXTURE);
}

void Bar(float x, float y, float w, float h, float r, float g, float b, float a) {
  Render.SetTexture(WHITE_TEXTURE);
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
}

float TextScale() { return TextEditor.zoom * 0.5f * Render.displayScale; }

// Draws text from the pen on: a space advances by space, other characters by their
// width (integer part when whole is set); stops before pen + h reaches w.
// Returns the characters drawn and leaves the pen after them.
int Run(const char* text, float* pen, float y, int h, int w, int space, float r, float g, float b, float scale,
        bool whole) {
  Fonte& font = TextEditor.editorFont;
  int n = 0;
  for (const char* p = text; *p; ++p, ++n) {
    if (*pen + (float)h >= (float)w) break;
    if (*p == ' ') {
      *pen += (float)space;
    } else {
      const float adv = font.AffCaractere1(*pen, y, *p, r, g, b, scale);
      *pen += whole ? (float)(int)adv : adv;
    }
  }
  return n;
}

}  // namespace

void ManageCommandLine() {
  str_commandline[kLineMax] = 0;
  if (Blocked()) return;
  if (TabKeys[KEY_LEFT_COMMAND] == 1) {
    if (TabKeys[KEY_SMALL_V] || TabKeys[KEY_V]) Paste();
    return;
  }
  if (TabKeys[KEY_HOME] == 1) {
    Consume(KEY_HOME);
    str_commandline_pos = 0;
  } else if (TabKeys[KEY_END] == 1) {
    Consume(KEY_END);
    str_commandline_pos = LineLength();
  } else if (TabKeys[KEY_LEFT] == 1) {
    Consume(KEY_LEFT);
    if (str_commandline_pos > 0) --str_commandline_pos;
  } else if (TabKeys[KEY_RIGHT] == 1) {
    Consume(KEY_RIGHT);
    const int n = LineLength();
    if (str_commandline_pos < n)
      ++str_commandline_pos;
    else if (n > 0)
      Complete();
  } else if (TabKeys[KEY_DOWN] == 1) {
    Consume(KEY_DOWN);
    ++prevcommandlines_pos;
    if (prevcommandlines_pos > RecordCount() - 1) prevcommandlines_pos = RecordCount() - 1;
    Recall(prevcommandlines_pos);
    StartFades();
  } else if (TabKeys[KEY_UP] == 1) {
    Consume(KEY_UP);
    Recall(prevcommandlines_pos);
    --prevcommandlines_pos;
    if (prevcommandlines_pos < 0) prevcommandlines_pos = 0;
    StartFades();
  } else if (TabKeys[KEY_BACKSPACE] == 1) {
    Consume(KEY_BACKSPACE);
    Backspace();
  } else if (TabKeys[KEY_DELETE] == 1) {
    Consume(KEY_DELETE);
    DeleteForward();
  } else if (TabKeys[KEY_RETURN] == 1) {
    Consume(KEY_RETURN);
    Return();
  } else if (KeyDown && LastKeyDown > 0) {
    Type();
  }
}

void CommandExec(char* line) {
  if (!line) return;
  const int added = Scene.nbAdded;
  if (IsUndo(line)) {
    execute_undo();
    marvelous_undo();
    LASTISABUG = 0;
    return;
  }
  const int id = strstr(line, "IMPOSTORS") ? 57150 : strstr(line, "PLUME") ? 57133 : 99999;
  const int logged = nScriptEdit_Log;
  const Modification* const newest = &Undo[0];
  try {
    backup_undo(id, 0);
  } catch (const std::bad_alloc&) {
    // No room for the line's undo record: the line does not run.
    if (&Undo[0] != newest) ForgetUndo();
    ScriptEditLogRemove(logged, nScriptEdit_Log - logged);
    EditorInfos("There is not enough memory for this operation: the scene is as it was before it.");
    LASTISABUG = 1;
    return;
  }
  // Logged once the record is open, so that the record's undo takes the line back.
  ADDSCRIPT(line);
  const unsigned char ran = script_command_guarded(line, &Scene);
  FinishUndoLines();
  if (!ran) {
    // A refused line changed nothing: its log line and its record go with it.
    if (script_refused()) {
      ScriptEditLogRemove(logged, nScriptEdit_Log - logged);
      if (&Undo[0] != newest) ForgetUndo();
    }
    LASTISABUG = 1;
    return;
  }
  CommandLineRecord record;
  snprintf(record.text, sizeof record.text, "%s", line);  // a record keeps at most 127 characters
  prevcommandlines.Add(record);
  prevcommandlines.CachedIndex = -1;
  prevcommandlines.CachedElement = nullptr;
  prevcommandlines_pos = prevcommandlines.Count() - 1;
  PGActif.style = 0;
  PGActif.application = 0;
  if (Scene.nbAdded != added) Scene.BoxesAdded(added);
  LASTISABUG = 0;
}

const char* isprototype(const char* text) {
  if (!text || !text[0]) return nullptr;
  const size_t n = strlen(text);
  for (const char* const* p = script_prototypes; *p; ++p)
    if (strncmp(*p, text, n) == 0) return *p;
  return nullptr;
}

void DrawCommandLine(int x, int y, int w, int h) {
  str_commandline[kLineMax] = 0;
  Fonte& font = TextEditor.editorFont;
  const float s = TextScale();
  const int h3 = h / 3;

  // A step that is not a number, or huge, must not stall the blink.
  sc_cligno += 4 * LEVELEDIT_TIME_DT;
  if (!(sc_cligno == sc_cligno) || sc_cligno > 1e6f || sc_cligno < -1e6f) sc_cligno = 0;
  if (sc_cligno > 50) sc_cligno = fmodf(sc_cligno, 50.0f);
  const bool cursorShown = sc_cligno < 25;

  FlatState();
  Bar((float)x, (float)y, (float)w, (float)h, 0, 0, 0.5f, ALPHACOMMAND);
  if (LASTISABUG)
    Bar((float)x, (float)y, 0.7f * (float)h, (float)h, 0.9f, 0.3f, 0.2f, ALPHACOMMAND);
  else
    Bar((float)x, (float)y, 0.7f * (float)h, (float)h, 0, 0.5f, 0.7f, ALPHACOMMAND);

  font.SetAlpha(ALPHACOMMAND);
  const float baseline = (float)(y + 1);
  float pen = (float)(x + h);
  int drawn = 0;
  for (const char* p = str_commandline; *p; ++p) {
    if (pen + (float)h >= (float)w) break;
    if (drawn == str_commandline_pos && cursorShown) font.AffCaractere1(pen, baseline, '|', 0, 1, 1, s);
    if (*p == ' ')
      pen += (float)h3;
    else
      pen += font.AffCaractere1(pen, baseline, *p, 0, 1, 1, s);
    ++drawn;
  }
  const float end = pen;
  const int length = LineLength();
  if (length > 0) {
    const char* proto = isprototype(str_commandline);
    if (proto) {
      Run(proto + length, &pen, baseline, h, w, h3, 0, 0.4f, 0.4f, s, false);
      contextuals(str_commandline, x, y, w, h);
    }
  }
  if (str_commandline_pos == drawn && cursorShown) font.AffCaractere1(end, baseline, '|', 0, 1, 1, s);
  for (int i = 0; i < FADES; ++i) dotextfonducommand(i, x, y, w, h);
  font.SetAlpha(1);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}

void contextuals(char* line, int x, int y, int w, int h) {
  for (int i = 0; i < FADES; ++i)
    if (fondu_commands[i] > 0.1f) return;
  if (!line || !line[0]) return;
  Fonte& font = TextEditor.editorFont;
  const float scale = TextEditor.zoom * 0.5f;
  const size_t n = strlen(line);
  int match = 0;
  for (const char* const* p = script_prototypes; *p; ++p) {
    if (strncmp(*p, line, n) != 0) continue;
    const int i = match++;
    if (i == 0) continue;  // the inline completion
    if (x + 2 * h >= w) continue;
    const float alpha = ALPHACOMMAND - (RENDERY > 0 ? 0.87f * (float)i * (float)h / (float)RENDERY : 0.0f);
    font.SetAlpha(alpha);
    float pen = (float)(x + h);
    Run(*p, &pen, (float)(y + 1 - i * h), h, w, h / 3, 1, 0.8f, 0.3f, scale, true);
  }
  font.SetAlpha(ALPHACOMMAND);
}

void dotextfonducommand(int i, int x, int y, int w, int h) {
  if (i < 0 || i >= FADES) return;
  const float f = fondu_commands[i];
  if (!(f >= 0.01f)) return;
  const int k = prevcommandlines_pos - i;
  if (k >= 0 && k < RecordCount()) {
    const CommandLineRecord* r = prevcommandlines[k];
    FlatState();
    const float top = (float)(y - (i + 1) * (h + 2) + 1);
    Bar((float)x, top, (float)w, (float)h, 0, 0, 0.5f, f * f * 0.5f);
    char text[COMMAND_LINE_SIZE];
    snprintf(text, sizeof text, "%.*s", (int)sizeof r->text - 1, r ? r->text : "");
    TextEditor.editorFont.SetAlpha(f * f);
    float pen = (float)x;
    Run(text, &pen, top + 1, h, w, h / 3, 0, 1, 1, TextScale(), false);
  }
  fondu_commands[i] -= 0.02f * LEVELEDIT_TIME_DT;
}

void UpdatingToolbarCOmmandTab() {
  SendMessage(1, 12, 40179, TOGGLE_SELECTION ? 3 : 1);
  SendMessage(1, 12, 40096, Scene.FacesMode ? 3 : 1);
  SendMessage(1, 12, 40222, Scene.FaceCreationMode ? 3 : 1);
  SendMessage(1, 12, 40202, Scene.VertexTagsMode ? 3 : 1);
}
