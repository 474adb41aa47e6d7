#pragma once
// A folder of its own under the system's temporary folder for one benchmark, removed with the object.

#include <filesystem>
#include <string_view>

namespace quillon::bench {

class TempFolder {
 public:
  // `name` starts the folder's name; a random suffix keeps parallel runs apart.
  explicit TempFolder(std::string_view name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillon::bench
