// Program records: the built-in structure types, user structures and their
// flattened fields, the element a loop block writes, variable creation and its
// limits, parameter lists and the operation staging table with the for-header
// splitter.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

char* Dup(const char* s) { return strdup(s); }

std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) out.push_back(e->data);
  return out;
}

class ScriptModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    SetFnDebug(nullptr);
    prog = std::make_unique<Program>();
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  }
  // Reads one structure definition into the next slot.
  bool ReadStruct(const char* name, const char* text) {
    VirtualTextFile f;
    f.Mem(text);
    bool ok = prog->structs[prog->nstructs].ReadStructureFromFile(name, &f, prog.get());
    if (ok) prog->nstructs++;
    f.Free();
    return ok;
  }
  // A function of the program with room for its locals and staging table.
  Fonction* NewFunction(const char* name) {
    Fonction* f = prog->CreateFAnnexes(name, 0);
    f->program = prog.get();
    f->structs = prog->structs;
    f->nstructs = &prog->nstructs;
    f->vars = new Variable[size_t(prog->max_locals)];
    return f;
  }
  std::unique_ptr<Program> prog;
};

TEST_F(ScriptModel, BuiltinStructureTypes) {
  struct Case {
    const char* name;
    int fields, size;
    const char* second;
  } cases[] = {{"vector", 3, 12, "y"}, {"matrix", 16, 64, "a21"}, {"pixel", 2, 8, "y"}, {"quaternion", 4, 16, "x"}};
  ASSERT_EQ(prog->nstructs, 4);
  for (int i = 0; i < 4; i++) {
    const UDStructure& s = prog->structs[i];
    EXPECT_STREQ(s.name, cases[i].name);
    EXPECT_EQ(s.nfields, cases[i].fields) << cases[i].name;
    EXPECT_EQ(s.size, cases[i].size) << cases[i].name;
    EXPECT_STREQ(s.names[1], cases[i].second) << cases[i].name;
    for (int k = 0; k < s.nfields; k++) {
      EXPECT_EQ(s.types[k], VAR_FLOAT);
      EXPECT_EQ(s.offsets[k], k);
    }
  }
  EXPECT_STREQ(prog->structs[1].names[4], "a12");
  EXPECT_TRUE(Messages().empty());
  Variable v;
  EXPECT_EQ(v.struct_type, -1);
  EXPECT_EQ(v.size, -1);
  EXPECT_EQ(v.owns, 1);
}

TEST_F(ScriptModel, UserStructuresFlattenFields) {
  ASSERT_TRUE(ReadStruct("Basic", "{\nint a;\nfloat b[3];\nchar c[5];\n}\n"));
  const UDStructure& b = prog->structs[4];
  EXPECT_EQ(b.nfields, 3);
  EXPECT_EQ(b.offsets[0], 0);
  EXPECT_EQ(b.offsets[1], 1);
  EXPECT_EQ(b.counts[1], 3);
  EXPECT_EQ(b.types[1], VAR_FLOAT_ARRAY);
  EXPECT_EQ(b.offsets[2], 4);
  EXPECT_EQ(b.counts[2], 8);
  EXPECT_EQ(b.size, 24);

  ASSERT_TRUE(ReadStruct("Inner", "{\nvector v;\nint k;\n}\n"));
  const UDStructure& in = prog->structs[5];
  const char* names[] = {"v", "v.x", "v.y", "v.z", "k"};
  const int offsets[] = {0, 0, 1, 2, 3};
  ASSERT_EQ(in.nfields, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(in.names[i], names[i]);
    EXPECT_EQ(in.offsets[i], offsets[i]);
  }
  EXPECT_EQ(in.types[0], 128 + STRUCT_VECTOR);
  EXPECT_EQ(in.counts[0], 3);
  EXPECT_EQ(in.GetPtr("v.y"), 2);
  EXPECT_EQ(in.GetPtr("w"), -1);
  EXPECT_EQ(in.GetType("k"), VAR_INT);

  // A nested vector header is copied, a nested pixel header is not.
  ASSERT_TRUE(ReadStruct("Outer", "{\nInner inner;\npixel p;\n}\n"));
  const UDStructure& out = prog->structs[6];
  EXPECT_EQ(out.GetPtr("inner.v"), 1);
  EXPECT_EQ(out.types[1], 128 + STRUCT_VECTOR);
  EXPECT_EQ(out.GetPtr("inner.v.x"), 2);
  EXPECT_GE(out.GetPtr("p.x"), 0);
  EXPECT_EQ(out.size, 16 + 8);
  EXPECT_TRUE(Messages().empty());

  // The names are the last blank-free word: "a, b" defines b only.
  ASSERT_TRUE(ReadStruct("Names", "{\nvector a, b;\nvector c,d;\nfloat x; }\n"));
  const UDStructure& n = prog->structs[7];
  EXPECT_EQ(n.GetPtr("a"), -1);
  EXPECT_GE(n.GetPtr("b"), 0);
  EXPECT_GE(n.GetPtr("c"), 0);
  EXPECT_GE(n.GetPtr("d"), 0);
  EXPECT_GE(n.GetPtr("x"), 0);
}

