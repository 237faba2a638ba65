// Effects: what the compiler reads of an effect text, attaching an
// effect with its quick table, compile and back-end failures, sharing through the
// registry, borrowing by hand, resetting the parameters and the declared-name test.
#include <string.h>

#include <string>
#include <vector>

#include "backend_double.h"

namespace {

class EffectTest : public RenderTest {};

// A text shaped like the built-in effects: vertex format, declarations, one pass.
const char kDiffuse[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEW;\n"
    "MATRIX VIEWPROJ;\n"
    "[TECHNIQUE]\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Texture[0] Tex\n"
    "[END]\n";

std::string Text(const char* defines, const char* tail = "[TECHNIQUE]\n[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n") {
  return std::string("[DEFINES]\n") + defines + tail;
}

// Compiles text on vb; the message (freed), or "" on success.
std::string Attach(CVertexBuffer& vb, const std::string& text, int option = -1) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  const char* message = vb.SetVertexProgram(copy.data(), option);
  std::string kept = message ? message : "";
  FreeShaderMessage(message);
  return kept;
}

int ParameterCount(CVertexBuffer& vb) { return vb.effect ? vb.effect->parameters.Count() : -1; }

// ---------------------------------------------------------------------------
// Reading through the compiler.

TEST(EffectReader, ReadsSectionsAndCountsPasses) {
  struct Case {
    const char* text;
    int ok, passes;
    const char* statement;
    const char* name;
  } cases[] = {
      {"", 1, 0, "", "empty text: no technique, no pass"},
      {kDiffuse, 1, 1, "", "built-in shape"},
      {"[TECHNIQUE]\n[PASS0]\n[SHADER]\n[PASS1]\n[SHADER]\n", 1, 2, "", "two passes"},
      {"[technique]\n[pass1]\n[shader]\n", 1, 2, "", "headings in lower case"},
      {"[TECHNIQUE]\n[PASS2]\n[SHADER]\n[TECHNIQUE]\n[PASS3]\n[SHADER]\n", 1, 3, "", "first technique counts"},
      {"[TECHNIQUE]\r\n[PASS1]\r\n[SHADER]\r\n", 1, 2, "", "CR LF line ends"},
      {"[END]\n[TECHNIQUE]\n[PASS1]\n[POSITION]\n", 1, 2, "", "reading goes on after [END]"},
      {"[TECHNIQUE]\n[PASS4]\n", 0, 0, "[PASS4]", "no fifth pass"},
      {"[TECHNIQUE]\n[SHADER]Out = 0;\n", 0, 0, "[SHADER]OUT", "heading written against a statement"},
      {"[TECHNIQUE] // [NOPE]\n# [NOPE]\n[PASS0]\n", 1, 1, "", "comments are removed first"},
      {"[DEFINES]\nMATRIX WORLD;\nFOO BAR;\n", 0, 0, "FOO", "unknown declaration keyword"},
      {"[DEFINES]\nCONST c=1.0e3;\n", 0, 0, "c=1.0e3", "exponent in a constant"},
      {"[DEFINES]\nCONST c=1.0f;\n", 0, 0, "c=1.0f", "suffix in a constant"},
      {"[DEFINES]\nMATRIX P[;\n", 0, 0, nullptr, "unclosed array"},
      {"[DEFINES]\nMATRIX P[x];\n", 0, 0, "P[x]", "array count not a number"},
      {"[DEFINES]\nMATRIX WORLD\n", 0, 0, "MATRIXWORLD", "missing semicolon"},
      {"[DEFINES]\nPSVECTOR Arr[4];\nPSCONST one=1.0,1.0,1.0,1.0;\n", 1, 0, "", "skipped pixel declarations"},
  };
  for (const Case& c : cases) {
    CVertexProgram* vp = new CVertexProgram();
    vp->reset(-1);
    EXPECT_EQ(vp->read_shader(c.text, 0x1043800), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(vp->get_pass_count(), c.passes) << c.name;
    }
    if (!c.ok && c.statement) {
      EXPECT_STREQ(vp->statement, c.statement) << c.name;
    }
    delete vp;
  }
}

TEST(EffectReader, RegistersDeclarationsInSlots) {
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(3);
  ASSERT_EQ(vp->read_shader("[DEFINES]\nVECTOR A;\nMATRIX M;\nVECTOR B;\nDWORD D;\n"
                            "MATRIX PALETTE[192];\nVECTOR L[3];\nCONST med = 0.5, 0.3;\nCONST zero;\n"
                            "PSVECTOR Color;\nTEXTURE Tex;\nTEXTURE Bump;\nTEXTUREVS Height;\n",
                            0x1043800),
            1);
  EXPECT_EQ(vp->deform_mode, 3);
  struct Slot {
    int slot;
    const char* name;
    int kind;
  } slots[] = {{0, "A", 2},        {1, "M", 1},          {5, "B", 2},       {6, "D", 3},
               {7, "PALETTE", 0xC00001}, {775, "L", 0x30002}, {778, "med", 2}, {779, "zero", 2},
               {780, "trigo_mod", 2},    {784, "trigo_cst4", 2}};
  for (const Slot& s : slots) {
    ASSERT_NE(vp->constant_names[s.slot], nullptr) << s.name;
    EXPECT_STREQ(vp->constant_names[s.slot], s.name);
    EXPECT_EQ(vp->constant_kinds[s.slot], s.kind) << s.name;
  }
  EXPECT_EQ(vp->constant_count, 785);
  EXPECT_EQ(vp->constant_names[2], nullptr) << "matrix continuation slots carry no name";
  EXPECT_STREQ(vp->constant_texts[778], "0.50000000,0.30000001,0.00000000,0.00000000");
  EXPECT_STREQ(vp->constant_texts[779], "0.00000000,0.00000000,0.00000000,0.00000000");
  EXPECT_STREQ(vp->constant_texts[780], "3.14159274,0.15915494,6.28318548,4.71238899");
  EXPECT_EQ(vp->constant_texts[0], nullptr);
  EXPECT_EQ(vp->ps_vector_count, 1);
  EXPECT_STREQ(vp->texture_names[1], "Bump");
  EXPECT_STREQ(vp->vs_texture_names[0], "Height");
  EXPECT_NE(vp->is_constant("PALETTE"), nullptr);
  EXPECT_EQ(vp->found_index, 7);
  EXPECT_EQ(vp->found_size, 768);
  EXPECT_EQ(vp->is_constant("Color"), nullptr) << "pixel vectors are not constants";
  delete vp;
}

TEST(EffectReader, DirectThreeDSpellsArraysOutAndSuffixesValues) {
  CVertexProgram* vp = new CVertexProgram();
  vp->reset();
  ASSERT_EQ(vp->read_shader("[DEFINES]\nMATRIX P[3];\nCONST med=0.5,0.3;\n", 0x2), 1);
  EXPECT_STREQ(vp->constant_names[0], "P0");
  EXPECT_STREQ(vp->constant_names[8], "P2");
  EXPECT_EQ(vp->constant_kinds[8], 1);
  EXPECT_STREQ(vp->constant_texts[12], "0.50000000f,0.30000001f,0.00000000f,0.00000000f");
  delete vp;
}

TEST(EffectReader, ValueCoefNeedsItsNameWithoutRange) {
  struct Case {
    const char* defines;
    int expected;
  } cases[] = {
      {"VECTOR value_coef;\n", 1},
      {"PSVECTOR value_coef;\n", 1},
      {"VECTOR value_coef;\nVECTOR Range;\n", 0},
      {"VECTOR coef;\n", 0},
  };
  for (const Case& c : cases) {
    CVertexProgram* vp = new CVertexProgram();
    vp->reset();
    ASSERT_EQ(vp->read_shader(Text(c.defines).c_str(), 0x1043800), 1);
    EXPECT_EQ(vp->isValueCoef(), c.expected) << c.defines;
    delete vp;
  }
}

TEST(EffectReader, ErrorMessageGivesTheLineFromZero) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"[DEFINES] FOO X;\n", "Syntax error in line : 0 : \"FOO\""},
      {"[DEFINES]\nMATRIX A;\n\n  foo  B;\n", "Syntax error in line : 3 : \"FOO\""},
      {"[VERTEXFORMAT]\nXYZ\n[technique]\n[Pass7]\n", "Syntax error in line : 3 : \"[PASS7]\""},
  };
  for (const Case& c : cases) {
    CVertexProgram* vp = new CVertexProgram();
    vp->reset();
    ASSERT_EQ(vp->read_shader(c.text, 0x1043800), 0) << c.text;
    char message[128];
    ErrorManagement(vp, c.text, message);
    EXPECT_STREQ(message, c.message);
    delete vp;
  }
}

