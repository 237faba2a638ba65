// The script API table: its entry data (layout, counts, signatures, names), the
// globals of the built-in variables, a full table bound to the stand-ins of
// pending built-ins, the dump and its reading back, and the script editor's
// colouring of API names through the names-only copy, and a program prepared
// against the full table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/text/edit.h"
#include "foundation/globals.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registry.h"
#include "script/registrystubs.h"
#include "script/registryvars.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "temp_dir.h"

namespace {

// The entry files as rows a test can walk.
struct FnRow {
  int entry;
  char slot;
  const char* signature;
  const char* function;
  const char* state;
  const char* area;
};
const FnRow kFns[] = {
#define REG_FN(entry, slot, signature, function, state, area) {entry, #slot[0], signature, #function, #state, #area},
#include "script/registry_functions.def"
#undef REG_FN
};
struct VarRow {
  int entry;
  const char* kind;
  const char* name;
  const char* global;
  const char* owner;
};
const VarRow kVars[] = {
#define REG_VAR(entry, kind, name, global, initial, owner) {entry, #kind, name, #global, #owner},
#include "script/registry_variables.def"
#undef REG_VAR
};
const int kNFns = int(sizeof kFns / sizeof kFns[0]);
const int kNVars = int(sizeof kVars / sizeof kVars[0]);

std::string NameOf(const char* signature) {
  char name[256];
  RegistryScriptName(signature, name, sizeof name);
  return name;
}
std::string ParamsOf(const char* signature) {
  const char* open = strchr(signature, '(');
  const char* close = strrchr(signature, ')');
  return std::string(open + 1, close);
}

}  // namespace

// A full table as the editor program assembles it, with stand-ins for the
// globals that other libraries own.
namespace fulltable {
float LEVELEDIT_TIME_DT = 1.0f;
struct {
  int key, speed, nbFrames;
} Anim;
struct {
  int GlowLevel;
} Scene;
int PARAMETER_1, PARAMETER_2, PARAMETER_3, PARAMETER_4;
// Stand-ins for the built-ins of areas that landed (BUILT lines), one per
// entry, since two lines may bind one function: this table checks the layout;
// their own tests check the functions.
#define REG_STANDIN_PENDING_I(entry)
#define REG_STANDIN_PENDING_F(entry)
#define REG_STANDIN_PENDING_P(entry)
#define REG_STANDIN_BUILT_I(entry) int StandIn##entry(Variable*) { return 0; }
#define REG_STANDIN_BUILT_F(entry) float StandIn##entry(Variable*) { return 0; }
#define REG_STANDIN_BUILT_P(entry) int StandIn##entry(Variable*, Program*) { return 0; }
#define REG_FN(entry, slot, signature, function, state, area) REG_STANDIN_##state##_##slot(entry)
#include "script/registry_functions.def"
#undef REG_FN
#undef REG_FULL_BIND_BUILT
#define REG_FULL_BIND_BUILT(entry, function) StandIn##entry
const TranslationVars Translate[REGISTRY_SIZE] = {
    REG_FULL_ZERO
#define REG_VAR REG_FULL_VAR
#include "script/registry_variables.def"
#undef REG_VAR
    REG_FULL_END
#define REG_FN REG_FULL_FN
#include "script/registry_functions.def"
#include "tests/support/temp_dir.h"
#undef REG_FN
    REG_FULL_END
};
}  // namespace fulltable

