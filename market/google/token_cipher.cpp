/*
 * Turns a machine id into an AES-256-GCM key and uses it to seal and open byte strings.
 * token_cipher_key finds the id and hands it to derive_token_key; the caller then passes the key
 * to seal_token_bytes or open_token_bytes. Those two must agree on the layout given by nonce_size
 * and tag_size, so changing either constant, or the key label, makes files sealed earlier
 * unreadable. Nothing is kept between calls.
 */
#include "market/google/token_cipher.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace quillon::market {
namespace {

constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
constexpr std::string_view key_label = "quillon google token key v1";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Cuts only the end of the text. Without it the file's closing newline would enter the key
// derivation, and the same id with and without a newline would give two different keys.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

TokenKey derive_token_key(std::string_view machine_id) {
  TokenKey key{};
  const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context{
      EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free};
  // In and out: EVP_PKEY_derive reads the room available, 32 bytes, and writes back the number of
  // bytes produced.
  std::size_t length = key.size();
  // Out of memory is the only way these fail with fixed, valid parameters.
  if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), bytes_of(machine_id), static_cast<int>(machine_id.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), bytes_of(key_label), static_cast<int>(key_label.size())) <= 0 ||
      EVP_PKEY_derive(context.get(), key.data(), &length) <= 0) {
    // The return type carries no error, so the process ends here instead of handing out a key that
    // was not derived.
    std::abort();
  }
  return key;
}

std::expected<TokenKey, std::string> token_cipher_key(const std::vector<std::filesystem::path>& machine_id_files) {
  std::string tried;
  // An unreadable file and one that is blank after trimming count alike: the path joins the error
  // text and the next file is tried.
  for (const auto& file : machine_id_files) {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      const std::string id = trimmed(std::string(std::istreambuf_iterator<char>(in), {}));
      if (!id.empty()) return derive_token_key(id);
    }
    tried += (tried.empty() ? "" : ", ") + file.string();
  }
  return std::unexpected("no machine id in " + tried);
}

std::expected<std::string, std::string> seal_token_bytes(const TokenKey& key, std::string_view plaintext) {
  // GCM ciphertext is as long as its plaintext, so one buffer fits all. For 100 bytes of plaintext
  // it holds 128: nonce at 0 to 11, ciphertext at 12 to 111, tag at 112 to 127.
  std::string sealed(nonce_size + plaintext.size() + tag_size, '\0');
  if (RAND_bytes(bytes_of(sealed), nonce_size) != 1) return std::unexpected(std::string{"no random nonce"});
  const CipherContext context{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  int written = 0;
  int final_written = 0;
  unsigned char* out = bytes_of(sealed) + nonce_size;
  // The order matters: the tag exists only after EVP_EncryptFinal_ex. No nonce length is set
  // because 12 bytes is the GCM default.
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes_of(sealed)) != 1 ||
      EVP_EncryptUpdate(context.get(), out, &written, bytes_of(plaintext), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + written, &final_written) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tag_size, out + plaintext.size()) != 1) {
    return std::unexpected(std::string{"encryption failed"});
  }
  return sealed;
}

std::expected<std::string, std::string> open_token_bytes(const TokenKey& key, std::string_view sealed) {
  // Must come before the subtractions below, which would wrap around on a shorter input. Exactly
  // 28 bytes pass and stand for an empty plaintext.
  if (sealed.size() < nonce_size + tag_size) return std::unexpected(std::string{"the file is too short"});
  const std::string_view ciphertext = sealed.substr(nonce_size, sealed.size() - nonce_size - tag_size);
  std::string tag{sealed.substr(sealed.size() - tag_size)};
  std::string plaintext(ciphertext.size(), '\0');
  const CipherContext context{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  int written = 0;
  int final_written = 0;
  // The expected tag has to be set before EVP_DecryptFinal_ex, which compares it. Until that call
  // succeeds the decrypted bytes are unverified, so a failure returns only the error text.
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes_of(sealed)) != 1 ||
      EVP_DecryptUpdate(context.get(), bytes_of(plaintext), &written, bytes_of(ciphertext),
                        static_cast<int>(ciphertext.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), bytes_of(plaintext) + written, &final_written) != 1) {
    return std::unexpected(std::string{"authentication failed"});
  }
  return plaintext;
}

}  // namespace quillon::market
