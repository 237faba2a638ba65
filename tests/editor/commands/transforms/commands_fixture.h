// Shared set-up of the transform, step and attribute command tests: the
// editor scene, modes, keys, undo ring and log reset around each test; small
// meshes put into the tables; and a command run as the dispatcher runs it
// around a body: the snapshot with its log line, the body, then the repair of
// changed objects and the end of the command's log lines.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"  // Required for: recurs
#include "editor/core/undo/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"  // Required for: OldwmId
#include "editor/state/extra_input.h"    // Required for: EDITION_ROTATE_FREE
#include "editor/state/extra_startup.h"  // Required for: TempNodesCount
#include "editor/state/extra_undo.h"     // Required for: NB_SELECTED_VERTICES
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "info_messages.h"
#include "mesh_helpers.h"
#include "mesh/object/object3d.h"
#include "modelling/ops/cleaning.h"  // Required for: CleanNaNCoo()
#include "platform/kit/log.h"        // Required for: kit::LogLineAt()
#include "platform/kit/window.h"     // Required for: kit::ToolTipText()
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

enum { KEY_SPACE = 32, KEY_LSHIFT = 329, KEY_LOPTION = 335 };

// A mesh of the given vertices and faces (local positions), normals computed.
inline CObject3D* MakeMesh(const char* name, const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces) {
  CObject3D* o = new CObject3D;
  o->Init(static_cast<int>(points.size()), static_cast<int>(faces.size()));
  for (size_t i = 0; i < points.size(); ++i) o->Vertices[i].Stok = points[i];
  for (size_t f = 0; f < faces.size(); ++f) o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

// A box of sides s centred on its origin.
inline CObject3D* MakeBox(const char* name, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The information messages shown since the last clear, as the window's log has them.
class InfoLog {
 public:
  std::vector<std::string> texts() const {
    std::vector<std::string> shown;
    for (int i = 0; i < kit::LogCount(); ++i)
      if (strncmp(kit::LogLineAt(i), "infos ", 6) == 0) shown.push_back(kit::LogLineAt(i) + 6);
    return shown;
  }
  void clear() { kit::ClearLog(); }
};

class CommandTest : public ::testing::Test {
 protected:
  InfoLog infos;

  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    ResetUndoAndEditLog();
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Renderer = nullptr;
    Scene.Clean();
    Scene.VertexTagsMode = 0;
    Scene.SuperRendu = 0;
    Scene.CurrentGroup = 0;
    memset(Scene.AddedProps, 0, sizeof Scene.AddedProps);
    memset(Scene.WorldAttribute, 0, sizeof Scene.WorldAttribute);
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_TREEEDIT = TOGGLE_GREEN = TOGGLE_AMPOULES = 0;
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 0;
    SELECTSHAPE = -1;
    NB_SELECTED_VERTICES = 0;
    SELECT_VERTICES_COUNT_UNLOAD = 0;
    OldwmId = -666;
    EDITION_ROTATE_FREE = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(TempNodesCount, 0, sizeof TempNodesCount);
    ClearEditInput();
    kit::HideToolTip();
    kit::ClearLog();
    recurs = 0;
  }

  static int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  static int AddAdded(CObject3D* o) {
    Scene.Added[Scene.nbAdded] = o;
    return Scene.nbAdded++;
  }

  // The command as the dispatcher runs it once it has accepted it: the
  // snapshot and log line, the body, then (for the common end) the repair of
  // changed objects, and the command's log lines closed.
  static int Run(int id) {
    recurs = 1;
    backup_undo(id, 0);
    CommandBody body = FindCommand(id);
    const int end = body ? body(id) : COMMON_END;
    if (end == COMMON_END && !Scene.SuperRendu) {
      int repaired = 0;
      for (int i = 0; i < Scene.nbWorld; ++i)
        if (Scene.World[i] && Scene.World[i]->Modified) repaired += CleanNaNCoo(Scene.World[i]);
      for (int i = 0; i < Scene.nbAdded; ++i)
        if (Scene.Added[i] && Scene.Added[i]->Modified) repaired += CleanNaNCoo(Scene.Added[i]);
      if (repaired) InformationMessage("Selected Object has incorrect vertex data (NaN)...has been corrected.");
    }
    FinishUndoLines();
    recurs = 0;
    return end;
  }
  // The undo command's steps.
  static void Undo() {
    execute_undo();
    marvelous_undo();
  }

  static std::string Tooltip() { return kit::ToolTipText(); }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  static std::vector<CVector> Positions(const CObject3D* o) {
    std::vector<CVector> p;
    for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
    return p;
  }
};
