// Placeholder.
namespace segment_test {}  // namespace segment_test
