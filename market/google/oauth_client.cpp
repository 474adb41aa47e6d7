/*
 * Speaks the OAuth side of the Google sign-in: it makes the PKCE and state values, builds the
 * consent address and asks the token endpoint for tokens. Both grants differ only in their form
 * fields and share post_grant, which sends the form and turns the answer into a TokenAnswer or an
 * error text. The form encoder serves the consent address and the grant bodies, while the decoder
 * and form_value read the redirect's query. Nothing is kept between calls; the credentials and
 * addresses come in with the OAuthClient.
 */
#include "market/google/oauth_client.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "core/console.h"
#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/percent_decode.h"
#include "core/text/truncate.h"
#include "market/errors/answer_message.h"

namespace quillon::market {
namespace {

// A single value with a blank between the scopes; form encoding turns that blank into "+".
constexpr std::string_view scopes =
    "https://www.googleapis.com/auth/spreadsheets https://www.googleapis.com/auth/drive.readonly";

// Base64 with "-" and "_" in place of "+" and "/" and without "=" padding, the form PKCE
// prescribes. Bits gather in the buffer and leave six at a time: the byte 0x4D gives index 19,
// "T", and two bits over.
std::string base64url(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += alphabet[(buffer >> bits) & 0x3F];
    }
  }
  // The leftover bits are filled with zeros on the right to make six: the last two bits of 0x4D,
  // 01, become 010000, index 16, so the byte encodes as "TQ".
  if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 0x3F];
  return out;
}

// Two digits make a byte, "4d" giving 77. The input must be hex digits, since std::stoi throws on
// a pair it cannot read; the one caller passes a SHA-256 digest.
std::string bytes_of_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string{hex.substr(i, 2)}, nullptr, 16));
  }
  return bytes;
}

// A form value: "+" is a blank, then the percent-escapes.
std::string form_unescape(std::string_view text) {
  std::string spaced(text);
  // Blanks come first, because an escaped plus turns into "+" in the next step and must stay one:
  // "a%2Bb+c" reads as "a+b c".
  std::ranges::replace(spaced, '+', ' ');
  return text::percent_decode(spaced);
}

// The fields of a token answer that are used; the others (scope, id_token) are ignored.
struct TokenAnswerRecord : TokenAnswer {
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"TokenAnswer",
                                         {
                                             field<&TokenAnswer::access_token, TokenAnswerRecord>("access_token"),
                                             field<&TokenAnswer::refresh_token, TokenAnswerRecord>("refresh_token", optional),
                                             field<&TokenAnswer::expires_in, TokenAnswerRecord>("expires_in", optional),
                                             field<&TokenAnswer::token_type, TokenAnswerRecord>("token_type"),
                                         }};
    return table;
  }
};

// The error object OAuth defines for a refused grant. Its description is optional there, so the
// table marks it so.
struct ErrorAnswer {
  std::string error;
  std::optional<std::string> error_description;
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"ErrorAnswer",
                                         {
                                             field<&ErrorAnswer::error>("error"),
                                             field<&ErrorAnswer::error_description>("error_description", optional),
                                         }};
    return table;
  }
};

// Joins the pairs in the order given, escaping keys and values separately so that the "=" and "&"
// written here stay the only separators. The views must outlive the call, which they do for
// temporaries in the caller's expression.
std::string form_body(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::string body;
  for (const auto& [key, value] : pairs) {
    if (!body.empty()) body += '&';
    body += form_encode(key) + "=" + form_encode(value);
  }
  return body;
}

std::expected<TokenAnswer, std::string> post_grant(CurlTransport& transport, const OAuthClient& client,
                                                   std::string body) {
  HttpRequest request{.method = HttpMethod::post,
                      .url = client.token_url,
                      .headers = {{"Accept", "application/json"},
                                  {"Content-Type", "application/x-www-form-urlencoded"}},
                      .body = std::move(body)};
  auto response = transport.perform(request);
  if (!response) return std::unexpected("request failed: " + response.error().text);
  // An answer can arrive with a status and yet break off in its body. This comes before the status
  // check because both outcomes below read the body.
  if (response->body_error) return std::unexpected("request failed: " + *response->body_error);
  if (response->status < 200 || response->status > 299) {
    // A refused grant usually explains itself as JSON: error "invalid_grant" with description "Bad
    // Request" becomes "invalid_grant: Bad Request". A body that does not read as that record goes
    // on to the general HTTP wording.
    if (auto error = json::read<ErrorAnswer>(response->body, json::Use::stored_data)) {
      return std::unexpected(fmt::format("{}: {}", error->error, error->error_description.value_or("")));
    }
    // An answer that is no OAuth error: its own message, never its body, which goes to the console.
    console::err_line(fmt::format("[OAuth] HTTP {}: {}", response->status, text::truncate_chars(response->body, 300)));
    return std::unexpected(http_failure_text(static_cast<std::uint16_t>(response->status), response->body));
  }
  auto answer = json::read<TokenAnswerRecord>(response->body, json::Use::stored_data);
  if (!answer) return std::unexpected("the token answer does not read: " + answer.error().text());
  // Keeps just the TokenAnswer part; the derived record was needed for reading alone.
  return TokenAnswer{std::move(*answer)};
}

}  // namespace