TEST_F(ScriptModel, StructureErrors) {
  ASSERT_TRUE(ReadStruct("WithText", "{\nchar t[4];\n}\n"));
  ASSERT_TRUE(ReadStruct("WithArray", "{\nint t[4];\n}\n"));
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\nint a\n}\n", "field syntax error..."},
      {"{\nvector v[2];\n}\n", "structure arrays not allowed..."},
      {"{\nWithText w;\n}\n", "char Strings can not be subclassed..."},
      {"{\nWithArray w;\n}\n", "arrays can not be subclassed..."},
      {"{\nchar c;\n}\n", "field syntax error only static chars allowed..."},
      {"{\nvector ,a;\n}\n", "field syntax error..."},
  };
  for (const auto& c : cases) {
    CleanDebug();
    int before = prog->nstructs;
    EXPECT_FALSE(ReadStruct("Bad", c.text)) << c.text;
    prog->structs[before].Free();
    std::vector<std::string> m = Messages();
    ASSERT_EQ(m.size(), 1u) << c.text;
    EXPECT_NE(m[0].find(c.message), std::string::npos) << m[0];
  }
}

TEST_F(ScriptModel, StructureEntryLimit) {
  std::string ok = "{\n", over = "{\n";
  for (int i = 0; i < 255; i++) ok += "float f" + std::to_string(i) + ";\n";
  over = ok + "float last;\n}\n";
  ok += "}\n";
  EXPECT_TRUE(ReadStruct("Full", ok.c_str()));
  EXPECT_EQ(prog->structs[4].nfields, 255);
  EXPECT_FALSE(ReadStruct("Over", over.c_str()));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("structures are limited to 256 fields and derivates..."), std::string::npos);
  // A line adding many entries at once (a large nested type) stops at the table.
  ASSERT_TRUE(ReadStruct("Many", "{\nFull a;\n}\n") == false);
}

TEST_F(ScriptModel, VariableCreation) {
  Fonction* f = NewFunction("f");
  Variable* v = f->NewStruct(Dup("list"), "vector", 4);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->init_len, 4);
  EXPECT_EQ(v->size, 48);
  EXPECT_EQ(static_cast<void*>(v->idata), static_cast<void*>(v->fdata));
  for (int i = 0; i < 12; i++) EXPECT_EQ(v->fdata[i], 0.0f);

  v = f->NewVar1(Dup("ia"), VAR_INT_ARRAY, 3, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->size, 3);
  EXPECT_EQ(v->dim2, 2);
  ASSERT_NE(v->idata, nullptr);
  EXPECT_EQ(v->fdata, nullptr);
  v = f->NewVar1(Dup("fa"), VAR_FLOAT_ARRAY, 3, 4);
  ASSERT_NE(v->fdata, nullptr);
  EXPECT_EQ(v->idata, nullptr);

  Variable* a = prog->NewStruct1("a", "vector", 10, 0);
  Variable* b = prog->NewStruct("b", "vector", 10);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->init_len, b->init_len);
  EXPECT_EQ(a->size, 120);
  EXPECT_EQ(a->dim2, b->dim2);
  EXPECT_EQ(a->struct_type, 0);
  EXPECT_EQ(prog->NewStruct("c", "nosuch", 1), nullptr);
  EXPECT_EQ(f->NewVar1(Dup("huge"), VAR_INT_ARRAY, 1 << 20, 1 << 20), nullptr);
  EXPECT_EQ(f->nvars, 3);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ScriptModel, VariableTablesAreBounded) {
  struct Case {
    int room;
  } cases[] = {{128}, {16}};
  for (const Case& c : cases) {
    CleanDebug();
    prog = std::make_unique<Program>(c.room);
    prog->SetNBArrays(c.room, 512);
    Fonction* f = NewFunction("fn");
    for (int i = 0; i < c.room; i++) {
      ASSERT_NE(f->NewVar(Dup(("l" + std::to_string(i)).c_str()), VAR_INT), nullptr);
      ASSERT_NE(prog->NewVarGlobale(Dup(("g" + std::to_string(i)).c_str()), VAR_INT), nullptr);
    }
    EXPECT_EQ(f->NewVar(Dup("extra"), VAR_INT), nullptr);
    EXPECT_EQ(prog->NewVarGlobale(Dup("extra"), VAR_INT), nullptr);
    EXPECT_EQ(f->nvars, c.room);
    EXPECT_EQ(prog->nglobals, c.room);
    std::vector<std::string> want = {"In line -1, In function fn, \"fn\" -> [Maximum number of variables.]",
                                     "In line -1, \"extra\" -> [Maximum number of variables.]"};
    SetFnDebug("fn");
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[1].find("extra"), std::string::npos);
    SetFnDebug(nullptr);
  }
}

