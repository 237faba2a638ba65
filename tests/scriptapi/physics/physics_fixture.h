// Shared set-up of the physics built-in tests: the editor's scene acting and
// emptied around each test, the error globals clear, the fixed-geometry
// generator empty, the hooks unset, and a compiled scene program whose LOOP is
// the calling function (its functions and variables found by name).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../objects/objects_fixture.h"
#include "editor/prog/translate.h"
#include "foundation/runtime.h"
#include "mesh/booleans/orthobsp.h"
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "mesh/builder/builder.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "physics/physic.h"  // Required for: PHYSIC_FULL_PROCESSING
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"
#include "foundation/random.h"
#include "scriptapi/physics/stepping.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace physics_test {

using objects_test::Args;
using objects_test::ClearErrors;
using objects_test::Cube;
using objects_test::Error;
using objects_test::ErrorFn;

// Every setting the family writes, put back after each test.
struct PhysicsSettings {
  float envResponse = ENV_RESPONSE, envFriction = ENV_FRICTION, objResponse = OBJ_RESPONSE,
        objFriction = OBJ_FRICTION, dim = DIM_ORTHOBSP;
  int iterations = PHYSIC_ITERATIONS, toggle = PhysicMultithreadToggle, statics = STATIC_METHOD_VALUE,
      scaleMul = SCALE_TIME_MUL, lod = PHYSIC_LOD;
  unsigned char approximation = PHYSIC_APPROXIMATION, scaled = EnabledScaledTime, full = PHYSIC_FULL_PROCESSING,
                twoD = BUILD_ORHOBSP_2D;
  bool lodBodies = ACTIVATE_LOD_FOR_PHYSIC;
  int partition = VALUE_SPHERE_PARTITION, pieces = VALUE_MESHOUILLE, random = pos_RAND;
  float fixedMass = MASSADDENV, kMass = K_MUL_MASS, mulMass = MUL_MASS_SECONDARY, sound = SEUIL_VREL_SOUND,
        kSound = K_SEUIL_VREL, envelope = COEF_ENVELOPPE;
  CVector point = CollisionPoint;
  void Restore() const {
    ENV_RESPONSE = envResponse, ENV_FRICTION = envFriction, OBJ_RESPONSE = objResponse, OBJ_FRICTION = objFriction;
    DIM_ORTHOBSP = dim, PHYSIC_ITERATIONS = iterations, PhysicMultithreadToggle = toggle;
    STATIC_METHOD_VALUE = statics, SCALE_TIME_MUL = scaleMul, PHYSIC_LOD = lod;
    PHYSIC_APPROXIMATION = approximation, EnabledScaledTime = scaled, PHYSIC_FULL_PROCESSING = full;
    BUILD_ORHOBSP_2D = twoD;
    ACTIVATE_LOD_FOR_PHYSIC = lodBodies, VALUE_SPHERE_PARTITION = partition, VALUE_MESHOUILLE = pieces;
    pos_RAND = random, MASSADDENV = fixedMass, K_MUL_MASS = kMass, MUL_MASS_SECONDARY = mulMass;
    SEUIL_VREL_SOUND = sound, K_SEUIL_VREL = kSound, COEF_ENVELOPPE = envelope, CollisionPoint = point;
  }
};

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
    settings_.Restore();
  }
  void Empty() {
    Scene.resetClones();  // their bodies first: the scene's environments go with it
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
    SCRIPT_PHYSICS_STEP = ScriptPhysicsStep;
  }
  // The program's global of that name.
  Variable& Global(const char* name) { return program_.globals[program_.FindGlobal(name)]; }

  Program program_;
  Fonction* saved_ = nullptr;
  PhysicsSettings settings_;
};

}  // namespace physics_test
