// Keeps the shell library non-empty until the windows arrive.
namespace tevra::shell {
int ShellLibraryPlaceholder() {
  return 0;
}
}  // namespace tevra::shell