TEST_F(ScriptModel, ParameterLists) {
  ASSERT_TRUE(ReadStruct("Foo", "{\nint k;\n}\n"));
  ASSERT_TRUE(ReadStruct("Point", "{\nfloat x;\n}\n"));
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> types;
  } cases[] = {
      {"int a, struct Foo b, float c", true, {VAR_INT, VAR_STRUCT, VAR_FLOAT}},
      {"int a, long b", false, {VAR_INT}},
      {"char *s, string t, vector v, pixel p, matrix m", true, {VAR_STRING, VAR_STRING, VAR_STRUCT, VAR_STRUCT, VAR_STRUCT}},
      {"struct Point pt", true, {VAR_STRUCT}},
      {"struct quaternion q", true, {VAR_STRUCT}},
  };
  for (const Case& c : cases) {
    Fonction* f = NewFunction("g");
    EXPECT_EQ(TraitementDefinitionDeParametres(f, c.text), c.ok) << c.text;
    ASSERT_EQ(f->nparams, int(c.types.size())) << c.text;
    for (size_t i = 0; i < c.types.size(); i++) {
      EXPECT_EQ(f->params[i].type, c.types[i]) << c.text;
      EXPECT_EQ(f->params[i].owns, 0);
    }
  }
  Fonction* f = prog->functions;
  EXPECT_STREQ(f->params[1].name, "b");
  EXPECT_EQ(f->params[1].struct_type, 4);
  EXPECT_EQ(f->params[1].size, 4);
  EXPECT_EQ(f->params[0].name + 2, f->params[1].name);  // one pool: "a\0b\0c\0"
  EXPECT_STREQ(f->params[2].name, "c");

  // A local named like a parameter is reported and the parameter kept.
  Fonction* g = NewFunction("h");
  g->NewVar(Dup("a"), VAR_INT);
  EXPECT_TRUE(TraitementDefinitionDeParametres(g, "int a"));
  EXPECT_EQ(g->nparams, 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("redefinition of variable in parameters"), std::string::npos);

  std::string many;
  for (int i = 0; i < 17; i++) many += std::string(i ? "," : "") + "int p" + std::to_string(i);
  Fonction* m = NewFunction("many");
  EXPECT_FALSE(TraitementDefinitionDeParametres(m, many.c_str()));
  EXPECT_EQ(m->nparams, 0);
  EXPECT_NE(Messages().back().find("too many parameters..."), std::string::npos);
}

TEST_F(ScriptModel, OperationTableLimit) {
  prog->scratch_ops = new OperationScaned[MAX_OPERATIONS];
  Fonction* f = NewFunction("f");
  for (int i = 0; i < MAX_OPERATIONS; i++) f->AddOperation(TYPE_BREAK, nullptr, nullptr, nullptr);
  EXPECT_EQ(f->nops, MAX_OPERATIONS);
  EXPECT_TRUE(Messages().empty());
  f->AddOperation(TYPE_OPERATION, Dup("a"), Dup("="), Dup("1"));
  EXPECT_EQ(f->nops, MAX_OPERATIONS);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("\"1\" -> [Maximum number of lines in a function reached.]"), std::string::npos);
}

