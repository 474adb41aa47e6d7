#pragma once
// The cipher of the Google token file: AES-256-GCM, the file being the 12-byte nonce, the ciphertext
// and the 16-byte tag, nothing else. The key is derived from this machine's id on each use and never
// stored, so a copied file does not decrypt elsewhere. The machine id is readable by every local user:
// this is obfuscation, and the file's mode 0600 is what protects the token.

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::market {

using TokenKey = std::array<unsigned char, 32>;

// HKDF-SHA256 of the machine id under a fixed application label.
TokenKey derive_token_key(std::string_view machine_id);

// The key of this machine, from the first readable, non-empty of `machine_id_files`
// (/etc/machine-id, else /var/lib/dbus/machine-id); fails with a text naming them.
std::expected<TokenKey, std::string> token_cipher_key(
    const std::vector<std::filesystem::path>& machine_id_files = {"/etc/machine-id", "/var/lib/dbus/machine-id"});

// Nonce (fresh for every call), ciphertext and tag; fails with the cipher's text.
std::expected<std::string, std::string> seal_token_bytes(const TokenKey& key, std::string_view plaintext);
// The plaintext; a file too short for nonce and tag, or one that fails authentication, gives a text.
std::expected<std::string, std::string> open_token_bytes(const TokenKey& key, std::string_view sealed);

}  // namespace quillon::market
