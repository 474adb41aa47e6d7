#pragma once
// Loading and saving the profile file. Every caller builds its ProfileConfig from the profile path
// that the vault start-up set; no profile stays in memory between operations.

#include <expected>

#include "market/errors/profile_error.h"
#include "market/profile/profile_records.h"

namespace quillon::market {

// FileNotFound when the file's information cannot be had, ReadFailed when it cannot be read or is not
// valid UTF-8, ParseFailed with the reader's message and position when it is no ManagerProfile.
std::expected<ManagerProfile, ProfileError> load_profile(ProfileConfig config);

// Writes the pretty JSON (two-space indent, no line feed at the end) through a ".tmp" sibling, flushed
// and renamed into place with mode 0600, so that a crash never destroys the only copy of the token.
// A failure leaves the previous file as it was. Prints "✅ Профиль сохранен по адресу: <path>".
std::expected<void, ProfileError> save_profile(const ManagerProfile& profile);

// A profile with no sellers and no spreadsheet id; saved at once when `auto_save`.
std::expected<ManagerProfile, ProfileError> create_profile(ProfileConfig config);

}  // namespace quillon::market