TEST(ScriptFor, HeaderSplit) {
  struct Case {
    const char* header;
    bool ok;
    const char *var, *start, *cond, *step;  // step null: refused step
  } cases[] = {
      {"i=0;i<10;i++", true, "i", "0", "i<10", "++"},
      {"i = 0; i < 10; i -= 3", true, "i", "0", "i<10", "-=3"},
      {"i=0;i<100;i+=10", true, "i", "0", "i<100", "+=10"},
      {"i=9;i>0;--i", true, "i", "9", "i>0", "--"},
      {"i=0;i<10;i=i+2", false, "i", "0", "i<10", nullptr},
      {"i=0;i<10;i+=n", false, "i", "0", "i<10", nullptr},
      {"i=0;i<10;i+=0.5", false, "i", "0", "i<10", nullptr},
      {"i=0;i<10", false, nullptr, nullptr, nullptr, nullptr},
      {"i;i<10;i++", false, nullptr, nullptr, nullptr, nullptr},
      {"", false, nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s", c.header);
    char *var = nullptr, *start = nullptr, *cond = nullptr, *step = nullptr;
    EXPECT_EQ(rs_scan_fornext(buf, &var, &start, &cond, &step), c.ok) << c.header;
    auto check = [&](const char* got, const char* want) {
      if (want) {
        ASSERT_NE(got, nullptr) << c.header;
        EXPECT_STREQ(got, want) << c.header;
      } else {
        EXPECT_EQ(got, nullptr) << c.header;
      }
    };
    check(var, c.var);
    check(start, c.start);
    check(cond, c.cond);
    check(step, c.step);
    free(var);
    free(start);
    free(cond);
    free(step);
  }
  RSScript r;
  EXPECT_STREQ(getopfor(&r, "i+=10"), "+=1");
  EXPECT_EQ(getopfor(&r, "i++"), nullptr);
  char* s = NewString(std::string(300, 'x').c_str());
  EXPECT_EQ(strlen(s), 255u);
  free(s);
}

// The structure element a loop block writes through its index, on a program's
// own text: the file is left after the line that writes it.
TEST_F(ScriptModel, OptimizeStructFindsTheElementALoopBlockWrites) {
  const std::string script =
      "{\nstruct Body\n{\nvector pos;\nfloat w;\n}\nstruct Body b[4];\nint n;\nvoid LOOP()\n{\nint i;\n"
      "for (i=0;i<4;i++)\n{\n  n = n + i;\n  b[ i ].pos.x = i * 2;\n  b[i].w += 1;\n}\n}\n}\n";
  VirtualTextFile f;
  f.Mem(script.c_str());
  ASSERT_TRUE(prog->ReadProgramFromFile(&f));
  f.position = 0;
  f.lines = 0;
  char line[256] = "";
  while (f.position < f.size && !strstr(line, "for ("))
    f.GetS(line, sizeof line);
  const int lines_at_call = f.lines;
  char* element = prog->OptimizeStruct(&f, "i");
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element, "b[i]");
  EXPECT_EQ(f.lines, lines_at_call + 3);
  f.GetS(line, sizeof line);
  EXPECT_STREQ(line, "  b[i].w += 1;");
  // The element is a structure array of the program whose type has the field.
  const int g = prog->FindGlobal("b");
  ASSERT_GE(g, 0);
  ASSERT_EQ(prog->globals[g].struct_type, prog->FindStruct("Body"));
  EXPECT_GE(prog->structs[prog->globals[g].struct_type].GetPtr("pos.x"), 0);
  f.Free();

  struct Case {
    const char* text;
    const char* index;
    const char* element;  // null: none, the file as at the call
  } cases[] = {
      {"{\nq[i].a = 1;\np[i].b = 2;\n}\n", "i", "q[i]"},
      {"k = 0;\n{\nif (k)\n{\np[i].v.x -= 1;\n}\n}\n", "i", "p[i]"},
      {"{\np[i].x++;\n}\n", "i", "p[i]"},
      {"{\np[j].x = 1;\n}\n", "i", nullptr},
      {"{\np[2].x = 1;\n}\n", "2", nullptr},
      {"{\np[i].x = 1;\n}\n", "", nullptr},
      {"{\np[i+1].x = 1;\n}\n", "i", nullptr},
      {"{\np[i*2].x = 1;\n}\n", "i", nullptr},
      {"{\nq = p[i].x;\n}\n", "i", nullptr},
      {"{\nemit(p[i].x);\n}\n", "i", nullptr},
      {"{\np[i].x == 1;\n}\n", "i", nullptr},
      {"{\np[i].Init(1,2,3);\n}\n", "i", nullptr},
      {"{\n// p[i].x = 1;\n}\n", "i", nullptr},
      // Only the block up to its first closing brace, and only a block.
      {"{\nk = 1;\n}\np[i].x = 1;\n", "i", nullptr},
      {"{ p[i].x = 1; }\np[i].y = 2;\n}\n", "i", nullptr},
      {"p[i].x = 1;\n", "i", nullptr},
  };
  for (const Case& c : cases) {
    VirtualTextFile t;
    t.Mem(c.text);
    char* got = prog->OptimizeStruct(&t, c.index);
    if (c.element) {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_STREQ(got, c.element) << c.text;
      EXPECT_GT(t.position, 0) << c.text;
    } else {
      EXPECT_EQ(got, nullptr) << c.text;
      EXPECT_EQ(t.position, 0) << c.text;
      EXPECT_EQ(t.lines, 0) << c.text;
    }
    t.Free();
  }
  // Without a text, or without scratch texts of its own.
  EXPECT_EQ(prog->OptimizeStruct(nullptr, "i"), nullptr);
  RSScript bare{RSScript::NoBuffers{}};
  VirtualTextFile t;
  t.Mem("{\np[i].x = 1;\n}\n");
  EXPECT_EQ(bare.OptimizeStruct(&t, "i"), nullptr);
  EXPECT_EQ(t.position, 0);
  t.Free();
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
