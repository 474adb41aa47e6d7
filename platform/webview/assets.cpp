/*
 * Turns a request path into a decoded file from the embedded table, together with its content
 * type. A lookup drops a slash at either end, undoes percent escapes where the caller has not, and
 * tries a short list of keys ending at the page. The first key whose entry exists and decompresses
 * wins; its decoded bytes are consulted for the type before its extension. Nothing is cached, so
 * each lookup decompresses anew.
 */
#include "platform/webview/assets.h"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/text/percent_decode.h"

namespace quillon::webview {

// The match is exact, case and leading "/" included, and the first of duplicate keys wins. The
// pointer aims into the table's own entries.
const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  for (const auto& entry : entries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

std::optional<std::string> brotli_decode(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(compressed.size());
  std::array<std::uint8_t, 4096> window{};
  auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The initial NEEDS_MORE_OUTPUT only opens the loop. The decoder advances next_in and
  // available_in itself, so a full window merely means another turn.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = window.data();
    size_t available_out = window.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out,
                                           nullptr);
    out.append(reinterpret_cast<const char*>(window.data()), window.size() - available_out);
  }
  // Freed before the result is judged, so success and failure both release it. Bytes left over
  // after a complete stream also count as broken, through available_in.
  BrotliDecoderDestroyInstance(state);
  // NEEDS_MORE_INPUT here means the stream was cut short: as broken as an error.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

namespace {

// Folds only `text`, so `prefix` must already be lower case: "<!DOCTYPE html" matches "<!doctype
// html".
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string_view skip_leading_space(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\n' ||
                            bytes.front() == '\r' || bytes.front() == '\f')) {
    bytes.remove_prefix(1);
  }
  return bytes;
}

struct Signature {
  std::string_view magic;
  std::string_view content_type;
};

// Magics with a zero byte carry their length: a string_view made from the bare literal would end
// at the first zero, here become empty, and match any input. "\x00" stands apart from "asm"
// because the hex escape would otherwise swallow the "a".
constexpr std::array<Signature, 9> kBinarySignatures{{
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {"%PDF-", "application/pdf"},
    {"PK\x03\x04", "application/zip"},
    {"\x1F\x8B", "application/gzip"},
    {std::string_view("\x00" "asm", 4), "application/wasm"},
}};

std::optional<std::string_view> sniff(std::string_view bytes) {
  for (const auto& signature : kBinarySignatures) {
    if (bytes.starts_with(signature.magic)) return signature.content_type;
  }
  // RIFF also opens WAV and AVI files, so the form name at offset 8 decides. The size test comes
  // first because substr throws when its start lies past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  std::string_view text = skip_leading_space(bytes);
  for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body"}) {
    if (starts_with_ci(text, tag)) return "text/html";
  }
  return std::nullopt;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view content_type;
};

constexpr std::array<ExtensionType, 12> kExtensionTypes{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
}};

std::string_view type_from_extension(std::string_view path) {
  // Only the last segment counts: "/v1.2/readme" has no extension and yields
  // application/octet-stream, while an unlisted one, as in "a.xyz", yields text/html.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const auto extension = name.substr(dot + 1);
  for (const auto& known : kExtensionTypes) {
    if (known.extension == extension) return known.content_type;
  }
  return "text/html";
}

std::string_view drop_trailing_slash(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

std::optional<ServedAsset> serve_entry(const AssetTable& table, const std::string& key) {
  const EmbeddedAsset* entry = table.find(key);
  if (!entry) return std::nullopt;
  auto decoded = brotli_decode(entry->brotli_bytes);
  if (!decoded) return std::nullopt;
  // Typed by the key that matched, not the path requested, so a route that falls back to the page
  // gets the page's type.
  const auto content_type = content_type_for(key, *decoded);
  return ServedAsset{std::move(*decoded), entry->brotli_bytes, content_type};
}

// The path has no trailing "/" and no escapes left.
std::optional<ServedAsset> find_with_fallbacks(const AssetTable& table, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::string relative = path.empty() ? std::string("index.html") : std::string(path);
  // "/docs/" arrives as "/docs" and tries "/docs", "/docs.html", "/docs/index.html", then
  // "/index.html"; an entry that fails to decode is passed over like a missing one.
  const std::string candidates[] = {"/" + relative, "/" + relative + ".html", "/" + relative + "/index.html",
                                    "/index.html"};
  for (const auto& key : candidates) {
    if (auto served = serve_entry(table, key)) return served;
  }
  std::fprintf(stderr, "[assets] nothing to serve for %s, not even the page\n", relative.c_str());
  return std::nullopt;
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::string_view bytes) {
  // An .svg path skips sniffing and is image/svg+xml whatever its bytes hold.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff(bytes)) return *sniffed;
  }
  return type_from_extension(path);
}

std::optional<ServedAsset> lookup_decoded_asset(const AssetTable& table, std::string_view path) {
  return find_with_fallbacks(table, drop_trailing_slash(path));
}

std::optional<ServedAsset> lookup_asset(const AssetTable& table, std::string_view request_path) {
  return find_with_fallbacks(table, text::percent_decode(drop_trailing_slash(request_path)));
}

}  // namespace quillon::webview
