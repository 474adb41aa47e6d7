/*
 * Stores a token set on disk as an encrypted JSON record and converts a plain JSON file to that
 * form when only the plain one can be read. Saving runs key, JSON text, sealing, atomic write,
 * then removal of the plain file; loading runs the key, opening and parsing steps in turn. Paths
 * and the key source come from TokenFiles with each call, so no state is held here.
 */
#include "market/google/token_store.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {
namespace {

using E = GoogleAuthError;

// A file that cannot be opened and one that fails while being read both give nullopt. An empty
// file gives an empty string, which callers treat as a file that is there.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::expected<TokenInfo, E> decrypt_token(const TokenFiles& files, const std::string& sealed) {
  auto key = files.key();
  if (!key) return std::unexpected(E::Config{"Ошибка расшифровки токена: " + key.error()});
  auto plaintext = open_token_bytes(*key, sealed);
  if (!plaintext) return std::unexpected(E::Config{"Ошибка расшифровки токена: " + plaintext.error()});
  auto token = json::read<TokenInfo>(*plaintext, json::Use::stored_data);
  if (!token) return std::unexpected(E::Config{"Ошибка десериализации токена: " + token.error().text()});
  return std::move(*token);
}

}  // namespace

const json::RecordTable& TokenInfo::json_table() {
  using namespace json::fields;
  // Built once, on the first call, and shared by reads and writes. The quoted names are the stored
  // format: renaming one stops existing token files from reading back as before.
  static const json::RecordTable table{"TokenInfo",
                                       {
                                           field<&TokenInfo::access_token>("access_token"),
                                           field<&TokenInfo::refresh_token>("refresh_token", optional),
                                           field<&TokenInfo::expires_in>("expires_in", optional),
                                           field<&TokenInfo::token_type>("token_type"),
                                           field<&TokenInfo::created_at>("created_at", optional),
                                       }};
  return table;
}

std::expected<void, GoogleAuthError> save_google_token(const TokenInfo& token, const TokenFiles& files) {
  auto key = files.key();
  if (!key) return std::unexpected(E::Config{"Ошибка шифрования токена: " + key.error()});
  const auto plaintext = json::write(token);
  if (!plaintext) return std::unexpected(E::Config{"Ошибка сериализации токена: " + plaintext.error().message});
  auto sealed = seal_token_bytes(*key, *plaintext);
  if (!sealed) return std::unexpected(E::Config{"Ошибка шифрования токена: " + sealed.error()});
  if (auto written = files::write_file_atomically(files.encrypted, *sealed, files::private_file_mode); !written) {
    return std::unexpected(E::TokenIo{written.error().path.string() + ": " + written.error().cause.message()});
  }
  // Reached only after the encrypted file is in place, so a failed write leaves the plain file as
  // it was. The error_code overload keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove(files.legacy, ignored);
  return {};
}

std::expected<TokenInfo, GoogleAuthError> load_google_token(const TokenFiles& files) {
  // A readable encrypted file settles the outcome, even when it does not decrypt: its error is
  // returned and the plain file is not tried. An empty one therefore fails as too short.
  if (const auto sealed = read_whole_file(files.encrypted)) return decrypt_token(files, *sealed);
  const auto legacy = read_whole_file(files.legacy);
  if (!legacy) return std::unexpected(E::Config{"Токен не найден"});
  auto token = json::read<TokenInfo>(*legacy, json::Use::stored_data);
  // A plain file that does not parse is reported with the same text as a missing one, and it stays
  // on disk.
  if (!token) return std::unexpected(E::Config{"Токен не найден"});
  (void)save_google_token(*token, files);
  return std::move(*token);
}

}  // namespace quillon::market
