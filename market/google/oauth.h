#pragma once
// Getting a usable Google access token: the stored one while it is valid, else a refresh, else the
// full interactive sign-in (consent page in the browser, redirect to the loopback listener, code
// exchange with PKCE). Blocking: run it on a blocking worker, never on the event loop. Progress
// lines go to standard output; no token, code, verifier or secret is ever printed.

#include <expected>
#include <functional>
#include <string>

#include "market/errors/google_auth_error.h"
#include "market/google/google_hosts.h"
#include "market/google/redirect_listener.h"
#include "market/google/token_store.h"

namespace quillon::market {

inline constexpr char google_client_id_variable[] = "QUILLON_GOOGLE_CLIENT_ID";
inline constexpr char google_client_secret_variable[] = "QUILLON_GOOGLE_CLIENT_SECRET";

// What a sign-in uses of the outside world; the application fills it from the vault, the platform's
// opener and the environment.
struct GoogleSignIn {
  TokenFiles files;
  // Opens the consent page in the user's browser; fails with the system's text.
  std::function<std::expected<void, std::string>(const std::string& url)> open_url;
  RedirectWait wait;
};

// Returns the stored token set, a refreshed one, or the outcome of the full sign-in.
std::expected<TokenInfo, GoogleAuthError> get_valid_google_token(const GoogleSignIn& sign_in);

// Exchanges the stored refresh token for a new access token and stores the result; an answer
// without a refresh token keeps the stored one.
std::expected<TokenInfo, GoogleAuthError> refresh_google_token(const GoogleSignIn& sign_in);

// The full interactive sign-in; stores the result. The client id and secret come from
// QUILLON_GOOGLE_CLIENT_ID and QUILLON_GOOGLE_CLIENT_SECRET (`MissingEnvVar` before anything else).
std::expected<TokenInfo, GoogleAuthError> authorize_google_interactive(const GoogleSignIn& sign_in);

}  // namespace quillon::market
