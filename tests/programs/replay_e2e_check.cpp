// The edit log's replay end to end: each case of the table runs commands by
// number on a new scene holding one cube (on the new scene's texture 0), saves
// it, replays the edit log (40213) and saves again. The two files must be equal
// byte for byte, textures included, and the commands must have logged the
// case's lines, one per command. The table is cut into shards that run as tests
// of their own, side by side.
//   replay_e2e_check drive SHARD SHARDS PATH DIR
//   replay_e2e_check check SHARD SHARDS DIR LOG
//   replay_e2e_check dump FILE
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "shot_reader.h"  // Required for: ReadText()
#include "view_probes.h"  // Required for: Drive

namespace {

// One case: the drive steps after the new scene's cube, blank-separated (a
// number is a command, "down:KEY" and "up:KEY" hold and let go a key,
// "move:X,Y", "press:X,Y" and "release:X,Y" move the pointer and hold and let
// go its button in the view, "ok" answers the next command's dialog with its
// default button), and the edit-log lines they log, "|"-separated ("*" at the
// end of a line stands for any rest, "*N" for N such lines). Every command id
// of the menus whose
// line the interpreter reads has its row; the lines are those of the keyword
// tables, with the parameters the command used.
struct Case {
  const char* steps;
  const char* lines;
};

const Case kCases[] = {
    // The cube alone: the replay keeps the texture its faces use.
    {"", ""},
    // The Shift forms of the flips mirror across the local origin.
    {"down:ShiftLeft 246 up:ShiftLeft", "FLIP X"},
    {"down:ShiftLeft 248 up:ShiftLeft", "FLIP Z"},
    // Two objects: the second cube, then the commands of two objects.
    {"40069 40225", "ADD CUBE 4.000 4.000 4.000|ALIGNX"},
    {"40069 347", "ADD CUBE 4.000 4.000 4.000|ALIGNMX"},
    {"40069 40119", "ADD CUBE 4.000 4.000 4.000|MERGE"},
    // Turns, scalings, orientations and border fits without a keyword row log
    // the lines that replay them.
    {"16067", "ROT X 180"},
    {"40026", "ROT Y 180"},
    {"16068", "ROT Z 180"},
    {"16001", "SCALE MUL 3"},
    {"15113", "SCALE MUL 4"},
    {"15112", "SCALE MUL 10"},
    {"16000", "SCALE MUL 1.5"},
    {"16002", "SCALE MUL 0.333333343"},
    {"15114", "SCALE MUL 0.25"},
    {"40123", "SCALE MUL 0.100000001"},
    {"16363", "ORIENTATION VERTICAL"},
    {"16241", "ORIENTATION PLANE"},
    {"16064", "BORDER FIT"},
    {"16327", "BORDER SMOOTH"},
    {"16329", "BORDERING"},
    // The commands of the menus, one row each.
    {"230", "FACES SETREF"},
    {"246", "FLIP X SIDE"},
    {"247", "FLIP Y SIDE"},
    {"248", "FLIP Z SIDE"},
    {"250", "SMOOTHNORMALS"},
    {"254", "GETBANK 0"},
    {"258", "GETBANK 1"},
    {"259", "GETBANK 2"},
    {"260", "GETBANK 3"},
    {"261", "CONVERT TO ADDED"},
    {"263", "LINEARAPPROX"},
    {"265", "LINEARMESH"},
    {"266", "VERTICES SPLIT"},
    {"268", "VERTICES DUPLICATE"},
    {"285", "ADDTOSELECTED"},
    {"297", "REDUCE"},
    {"302", "DEGEN"},
    {"304", "OEF 7"},
    {"305", "REBUILD"},
    {"307", "REPLACE1"},
    {"308", "REPLACE2"},
    {"309", "REPLACE3"},
    {"310", "REPLACE4"},
    {"315", "OEF 15"},
    {"316", "OEF 50"},
    {"320", "DAYLIGHTVECTOR 0 0 0"},
    {"325", "CLOSECLOSE"},
    {"342", "ADD SPHERETRI 4.000 8"},
    {"347", "ALIGNMX"},
    {"348", "ALIGNMY"},
    {"349", "ALIGNMZ"},
    {"378", "CONVERT TO ADDED FIRST"},
    {"486", "BOUNDING CENTER"},
    {"516", "ALLWORLD"},
    {"557", "SETEMPTY"},
    {"558", "SETPLAIN"},
    {"559", "SETEXTERIOR"},
    {"592", "ADD TORUS 4.000 2.000 12"},
    {"593", "ADD HALFPIPE 4.000 8"},
    {"626", "ADD CONE 4.000 4.000 8"},
    {"628", "INVSELECTION"},
    {"639", "SELECTEXTERIOR"},
    {"640", "ALLINTERIOR"},
    {"661", "SCALE MUL 0.5"},
    {"704", "RTPATCH"},
    {"15000", "DOUBLE"},
    {"15110", "ADD ENVIRO 4.000 8"},
    {"15115", "MAPPER DORADOVE"},
    {"15500", "MAPPER XZ"},
    {"15501", "MAPPER YZ"},
    {"15502", "MAPPER XY"},
    {"15510", "MAPPER ROTATELEFT90"},
    {"15511", "MAPPER ROTATERIGHT90"},
    {"15520", "MAPPER INVERTX"},
    {"15521", "MAPPER INVERTY"},
    {"15550", "MAPPER SCALE2"},
    {"15551", "MAPPER SCALE4"},
    {"15552", "MAPPER SCALE8"},
    {"15553", "MAPPER SCALEDIV2"},
    {"15554", "MAPPER SCALEY2"},
    {"15555", "MAPPER SCALEYDIV2"},
    {"15556", "MAPPER INVERTLOCALX"},
    {"15557", "MAPPER INVERTLOCALY"},
    {"15560", "MAPPER CLOSE"},
    {"15561", "MAPPER ROTATELOCALLEFT90"},
    {"15562", "MAPPER ROTATELOCALRIGHT90"},
    {"15567", "MAPPER ROTATELOCALLEFT45"},
    {"15568", "MAPPER ROTATELOCALRIGHT45"},
    {"15585", "GROUND"},
    {"15586", "TOP"},
    {"15644", "MAPPER PLANAR RADIAL"},
    {"15645", "MAPPER CLOSE RADIAL"},
    {"15646", "MAPXINF05"},
    {"15647", "MAPXSUP05"},
    {"15648", "MAPYINF05"},
    {"15649", "MAPYSUP05"},
    {"15650", "COOXPOS"},
    {"15651", "COOYPOS"},
    {"15652", "COOZPOS"},
    {"15653", "COOXNEG"},
    {"15654", "COOYNEG"},
    {"15655", "COOZNEG"},
    {"15676", "NORMXPOS"},
    {"15677", "NORMXNEG"},
    {"15678", "NORMYPOS"},
    {"15679", "NORMYNEG"},
    {"15680", "NORMZPOS"},
    {"15681", "NORMZNEG"},
    {"15684", "MAPPER SCALEYDIV2ANDHALF"},
    {"15688", "RANDOMIZE"},
    {"15689", "RANDOMIZE2"},
    {"15690", "RANDOMIZE4"},
    {"15691", "RANDOMIZE05"},
    {"15692", "MAPPER CYLINDRICALORTHO"},
    {"15729", "REDUCE MORE"},
    {"15771", "MAPPER DORADOVE HEAVENLY"},
    {"15774", "SETTAGFULLALPHA"},
    {"15836", "REDUCE AGGRESSIVE"},
    {"16017", "BOUNDING CENTER HORIZONTAL"},
    {"16024", "APPLY ROTATION"},
    {"16045", "REDUCE EDGES MORE"},
    {"16093", "REDUCE EDGES"},
    {"16094", "NORMALIZE NEGATIVE"},
    {"16266", "FLIP X"},
    {"16267", "FLIP Y"},
    {"16268", "FLIP Z"},
    {"16270", "ALTER XYZ OBJECT"},
    {"16271", "ALTER XYZ DIV"},
    {"16272", "ALTER XYZ MUL"},
    {"16273", "ALTER Y OBJECT"},
    {"16274", "ALTER Y DIV"},
    {"16275", "ALTER Y MUL"},
    {"16276", "ALTER SCALE OBJECT"},
    {"16277", "ALTER SCALE DIV"},
    {"16278", "ALTER SCALE MUL"},
    {"16279", "ALTER SCALEY OBJECT"},
    {"16280", "ALTER SCALEY DIV"},
    {"16281", "ALTER SCALEY MUL"},
    {"16297", "LINEARIZE 9.99999975e-06 0.0399999991"},
    {"16298", "LINEARIZE 9.99999975e-06 0.0799999982"},
    {"16442", "MAPPER XZ"},
    {"40020", "ROT Y 90"},
    {"40022", "ROT Z 90"},
    {"40024", "ROT X 90"},
    {"40038", "SCALE MUL 2.0"},
    {"40069", "ADD CUBE 4.000 4.000 4.000"},
    {"40070", "ADD CYLINDER 4.000 4.000 16"},
    {"40071", "ADD TUNNEL 2.000 4.000 4.000 4"},
    {"40072", "ADD STAIRS1 8.000 4.000 4.000 4.000 8 -1.000 0.000"},
    {"40073", "ADD STAIRS2 8.000 4.000 4.000 4.000 8 3.000 11.250"},
    {"40074", "ADD SPHERE 4.000 8"},
    {"40085", "OPTIMIZE"},
    {"40088", "MAPPER ALL"},
    {"40089", "CENTERED"},
    {"40092", "ROT Y 45"},
    {"40093", "ROT Z 45"},
    {"40100", "ADD OBJ1"},
    {"40101", "ADD OBJ2"},
    {"40102", "ADD OBJ3"},
    {"40103", "ADD OBJ4"},
    {"40110", "DELETE"},
    {"40112", "ROT X 45"},
    {"40119", "MERGE"},
    {"40120", "TAGS RESET"},
    {"40124", "SCALE MUL 0.01"},
    {"40125", "SCALE MUL 100.0"},
    {"40126", "INVNORMALS"},
    {"40150", "APPLY"},
    {"40151", "TESSELATE"},
    {"40152", "FACES DEL"},
    {"40153", "LINEAR"},
    {"40156", "REFLECTION RESET"},
    {"40157", "MAPPER AUTOMATIC"},
    {"40165", "DUPLICATE"},
    {"40168", "SCALE MUL 0.75"},
    {"40170", "ADD PRISM 4.000 4.000"},
    {"40184", "SET POS1"},
    {"40185", "SET POS2"},
    {"40186", "SET POS3"},
    {"40187", "SET POS4"},
    {"40189", "GET POS1"},
    {"40190", "GET POS2"},
    {"40191", "GET POS3"},
    {"40192", "GET POS4"},
    {"40195", "ROT X -90"},
    {"40196", "ROT Y -90"},
    {"40197", "ROT Z -90"},
    {"40198", "ROT X -45"},
    {"40199", "ROT Y -45"},
    {"40200", "ROT Z -45"},
    {"40203", "ADD GRID 32.000 32.000 8"},
    {"40208", "VERTICES MERGE SINGLE"},
    {"40212", "ADD ARC 4.000 0.500 8"},
    {"40215", "CREATETAG 0 0 0"},
    {"40216", "MAPPER SPHERICAL"},
    {"40217", "MAPPER PLANAR"},
    {"40220", "MAPPER CYLINDRICAL"},
    {"40221", "MAPPER BOUND"},
    {"40225", "ALIGNX"},
    {"40226", "ALIGNY"},
    {"40227", "ALIGNZ"},
    {"40228", "DAYLIGHTVECTOR -0.69351995 0.195090339 -0.69351995"},
    {"46004", "SETENVMAPPING"},
    {"46005", "SETNONENVMAPPING"},
    {"46006", "SETMESH"},
    {"46007", "SETBOX"},
    {"46008", "SETFULLMESH"},
    {"46009", "SETSPHERE"},
    {"46011", "TESSELATECOOMAP"},
    {"46020", "SETCASTSHADOW"},
    {"46021", "SETDONOTCASTSHADOW"},
    {"46103", "ALIGNGROUND"},
    {"57000", "ALPHATESS"},
    {"57001", "ALPHATESSHIGH"},
    {"57011", "NURBS"},
    {"57013", "NURBSLOW"},
    {"57019", "SETGLASS"},
    {"57211", "SETTAGALPHA"},
    {"57214", "MAPPER BOUND ORTHO"},
    {"57216", "SETNONGLASS"},
    {"57220", "SETTAG15 *"},
    {"57221", "SETTAG110 *"},
    {"57276", "SETTAGNORMALRADIUS"},
    {"57286", "NORMALIZE"},
    // Two cubes apart, both selected: the group turns and scalings log the
    // placement of each member, the selection taken again around them.
    {"40069 40045 40045 516 40020",
     "ADD CUBE 4.000 4.000 4.000|TPOSX|TPOSX|ALLWORLD|TOGGLE SELECTION|SELECTED 0|MOVETO *|EULERS *|SELECTED 1|"
     "MOVETO *|EULERS *|TOGGLE SELECTION|WOS 0|WOS 1|SELECTED 0|SELECTED 1"},
    {"40069 40045 40045 516 16068",
     "ADD CUBE 4.000 4.000 4.000|TPOSX|TPOSX|ALLWORLD|TOGGLE SELECTION|SELECTED 0|MOVETO *|EULERS *|SELECTED 1|"
     "MOVETO *|EULERS *|TOGGLE SELECTION|WOS 0|WOS 1|SELECTED 0|SELECTED 1"},
    {"40069 40045 40045 516 40038",
     "ADD CUBE 4.000 4.000 4.000|TPOSX|TPOSX|ALLWORLD|SELECTED 0|SCALE MUL 2|SELECTED 1|SCALE MUL 2|"
     "TOGGLE SELECTION|SELECTED 0|MOVETO *|EULERS *|SELECTED 1|MOVETO *|EULERS *|TOGGLE SELECTION|WOS 0|WOS 1|"
     "SELECTED 0|SELECTED 1"},
    {"40069 40045 40045 516 16002",
     "ADD CUBE 4.000 4.000 4.000|TPOSX|TPOSX|ALLWORLD|SELECTED 0|SCALE MUL 0.333333343|SELECTED 1|"
     "SCALE MUL 0.333333343|TOGGLE SELECTION|SELECTED 0|MOVETO *|EULERS *|SELECTED 1|MOVETO *|EULERS *|"
     "TOGGLE SELECTION|WOS 0|WOS 1|SELECTED 0|SELECTED 1"},
    // With Shift the members keep their positions.
    {"40069 40045 40045 516 down:ShiftLeft 40038 up:ShiftLeft",
     "ADD CUBE 4.000 4.000 4.000|TPOSX|TPOSX|ALLWORLD|SELECTED 0|SCALE MUL 2|SELECTED 1|SCALE MUL 2|SELECTED 0|"
     "SELECTED 1"},
    // The free turn logs where the pointer left the cube (the click that ends
    // it makes the current object the previous one, which the next cube
    // replaces).
    {"292 move:600,450 press:600,450 release:600,450 40069", "MOVETO *|EULERS *|ADD CUBE 4.000 4.000 4.000"},
    // The commands whose operation has a line of its own.
    {"15861", "TESSELATE|TESSELATE"},
    {"16205", "INSIDE REPLICATE ORIENTED"},
    {"16210", "INSIDE REPLICATE"},
    {"down:ShiftLeft 16261 up:ShiftLeft", "COMPLETE X"},
    {"down:ShiftLeft 16262 up:ShiftLeft", "COMPLETE Y"},
    {"down:ShiftLeft 16263 up:ShiftLeft", "COMPLETE Z"},
    {"519", "BEVEL"},
    // The commands whose line comes with their dialog's OK, the dialog's
    // fields as it opens with them (a bank filled first from the cube where
    // the command takes one).
    {"ok 289", "MAPPERFULLSCENESCALING 1.000"},
    {"ok 441", "TEXTURE 0"},
    {"254 ok 534", "GETBANK 0|BACKUPSHAPE|RESETSHAPE|SHAPE *37|SHAPED 0 50 0|RESTORESHAPE"},
    {"258 ok 535", "GETBANK 1|BACKUPSHAPE|RESETSHAPE|SHAPE *37|SHAPED 1 50 0|RESTORESHAPE"},
    {"259 ok 536", "GETBANK 2|BACKUPSHAPE|RESETSHAPE|SHAPE *37|SHAPED 2 50 0|RESTORESHAPE"},
    {"260 ok 537", "GETBANK 3|BACKUPSHAPE|RESETSHAPE|SHAPE *37|SHAPED 3 50 0|RESTORESHAPE"},
    {"ok 543", "FACES SETREFLECT 0 100"},
    {"ok 647", "AMBIENTINTERIOR *"},
    {"ok 668", "SCENEDISPLACE 0.000 0.000 0.000 TAG 0 0"},
    {"254 ok 680", "GETBANK 0|GRID XYZ 4 4 4 PC 50 0"},
    {"258 ok 681", "GETBANK 1|GRID XYZ 4 4 4 PC 50 1"},
    {"259 ok 682", "GETBANK 2|GRID XYZ 4 4 4 PC 50 2"},
    {"260 ok 683", "GETBANK 3|GRID XYZ 4 4 4 PC 50 3"},
    {"254 ok 15616", "GETBANK 0|VERTICALSINGLEIMPOSTORSNOUNDER BANK 0 100 100 100 1 0"},
    {"258 ok 15617", "GETBANK 1|VERTICALSINGLEIMPOSTORSNOUNDER BANK 1 100 100 100 1 0"},
    {"259 ok 15618", "GETBANK 2|VERTICALSINGLEIMPOSTORSNOUNDER BANK 2 100 100 100 1 0"},
    {"260 ok 15619", "GETBANK 3|VERTICALSINGLEIMPOSTORSNOUNDER BANK 3 100 100 100 1 0"},
    {"ok 16343", "GRID XYZ 4 4 4 PC 50 -1"},
    {"ok 16344", "BACKUPSHAPE|RESETSHAPE|SHAPE *37|SHAPED -1 50 0|RESTORESHAPE"},
    {"ok 16346", "FRACTAL 3 10 66 0 0 -1"},
    {"ok 16347", "POPULATED 66 8 10 0 -1"},
    {"ok 40055", "SETEMPTY|SMOOTHING 1"},
    {"ok 40116", "TEXTURE 0"},
    {"ok 40117", "FACES TEXTURE 0"},
    {"ok 40155", "FACES SETREFLECT 0 100"},
    {"ok 40171", "AMBIENT *"},
    {"ok 40178", "LIGHTCOLOR *"},
    {"ok 40183", "FACES TEXTURE GROUND 0"},
    {"ok 40206", "ADD VEGETAL 3 100 50 5 70 150 12 50 60 50 3 0 0 0 0 0 0 0 0 0 0 0"},
    {"ok 40207", "DAYLIGHT *"},
    {"ok 40210", "TESSELATEROUND -0.500"},
    {"ok 46010", "TESSELATELENGTH 1.000"},
    {"ok 46012", "FACES SETTEXREF 0"},
    {"ok 46015", "FACES SETTAGTEX 0"},
    {"254 ok 57101", "GETBANK 0|POPULATED 66 8 10 0 0"},
    {"258 ok 57102", "GETBANK 1|POPULATED 66 8 10 0 1"},
    {"259 ok 57103", "GETBANK 2|POPULATED 66 8 10 0 2"},
    {"260 ok 57104", "GETBANK 3|POPULATED 66 8 10 0 3"},
    {"ok 57130", "TESSELATEBUMP 2 100 0"},
    {"ok 57132", "BACKUPSHAPE|RESETSHAPE|SHAPE *37|WARP Y|RESTORESHAPE"},
    {"ok 57133", "PLUME *"},
    {"ok 57150", "IMPOSTORS 0 100 100 100 3 1 1 0"},
    {"254 ok 57161", "GETBANK 0|IMPOSTORSNOUNDER BANK 0 100 100 100 3 0"},
    {"258 ok 57162", "GETBANK 1|IMPOSTORSNOUNDER BANK 1 100 100 100 3 0"},
    {"259 ok 57163", "GETBANK 2|IMPOSTORSNOUNDER BANK 2 100 100 100 3 0"},
    {"260 ok 57164", "GETBANK 3|IMPOSTORSNOUNDER BANK 3 100 100 100 3 0"},
};

const int kCaseCount = (int)(sizeof kCases / sizeof kCases[0]);
const char kCube[] = "ADD CUBE 4.000 4.000 4.000";

std::vector<std::string> Split(const char* text, char separator) {
  std::vector<std::string> out;
  std::string word;
  for (const char* c = text; *c; c++) {
    if (*c != separator) {
      word += *c;
      continue;
    }
    if (!word.empty()) out.push_back(word);
    word.clear();
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// "press:600,450" as the drive line takes it: "press 600 450".
std::string Spaced(std::string step) {
  for (char& c : step)
    if (c == ',' || c == ':') c = ' ';
  return step;
}

bool InShard(int k, int shard, int shards) { return k % shards == shard; }

std::string Saved(const std::string& dir, const char* which, int k) {
  return dir + "/" + which + std::to_string(k) + ".qel";
}

// ---- Scene files as text, to say where two saves part ----

void Line(std::string* t, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string* t, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *t += line;
  *t += '\n';
}

unsigned Sum(const unsigned char* p, size_t n) {
  unsigned h = 2166136261u;
  for (size_t i = 0; p && i < n; i++) h = (h ^ p[i]) * 16777619u;
  return h;
}

void Object(std::string* t, const char* table, int i, const CObject3D* o) {
  Line(t, "%s %d \"%s\" status %d layer %d at %.4f %.4f %.4f rot %.4f %.4f %.4f st2 %d env %d", table, i, o->Name,
       o->Status, o->Layer, o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z, o->Status2, o->Env);
  Line(t, " %d vertices %d faces %d keys", o->nVertices, o->nFaces, o->nKeys);
  for (int v = 0; v < o->nVertices; v++) {
    const CVertex& x = o->Vertices[v];
    Line(t, " v%d %.4f %.4f %.4f n %.3f %.3f %.3f m %.4f %.4f", v, x.Stok.x, x.Stok.y, x.Stok.z, x.Norm.x, x.Norm.y,
         x.Norm.z, x.Map.x, x.Map.y);
  }
  for (int f = 0; f < o->nFaces; f++) {
    const CFace& x = o->Faces[f];
    Line(t, " f%d %d %d %d t %d %d l %d ref %d tag %d %d", f, x.v0, x.v1, x.v2, x.nT, x.nT2, x.nL, x.ref, x.tag,
         x.tag2);
  }
}

std::string Dump(const std::string& path) {
  std::string t;
  QEL* q = new QEL;
  q->Load(path.c_str());
  if (q->LoadFailed) {
    Line(&t, "not loaded");
  } else {
    Line(&t, "%d world, %d added, %d lights, focus %d", q->nbWorld, q->nbAdded, q->nbLights, q->Focus);
    for (int i = 0; i < q->nbWorld; i++)
      if (q->World[i]) Object(&t, "world", i, q->World[i]);
    for (int i = 0; i < q->nbAdded; i++)
      if (q->Added[i]) Object(&t, "added", i, q->Added[i]);
    for (int s = 0; s < SCENE_SLOTS; s++) {
      const TextureSlot& x = q->Textures[s];
      if (x.Present)
        Line(&t, "texture %d %dx%d sum %08x", s, x.Width, x.Height,
             Sum(x.Pixels, x.Pixels ? (size_t)x.Width * x.Height * 4 : 0));
    }
  }
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return t;
}


// ---- The drive file ----

bool WriteDrive(int shard, int shards, const char* path, const std::string& dir) {
  Drive d;
  d.frame = 2;
  for (int k = 0; k < kCaseCount; k++) {
    if (!InShard(k, shard, shards)) continue;
    d.At("act 42");
    d.At("command 40069");
    bool answered = false;  // the dialog's work takes a pass or two more
    for (const std::string& step : Split(kCases[k].steps, ' ')) {
      if (!step.compare(0, 5, "down:"))
        d.At("down " + step.substr(5));
      else if (!step.compare(0, 3, "up:"))
        d.At("up " + step.substr(3));
      else if (step.find(':') != std::string::npos)
        d.At(Spaced(step));
      else if (step == "ok")
        d.Same("answer ok"), answered = true;
      else
        d.At("command " + step, answered ? 4 : 2), answered = false;
    }
    d.At("act 46 " + Saved(dir, "edited", k));
    d.At("command 40213");
    d.At("act 46 " + Saved(dir, "replayed", k), 2);
  }
  d.At("close");
  return d.Write(path);
}

// ---- The check ----

int failures = 0;

void Fail(const std::string& what) {
  fprintf(stderr, "replay end to end: %s\n", what.c_str());
  failures++;
}

// The first line where the text forms of two files part.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = Split(Dump(a).c_str(), '\n'), y = Split(Dump(b).c_str(), '\n');
  for (size_t i = 0; i < x.size() || i < y.size(); i++) {
    const std::string p = i < x.size() ? x[i] : "(end)", q = i < y.size() ? y[i] : "(end)";
    if (p != q) return "edited: " + p + "\n  replayed: " + q;
  }
  return "their objects and textures agree";
}

void CheckCase(int k, const std::string& dir) {
  const std::string edited = Saved(dir, "edited", k), replayed = Saved(dir, "replayed", k);
  const std::string name = std::string("case ") + std::to_string(k) + " (\"" + kCases[k].steps + "\")";
  const std::string x = ReadText(edited), y = ReadText(replayed);
  if (x.empty() || y.empty()) {
    Fail(name + ": a save is missing");
    return;
  }
  if (x == y) return;
  size_t at = 0;
  while (at < x.size() && at < y.size() && x[at] == y[at]) at++;
  Fail(name + ": the replay saves another file (sizes " + std::to_string(x.size()) + " and " +
       std::to_string(y.size()) + ", first at byte " + std::to_string(at) + ")\n  " + FirstDifference(edited, replayed));
}

// The edit-log lines of the run, in order, against the cases': the cube's,
// then the case's own, for each case of the shard.
void CheckLines(int shard, int shards, const std::string& log) {
  std::vector<std::string> got;
  for (const std::string& line : Split(log.c_str(), '\n'))
    if (!line.compare(0, 8, "editlog ")) {
      got.push_back(line.substr(8));
    } else if (!line.compare(0, 16, "editlog-removed ")) {
      // A line taken out of the log again: its latest copy.
      for (size_t k = got.size(); k-- > 0;)
        if (got[k] == line.substr(16)) {
          got.erase(got.begin() + (long)k);
          break;
        }
    }
  size_t at = 0;
  for (int k = 0; k < kCaseCount; k++) {
    if (!InShard(k, shard, shards)) continue;
    std::vector<std::string> want{kCube};
    for (const std::string& line : Split(kCases[k].lines, '|')) {
      const size_t star = line.rfind('*');
      const int times = star != std::string::npos && star + 1 < line.size() ? atoi(line.c_str() + star + 1) : 1;
      want.insert(want.end(), times > 0 ? times : 1, times > 1 ? line.substr(0, star + 1) : line);
    }
    for (const std::string& line : want) {
      const std::string seen = at < got.size() ? got[at] : "(none)";
      // A line ending in "*" takes any rest: the random table's position.
      const bool any = !line.empty() && line.back() == '*';
      if (any ? seen.compare(0, line.size() - 1, line, 0, line.size() - 1) != 0 : seen != line) {
        Fail(std::string("case ") + std::to_string(k) + " (\"" + kCases[k].steps + "\") logged \"" + seen +
             "\" where \"" + line + "\" was due");
        return;
      }
      at++;
    }
  }
  if (at < got.size()) Fail("the run logged more lines than its cases, first \"" + got[at] + "\"");
}

int Check(int shard, int shards, const std::string& dir, const char* logPath) {
  int cases = 0;
  for (int k = 0; k < kCaseCount; k++)
    if (InShard(k, shard, shards)) CheckCase(k, dir), cases++;
  const std::string log = ReadText(logPath);
  if (log.empty()) Fail(std::string("no log ") + logPath);
  CheckLines(shard, shards, log);
  if (failures) fprintf(stderr, "replay end to end: %d failures in %d cases\n", failures, cases);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "dump")) {
    fputs(Dump(argv[2]).c_str(), stdout);
    return 0;
  }
  const int shard = argc >= 4 ? atoi(argv[2]) : -1, shards = argc >= 4 ? atoi(argv[3]) : 0;
  const bool shardOk = shards > 0 && shard >= 0 && shard < shards;
  if (argc == 6 && shardOk && !strcmp(argv[1], "drive")) return WriteDrive(shard, shards, argv[4], argv[5]) ? 0 : 1;
  if (argc == 6 && shardOk && !strcmp(argv[1], "check")) return Check(shard, shards, argv[4], argv[5]);
  fprintf(stderr,
          "usage: replay_e2e_check drive SHARD SHARDS PATH DIR | check SHARD SHARDS DIR LOG | dump FILE\n");
  return 2;
}
