#include "vault/raw_store/raw_blob.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "platform/system/uuid_v4.h"
#include "vault/file_access.h"
#include "vault/raw_store/raw_key.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/zstd_stream.h"

namespace quillon::vault {
namespace {

std::error_code zstd_error(ZSTD_ErrorCode code) { return {static_cast<int>(code), zstd_category()}; }

VaultError io_error(std::error_code cause) { return {VaultError::Io{cause}}; }

// A random name of its own keeps two writers of one key from sharing a temporary file.
std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
  const std::string name = path.has_filename() ? path.filename().native() : std::string("write");
  return path.parent_path() / (name + "." + platform::random_uuid_v4(platform::UuidForm::simple) + ".tmp");
}

std::expected<std::string, VaultError> compress(std::string_view body) {
  std::string frame(ZSTD_compressBound(body.size()), '\0');
  const std::size_t size = ZSTD_compress(frame.data(), frame.size(), body.data(), body.size(), raw_compression_level);
  if (ZSTD_isError(size)) return std::unexpected(io_error(zstd_error(ZSTD_getErrorCode(size))));
  frame.resize(size);
  return frame;
}

// Writes the whole text and forces it to disk, so that a crash cannot leave a renamed, empty blob.
std::error_code write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_system_error();
  std::error_code failure;
  for (std::size_t written = 0; written < bytes.size() && !failure;) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno != EINTR) failure = last_system_error();
    if (count > 0) written += static_cast<std::size_t>(count);
  }
  if (!failure && ::fsync(fd) != 0) failure = last_system_error();
  if (::close(fd) != 0 && !failure) failure = last_system_error();
  return failure;
}

// Every frame of `compressed`, decoded; past the cap, cut off or not zstd at all is a failure.
std::expected<std::string, std::error_code> decompress_capped(std::string_view compressed) {
  const unsigned long long declared = ZSTD_getFrameContentSize(compressed.data(), compressed.size());
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR && declared > raw_blob_size_cap) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!context) return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  std::string body;
  // Sized once when the frame says how large it is: a body grown chunk by chunk is copied and its
  // fresh pages faulted in again at every doubling, which costs a large answer as much as its parse.
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR) {
    body.reserve(static_cast<std::size_t>(declared));
  }
  std::array<char, 1 << 16> buffer;
  ZSTD_inBuffer input{compressed.data(), compressed.size(), 0};
  std::size_t frame_remaining = 1;  // an empty file holds no frame
  while (input.pos < input.size || frame_remaining != 0) {
    ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
    frame_remaining = ZSTD_decompressStream(context.get(), &output, &input);
    if (ZSTD_isError(frame_remaining)) return std::unexpected(zstd_error(ZSTD_getErrorCode(frame_remaining)));
    if (output.pos > raw_blob_size_cap - body.size()) {
      return std::unexpected(std::make_error_code(std::errc::file_too_large));
    }
    body.append(buffer.data(), output.pos);
    // Input used up inside a frame, with nothing more to flush: the file was cut off.
    if (input.pos == input.size && frame_remaining != 0 && output.pos < output.size) {
      return std::unexpected(zstd_error(ZSTD_error_srcSize_wrong));
    }
  }
  return body;
}

}  // namespace

std::expected<void, VaultError> write_raw_blob(const std::filesystem::path& path, std::string_view body) {
  if (auto created = create_folders(path.parent_path()); !created) return created;
  auto frame = compress(body);
  if (!frame) return std::unexpected(std::move(frame.error()));
  const std::filesystem::path temporary = temporary_sibling(path);
  if (auto failed = write_and_sync(temporary, *frame)) return std::unexpected(io_error_at(temporary, failed));
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  if (!renamed) return {};
  if (has_metadata(path)) {
    remove_file_quietly(temporary);
    return {};
  }
  return std::unexpected(io_error_at(path, renamed));
}

std::expected<std::string, VaultError> read_raw_blob(const std::filesystem::path& root, std::string_view key) {
  auto path = raw_blob_path(root, key);
  if (!path) return std::unexpected(std::move(path.error()));
  std::error_code unsized;
  const std::uintmax_t size = std::filesystem::file_size(*path, unsized);
  if (unsized) return std::unexpected(io_error_at(*path, unsized));
  // No frame of a body within the cap is larger than this: a bigger file is not ours to read whole.
  if (size > ZSTD_compressBound(raw_blob_size_cap)) {
    return std::unexpected(io_error(std::make_error_code(std::errc::file_too_large)));
  }
  auto compressed = read_file_bytes(*path);
  if (!compressed) return std::unexpected(io_error_at(*path, compressed.error()));
  auto body = decompress_capped(*compressed);
  if (!body) return std::unexpected(io_error(body.error()));
  return std::move(*body);
}

}  // namespace quillon::vault