TEST(RegistryData, LayoutOfTheNamesOnlyTable) {
  ASSERT_EQ(kNVars, REGISTRY_VARIABLES);
  ASSERT_EQ(kNFns, REGISTRY_FUNCTIONS);
  const TranslationVars* t = TranslateNames;
  EXPECT_EQ(t[0].kind, TR_INT_CONSTANT);
  EXPECT_STREQ(t[0].text, "");
  for (int i = 0; i < REGISTRY_SIZE; i++) {
    const bool end = i == REGISTRY_FIRST_END || i == REGISTRY_LAST_END;
    EXPECT_EQ(t[i].kind == TR_END, end) << i;
    if (end) {
      EXPECT_EQ(t[i].text, nullptr) << i;
    }
    EXPECT_TRUE(!t[i].int_ptr && !t[i].float_ptr && !t[i].int_function && !t[i].float_function &&
                !t[i].program_function)
        << i;
  }
  // Rows in table order, entry numbers without gaps.
  for (int i = 0; i < kNVars; i++) {
    const TranslationVars& e = t[1 + i];
    EXPECT_EQ(kVars[i].entry, 1 + i);
    EXPECT_EQ(e.kind, strcmp(kVars[i].kind, "INT") ? TR_FLOAT_CONSTANT : TR_INT_CONSTANT) << kVars[i].name;
    EXPECT_STREQ(e.text, kVars[i].name);
  }
  for (int i = 0; i < kNFns; i++) {
    EXPECT_EQ(kFns[i].entry, REGISTRY_FIRST_FUNCTION + i);
    EXPECT_EQ(t[kFns[i].entry].kind, TR_FUNCTION);
    EXPECT_STREQ(t[kFns[i].entry].text, kFns[i].signature);
  }
  struct Known {
    int entry;
    const char* signature;
    char slot;
  };
  const Known known[] = {
      {199, "int resetTIMEDT()", 'I'},
      {513, "float near()", 'F'},
      {851, "int bubbleSort(char * _tab_n,char * _tab_z,int nb)", 'P'},
      {1399, "int waitMS(int ms)", 'I'},
      {1576, "float distanceToAdded(int add,vector v)", 'F'},
      {2728, "float distanceToAdded(int wo,float x,float y,float z)", 'F'},
      {2916, "int quaternionNormalize(...)", 'I'},
      {3028, "int AstarPopBank(int bank)", 'I'},
  };
  for (const Known& k : known) {
    const FnRow& r = kFns[k.entry - REGISTRY_FIRST_FUNCTION];
    EXPECT_STREQ(t[k.entry].text, k.signature);
    EXPECT_EQ(r.slot, k.slot) << k.entry;
  }
  // The two distanceToAdded: the earlier takes two arguments, the later four.
  EXPECT_EQ(NameOf(t[1576].text), NameOf(t[2728].text));
}

TEST(RegistryData, SlotCountsPerArea) {
  struct Area {
    const char* what;
    std::set<std::string> areas;
    int lo, hi;
    int i, f, p;
  };
  const Area areas[] = {
      {"objects and modelling", {"MESHES", "FORMULA"}, 199, 3028, 430, 62, 1},
      {"world, below 1200", {"WORLD"}, 199, 1199, 475, 16, 0},
      {"world, from 1200", {"WORLD"}, 1200, 3028, 497, 36, 0},
      {"collision and physics", {"PHYSICS"}, 199, 3028, 459, 75, 0},
      {"scenes, files and data", {"DATA"}, 199, 3028, 374, 11, 26},
      {"interface and media", {"MEDIA", "TOOLKIT"}, 199, 3028, 306, 4, 8},
      {"networking", {"NETWORK"}, 199, 3028, 20, 1, 29},
      {"whole table", {"MESHES", "FORMULA", "WORLD", "PHYSICS", "DATA", "MEDIA", "TOOLKIT", "NETWORK"}, 199, 3028,
       2561, 205, 64},
  };
  for (const Area& a : areas) {
    int n[3] = {0, 0, 0};
    for (const FnRow& r : kFns)
      if (a.areas.count(r.area) && r.entry >= a.lo && r.entry <= a.hi) n[r.slot == 'I' ? 0 : r.slot == 'F' ? 1 : 2]++;
    EXPECT_EQ(n[0], a.i) << a.what;
    EXPECT_EQ(n[1], a.f) << a.what;
    EXPECT_EQ(n[2], a.p) << a.what;
  }
}

