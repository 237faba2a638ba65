// The section reader of an effect text: the flags word of the caller, the technique
// pre-scan, the sections filed by technique and pass, and the choice of the technique
// the caller's device can run.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcmp(), strncmp(), strlen()

#include "foundation/text.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

ShaderSections::ShaderSections() {
  memset(text, 0, sizeof text);
  memset(pass_count, 0, sizeof pass_count);
  memset(flags, 0, sizeof flags);
  count = 0;
  chosen = -1;
  high_level = 0;
}

ShaderSections::~ShaderSections() { Free(); }

void ShaderSections::Set(int t, int p, int section, char* owned) {
  if (t < 0 || t >= SECTION_TECHNIQUES || p < 0 || p >= SECTION_PASSES || section < 0 || section >= SECTION_KINDS) {
    free(owned);
    return;
  }
  free(text[t][p][section]);
  text[t][p][section] = owned;
}

void ShaderSections::Free() {
  for (int t = 0; t < SECTION_TECHNIQUES; ++t)
    for (int p = 0; p < SECTION_PASSES; ++p)
      for (int s = 0; s < SECTION_KINDS; ++s) {
        free(text[t][p][s]);
        text[t][p][s] = nullptr;
      }
}

namespace {

enum { WORD_SIZE = 257 };

// The word at *pos, blanks removed and folded to upper case, into word; false at the
// end of the text or for a word longer than 256 characters. *before receives the
// position before the word.
bool Word(const char* text, int* pos, char* word, int* before) {
  *before = *pos;
  char* w = str_parse(text, pos);
  if (!w) return false;
  str_clean(w);
  str_upcase(w);
  memcpy(word, w, strlen(w) + 1);
  return true;
}

enum Heading { H_UNKNOWN, H_VERTEXFORMAT, H_DEFINES, H_TECHNIQUE, H_PASS, H_SECTION, H_MACROS, H_RENDER_STATE, H_END };

const char* const kSectionHeadings[SECTION_KINDS] = {
    "[POSITION]", "[DIFFUSE]",  "[SPECULAR]", "[MAPPING0]", "[MAPPING1]",  "[MAPPING2]",   "[MAPPING3]",
    "[MAPPING4]", "[MAPPING5]", "[MAPPING6]", "[MAPPING7]", "[SHADER]",    "[FUNCTIONS]", "[PSFUNCTIONS]",
};

Heading Classify(const char* w, int* index) {
  if (!strcmp(w, "[VERTEXFORMAT]")) return H_VERTEXFORMAT;
  if (!strcmp(w, "[DEFINES]")) return H_DEFINES;
  if (!strcmp(w, "[TECHNIQUE]")) return H_TECHNIQUE;
  if (!strcmp(w, "[MACROS]")) return H_MACROS;
  if (!strcmp(w, "[RENDER_STATE]")) return H_RENDER_STATE;
  if (!strcmp(w, "[END]")) return H_END;
  if (!strncmp(w, "[PASS", 5) && w[5] >= '0' && w[5] <= '3' && w[6] == ']' && !w[7]) {
    *index = w[5] - '0';
    return H_PASS;
  }
  for (int s = 0; s < SECTION_KINDS; ++s)
    if (!strcmp(w, kSectionHeadings[s])) {
      *index = s;
      return H_SECTION;
    }
  return H_UNKNOWN;
}

struct FlagWord {
  const char* word;
  int bits;
};

const FlagWord kTechniqueWords[] = {
    {"DOT3", TECHNIQUE_DOT3},       {"MULTITEXTURE", TECHNIQUE_MULTITEXTURE}, {"SHADERS", TECHNIQUE_SHADERS},
    {"MODEL2X", TECHNIQUE_MODEL2X}, {"MODEL3", TECHNIQUE_MODEL3},             {"MODEL3NOFLOW", TECHNIQUE_MODEL3},
    {"FSR", TECHNIQUE_MODEL3},
};

const FlagWord kFormatWords[] = {
    {"XYZ", 0x4},    {"NORMAL", 0x8}, {"DIFFUSE", 0x10},   {"SPECULAR", 0x20}, {"TEX0", 0x40},     {"TEX1", 0x80},
    {"TEX2", 0x100}, {"IMPOSTOR", 0x180}, {"TEX3", 0x200}, {"BLEND", 0x8000},  {"MORPH", 0x20000},
};

int Bits(const FlagWord* table, size_t n, const char* word) {
  for (size_t i = 0; i < n; ++i)
    if (!strcmp(table[i].word, word)) return table[i].bits;
  return 0;
}

void SetRegisters(const char* a, const char* b, const char* c) {
  str_copy(RIF, sizeof RIF, a);
  str_copy(RIFTMP, sizeof RIFTMP, b);
  str_copy(RIFTMP2, sizeof RIFTMP2, c);
}

// Capability bits of the caller that each technique need asks for.
struct Need {
  int technique_bit;
  unsigned int capability;
};
const Need kNeeds[] = {{0x8, 0x40000}, {0x4, 0x2000}, {0x2, 0x800}, {0x1, 0x1000}};

}  // namespace

