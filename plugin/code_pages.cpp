#include "plugin/code_pages.h"

namespace orvel {

// This build keeps no pages yet: the page cache, when it comes, answers here
// for its folder.
std::unique_ptr<CodePageSource> OpenCodePageSource(Platform& /*platform*/,
                                                   const PluginSettings& /*settings*/,
                                                   const Text& /*work_folder*/) {
  return nullptr;
}

}  // namespace orvel
