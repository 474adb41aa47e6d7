#include "vault/export/file_deflater.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <unistd.h>

namespace quillon::vault {
namespace {

constexpr std::size_t input_block_bytes = 256 * 1024;

}  // namespace

struct FileDeflater::Stream {
  Stream() : level_buffer(ISAL_DEF_LVL1_DEFAULT), input(input_block_bytes) {
    isal_deflate_init(&state);
    state.level = 1;
    state.level_buf = level_buffer.data();
    state.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
    state.gzip_flag = IGZIP_DEFLATE;
    state.flush = NO_FLUSH;
  }

  isal_zstream state{};
  std::vector<std::uint8_t> level_buffer;
  std::vector<std::uint8_t> input;
};

FileDeflater::FileDeflater() : stream_(std::make_unique<Stream>()) {}
FileDeflater::~FileDeflater() = default;

bool FileDeflater::finished() const { return stream_->state.internal_state.state == ZSTATE_END; }

std::expected<void, std::error_code> FileDeflater::refill(int fd) {
  Stream& stream = *stream_;
  while (true) {
    const ssize_t count = ::read(fd, stream.input.data(), stream.input.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    const auto length = static_cast<std::size_t>(count);
    crc32_ = crc32_gzip_refl(crc32_, stream.input.data(), length);
    bytes_read_ += length;
    stream.state.next_in = stream.input.data();
    stream.state.avail_in = static_cast<std::uint32_t>(length);
    stream.state.end_of_stream = length == 0 ? 1 : 0;
    return {};
  }
}

std::expected<std::size_t, std::error_code> FileDeflater::read(int fd, void* out, std::size_t length) {
  isal_zstream& state = stream_->state;
  state.next_out = static_cast<std::uint8_t*>(out);
  // ISA-L counts in 32 bits; libzip asks for far less at a time anyway.
  state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(length, 1u << 30));
  const std::uint32_t offered = state.avail_out;
  while (state.avail_out > 0 && !finished()) {
    if (state.avail_in == 0 && state.end_of_stream == 0) {
      if (auto filled = refill(fd); !filled) return std::unexpected(filled.error());
    }
    if (isal_deflate(&state) != COMP_OK) return std::unexpected(std::make_error_code(std::errc::io_error));
  }
  const std::size_t produced = offered - state.avail_out;
  bytes_written_ += produced;
  return produced;
}

}  // namespace quillon::vault
