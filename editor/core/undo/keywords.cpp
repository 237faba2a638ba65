// The keyword table and the keyword-line builder. A line is sized to its text:
// large generator values make lines longer than the 64 bytes a row once took.
#include "editor/core/undo/keywords.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: vsnprintf
#include <string.h>  // Required for: memcpy, strlen

#include <string>

#include "editor/state/editlog.h"  // Required for: GetMemoryStr, SetMemoryOptim
#include "editor/state/interface.h"    // Required for: PGActif
#include "editor/text/editinput.h"     // Required for: TabKeys
#include "foundation/text.h"           // Required for: str_match
#include "scene/qel.h"                 // Required for: Scene

const ScriptCommandRow script_commands[SCRIPT_COMMAND_ROWS] = {
    {"UNDO", 40086},
    {"ADD CUBE", 40069},
    {"ADD CYLINDER", 40070},
    {"ADD TUNNEL", 40071},
    {"ADD STAIRS1", 40072},
    {"ADD STAIRS2", 40073},
    {"ADD SPHERE", 40074},
    {"ADD GRID", 40203},
    {"ADD PRISM", 40170},
    {"ADD ARC", 40212},
    {"ADD SPHERETRI", 342},
    {"ADD ENVIRO", 15110},
    {"ADD HALFPIPE", 593},
    {"ADD CONE", 626},
    {"ADD TORUS", 592},
    {"ADD OBJ1", 40100},
    {"ADD OBJ2", 40101},
    {"ADD OBJ3", 40102},
    {"ADD OBJ4", 40103},
    {"ALPHATESS", 57000},
    {"ALPHATESSHIGH", 57001},
    {"ALIGNGROUND", 46103},
    {"ADD VEGETAL", 40206},
    {"BOOLEAN ADD", 40034},
    {"BOOLEAN SUB", 40035},
    {"WAZABOOL", 324},
    {"OPTIMIZE", 40085},
    {"MERGE", 40119},
    {"INVNORMALS", 40126},
    {"CENTERED", 40089},
    {"RTPATCH", 704},
    {"TESSELATE", 40151},
    {"LINEAR", 40153},
    {"DUPLICATE", 40165},
    {"FACES DEL", 40152},
    {"FACES SETREF", 230},
    {"MAPPER AUTOMATIC", 40157},
    {"MAPPER SPHERICAL", 40216},
    {"MAPPER CYLINDRICAL", 40220},
    {"MAPPER PLANAR", 40217},
    {"MAPPER CLOSE", 15560},
    {"MAPPER BOUND", 40221},
    {"MAPPER DORADOVE", 15115},
    {"FACES TESSELATE", 40151},
    {"VERTICES MERGE SINGLE", 40208},
    {"VERTICES SPLIT", 266},
    {"VERTICES DUPLICATE", 268},
    {"ROT X 90", 40024},
    {"ROT Y 90", 40020},
    {"ROT Z 90", 40022},
    {"ROT X 45", 40112},
    {"ROT Y 45", 40092},
    {"ROT Z 45", 40093},
    {"ROT X -90", 40195},
    {"ROT Y -90", 40196},
    {"ROT Z -90", 40197},
    {"ROT X -45", 40198},
    {"ROT Y -45", 40199},
    {"ROT Z -45", 40200},
    {"FLIP X", 246},
    {"FLIP Y", 247},
    {"FLIP Z", 248},
    {"SCALE MUL 2.0", 40038},
    {"SCALE MUL 0.5", 661},
    {"SCALE MUL 0.75", 40168},
    {"SCALE MUL 100.0", 40125},
    {"SCALE MUL 0.01", 40124},
    {"DELETE", 40110},
    {"SET POS1", 40184},
    {"SET POS2", 40185},
    {"SET POS3", 40186},
    {"SET POS4", 40187},
    {"GET POS1", 40189},
    {"GET POS2", 40190},
    {"GET POS3", 40191},
    {"GET POS4", 40192},
    {"MAPPER ALL", 40088},
    {"MAPPER THIS", 40157},
    {"APPLY", 40150},
    {"REFLECTION RESET", 40156},
    {"TAGS RESET", 40120},
    {"IMPORT", 40121},
    {"TPOSX", 40045},
    {"TNEGX", 40051},
    {"TPOSY", 40047},
    {"TNEGY", 40048},
    {"TPOSZ", 40049},
    {"TNEGZ", 40050},
    {"RPOSX", 40062},
    {"RNEGX", 40063},
    {"RPOSY", 40064},
    {"RNEGY", 40065},
    {"RPOSZ", 40066},
    {"RNEGZ", 40067},
    {"SPOSX", 40075},
    {"SNEGX", 40076},
    {"SPOSY", 40077},
    {"SNEGY", 40078},
    {"SPOSZ", 40079},
    {"SNEGZ", 40080},
    {"ALIGNX", 40225},
    {"ALIGNY", 40226},
    {"ALIGNZ", 40227},
    {"ALIGNMX", 347},
    {"ALIGNMY", 348},
    {"ALIGNMZ", 349},
    {"FACES SELECT", 40096},
    {"VERTICES SELECT", 40202},
    {"LIGHT SET", 40114},
    {"LIGHT EDIT", 40154},
    {"ADDED EDIT", 40164},
    {"GREEN EDIT", 40204},
    {"GHOST", 40209},
    {"FULLBOOL", 40211},
    {"NURBS", 57011},
    {"NURBSLOW", 57013},
    {"SETEMPTY", 557},
    {"SETPLAIN", 558},
    {"SETEXTERIOR", 559},
    {"SETENVMAPPING", 46004},
    {"SETNONENVMAPPING", 46005},
    {"SETCASTSHADOW", 46020},
    {"SETDONOTCASTSHADOW", 46021},
    {"SETGLASS", 57019},
    {"SETNONGLASS", 57216},
    {"SETMESH", 46006},
    {"SETBOX", 46007},
    {"SETFULLMESH", 46008},
    {"SETSPHERE", 46009},
    {"CLOSECLOSE", 325},
    {"SELECTED", -1},
};

