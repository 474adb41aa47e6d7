/*
 * Wraps OpenSSL's incremental digest: a context is set up on construction, fed by updates and
 * turned into hex at the end. The one-shot and file functions both run through that same class, so
 * equal bytes give equal digests however they were split.
 */
#include "core/hash/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <new>

namespace quillon::hash {

namespace {

constexpr std::size_t file_block_size = 64 * 1024;

std::string to_lower_hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xaf becomes "a", then "f".
    hex.push_back(digits[bytes[i] >> 4]);
    hex.push_back(digits[bytes[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Allocation is the only way either call fails.
  if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

// Defaulted here rather than in the header, because unique_ptr needs the complete Context to
// delete it.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()); }

std::string Sha256::finish_hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->md, digest.data(), &length);
  return to_lower_hex(digest.data(), length);
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish_hex();
}

std::expected<std::string, std::error_code> sha256_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(std::error_code(errno ? errno : ENOENT, std::generic_category()));
  Sha256 hasher;
  std::string block(file_block_size, '\0');
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read is usually short, so only gcount bytes count: a 100 KiB file gives 64 KiB,
    // then 36 KiB. An empty file adds nothing and yields the digest of empty input.
    hasher.update(std::string_view(block.data(), static_cast<std::size_t>(file.gcount())));
  }
  // Reaching the end also sets the fail bit, so only the bad bit tells a read error.
  if (file.bad()) return std::unexpected(std::error_code(EIO, std::generic_category()));
  return hasher.finish_hex();
}

}  // namespace quillon::hash