TEST(RegistryData, SignaturesNamesAndTexts) {
  int empty = 0, variadic = 0, most = 0, at_most = 0, repeats = 0;
  size_t longest_name = 0, longest_signature = 0;
  std::set<std::string> names, functions;
  std::vector<int> repeated;
  for (const FnRow& r : kFns) {
    const std::string sig = r.signature;
    EXPECT_EQ(sig.substr(0, sig.find(' ')), r.slot == 'F' ? "float" : "int") << r.entry;
    EXPECT_EQ(sig.find_first_of("\"\\"), std::string::npos) << r.entry;
    const std::string name = NameOf(r.signature);
    ASSERT_FALSE(name.empty()) << r.entry;
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos);
    EXPECT_EQ(sig.find(name + "("), sig.find('(') - name.size()) << r.entry;
    longest_name = std::max(longest_name, name.size());
    longest_signature = std::max(longest_signature, sig.size());
    const std::string params = ParamsOf(r.signature);
    if (params.empty()) empty++;
    else if (params == "...") variadic++;
    else {
      const int n = 1 + int(std::count(params.begin(), params.end(), ','));
      if (n > most) most = n, at_most = 0;
      if (n == most) at_most++;
    }
    if (!names.insert(name).second) repeats++, repeated.push_back(r.entry);
    functions.insert(r.function);
  }
  EXPECT_EQ(empty, 381);
  EXPECT_EQ(variadic, 29);
  EXPECT_EQ(most, MAX_PARAMETERS);
  EXPECT_EQ(at_most, 3);
  EXPECT_EQ(longest_name, 44u);
  EXPECT_EQ(longest_signature, 162u);
  EXPECT_LT(longest_signature, 511u);  // the front end works on 512-byte copies
  EXPECT_EQ(repeats, 16);
  for (int entry : {355, 1351, 1356, 2113, 2114, 2272, 2728})
    EXPECT_NE(std::find(repeated.begin(), repeated.end(), entry), repeated.end()) << entry;
  EXPECT_EQ(functions.size(), 2732u);  // the lower-case quadBlendZNoMapNoTex binds its own
  for (const VarRow& v : kVars) EXPECT_EQ(std::string(v.name).find_first_of("\"\\"), std::string::npos);
}

TEST(RegistryData, EverySignatureThroughTheParameterReader) {
  int checked = 0;
  for (const FnRow& r : kFns) {
    const std::string params = ParamsOf(r.signature);
    if (params.empty() || params == "...") continue;
    Fonction fn;
    ASSERT_TRUE(TraitementDefinitionDeParametres(&fn, params.c_str())) << r.entry << " " << r.signature;
    EXPECT_EQ(fn.nparams, 1 + int(std::count(params.begin(), params.end(), ','))) << r.entry;
    // The declaration's last word is the parameter's name.
    const std::string last = params.substr(params.find_last_of(" *") + 1);
    EXPECT_STREQ(fn.params[fn.nparams - 1].name, last.c_str()) << r.entry;
    fn.Release();
    checked++;
  }
  EXPECT_EQ(checked, REGISTRY_FUNCTIONS - 381 - 29);
}

TEST(RegistryVariables, LookupsStartingValuesAndSharedGlobals) {
  const TranslationVars* t = fulltable::Translate;
  auto first = [&](const char* name) {
    for (int i = 0; t[i].kind != TR_END; i++)
      if (!strcmp(t[i].text, name)) return i;
    return -1;
  };
  EXPECT_EQ(first("ALWAYS"), 11);
  EXPECT_STREQ(t[24].text, "ALWAYS");
  EXPECT_EQ(first(""), 0);  // entry 0 matches no identifier
  uint32_t bits;
  memcpy(&bits, t[first("PI")].float_ptr, 4);
  EXPECT_EQ(bits, 0x40490FDAu);
  EXPECT_EQ(t[first("LEVELORTHO")].int_ptr, &NITER_ENVPHYSIC);
  EXPECT_EQ(t[first("TIME_DT")].float_ptr, &fulltable::LEVELEDIT_TIME_DT);
  EXPECT_EQ(t[first("KEY")].int_ptr, &fulltable::Anim.key);
  EXPECT_EQ(t[first("NBFRAMES")].int_ptr, &fulltable::Anim.nbFrames);
  EXPECT_EQ(t[first("GLOW")].int_ptr, &fulltable::Scene.GlowLevel);
  struct IntCase {
    const char* name;
    int value;
  };
  const IntCase ints[] = {{"LEVELORTHO", 1}, {"BASIC", -1},        {"WATERBUMP", 2}, {"MULTIPLE", 2},
                          {"LESS", 256},     {"ALWAYS", 258},      {"ESCAPE", 32},   {"MODULE", -666},
                          {"KEY_START", -100}, {"SECONDARY21", 50058}, {"ALTGR", 33}, {"POSITION", 17}};
  for (const IntCase& c : ints) EXPECT_EQ(*t[first(c.name)].int_ptr, c.value) << c.name;
  EXPECT_EQ(*t[24].int_ptr, 258);
  EXPECT_NE(t[24].int_ptr, t[11].int_ptr);
  EXPECT_EQ(*t[first("TEST_UP")].float_ptr, 1.0f);
  EXPECT_EQ(*t[first("TEST_DOWN")].float_ptr, 100.0f);
  // One address each for NURB/FXYZ and MULTIPLE/WATERBUMP; every other global its own.
  EXPECT_EQ(t[first("NURB")].float_ptr, t[first("FXYZ")].float_ptr);
  EXPECT_EQ(t[first("MULTIPLE")].int_ptr, t[first("WATERBUMP")].int_ptr);
  std::set<const void*> addresses;
  int ints_n = 0, floats_n = 0;
  for (int i = 1; i <= REGISTRY_VARIABLES; i++) {
    addresses.insert(t[i].int_ptr ? (const void*)t[i].int_ptr : (const void*)t[i].float_ptr);
    (t[i].kind == TR_INT_CONSTANT ? ints_n : floats_n)++;
  }
  EXPECT_EQ(addresses.size(), size_t(REGISTRY_VARIABLES - 2));
  EXPECT_EQ(ints_n, 188);
  EXPECT_EQ(floats_n, 9);
  // A write through the table changes the global for every reader.
  *t[first("LESS")].int_ptr = 7;
  EXPECT_EQ(iLESS, 7);
  iLESS = 256;
  *t[first("FXYZ")].float_ptr = 2.5f;
  EXPECT_EQ(VAR_F, 2.5f);
  VAR_F = 0.0f;
}

