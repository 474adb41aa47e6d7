#include "vault/snapshots/zstd_stream.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "vault/file_access.h"

namespace quillon::vault {

namespace {

constexpr std::size_t buffer_size = 8192;

constexpr int compression_workers = 2;
constexpr int compression_job_bytes = 4 << 20;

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

// Unbuffered: the loops below do their own buffering, 8192 bytes at a time.
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File open_file(const std::filesystem::path& path, const char* mode) {
  File file(std::fopen(path.c_str(), mode), &std::fclose);
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

// The number of bytes read (0 at the end), or the system's reason.
std::expected<std::size_t, std::error_code> read_some(std::FILE* file, char* buffer, std::size_t size) {
  const std::size_t count = std::fread(buffer, 1, size, file);
  if (count == 0 && std::ferror(file)) return std::unexpected(last_system_error());
  return count;
}

std::error_code write_all(std::FILE* file, const char* bytes, std::size_t size) {
  if (std::fwrite(bytes, 1, size, file) != size) return last_system_error();
  return {};
}

std::error_code sync_to_disk(std::FILE* file) {
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) return last_system_error();
  return {};
}

// The streaming loops; their failures all name the target.
std::error_code compress_stream(ZSTD_CCtx* context, std::FILE* in, std::FILE* out) {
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

std::error_code decompress_stream(ZSTD_DCtx* context, std::FILE* in, std::FILE* out) {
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
  const File in = open_file(source, "rb");
  if (!in) return std::unexpected(io_error_at(source, last_system_error()));
  const File out = open_file(target, "wb");
  if (!out) return std::unexpected(io_error_at(target, last_system_error()));
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  if (!context) return std::unexpected(io_error_at(target, std::make_error_code(std::errc::not_enough_memory)));
  const std::size_t set = ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
  if (ZSTD_isError(set)) return std::unexpected(io_error_at(target, zstd_error(set)));
  // Two workers, a second core's help, on jobs small enough that both have work for a vault of tens
  // of megabytes. A library built without threads refuses them and compresses here alone; the frame
  // decodes the same either way.
  (void)ZSTD_CCtx_setParameter(context.get(), ZSTD_c_nbWorkers, compression_workers);
  (void)ZSTD_CCtx_setParameter(context.get(), ZSTD_c_jobSize, compression_job_bytes);
  if (auto failed = compress_stream(context.get(), in.get(), out.get())) {
    return std::unexpected(io_error_at(target, failed));
  }
  return {};
}

std::expected<void, VaultError> decompress_file(const std::filesystem::path& source,
                                                const std::filesystem::path& target) {
  const File in = open_file(source, "rb");
  if (!in) return std::unexpected(io_error_at(source, last_system_error()));
  const File out = open_file(target, "wb");
  if (!out) return std::unexpected(io_error_at(target, last_system_error()));
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!context) return std::unexpected(io_error_at(source, std::make_error_code(std::errc::not_enough_memory)));
  if (auto failed = decompress_stream(context.get(), in.get(), out.get())) {
    return std::unexpected(io_error_at(target, failed));
  }
  return {};
}

bool holds_whole_zstd_frames(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status{};
  const bool sized = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  // Mapped, not read: the walk touches only the pages of the frame and block headers.
  void* mapped = sized ? ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                       : MAP_FAILED;
  ::close(fd);
  if (mapped == MAP_FAILED) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  const auto* bytes = static_cast<const char*>(mapped);
  std::size_t at = 0;
  while (at < size) {
    const std::size_t frame = ZSTD_findFrameCompressedSize(bytes + at, size - at);
    if (ZSTD_isError(frame) || frame == 0) break;
    at += frame;
  }
  ::munmap(mapped, size);
  return at == size;
}

}  // namespace quillon::vault
