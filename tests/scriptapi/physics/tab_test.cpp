// The physics settings a scene tab keeps: saved into the tab's block and put
// back when it becomes current; a fresh tab starts from the start values.
#include <gtest/gtest.h>

#include <vector>

#include "deformable_fixture.h"  // Required for: DeformableSettings
#include "physics_fixture.h"  // Required for: PhysicsSettings
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/physicstab.h"
#include "scriptapi/physics/props.h"

namespace {

TEST(PhysicsTab, ATabGetsItsSettingsBackAndAFreshOneTheStartValues) {
  const physics_test::PhysicsSettings settings;
  const physics_test::DeformableSettings deform;
  const size_t bytes = size_t(PhysicsTabBytes());
  std::vector<unsigned char> first(bytes), second(bytes);
  PHYSIC_LOD = 2, MASSADDENV = 4, SEUIL_VREL_SOUND = 1, K_SEUIL_VREL = 0.5f;
  REAL_LINK_DEFORM = 0, LINK_RELAX = 3, PHYSIC_ITERATIONS = 7;
  SavePhysicsTab(first.data());
  LoadPhysicsTab(second.data(), 0);
  EXPECT_EQ(REAL_LINK_DEFORM, 1);
  EXPECT_EQ(LINK_RELAX, 0);
  EXPECT_EQ(PHYSIC_ITERATIONS, 10);
  EXPECT_EQ(PHYSIC_LOD, 0);
  EXPECT_EQ(MASSADDENV, -1.0f);
  EXPECT_EQ(SEUIL_VREL_SOUND, 3.2f);
  EXPECT_EQ(K_SEUIL_VREL, 1.5f);
  PHYSIC_LOD = 5;
  SavePhysicsTab(second.data());
  LoadPhysicsTab(first.data(), 1);
  EXPECT_EQ(PHYSIC_LOD, 2);
  EXPECT_EQ(MASSADDENV, 4.0f);
  EXPECT_EQ(SEUIL_VREL_SOUND, 1.0f);
  EXPECT_EQ(K_SEUIL_VREL, 0.5f);
  EXPECT_EQ(REAL_LINK_DEFORM, 0);
  EXPECT_EQ(LINK_RELAX, 3);
  EXPECT_EQ(PHYSIC_ITERATIONS, 7);
  LoadPhysicsTab(second.data(), 1);
  EXPECT_EQ(PHYSIC_LOD, 5);
  EXPECT_EQ(MASSADDENV, -1.0f);
  settings.Restore();
  deform.Restore();
}

}  // namespace
