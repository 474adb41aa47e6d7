# Imported targets for the Debian packages the native code links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(OPENSSL_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# Debian builds cpp-httplib as a shared library with TLS, zlib and brotli support.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)
# The kept metric sums follow the rows a deletion takes through the pre-update hook
# (core/sqlite/row_changes.h), which Debian's libsqlite3 is built with.
include(CheckSymbolExists)
set(CMAKE_REQUIRED_DEFINITIONS -DSQLITE_ENABLE_PREUPDATE_HOOK)
set(CMAKE_REQUIRED_LIBRARIES SQLite::SQLite3)
check_symbol_exists(sqlite3_preupdate_hook sqlite3.h QUILLON_SQLITE_HAS_PREUPDATE_HOOK)
unset(CMAKE_REQUIRED_DEFINITIONS)
unset(CMAKE_REQUIRED_LIBRARIES)
if(NOT QUILLON_SQLITE_HAS_PREUPDATE_HOOK)
  message(FATAL_ERROR "SQLite must be built with SQLITE_ENABLE_PREUPDATE_HOOK")
endif()
find_package(nlohmann_json REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
# Full Unicode case mapping (core/text) and user-written patterns (the response rules).
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