// ---------------------------------------------------------------------------
// Attaching.

TEST_F(EffectTest, QuickTableHoldsNamesWithAFirstCharacterOfTheirOwn) {
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, kDiffuse), "");
  EXPECT_TRUE(vb.format & VB_EFFECT);
  EXPECT_EQ(vb.effect_borrowed, 0);
  EXPECT_EQ(Calls.set_program, 1);
  EXPECT_NE(vb.effect_slot, -1);
  ASSERT_NE(vb.quick_parameters['W'], nullptr);
  EXPECT_STREQ(vb.quick_parameters['W']->name, "WORLD");
  EXPECT_EQ(vb.quick_parameters['W']->kind, 1);
  EXPECT_EQ(vb.quick_parameters['V'], nullptr) << "V starts two declared names";
  EXPECT_EQ(vb.quick_parameters['T'], nullptr) << "textures are not constants";
  EXPECT_EQ(ParameterCount(vb), 1);
  EXPECT_EQ(vb.effect->get_pass_count(), 1);
  vb.FreeVertexProgram();
  EXPECT_EQ(Calls.free_program, 1);
}

TEST_F(EffectTest, QuickRecordsTakeTheirKindFromTheDeclaration) {
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, Text("MATRIX Bones[4];\nVECTOR Lights[3];\nVECTOR Colour;\nMATRIX Model;\nDWORD Dw;\n"
                            "VECTOR One[1];\nCONST kay=1.0;\nPSVECTOR Pixel;\nVECTOR Pale;\n")),
            "");
  struct Case {
    char c;
    int kind;
  } cases[] = {{'B', 2}, {'L', 3}, {'C', 0}, {'M', 1}, {'D', 0}, {'O', 0}};
  for (const Case& c : cases) {
    ASSERT_NE(vb.quick_parameters[static_cast<unsigned char>(c.c)], nullptr) << c.c;
    EXPECT_EQ(vb.quick_parameters[static_cast<unsigned char>(c.c)]->kind, c.kind) << c.c;
  }
  EXPECT_EQ(vb.quick_parameters['k'], nullptr) << "constants with a value are not parameters";
  EXPECT_EQ(vb.quick_parameters['P'], nullptr) << "a pixel vector shares the character";
  EXPECT_EQ(ParameterCount(vb), 6);
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, LongNamesAreCutTo23Characters) {
  CVertexBuffer vb;
  const char* long_a = "AVeryLongParameterNameThatKeepsGoing";
  const char* long_b = "AVeryLongParameterNameThatKeepsGoingOn";
  ASSERT_EQ(Attach(vb, Text("VECTOR ZetaParameterNameLongerThanTheField;\nVECTOR Aa;\nVECTOR Ab;\n")), "");
  ASSERT_NE(vb.quick_parameters['Z'], nullptr);
  EXPECT_EQ(strlen(vb.quick_parameters['Z']->name), 23u);
  EXPECT_STREQ(vb.quick_parameters['Z']->name, "ZetaParameterNameLonger");
  int before = ParameterCount(vb);
  vb.setVector(long_a, CVector{1, 2, 3});
  vb.setVector(long_a, CVector{4, 5, 6});
  vb.setVector(long_b, CVector{7, 8, 9});  // same first 23 characters: same record
  EXPECT_EQ(ParameterCount(vb), before + 1);
  EXPECT_EQ(vb.effect->parameters.Last->data.value_vector[0], 7.0f);
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, FailedCompileIsNotKept) {
  CVertexBuffer vb;
  std::string bad = Text("MATRIX WORLD;\nBOGUS X;\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(Attach(vb, bad), "Syntax error in line : 2 : \"BOGUS\"");
  EXPECT_EQ(vb.effect, nullptr);
  EXPECT_FALSE(vb.format & VB_EFFECT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing logged while LOGING is off";

  LOGING = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Attach(vb, bad), "Syntax error in line : 2 : \"BOGUS\"") << "the second call compiles again";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Syntax error in line : 2 : \"BOGUS\"\n");

  EXPECT_EQ(Attach(vb, kDiffuse), "") << "a good text after a failure compiles";
  EXPECT_NE(vb.effect, nullptr);
  EXPECT_TRUE(vb.format & VB_EFFECT);
  vb.FreeVertexProgram();
}

