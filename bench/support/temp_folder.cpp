/*
 * Creates the folder with mkdtemp, which writes the random suffix into `pattern` itself; if that
 * fails, path_ stays empty and the destructor removes nothing.
 */
#include "bench/support/temp_folder.h"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

namespace quillon::bench {

TempFolder::TempFolder(std::string_view name) {
  std::string pattern = (std::filesystem::temp_directory_path() / fmt::format("{}.XXXXXX", name)).string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillon::bench