TEST(RegistryFullTable, OneFieldPerEntryInTheSlotOfTheData) {
  const TranslationVars* t = fulltable::Translate;
  for (int i = 0; i < REGISTRY_SIZE; i++) {
    EXPECT_EQ(t[i].kind, TranslateNames[i].kind) << i;
    EXPECT_EQ(t[i].text ? std::string(t[i].text) : "(null)",
              TranslateNames[i].text ? std::string(TranslateNames[i].text) : "(null)")
        << i;
    const int pointers = (t[i].int_ptr != nullptr) + (t[i].float_ptr != nullptr);
    const int fns = (t[i].int_function != nullptr) + (t[i].float_function != nullptr) + (t[i].program_function != nullptr);
    if (i == 0 || t[i].kind == TR_END) {
      EXPECT_EQ(pointers + fns, 0) << i;
    } else if (t[i].kind == TR_FUNCTION) {
      EXPECT_EQ(pointers, 0) << i;
      ASSERT_EQ(fns, 1) << i;
      const char slot = kFns[i - REGISTRY_FIRST_FUNCTION].slot;
      EXPECT_TRUE(slot == 'I' ? t[i].int_function != nullptr
                              : slot == 'F' ? t[i].float_function != nullptr : t[i].program_function != nullptr)
          << i;
    } else {
      EXPECT_EQ(fns, 0) << i;
      EXPECT_EQ(pointers, 1) << i;
      EXPECT_EQ(t[i].kind == TR_INT_CONSTANT, t[i].int_ptr != nullptr) << i;
    }
  }
}

TEST(RegistryFullTable, PendingBuiltinsFailUnderTheirScriptName) {
  const TranslationVars* t = fulltable::Translate;
  Variable args[MAX_PARAMETERS];
  auto call = [&](int entry) -> float {
    const TranslationVars& e = t[entry];
    if (e.int_function) return float(e.int_function(args));
    if (e.float_function) return e.float_function(args);
    return float(e.program_function(args, nullptr));
  };
  // The stand-in's failure: -1 under the built-in's script name.
  for (const char* name : {"freeVideo", "goldSynchroOsc", "getGFLOPS"}) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    EXPECT_EQ(RegistryPendingFailure(name), -1) << name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Function not available.") << name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, name) << name;
  }
  // A pending error is kept: the second failure changes neither text.
  SCRIPT_RUNTIME_ERROR = "Faces index error.";
  SCRIPT_RUNTIME_ERROR_FN = "earlier";
  EXPECT_EQ(RegistryPendingFailure("getGFLOPS"), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Faces index error.");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "earlier");
  // Every pending entry: -1 under its own name, never success.
  for (const FnRow& r : kFns) {
    if (strcmp(r.state, "PENDING")) continue;
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    EXPECT_EQ(call(r.entry), -1.0f) << r.entry;
    ASSERT_NE(SCRIPT_RUNTIME_ERROR_FN, nullptr) << r.entry;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN, NameOf(r.signature)) << r.entry;
  }
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

