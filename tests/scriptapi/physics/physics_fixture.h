// Shared set-up of the physics built-in tests: the editor's scene acting and
// emptied around each test, the error globals clear, the fixed-geometry
// generator empty, the hooks unset, and a compiled scene program whose LOOP is
// the calling function (its functions and variables found by name).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../objects/objects_fixture.h"
#include "editor/prog/translate.h"
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "mesh/builder/builder.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace physics_test {

using objects_test::Args;
using objects_test::ClearErrors;
using objects_test::Cube;
using objects_test::Error;
using objects_test::ErrorFn;

class PhysicsTest : public ::testing::Test {
 protected:
  // The program's text: globals and functions inside one pair of braces, with
  // empty OPEN, LOOP and CLOSE added.
  virtual const char* Functions() const { return ""; }

  void SetUp() override {
    Empty();
    const std::string text = std::string("{\n") + Functions() + "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\n" +
                             "void CLOSE()\n{\n}\n}\n";
    VirtualTextFile file;
    file.Mem(text.c_str());
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    const bool read = program_.ReadProgramFromFile(&file);
    std::string messages;
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    file.Free();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    ASSERT_TRUE(read) << messages;
    ASSERT_TRUE(program_.Prepare(Translate, ClassPlayRender));
    saved_ = function_in_execution;
    function_in_execution = program_.loop;
  }
  void TearDown() override {
    function_in_execution = saved_;
    program_.Release();
    Empty();
  }
  void Empty() {
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{nullptr};
  }
  // The program's global of that name.
  Variable& Global(const char* name) { return program_.globals[program_.FindGlobal(name)]; }

  Program program_;
  Fonction* saved_ = nullptr;
};

}  // namespace physics_test
