#include "vault/snapshots/zstd_stream.h"

#include <array>
#include <cerrno>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace quillon::vault {

namespace {

constexpr std::size_t buffer_size = 8192;

// Not a zstd error code: the input ended before its last frame did (or held no frame at all).
constexpr int incomplete_frame = 100000;

class ZstdCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zstd"; }
  std::string message(int code) const override {
    if (code == incomplete_frame) return "incomplete frame";
    return ZSTD_getErrorString(static_cast<ZSTD_ErrorCode>(code));
  }
};

std::error_code zstd_error(std::size_t result) {
  return {static_cast<int>(ZSTD_getErrorCode(result)), zstd_category()};
}

std::error_code last_system_error() { return {errno, std::generic_category()}; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_;
};

FileDescriptor open_for_reading(const std::filesystem::path& path) {
  return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

FileDescriptor create_for_writing(const std::filesystem::path& path) {
  return FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

// The number of bytes read (0 at the end), or the system's reason.
std::expected<std::size_t, std::error_code> read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::unexpected(last_system_error());
  }
}

std::error_code write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd, bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_system_error();
    }
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return {};
}

std::error_code sync_to_disk(int fd) { return ::fsync(fd) == 0 ? std::error_code() : last_system_error(); }

// The streaming loops; their failures all name the target.
std::error_code compress_stream(ZSTD_CCtx* context, int in, int out) {
  std::array<char, buffer_size> input_buffer;
  std::array<char, buffer_size> output_buffer;
  for (;;) {
    auto count = read_some(in, input_buffer.data(), input_buffer.size());
    if (!count) return count.error();
    const ZSTD_EndDirective mode = *count == 0 ? ZSTD_e_end : ZSTD_e_continue;
    ZSTD_inBuffer input{input_buffer.data(), *count, 0};
    for (;;) {
      ZSTD_outBuffer output{output_buffer.data(), output_buffer.size(), 0};
      const std::size_t remaining = ZSTD_compressStream2(context, &output, &input, mode);
      if (ZSTD_isError(remaining)) return zstd_error(remaining);
      if (auto written = write_all(out, output_buffer.data(), output.pos)) return written;
      const bool done = mode == ZSTD_e_end ? remaining == 0 : input.pos == input.size;
      if (done) break;
    }
    if (mode == ZSTD_e_end) return sync_to_disk(out);
  }
}

std::error_code decompress_stream(ZSTD_DCtx* context, int in, int out) {
  std::array<char, buffer_size> input_buffer;
  std::array<char, buffer_size> output_buffer;
  bool read_any = false;
  std::size_t frame_remaining = 0;  // 0 once the last frame begun is complete
  for (;;) {
    auto count = read_some(in, input_buffer.data(), input_buffer.size());
    if (!count) return count.error();
    if (*count == 0) break;
    read_any = true;
    ZSTD_inBuffer input{input_buffer.data(), *count, 0};
    ZSTD_outBuffer output{output_buffer.data(), output_buffer.size(), 0};
    // A full output buffer may leave decoded bytes inside the decoder: within a frame, go on until
    // it is not full. A finished frame is flushed whole; asking again would start the next one.
    do {
      output.pos = 0;
      frame_remaining = ZSTD_decompressStream(context, &output, &input);
      if (ZSTD_isError(frame_remaining)) return zstd_error(frame_remaining);
      if (auto written = write_all(out, output_buffer.data(), output.pos)) return written;
    } while (input.pos < input.size || (output.pos == output.size && frame_remaining != 0));
  }
  if (!read_any || frame_remaining != 0) return {incomplete_frame, zstd_category()};
  return sync_to_disk(out);
}

}  // namespace

const std::error_category& zstd_category() {
  static const ZstdCategory category;
  return category;
}

std::expected<void, VaultError> compress_file(const std::filesystem::path& source, const std::filesystem::path& target,
                                              int level) {
  const FileDescriptor in = open_for_reading(source);
  if (!in.is_open()) return std::unexpected(io_error_at(source, last_system_error()));
  const FileDescriptor out = create_for_writing(target);
  if (!out.is_open()) return std::unexpected(io_error_at(target, last_system_error()));
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  if (!context) return std::unexpected(io_error_at(target, std::make_error_code(std::errc::not_enough_memory)));
  const std::size_t set = ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
  if (ZSTD_isError(set)) return std::unexpected(io_error_at(target, zstd_error(set)));
  if (auto failed = compress_stream(context.get(), in.get(), out.get())) {
    return std::unexpected(io_error_at(target, failed));
  }
  return {};
}

std::expected<void, VaultError> decompress_file(const std::filesystem::path& source,
                                                const std::filesystem::path& target) {
  const FileDescriptor in = open_for_reading(source);
  if (!in.is_open()) return std::unexpected(io_error_at(source, last_system_error()));
  const FileDescriptor out = create_for_writing(target);
  if (!out.is_open()) return std::unexpected(io_error_at(target, last_system_error()));
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!context) return std::unexpected(io_error_at(source, std::make_error_code(std::errc::not_enough_memory)));
  if (auto failed = decompress_stream(context.get(), in.get(), out.get())) {
    return std::unexpected(io_error_at(target, failed));
  }
  return {};
}

}  // namespace quillon::vault