// Each compile error is a text of its own that the caller frees: a second failure,
// on this buffer or another, leaves the first message as it was.
TEST_F(EffectTest, EachCompileErrorIsTheCallersOwnText) {
  CVertexBuffer a, b;
  std::string first = Text("BOGUS X;\n"), second = Text("MATRIX WORLD;\n\nWRONG Y;\n");
  const char* m1 = a.SetVertexProgram(&first[0]);
  const char* m2 = b.SetVertexProgram(&second[0]);
  const char* m3 = a.SetVertexProgram(&second[0]);
  ASSERT_TRUE(m1 && m2 && m3);
  EXPECT_NE(m1, m2);
  EXPECT_NE(m2, m3);
  EXPECT_STREQ(m1, "Syntax error in line : 1 : \"BOGUS\"");
  EXPECT_STREQ(m2, "Syntax error in line : 3 : \"WRONG\"");
  EXPECT_STREQ(m3, m2);
  FreeShaderMessage(m1);
  FreeShaderMessage(m2);
  FreeShaderMessage(m3);
  FreeShaderMessage(nullptr);
}

TEST_F(EffectTest, BackEndRefusalIsNotKept) {
  LOGING = 1;
  Calls.refuse_effects = true;
  CVertexBuffer vb;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Attach(vb, kDiffuse), "ERROR SHADER");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kDiffuse) + "\n") << "the effect text is logged";
  EXPECT_EQ(vb.effect, nullptr);
  EXPECT_EQ(vb.effect_slot, -1);
  EXPECT_FALSE(vb.format & VB_EFFECT);
  Calls.refuse_effects = false;
  EXPECT_EQ(Attach(vb, kDiffuse), "");
  EXPECT_NE(vb.effect, nullptr);
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, MissingTextOrCompilerGivesAMessage) {
  CVertexBuffer vb;
  const char* message = vb.SetVertexProgram(nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_STRNE(message, "");
  EXPECT_EQ(vb.effect, nullptr);
  FreeShaderMessage(message);  // a constant text: left alone
  ShaderInstall(nullptr);
  EXPECT_EQ(Attach(vb, kDiffuse), "ERROR SHADER");
  EXPECT_EQ(vb.effect, nullptr);
}

TEST_F(EffectTest, WithoutSharingASecondTextKeepsTheFirstEffect) {
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, kDiffuse), "");
  CVertexProgram* first = vb.effect;
  int slot = vb.effect_slot;
  EXPECT_EQ(Attach(vb, Text("VECTOR Other;\n")), "");
  EXPECT_EQ(vb.effect, first);
  EXPECT_EQ(vb.effect_slot, slot);
  EXPECT_EQ(AllocatedShaders.Count(), 0);
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, SharedTextCompilesOnceAndSharesValues) {
  EffectSharing = 1;
  CVertexBuffer a, b;
  ASSERT_EQ(Attach(a, kDiffuse), "");
  ASSERT_EQ(Attach(b, kDiffuse), "");
  EXPECT_EQ(Calls.set_program, 1) << "the second buffer compiles nothing";
  EXPECT_EQ(b.effect, a.effect);
  EXPECT_EQ(b.effect_slot, a.effect_slot);
  EXPECT_EQ(b.effect_borrowed, 1);
  EXPECT_TRUE(b.format & VB_EFFECT);
  EXPECT_EQ(AllocatedShaders.Count(), 1);
  EXPECT_EQ(AllocatedShaders.First->data.owner, &a);

  CMatrix m;
  m.Id();
  m.m[12] = 5;
  b.setMatrix("WORLD", m);
  EXPECT_EQ(a.quick_parameters['W']->value_matrix[12], 5.0f);
  a.setVector("VIEW", CVector{1, 2, 3});
  b.setVector("VIEW", CVector{4, 5, 6});
  EXPECT_EQ(ParameterCount(a), 2) << "one record for VIEW, made through a, found through b";
  EXPECT_EQ(a.effect->parameters.Last->data.value_vector[0], 4.0f);

  b.Release();
  EXPECT_EQ(Calls.free_program, 0) << "a borrower only forgets the effect";
  a.Release();
  EXPECT_EQ(Calls.free_program, 1);
  EXPECT_EQ(AllocatedShaders.Count(), 0);
}

