# Imported targets for the Debian packages the native code links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(OPENSSL_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_path(NLOHMANN_INCLUDE_DIR nlohmann/json.hpp REQUIRED)

add_library(quillon_httplib INTERFACE)
target_include_directories(quillon_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(quillon_httplib INTERFACE Threads::Threads)

find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
