#pragma once
// Removes a temporary file on every way out of a scope (errors of the removal ignored), unless it
// was disarmed because the file has become something that stays.

#include <filesystem>
#include <utility>

#include "vault/remove_file_quietly.h"

namespace quillon::vault {

class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryFileGuard() {
    if (armed_) remove_file_quietly(path_);
  }
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

  void disarm() { armed_ = false; }

 private:
  std::filesystem::path path_;
  bool armed_ = true;
};

}  // namespace quillon::vault
