// Texture use of a scene script: a light walk over its functions that marks
// the slot numbers passed as literals to the texture-taking built-ins.
#include "script/textureusage.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: atoi()
#include <string.h>  // Required for: strlen(), strcmp(), memset(), strncmp()

#include <string>

#include "script/program.h"
#include "script/virtualtextfile.h"
#include "script/wordscan.h"

FnInSearch fn_in_search[SEARCH_MAX];
int n_fn_in_search = 0;
int tab_textures_used_in_script[SCRIPT_TEXTURE_SLOTS];

namespace {

const char* const kFirst[] = {
    "QuadNA", "QuadZ", "Quad", "QuadBlendZ", "QuadBlendZNoMapNoTex", "QuadBlendColor", "QuadBlendColorZ",
    "QuadRotBlendColorZ", "QuadRotBlendColor", "QuadRotBlendColorMZ", "QuadRotBlendColorM", "QuadBlend", "quadNA",
    "quadZ", "quad", "quadBlendColor", "quadBlendZNoMapNoTex", "quadBlendColorZ", "quadRotBlendColorZ",
    "quadRotBlendColor", "quadRotBlendColorMZ", "quadRotBlendColorM", "quadBlendZ", "quadBlend", "setBackground"};
const char* const kLastA[] = {"setTexture", "setShaderTexture"};
const char* const kFirstB[] = {"setEnviroPrecalc"};
const char* const kLastB[] = {"setAddedEnvTexture", "thunderSet", "thunderNew", "petalsAddFireLapse",
                              "petalsAddFireChaos", "petalsAddFireBlend", "petalsAddFire", "petalsAddFixed",
                              "petalsAddParticuleBlend", "petalsAddParticule", "petalsAddGroove", "petalsAddClouds",
                              "petalsAddImpostors"};
const char* const kFirstC[] = {"setVolumetricFogNoErase", "setVolumetricFog", "quickballSetSprite", "quickballDraw",
                               "quickballSmokeDraw", "quickballCloudDraw", "quickballOwnerDraw", "peekBump", "peekR",
                               "peekG", "peekB", "peekA", "pokeBump", "pokeR", "pokeG", "pokeB", "pokeA", "pokeRGBA",
                               "pokeRGB", "getTextureX", "getTextureY", "getBumpX", "getBumpY"};

template <size_t N>
void install(const char* const (&names)[N], int argument) {
  for (const char* n : names) {
    if (n_fn_in_search >= SEARCH_MAX) return;
    snprintf(fn_in_search[n_fn_in_search].name, sizeof fn_in_search[0].name, "%s", n);
    fn_in_search[n_fn_in_search].argument = argument;
    n_fn_in_search++;
  }
}

int outside_strings(const char* s, char c) {
  bool str = false;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '"') str = !str;
    else if (!str && s[i] == c) return i;
  }
  return -1;
}

void cut_comments(char* s) {
  int h = outside_strings(s, '#');
  if (h >= 0) s[h] = 0;
  int sl = outside_strings(s, '/');
  if (sl >= 0 && s[sl + 1] == '/') s[sl] = 0;
}

void read_line(VirtualTextFile* f, char* line) {
  line[0] = 0;
  f->GetS(line, LINE_CAPACITY);
  cut_comments(line);
}

// Marks slot n when text is a plain decimal number below the slot count.
void mark_slot(const std::string& text) {
  if (text.empty() || text.size() > 6) return;
  for (char c : text)
    if (c < '0' || c > '9') return;
  int n = atoi(text.c_str());
  if (n < SCRIPT_TEXTURE_SLOTS) tab_textures_used_in_script[n] = 1;
}

}  // namespace

void ParseScriptForTextureUsage(const char* script) {
  n_fn_in_search = 0;
  install(kFirst, 0);
  install(kLastA, SEARCH_LAST_ARGUMENT);
  install(kFirstB, 0);
  install(kLastB, SEARCH_LAST_ARGUMENT);
  install(kFirstC, 0);
  std::string wrapped = std::string("{\n") + (script ? script : "") + "\n}\n";
  VirtualTextFile f;
  f.Mem(wrapped.c_str());
  CheckScriptTextures(&f);
  f.Free();
}

