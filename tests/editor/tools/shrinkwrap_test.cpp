// Placeholder.
namespace shrinkwrap_test {}  // namespace shrinkwrap_test
