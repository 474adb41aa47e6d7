#pragma once
// A vault operation's result as a command answers it: its value, or the vault error's display text.

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "vault/vault_error.h"

namespace quillon::app {

template <class T>
std::expected<T, std::string> with_vault_error_text(std::expected<T, vault::VaultError> result) {
  if (!result) return std::unexpected(result.error().message());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace quillon::app
