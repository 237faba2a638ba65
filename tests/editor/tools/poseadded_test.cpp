// Placeholder.
namespace poseadded_test {}  // namespace poseadded_test