TEST_F(EffectTest, SharingNeedsTheSameLength) {
  EffectSharing = 1;
  CVertexBuffer a, b;
  std::string text = kDiffuse;
  ASSERT_EQ(Attach(a, text + "\n// more\n"), "");
  ASSERT_EQ(Attach(b, text), "");
  EXPECT_NE(b.effect, a.effect);
  EXPECT_EQ(b.effect_borrowed, 0);
  EXPECT_EQ(AllocatedShaders.Count(), 2);
  a.Release();
  b.Release();
}

TEST_F(EffectTest, SameTextTwiceOnOneBufferStaysOwned) {
  EffectSharing = 1;
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, kDiffuse), "");
  CVertexProgram* effect = vb.effect;
  ASSERT_EQ(Attach(vb, kDiffuse), "");
  EXPECT_EQ(vb.effect, effect);
  EXPECT_EQ(vb.effect_borrowed, 0);
  EXPECT_EQ(AllocatedShaders.Count(), 1);
  vb.Release();
  EXPECT_EQ(Calls.free_program, 1);
}

TEST_F(EffectTest, ReleaseDropsRegistryEntriesEvenWithSharingOff) {
  EffectSharing = 1;
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, kDiffuse), "");
  EffectSharing = 0;
  vb.Release();
  EXPECT_EQ(AllocatedShaders.Count(), 0);
}