// The length counts random bytes, not characters: 16 bytes give 22 characters and 32 give 43, all
// of which can stand in an address unescaped.
std::string random_url_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  // A broken system generator cannot make a secret verifier: end rather than send a guessable one.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) std::abort();
  return base64url(raw);
}

// S256 hashes the verifier's characters and encodes the 32 raw digest bytes, giving 43 characters.
// The hex digits must be turned back into bytes first; encoding them as text would give 86
// characters and a challenge the server cannot match.
std::string pkce_challenge(std::string_view verifier) { return base64url(bytes_of_hex(hash::sha256_hex(verifier))); }

PkcePair make_pkce_pair() {
  // 32 bytes become 43 characters, the shortest verifier PKCE allows, so a smaller count would be
  // refused.
  std::string verifier = random_url_token(32);
  // Computed before the verifier is moved into the result.
  std::string challenge = pkce_challenge(verifier);
  return {std::move(verifier), std::move(challenge)};
}

std::string form_encode(std::string_view text) {
  std::string out;
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // can hold for bytes above 127. Text in UTF-8 is escaped byte by byte, so "é" becomes "%C3%A9".
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Splits first and unescapes afterwards, so escaped separators stay inside their value:
// "code=a%26b&&flag" gives ("code", "a&b") and ("flag", ""), the empty part being skipped.
std::vector<std::pair<std::string, std::string>> form_decode(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!text.empty()) {
    const auto end = text.find('&');
    const std::string_view part = text.substr(0, end);
    // Without a further "&" the rest is emptied, which ends the loop after this part.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (part.empty()) continue;
    // The first "=" divides the pair; later ones belong to the value, so "a=b=c" gives "a" and
    // "b=c".
    const auto equals = part.find('=');
    if (equals == std::string_view::npos) {
      pairs.emplace_back(form_unescape(part), "");
    } else {
      pairs.emplace_back(form_unescape(part.substr(0, equals)), form_unescape(part.substr(equals + 1)));
    }
  }
  return pairs;
}

// The first pair with the key wins when it is repeated. An absent key gives nullopt, while a key
// without a value gives an empty string.
std::optional<std::string> form_value(const std::vector<std::pair<std::string, std::string>>& pairs,
                                      std::string_view key) {
  for (const auto& [name, value] : pairs) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// auth_url must carry no query of its own, since the "?" is added here. The state comes back in
// the redirect for comparison, and the server keeps the challenge to test the verifier sent by
// exchange_code.
std::string consent_url(const OAuthClient& client, std::string_view state, std::string_view challenge) {
  return client.auth_url + "?" +
         form_body({{"response_type", "code"},
                    {"client_id", client.client_id},
                    {"state", state},
                    {"code_challenge", challenge},
                    {"code_challenge_method", "S256"},
                    {"redirect_uri", client.redirect_uri},
                    {"scope", scopes}});
}

// The verifier goes out in clear, and the server hashes it to compare with the challenge from the
// consent address; both must come from the same PkcePair.
std::expected<TokenAnswer, std::string> exchange_code(CurlTransport& transport, const OAuthClient& client,
                                                      std::string_view code, std::string_view verifier) {
  return post_grant(transport, client,
                    form_body({{"grant_type", "authorization_code"},
                               {"code", code},
                               {"code_verifier", verifier},
                               {"redirect_uri", client.redirect_uri},
                               {"client_id", client.client_id},
                               {"client_secret", client.client_secret}}));
}

// The answer may come without a refresh token, in which case the caller has to keep the one it
// sent.
std::expected<TokenAnswer, std::string> refresh_grant(CurlTransport& transport, const OAuthClient& client,
                                                      std::string_view refresh_token) {
  return post_grant(transport, client,
                    form_body({{"grant_type", "refresh_token"},
                               {"refresh_token", refresh_token},
                               {"client_id", client.client_id},
                               {"client_secret", client.client_secret}}));
}

}  // namespace quillon::market