namespace {

struct ParentDir {
  std::string saved = parentdir;
  void Set(const std::string& p) { snprintf(parentdir, sizeof parentdir, "%s", p.c_str()); }
  ~ParentDir() { Set(saved); }
};

}  // namespace

TEST(RegistryDump, ParsesBackToTheNamesOnlyTable) {
  TempDir dir;
  ParentDir pd;
  pd.Set(dir.path);
  ASSERT_EQ(LOGSCRIPTANIM("translate.c"), 1);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"translate.c"});  // no temporary left
  const std::string text = ReadText(dir.File("translate.c"));
  const std::string head = "struct TranslationVars Translate[]={\n\t{EntryZero,\"\"},\n";
  const std::string tail = "\t{ -1 } };\n\n// 197 variables 2830 functions\n";
  ASSERT_EQ(text.compare(0, head.size(), head), 0);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Read the rows back: kinds and texts in order.
  std::vector<std::pair<int, std::string>> rows;
  // From the row after the opening line up to the count comment.
  const size_t at = text.find('\n') + 1;
  const std::string body = text.substr(at, text.rfind("\n// ") - at);
  size_t p = 0;
  while (p < body.size()) {
    const size_t nl = body.find('\n', p);
    const std::string line = body.substr(p, nl - p);
    p = nl + 1;
    if (line == "\t{ -1 }," || line == "\t{ -1 } };") {
      rows.push_back({TR_END, "(null)"});
      continue;
    }
    const size_t q = line.find(",\"");
    ASSERT_NE(q, std::string::npos) << line;
    ASSERT_EQ(line.substr(line.size() - 3), "\"},") << line;
    const std::string kind = line.substr(2, q - 2);
    const int k = kind == "EntryZero" || kind == "Entier" ? TR_INT_CONSTANT
                  : kind == "Flottant"                    ? TR_FLOAT_CONSTANT
                  : kind == "Proc"                        ? TR_FUNCTION
                                                          : 0;
    rows.push_back({k, line.substr(q + 2, line.size() - 3 - q - 2)});
  }
  ASSERT_EQ(rows.size(), size_t(REGISTRY_SIZE));
  for (int i = 0; i < REGISTRY_SIZE; i++) {
    EXPECT_EQ(rows[i].first, TranslateNames[i].kind) << i;
    EXPECT_EQ(rows[i].second, TranslateNames[i].text ? TranslateNames[i].text : "(null)") << i;
  }
  // The full table dumps to the same bytes: the pointers are never written.
  ASSERT_EQ(LOGSCRIPTANIM("full.c", fulltable::Translate), 1);
  EXPECT_EQ(ReadText(dir.File("full.c")), text);
}

