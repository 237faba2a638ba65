// Placeholder.
namespace impostor_test {}  // namespace impostor_test