// A buffer given a second text while it has an effect owns two entries; releasing
// it removes both, so the second text later compiles anew instead of reaching
// the deleted buffer.
TEST_F(EffectTest, ReleaseRemovesEveryEntryOfTheBuffer) {
  EffectSharing = 1;
  std::string other = Text("VECTOR Other;\n");
  CVertexBuffer* a = new CVertexBuffer;
  ASSERT_EQ(Attach(*a, kDiffuse), "");
  ASSERT_EQ(Attach(*a, other), "");
  EXPECT_EQ(AllocatedShaders.Count(), 2);
  EXPECT_EQ(IsSameShader(other.c_str(), static_cast<int>(other.size()))->owner, a);
  a->Release();
  delete a;
  EXPECT_EQ(AllocatedShaders.Count(), 0);

  CVertexBuffer b;
  ASSERT_EQ(Attach(b, other), "");
  EXPECT_EQ(b.effect_borrowed, 0);
  EXPECT_EQ(Calls.set_program, 2);
  b.Release();
}

TEST_F(EffectTest, SharedTextReplacesAnOwnedEffect) {
  EffectSharing = 1;
  CVertexBuffer a, b;
  ASSERT_EQ(Attach(a, kDiffuse), "");
  ASSERT_EQ(Attach(b, Text("VECTOR Other;\n")), "");
  ASSERT_EQ(Attach(b, kDiffuse), "");
  EXPECT_EQ(Calls.free_program, 1) << "b's own effect is freed, not lost";
  EXPECT_EQ(b.effect, a.effect);
  EXPECT_EQ(b.effect_borrowed, 1);
  EXPECT_EQ(AllocatedShaders.Count(), 1);
  b.Release();
  a.Release();
}

TEST_F(EffectTest, CloneBorrowsWithoutTheRegistry) {
  CVertexBuffer a, b, none;
  ASSERT_EQ(Attach(a, kDiffuse), "");
  b.CloneVertexProgram(&a);
  EXPECT_EQ(b.effect, a.effect);
  EXPECT_EQ(b.effect_slot, a.effect_slot);
  EXPECT_EQ(b.effect_borrowed, 1);
  EXPECT_EQ(b.quick_parameters['W'], a.quick_parameters['W']);
  EXPECT_TRUE(b.format & VB_EFFECT);
  EXPECT_EQ(AllocatedShaders.Count(), 0);
  none.CloneVertexProgram(nullptr);
  none.CloneVertexProgram(&none);
  b.CloneVertexProgram(&none);  // nothing to borrow: b keeps its effect
  EXPECT_EQ(b.effect, a.effect);
  EXPECT_EQ(none.effect, nullptr);
  b.FreeVertexProgram();
  EXPECT_EQ(Calls.free_program, 0);
  a.FreeVertexProgram();
  EXPECT_EQ(Calls.free_program, 1);
}

