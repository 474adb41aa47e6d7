#pragma once
// SHA-256 digests written as 64 lower-case hexadecimal digits: the key of raw answers, the check of
// exported databases and the de-duplication key of imported ledger rows. `Sha256` takes its input in
// pieces (for files read block by block); `sha256_hex` hashes one text at once. Neither can fail short
// of memory exhaustion. `sha256_file` reads a file in 64 KiB blocks and fails with the system's reason.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace quillon::hash {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(std::string_view bytes);
  // The digest of everything added so far; the object is spent afterwards.
  std::string finish_hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string sha256_hex(std::string_view bytes);

std::expected<std::string, std::error_code> sha256_file(const std::filesystem::path& path);

}  // namespace quillon::hash
