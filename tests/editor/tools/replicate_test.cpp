// Placeholder.
namespace replicate_test {}  // namespace replicate_test