TEST_F(EffectTest, ResetPutsEveryParameterBackToIdentityOrZero) {
  CVertexBuffer vb;
  ASSERT_EQ(Attach(vb, Text("MATRIX World;\nMATRIX Bones[3];\nVECTOR Light;\nVECTOR Lamps[2];\nVECTOR Lens;\n"
                            "CONST k=1,2,3,4;\nPSVECTOR Tint;\n")),
            "");
  CMatrix m;
  for (float& f : m.m) f = 7;
  vb.setMatrix("World", m);
  vb.setMatrixArrayElement("Bones", 2, m);
  vb.setVector4("Light", CVector4{1, 2, 3, 4});
  vb.setVector4ArrayElement("Lamps", 1, CVector4{1, 2, 3, 4});
  vb.setVector4("Tint", CVector4{1, 1, 1, 1});
  vb.parameters_changed = 0;

  vb.ResetVariablesVertexProgram();
  EXPECT_EQ(vb.parameters_changed, 1);
  auto find = [&](const char* name) -> Env* {
    for (CElement<Env>* e = vb.effect->parameters.First; e; e = e->next)
      if (!strcmp(e->data.name, name)) return &e->data;
    return nullptr;
  };
  Env* world = find("World");
  Env* bones = find("Bones");
  Env* light = find("Light");
  Env* lamps = find("Lamps");
  Env* tint = find("Tint");
  Env* lens = find("Lens");
  ASSERT_TRUE(world && bones && light && lamps && tint && lens);
  for (int i = 0; i < 16; ++i) {
    float id = i % 5 == 0 ? 1.0f : 0.0f;
    EXPECT_EQ(world->value_matrix[i], id);
    EXPECT_EQ(bones->matrix_array[32 + i], id);
  }
  EXPECT_EQ(bones->highest_element, 2);
  EXPECT_EQ(light->value_vector[0], 0.0f);
  EXPECT_EQ(lamps->vector_array[4], 0.0f);
  EXPECT_EQ(lamps->highest_element, 1);
  EXPECT_EQ(tint->value_vector[3], 0.0f);
  EXPECT_EQ(find("k"), nullptr) << "constants with a value are left alone";
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, DefinedVarKnowsConstantsAndPixelVectors) {
  CVertexBuffer vb, none;
  ASSERT_EQ(Attach(vb, Text("MATRIX WORLD;\nCONST half=0.5;\nPSVECTOR Tint;\nTEXTURE Tex;\n")), "");
  struct Case {
    CVertexBuffer* vb;
    const char* name;
    int defined;
  } cases[] = {
      {&vb, "WORLD", 1}, {&vb, "half", 1},  {&vb, "Tint", 1},   {&vb, "trigo_cst", 1},
      {&vb, "Tex", 0},   {&vb, "world", 0}, {&vb, nullptr, 0},  {&none, "WORLD", 0},
      {nullptr, "WORLD", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VertexProgramDefinedVar(c.vb, c.name) != 0, c.defined != 0) << (c.name ? c.name : "(null)");
  vb.FreeVertexProgram();
}

TEST_F(EffectTest, RegistryMatchesByLengthAndBytes) {
  CVertexBuffer a, b;
  RegisterShader("abc", 3, &a);
  RegisterShader("abcd", 4, &b);
  RegisterShader("abc", 3, &b);
  EXPECT_EQ(IsSameShader("abc", 3)->owner, &a);
  EXPECT_EQ(IsSameShader("abcd", 4)->owner, &b);
  EXPECT_EQ(IsSameShader("abcd", 3)->owner, &a) << "only the first length bytes are compared";
  EXPECT_EQ(IsSameShader("abx", 3), nullptr);
  EXPECT_EQ(IsSameShader(nullptr, 3), nullptr);
  EXPECT_EQ(RegisterShader(nullptr, 3, &a), nullptr);
  UnregisterShader(&b);
  EXPECT_EQ(AllocatedShaders.Count(), 1);
  UnregisterShader(&a);
  EXPECT_EQ(AllocatedShaders.Count(), 0);
}

}  // namespace