int CVertexProgram::read_sections(const char* source, unsigned int flags, ShaderSections* sections) {
  sections->Free();
  memset(sections->pass_count, 0, sizeof sections->pass_count);
  memset(sections->flags, 0, sizeof sections->flags);
  sections->count = 0;
  sections->chosen = -1;
  sections->high_level = 0;

  const char* overflow = nullptr;
  char* text = DeleteCommentsAndWarps(source, deform_mode, &overflow);
  if (!text) {
    syntax_error = 1;
    str_copy(statement, sizeof statement, overflow ? overflow : "Illegal call of function.");
    return 0;
  }

  // Start values, then the flags word.
  str_copy(discard_text, sizeof discard_text, "discard");
  pixel_model = model3 = 0;
  flow_control = 1;
  SetRegisters("r11", "r10", "r9");
  duzod = 0;
  force_model3 = 0;
  target = 0;
  fsr = 0;
  vertex_format = 0x4c;  // XYZ NORMAL TEX0 unless [VERTEXFORMAT] says otherwise
  if (flags & 0x2) target = 0;
  if (flags & 0x1) target = 1;
  if (flags & 0x1000000) {
    target = 0;
    duzod = 1;
    force_model3 = 1;
    str_copy(discard_text, sizeof discard_text, "discard_fragment()");
  }
  if (flags & 0x4000) target = 2;
  if (flags & (0x80000 | 0x800000)) force_model3 = 1;
  if (flags & (0x1000000 | 0x80000 | 0x800000 | 0x10000)) sections->high_level = 0x10000;
  ps_constant_count = 0;

  int model3_mark = 0;
  if (force_model3) {
    pixel_model = model3 = 1;
    SetRegisters("r31", "r30", "r29");
    model3_mark = 1;
  }

  // Technique pre-scan over the raw words.
  char word[WORD_SIZE];
  int pos = 0, before = 0;
  for (;;) {
    char* w = str_parse(text, &pos);
    if (!w) break;
    if (strcmp(w, "[TECHNIQUE]")) continue;
    while (Word(text, &pos, word, &before)) {
      if (word[0] == '[') {
        pos = before;
        break;
      }
      if (!strcmp(word, "DEPTH")) depth_output = 1;
      if (force_model3) continue;
      if (!strcmp(word, "VERSION300")) version300 = 1;
      if (!strcmp(word, "MODEL3") || !strcmp(word, "MODEL3NOFLOW")) {
        model3 = 1;
        SetRegisters("r31", "r30", "r29");
        model3_mark = 1;
        if (word[6]) flow_control = 0;
      }
    }
  }

  // Main reading.
  int technique_now = 0, pass_now = 0, format_read = 0;
  pos = 0;
  int ok = 1;
  while (ok && Word(text, &pos, word, &before)) {
    if (word[0] != '[') continue;  // words outside a section
    int& passes_now = sections->pass_count[technique_now];
    if (passes_now < pass_now + 1) passes_now = pass_now + 1;
    int index = 0;
    switch (Classify(word, &index)) {
      case H_TECHNIQUE: {
        if (sections->count >= SECTION_TECHNIQUES) {
          // A fifth technique has no place in the table.
          syntax_error = 1;
          str_copy(statement, sizeof statement, word);
          ok = 0;
          break;
        }
        technique_now = sections->count++;
        pass_now = 0;  // each technique starts again at pass 0
        int bits = 0;
        while (Word(text, &pos, word, &before)) {
          if (word[0] == '[') {
            pos = before;
            break;
          }
          bits |= Bits(kTechniqueWords, sizeof kTechniqueWords / sizeof kTechniqueWords[0], word);
          if (!strcmp(word, "FSR")) {
            fsr = 1;
            model3 = 1;
            model3_mark = 1;
          }
        }
        if (force_model3) bits |= TECHNIQUE_MODEL3;
        sections->flags[technique_now] = bits;
        break;
      }
      case H_PASS:
        pass_now = index;
        break;
      case H_VERTEXFORMAT: {
        int format = 0;
        while (Word(text, &pos, word, &before)) {
          if (word[0] == '[') {
            pos = before;
            break;
          }
          int bits = Bits(kFormatWords, sizeof kFormatWords / sizeof kFormatWords[0], word);
          if (bits == 0x8000) skinning = 1;
          if (bits == 0x20000) morphing = 1;
          format |= bits;
        }
        vertex_format = format;
        format_read = 1;
        break;
      }
      case H_DEFINES:
        if (!format_read) vertex_format = 0x4c;
        ok = read_defines(text, &pos, target == 1 || model3_mark, flags);
        break;
      case H_SECTION: {
        unsigned char had_error = syntax_error;
        char* block = index >= SECTION_FUNCTIONS ? str_get_scriptfns(text, &pos) : str_get_script(text, &pos);
        if (index >= SECTION_FUNCTIONS && !block) {
          brace_error = 1;
          ok = 0;
          break;
        }
        sections->Set(technique_now, pass_now, index, block);
        if (condition_error) ok = 0;
        if (!had_error && syntax_error) {
          // A work buffer of the statement reader overflowed.
          if (!statement[0]) str_copy(statement, sizeof statement, error_detail);
          ok = 0;
        }
        break;
      }
      case H_MACROS: {
        char* block = str_get_scriptm(text, &pos);
        if (block) Translate_Macros(block);
        free(block);
        if (syntax_error && !statement[0]) str_copy(statement, sizeof statement, error_detail);
        break;
      }
      case H_RENDER_STATE:
        RS_Reset(&RS);
        if (str_get_RS(text, &pos, this)) {
          RS_Copy(&render_states[technique_now * 4 + pass_now], &RS);
        } else {
          str_copy(render_state_name, sizeof render_state_name, s_tmp_error);
          render_state_error = 1;
          ok = 0;
        }
        break;
      case H_END:
        break;
      case H_UNKNOWN:
        syntax_error = 1;
        str_copy(statement, sizeof statement, word);
        ok = 0;
        break;
    }
  }
  free(text);
  if (!ok) {
    sections->Free();
    return 0;
  }

  if (!add_builtin_constants(flags) || (target == 0 && !write_effect_declarations())) {
    sections->Free();
    return 0;
  }

  // The first technique whose needs the capabilities meet.
  for (int t = 0; t < sections->count && sections->chosen < 0; ++t) {
    bool fits = true;
    for (const Need& n : kNeeds)
      if ((sections->flags[t] & n.technique_bit) && !(flags & n.capability)) fits = false;
    if (fits) sections->chosen = t;
  }
  if (sections->chosen >= 0) {
    int bits = sections->flags[sections->chosen];
    technique = sections->chosen;
    uses_shaders = (bits & TECHNIQUE_SHADERS) ? 1 : 0;
    pixel_model = (bits & TECHNIQUE_MODEL2X) ? 1 : 0;
    if (bits & 0x10) model3 = 1;
    if (!write_technique_declarations(flags, bits)) {
      sections->Free();
      return 0;
    }
  }
  return 1;
}
