#pragma once
// The OAuth 2.0 authorisation-code client for installed applications: the PKCE pair (S256), the
// consent URL, and the code-exchange and refresh grants sent form-encoded to the token endpoint,
// the client authenticated in the body. Nothing here prints or logs a token, code or secret.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/http/curl_transport.h"

namespace quillon::market {

struct OAuthClient {
  std::string client_id;
  std::string client_secret;
  std::string auth_url;
  std::string token_url;
  std::string redirect_uri;
};

struct PkcePair {
  std::string verifier;   // 43 characters of [A-Za-z0-9_-]
  std::string challenge;  // BASE64URL(SHA-256(verifier)), no padding
};

// `bytes` random bytes in base64url without padding.
std::string random_url_token(std::size_t bytes);
std::string pkce_challenge(std::string_view verifier);
PkcePair make_pkce_pair();

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+".
std::string form_encode(std::string_view text);
// The pairs of a query or form body in order; "+" is a space, bad escapes stay as they are.
std::vector<std::pair<std::string, std::string>> form_decode(std::string_view text);
// The value of the first pair named `key`.
std::optional<std::string> form_value(const std::vector<std::pair<std::string, std::string>>& pairs,
                                      std::string_view key);

// response_type, client_id, state, code_challenge, code_challenge_method, redirect_uri, scope.
std::string consent_url(const OAuthClient& client, std::string_view state, std::string_view challenge);

// What the token endpoint answered.
struct TokenAnswer {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;
  std::string token_type;
};

// Each fails with the client's text: the transport's error, the endpoint's error answer
// ("invalid_grant: …"), or an answer that does not read.
std::expected<TokenAnswer, std::string> exchange_code(CurlTransport& transport, const OAuthClient& client,
                                                      std::string_view code, std::string_view verifier);
std::expected<TokenAnswer, std::string> refresh_grant(CurlTransport& transport, const OAuthClient& client,
                                                      std::string_view refresh_token);

}  // namespace quillon::market