int script_getId(int id) {
  for (int r = 0; r < SCRIPT_COMMAND_ROWS - 1; ++r)
    if (script_commands[r].id == id) return r;
  return SCRIPT_UNKNOWN;
}

static void Append(std::string& line, const char* format, ...) {
  char part[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(part, sizeof part, format, args);
  va_end(args);
  if (n >= 0 && (size_t)n < sizeof part) {
    line += part;
  } else if (n >= 0) {
    std::string big((size_t)n + 1, '\0');
    vsnprintf(&big[0], big.size(), format, again);
    big.resize((size_t)n);
    line += big;
  }
  va_end(again);
}

// The generator values of the primitive rows, in the words the ADD command
// reads: single-precision products and quotients, integer halves toward zero.
static void PrimitiveValues(int row, std::string& line) {
  const ParamGen& g = PGActif;
  const float p1 = (float)g.dx, p2 = (float)g.dy, p3 = (float)g.dz, p4 = (float)g.p;
  const long long p0 = g.num;
  auto f = [&line](float v) { Append(line, " %3.3f", (double)v); };
  auto i = [&line](long long v) { Append(line, " %lld", v); };
  switch (row) {
    case 1:  // ADD CUBE
      f(p1), f(p2), f(p3);
      break;
    case 2:  // ADD CYLINDER
      f(p2), f(p1), i(2 * p0);
      break;
    case 3:  // ADD TUNNEL
      f(0.5f * p1), f(p2), f(p3), i(p0 / 2);
      break;
    case 4:  // ADD STAIRS1
      f(2.0f * p1), f(p2), f(p3), f(0.5f * p4), i(p0), f(-1.0f), f(0.0f);
      break;
    case 5:  // ADD STAIRS2
      f(2.0f * p1), f(p2), f(p3), f(0.5f * p4), i(p0), f(0.75f * p3), f(45.0f * (float)g.dq / (float)g.num);
      break;
    case 6:   // ADD SPHERE
    case 10:  // ADD SPHERETRI
    case 11:  // ADD ENVIRO
    case 12:  // ADD HALFPIPE
      f(p1), i(p0);
      break;
    case 7:  // ADD GRID
      f(p1 * (float)g.num), f(p3 * (float)g.num), i(p0);
      break;
    case 8:  // ADD PRISM
      f(p1), f(p2);
      break;
    case 9:  // ADD ARC
      f(p1), f(p1 / p4), i(p0);
      break;
    case 13:  // ADD CONE: the values Cone takes from the command, in the line's order
      f(p2), f(p1), i(p0);
      break;
    case 14:  // ADD TORUS
      f(p1), f(0.5f * p3), i(3 * p0 / 2);
      break;
    default:
      break;
  }
}

// " SPACE", " SPACE CTRL" or " SPACE RETURN" after each step word in the line,
// as the keys are held.
static void KeySuffixes(std::string& line) {
  static const char* const steps[] = {"TPOS", "TNEG", "RPOS", "RNEG", "SPOS", "SNEG"};
  const bool space = TabKeys[32] != 0, control = TabKeys[332] != 0, enter = TabKeys[13] != 0;
  for (const char* step : steps) {
    if (!str_match(line.c_str(), step)) continue;
    if (control && space && !enter) {
      line += " SPACE CTRL";
    } else if (!control && space) {
      const bool scale = str_match(line.c_str(), "SPOS") || str_match(line.c_str(), "SNEG");
      line += scale && enter ? " SPACE RETURN" : " SPACE";
    }
  }
}

// " SIDE" after a flip row unless the left Shift key is held: the flip keeps its
// box side in place, where the Shift form mirrors across the local origin.
static void FlipSuffix(int row, std::string& line) {
  const int kLeftShift = 329;
  if (row >= 0 && str_match(script_commands[row].keyword, "FLIP") && TabKeys[kLeftShift] != 1) line += " SIDE";
}

char* script_log(int type, const char* text) {
  std::string line;
  if (type >= 0 && type < SCRIPT_COMMAND_ROWS) {
    line = script_commands[type].keyword;
    PrimitiveValues(type, line);
    FlipSuffix(type, line);
  } else if (type == -1) {
    Append(line, "SELECTED %d", Scene.Focus);
  } else if (type == -2) {
    Append(line, "TOK %s", text ? text : "");
  } else {
    return nullptr;
  }
  KeySuffixes(line);
  SetMemoryOptim(64 - (int)line.size());
  char* s = GetMemoryStr((int)line.size() + 1);
  if (s) memcpy(s, line.c_str(), line.size() + 1);
  return s;
}