TEST(RegistryDump, AFileItCannotCreateIsReportedAndLeavesNothing) {
  TempDir dir;
  ParentDir pd;
  ASSERT_EQ(mkdir(dir.File("taken").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string folder, name;
  };
  const Case cases[] = {
      {"missing folder", dir.File("missing"), "translate.c"},
      {"name of a folder", dir.path, "taken"},
      {"path too long", dir.path, std::string(5000, 'n')},
      {"empty name", dir.path, ""},
  };
  for (const Case& c : cases) {
    pd.Set(c.folder);
    EXPECT_EQ(LOGSCRIPTANIM(c.name.c_str()), 0) << c.what;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"taken"}) << c.what;
  }
  struct stat st;
  EXPECT_EQ(stat(dir.File("taken").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  rmdir(dir.File("taken").c_str());
}

TEST(RegistryEditor, ScriptEditorColoursApiNamesThroughTheNamesOnlyTable) {
  std::unique_ptr<Edit> ed{new Edit};
  ed->apiTable = TranslateNames;
  ed->ConvertInner();
  struct Case {
    const char* word;
    int kind;  // 1 built-in variable, 2 built-in function, 0 neither
  };
  const Case cases[] = {{"PI", 1},           {"ALWAYS", 1},        {"WATERBUMP", 1},          {"ALTGR", 1},
                        {"resetTIMEDT", 2},  {"near", 2},          {"distanceToAdded", 2},    {"AstarPopBank", 2},
                        {"quaternionNormalize", 2}, {"notAnApiName", 0}, {"pi", 0},           {"resetTIMEDT()", 0}};
  for (const Case& c : cases) EXPECT_EQ(ed->TypeVars(c.word), c.kind) << c.word;
  ed->setText("float f = PI + near();\n");
  const std::string line = ed->getLine(0);
  EXPECT_EQ(ed->def(line.c_str(), (int)line.find("PI")), 10);
  EXPECT_EQ(ed->def(line.c_str(), (int)line.find("near")), 11);
}

TEST(RegistryBinding, PreparedProgramGetsEveryBuiltinAfterItsOwnFunctions) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  auto prog = std::make_unique<Program>();
  VirtualTextFile f;
  f.Mem(
      "{\nint PI;\nint stopQEL()\n{\nreturn 1;\n}\nvoid OPEN()\n{\nfloat X;\n}\n"
      "void LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
  ASSERT_TRUE(prog->ReadProgramFromFile(&f));
  f.Free();
  EXPECT_TRUE(prog->Prepare(fulltable::Translate, nullptr));
  std::vector<std::string> messages;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages.push_back(e->data);
  ASSERT_EQ(messages.size(), 2u);
  for (const char* name : {"\"PI\"", "\"X\""})
    EXPECT_TRUE(messages[0].find(name) != std::string::npos || messages[1].find(name) != std::string::npos) << name;
  for (const std::string& m : messages)
    EXPECT_NE(m.find("redefinition of variable (conflict with constants)"), std::string::npos) << m;

  // The script's own function first, then the built-ins in table order; the
  // first function of a name is the one a call binds.
  std::vector<Fonction*> list;
  for (Fonction* fn = prog->functions; fn; fn = fn->next) list.push_back(fn);
  ASSERT_EQ(list.size(), size_t(1 + REGISTRY_FUNCTIONS));
  EXPECT_STREQ(list[0]->name, "stopQEL");
  EXPECT_EQ(list[0]->builtin, 0);
  auto first = [&](const char* name) -> Fonction* {
    for (Fonction* fn : list)
      if (!strcmp(fn->name, name)) return fn;
    return nullptr;
  };
  EXPECT_EQ(first("stopQEL"), list[0]);
  ASSERT_NE(first("distanceToAdded"), nullptr);
  EXPECT_EQ(first("distanceToAdded")->nparams, 2);  // entry 1576, not 2728
  EXPECT_EQ(first("quaternionNormalize")->variadic, 1);
  EXPECT_EQ(first("bubbleSort")->builtin, 3);
  EXPECT_EQ(first("bubbleSort")->call_prog, fulltable::Translate[851].program_function);
  EXPECT_EQ(first("near")->builtin, 2);
  for (int i = 0; i < REGISTRY_FUNCTIONS; i++) {
    const FnRow& r = kFns[i];
    Fonction* fn = list[1 + i];
    EXPECT_EQ(fn->name, NameOf(r.signature)) << r.entry;
    EXPECT_EQ(fn->builtin, r.slot == 'I' ? 1 : r.slot == 'F' ? 2 : 3) << r.entry;
    const std::string params = ParamsOf(r.signature);
    const int n = params.empty() || params == "..." ? 0 : 1 + int(std::count(params.begin(), params.end(), ','));
    EXPECT_EQ(fn->nparams, n) << r.entry;
    EXPECT_EQ(fn->variadic, params == "..." ? 1 : 0) << r.entry;
  }
  prog.reset();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}

// Small scripts bound to the full table and run by tree walk.
namespace {

Program* called_with = nullptr;
std::string name_received;
int ProgramName(Variable* args, Program* program) {
  called_with = program;
  name_received = args[0].text ? args[0].text : "(null)";
  return 7;
}
const TranslationVars kProgramSlotApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int varname(char * _name)", nullptr, nullptr, nullptr, nullptr, ProgramName},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Each case runs with the program compiled for the tree walk and for byte code.
class RegistryRun : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  // The messages of reading and preparing the text (empty when it is accepted).
  std::string Prepare(const std::string& body, const TranslationVars* table = fulltable::Translate) {
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = uint8_t(GetParam());
    VirtualTextFile f;
    f.Mem(("{\n" + body + "\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n").c_str());
    const bool read = prog->ReadProgramFromFile(&f);
    f.Free();
    if (read) prog->Prepare(table, nullptr);
    std::string all;
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) all += std::string(e->data) + "\n";
    return all;
  }
  Variable* Global(const char* name) {
    for (int i = 0; i < prog->nglobals; i++)
      if (prog->globals[i].name && !strcmp(prog->globals[i].name, name)) return &prog->globals[i];
    return nullptr;
  }
  // Runs LOOP once; what the run printed.
  std::string RunLoop() {
    testing::internal::CaptureStdout();
    prog->loop->intExecute(nullptr, nullptr);
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<Program> prog;
};

}  // namespace