void CheckScriptTextures(VirtualTextFile* f) {
  memset(tab_textures_used_in_script, 0, sizeof tab_textures_used_in_script);
  char line[LINE_CAPACITY], prev[LINE_CAPACITY];
  prev[0] = 0;
  while (f->position < f->size) {
    read_line(f, line);
    if (RSScript::rs_str_is_begin(line)) break;
  }
  while (f->position < f->size && !RSScript::rs_str_is_end(prev)) {
    f->mark = f->position;
    f->mark_lines = f->lines;
    read_line(f, line);
    memcpy(prev, line, sizeof prev);
    if (line[0] && RSScript::BadUseFunction(line)) return;
    if (Definition(line)) {
      prev[0] = 0;
    } else if (ScriptHasWord(line, "struct")) {
      if (outside_strings(line, ';') < 0) CheckStructureFromFile(f);
    } else if (outside_strings(line, '(') >= 0) {
      CheckFonctionFromFile(f);
    }
  }
}

int CheckStructureFromFile(VirtualTextFile* f) {
  char line[LINE_CAPACITY];
  while (f->position < f->size) {
    read_line(f, line);
    if (RSScript::rs_str_is_begin(line)) break;
  }
  while (f->position < f->size) {
    read_line(f, line);
    if (RSScript::rs_str_is_end(line)) break;
  }
  return 1;
}

void CheckFonctionFromFile(VirtualTextFile* f) {
  char line[LINE_CAPACITY];
  while (f->position < f->size) {
    read_line(f, line);
    if (RSScript::rs_str_is_begin(line)) break;
  }
  int count = 0;
  char s[LINE_CAPACITY];
  s[0] = 0;
  for (;;) {
    if (f->position >= f->size) return;
    if (RSScript::rs_str_is_end(s) && count == 0) return;
    if (!rs_next(f, ';', s, LINE_CAPACITY)) return;
    cut_comments(s);
    if (s[0] && RSScript::BadUseFunction(s)) return;
    if (IsAFonctionDefined(s)) return;
    if (RSScript::rs_str_is_begin(s)) {
      count++;
      s[0] = 0;
      continue;
    }
    if (RSScript::rs_str_is_end(s) && count > 0) {
      count--;
      s[0] = 0;
      continue;
    }
    if (Definition(s)) {
      s[0] = 0;
      continue;
    }
    if (outside_strings(s, '(') < 0 || RSScript::rs_str_test_operateur(s) != -1) continue;
    int open = RSScript::rs_str_char_fn_left(s);
    if (open <= 0) continue;
    int start = open;
    while (start > 0 && ScriptWordChar(s[start - 1]) && s[start - 1] != '_') start--;
    std::string name(s + start, size_t(open - start));
    for (int i = 0; i < n_fn_in_search; i++) {
      if (name != fn_in_search[i].name) continue;
      char* inside = RSS.rs_str_return_parentheses(s + open);
      CheckParametres(fn_in_search[i].argument, inside);
      break;
    }
  }
}

void CheckParametres(int argument, const char* arguments) {
  if (!arguments) return;
  std::string text = arguments;
  text.push_back(0);
  RSScript::rs_str_clean_gui(&text[0]);
  std::string clean = text.c_str();
  if (clean.empty()) return;
  std::string first, last;
  size_t p = 0;
  for (int k = 0;; k++) {
    int comma = RSScript::rs_str_char_prths_guil(clean.c_str() + p, ',');
    std::string item = comma < 0 ? clean.substr(p) : clean.substr(p, size_t(comma));
    if (k == 0) first = item;
    last = item;
    if (comma < 0) break;
    p += size_t(comma) + 1;
  }
  mark_slot(argument == SEARCH_LAST_ARGUMENT ? last : first);
}
