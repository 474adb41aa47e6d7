#pragma once
// The stored Google token set of the vault: `token.enc` (see token_cipher.h), and the legacy plain
// `token.json` that the first load moves into it. Synchronous file work, no locks: the last save wins.
//
// Failures are GoogleAuthError values: `TokenIo` when token.enc cannot be written, `Config` for
// everything else ("Ошибка расшифровки токена: …", "Токен не найден", …).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "market/errors/google_auth_error.h"
#include "market/google/token_cipher.h"

namespace quillon::market {

struct TokenInfo {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;  // seconds from created_at
  std::string token_type;
  std::optional<std::int64_t> created_at;  // Unix seconds, UTC

  bool operator==(const TokenInfo&) const = default;
  // Compact, in this order, absent values written null.
  static const json::RecordTable& json_table();
};

// Where the token set lives and how its key is had. The application points the paths at the vault's
// data folder; tests put their own paths and key here.
struct TokenFiles {
  std::filesystem::path encrypted;
  std::filesystem::path legacy;
  std::function<std::expected<TokenKey, std::string>()> key = [] { return token_cipher_key(); };
};

// Encrypts and writes token.enc (mode 0600, through a ".tmp" sibling and one rename), then removes
// token.json, ignoring any failure there.
std::expected<void, GoogleAuthError> save_google_token(const TokenInfo& token, const TokenFiles& files);

// token.enc when it can be read (then token.json is never consulted); else token.json, which is then
// saved encrypted (a failed save is ignored and the file stays for the next attempt).
std::expected<TokenInfo, GoogleAuthError> load_google_token(const TokenFiles& files);

}  // namespace quillon::market