TEST_P(RegistryRun, ScriptFunctionsHideBuiltinsAndVariablesReachTheirGlobals) {
  ASSERT_EQ(Prepare("int stopped = 0;\nint stopQEL()\n{\nstopped = 5;\nreturn 1;\n}\n"
                    "void LOOP()\n{\nstopQEL();\nTIME_DT = 0.25;\n}"),
            "");
  const float before = fulltable::LEVELEDIT_TIME_DT;
  EXPECT_EQ(RunLoop(), "");
  EXPECT_EQ(Global("stopped")->ival, 5);
  EXPECT_EQ(fulltable::LEVELEDIT_TIME_DT, 0.25f);
  fulltable::LEVELEDIT_TIME_DT = before;
}

TEST_P(RegistryRun, ArgumentCountsPickTheEntryOfAName) {
  // distanceToAdded: entry 1576 takes two parameters and 2728 four; both are reached.
  for (const char* call : {"distanceToAdded(1,2)", "distanceToAdded(1,2,3,4)", "getWorldMaxY(0)",
                           "getWorldMaxY(0,1,2,0.5)"})
    EXPECT_EQ(Prepare(std::string("void LOOP()\n{\nfloat d;\nd = ") + call + ";\n}"), "") << call;
  // A count no entry of the name takes binds the first, which refuses it.
  EXPECT_NE(Prepare("void LOOP()\n{\nfloat d;\nd = distanceToAdded(1,2,3);\n}")
                .find("invalid call of function, invalid number of parameters..."),
            std::string::npos);
  for (const char* call : {"quaternionNormalize(1)", "quaternionNormalize(1,2,3)"})
    EXPECT_EQ(Prepare(std::string("void LOOP()\n{\nint r;\nr = ") + call + ";\n}"), "") << call;
}

// A table whose one built-in fails as a pending line's stand-in does.
static int PendingNbFramesVideo(Variable*) { return RegistryPendingFailure("nbFramesVideo"); }
static const TranslationVars kPendingApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int nbFramesVideo(int nv)", nullptr, nullptr, PendingNbFramesVideo, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

TEST_P(RegistryRun, PendingBuiltinStopsItsCallerUnderItsName) {
  ASSERT_EQ(Prepare("int r = 0;\nint after = 0;\nvoid LOOP()\n{\nr = nbFramesVideo(3);\nafter = 1;\n}",
                    kPendingApi),
            "");
  EXPECT_EQ(RunLoop(), "LOOP[1]: Function not available.\n");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN_CALLED, "nbFramesVideo");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "LOOP");  // the outermost function in the end
  EXPECT_EQ(Global("r")->ival, -1);
  EXPECT_EQ(Global("after")->ival, 0);
  // Outside a run the failure names the built-in.
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_EQ(RegistryPendingFailure("nbFramesVideo"), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "nbFramesVideo");
}

TEST_P(RegistryRun, ProgramSlotGetsTheCallerAndNamesArriveAsText) {
  called_with = nullptr;
  ASSERT_EQ(Prepare("int value = 0;\nint got = 0;\nvoid LOOP()\n{\ngot = varname($value$);\n}", kProgramSlotApi),
            "");
  EXPECT_EQ(RunLoop(), "");
  EXPECT_EQ(called_with, prog.get());
  EXPECT_EQ(name_received, "value");
  EXPECT_EQ(Global("got")->ival, 7);
}

INSTANTIATE_TEST_SUITE_P(CompileModes, RegistryRun, ::testing::Values(SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE));
