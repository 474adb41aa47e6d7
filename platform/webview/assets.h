#pragma once
// The interface's files as the executable carries them (brotli-compressed, with the hashes of
// their scripts for the content-security policy) and the serving of a request path from them.
// Lookups only read the table, so any thread may make them; a path outside the table is answered
// with the page, and nothing is answered only when the table cannot serve even the page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::webview {

// One file of the interface build, stored brotli-compressed; the key is "/" + its path in the
// build's output folder.
struct EmbeddedAsset {
  std::string_view key;
  std::string_view brotli_bytes;
};

// The content-security-policy source of one script: "'sha256-" + Base64(SHA-256(decoded)) + "'".
struct ScriptHash {
  std::string_view key;
  std::string_view csp_source;
};

struct AssetTable {
  std::span<const EmbeddedAsset> entries;
  std::span<const ScriptHash> script_hashes;

  const EmbeddedAsset* find(std::string_view key) const;
};

struct ServedAsset {
  std::string bytes;              // decoded
  std::string_view brotli_bytes;  // as stored, for clients that accept br
  std::string_view content_type;
};

// Answers a request path the way the page's origin does: unknown paths end at the page, so that
// the router's routes survive a reload. The raw path is percent-decoded first.
std::optional<ServedAsset> lookup_asset(const AssetTable& table, std::string_view request_path);

// The same for a path whose percent escapes the HTTP layer has already decoded.
std::optional<ServedAsset> lookup_decoded_asset(const AssetTable& table, std::string_view path);

// Content type from the bytes' own signature, else from the path's extension.
std::string_view content_type_for(std::string_view path, std::string_view bytes);

std::optional<std::string> brotli_decode(std::string_view compressed);

}  // namespace quillon::webview
