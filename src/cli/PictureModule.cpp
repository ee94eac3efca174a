#include "cli/PictureModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace tevra::cli {

namespace {

// Where the module may be: beside the program (the build tree), then where an installation puts it
// relative to the program's folder (TEVRA_PLOT_MODULE_FROM_BIN, e.g.
// "../lib/x86_64-linux-gnu/tevra").
std::vector<std::filesystem::path> ModuleCandidates() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = self.parent_path();
  std::vector<std::filesystem::path> candidates{folder / "tevra-plot.so"};
#ifdef TEVRA_PLOT_MODULE_FROM_BIN
  candidates.push_back((folder / TEVRA_PLOT_MODULE_FROM_BIN / "tevra-plot.so").lexically_normal());
#endif
  return candidates;
}

// The module, loaded once and never unloaded (Qt keeps threads and handlers of its own until the
// process ends); null with the reason in Error.
void* LoadModule(std::string& Error) {
  static void* module = nullptr;
  if (module) return module;
  const std::vector<std::filesystem::path> candidates = ModuleCandidates();
  std::string reason = "not found";
  for (const std::filesystem::path& path : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) break;
    const char* why = dlerror();
    reason = why ? why : "cannot be loaded";
  }
  if (!module) Error = "Cannot load the picture module tevra-plot.so (" + reason + ")";
  return module;
}

}  // namespace

TRenderDocument* LoadDocumentRenderer(std::string& Error) {
  void* module = LoadModule(Error);
  if (!module) return nullptr;
  auto* render = reinterpret_cast<TRenderDocument*>(dlsym(module, kRenderDocumentSymbol));
  if (!render) Error = "The picture module tevra-plot.so renders no PDF or ODT documents";
  return render;
}

TWriteChartPicture* LoadChartPictureWriter(std::string& Error) {
  void* module = LoadModule(Error);
  if (!module) return nullptr;
  auto* write = reinterpret_cast<TWriteChartPicture*>(dlsym(module, kWriteChartPictureSymbol));
  if (!write) Error = "The picture module tevra-plot.so writes no chart pictures";
  return write;
}

std::unique_ptr<TPictureSurface> OpenPictureSurface(int Width, int Height, std::string& Error) {
  void* module = LoadModule(Error);
  if (!module) return nullptr;
  auto* open = reinterpret_cast<TOpenPictureSurface*>(dlsym(module, kOpenPictureSurfaceSymbol));
  if (!open) {
    Error = "The picture module tevra-plot.so has no entry point";
    return nullptr;
  }
  std::string why;
  std::unique_ptr<TPictureSurface> surface(open(Width, Height, why));
  if (!surface) Error = "Cannot draw pictures: " + why;
  return surface;
}

}  // namespace tevra::cli
