#pragma once
// Random version-4 UUIDs (RFC 4122 variant) from the system's random generator, in lower-case hex:
// hyphenated 8-4-4-4-12 (vault ids) or the simple 32 digits (temporary file names).

#include <string>

namespace quillon::platform {

enum class UuidForm { hyphenated, simple };

std::string random_uuid_v4(UuidForm form);

}  // namespace quillon::platform
