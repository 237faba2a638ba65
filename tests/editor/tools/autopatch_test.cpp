// Placeholder.
namespace autopatch_test {}  // namespace autopatch_test
