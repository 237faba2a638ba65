// Placeholder.
namespace cut_test {}  // namespace cut_test
