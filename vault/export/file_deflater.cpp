/*
 * Deflates a file on several threads while handing the result out as one sequential stream.
 * Workers claim numbered pieces, read and compress them outside the lock, and park them in a map;
 * the reading side takes them out in file order, adds their input to the CRC and copies their
 * output to the caller. One mutex and one condition variable cover the piece counters, the map,
 * the failure and the stop flag. The workers start with the first read and are joined when the
 * stream is destroyed.
 */
#include "vault/export/file_deflater.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::vault {
namespace {

// The file is cut in pieces deflated side by side, each on its own (no back-references across a
// cut, a few bytes lost per piece) and ended by a sync flush, so that the pieces in file order
// make one deflate stream; the last ends it.
constexpr std::size_t piece_bytes = 4 * 1024 * 1024;
constexpr std::size_t compressing_threads = 2;
// 2 * 2 = 4: while piece 0 has not been taken, pieces 0 to 3 may be worked on and piece 4 waits.
// The piece being handed out comes on top.
constexpr std::size_t pieces_ahead = 2 * compressing_threads;  // bounds the memory held

struct Piece {
  // Kept until the piece is handed out, because the CRC is taken over the input in file order.
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> output;
};

std::expected<std::size_t, std::error_code> read_at(int fd, std::uint8_t* into, std::size_t length,
                                                    std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    // pread leaves the descriptor's own position alone, so the threads can share one descriptor.
    // Short reads are continued; fewer bytes than asked for come back only at the end of the file.
    const ssize_t count = ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return done;
}

void deflate_piece(Piece& piece, bool last, std::vector<std::uint8_t>& level_buffer) {
  isal_zstream stream;
  isal_deflate_init(&stream);
  stream.level = 1;
  stream.level_buf = level_buffer.data();
  stream.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
  stream.gzip_flag = IGZIP_DEFLATE;
  // A sync flush ends the output on a byte boundary without marking a final block, which is what
  // lets the next piece be appended directly.
  stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
  stream.end_of_stream = last ? 1 : 0;
  stream.next_in = piece.input.data();
  stream.avail_in = static_cast<std::uint32_t>(piece.input.size());
  // Stored blocks bound what incompressible input takes.
  piece.output.resize(piece.input.size() + piece.input.size() / 16 + 64 * 1024);
  std::size_t written = 0;
  // A full piece starts with 4194304 + 262144 + 65536 = 4521984 bytes of room. Should that run
  // out, the buffer doubles and the loop goes on from `written`.
  while (true) {
    stream.next_out = piece.output.data() + written;
    stream.avail_out = static_cast<std::uint32_t>(piece.output.size() - written);
    isal_deflate(&stream);
    written = piece.output.size() - stream.avail_out;
    // Room left over means all input is taken and flushed.
    if (stream.avail_out > 0 && (!last || stream.internal_state.state == ZSTATE_END)) break;
    if (stream.avail_out == 0) piece.output.resize(piece.output.size() * 2);
  }
  piece.output.resize(written);
}

}  // namespace

struct FileDeflater::Stream {
  ~Stream() {
    {
      // Set under the mutex, so a worker about to wait cannot miss it. One in the middle of a
      // piece finishes that piece first, and the join waits for it.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  void start(int file) {
    fd = file;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      // No lock needed, as no worker exists yet; the first next_piece reports it.
      failure = std::error_code(errno, std::generic_category());
      return;
    }
    // Rounded up: 10 MiB makes 3 pieces, exactly 8 MiB makes 2. An empty file still gets one,
    // since even an empty deflate stream needs its final block.
    pieces = std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(status.st_size) + piece_bytes - 1) / piece_bytes);
    for (std::size_t i = 0; i < compressing_threads; ++i) threads.emplace_back([this] { compress(); });
  }

  void compress() {
    std::vector<std::uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
    while (true) {
      std::uint64_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
          return stopping || failure || next_to_deflate >= pieces || next_to_deflate < next_to_hand + pieces_ahead;
        });
        if (stopping || failure || next_to_deflate >= pieces) return;
        // Claimed under the lock, so no two workers get the same piece.
        index = next_to_deflate++;
      }
      Piece piece;
      piece.input.resize(piece_bytes);
      auto read = read_at(fd, piece.input.data(), piece_bytes, index * piece_bytes);
      if (read) {
        piece.input.resize(*read);
        deflate_piece(piece, index + 1 == pieces, level_buffer);
      }
      {
        std::lock_guard lock(mutex);
        if (!read) {
          if (!failure) failure = read.error();
        } else {
          deflated.emplace(index, std::move(piece));
        }
      }
      // Wakes both sides: the reader may be waiting for this piece, and after a failure the other
      // workers have to leave.
      changed.notify_all();
    }
  }

  // The next piece in file order, none after the last.
  std::expected<std::optional<Piece>, std::error_code> next_piece() {
    std::unique_lock lock(mutex);
    if (failure) return std::unexpected(*failure);
    if (next_to_hand >= pieces) return std::nullopt;
    // Pieces can finish out of order; a later one stays in the map until its turn.
    changed.wait(lock, [&] { return failure || deflated.contains(next_to_hand); });
    if (failure) return std::unexpected(*failure);
    Piece piece = std::move(deflated.at(next_to_hand));
    // Moving `next_to_hand` on opens the window by one piece, which the notification below tells a
    // waiting worker.
    deflated.erase(next_to_hand++);
    lock.unlock();
    changed.notify_all();
    return piece;
  }

  int fd = -1;
  std::uint64_t pieces = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t next_to_deflate = 0;
  std::uint64_t next_to_hand = 0;
  std::map<std::uint64_t, Piece> deflated;
  std::optional<std::error_code> failure;
  bool stopping = false;
  std::vector<std::thread> threads;
  // From here on only the reading side uses the members, so they are touched without the lock.
  std::optional<Piece> current;
  std::size_t handed_from_current = 0;
  bool ended = false;
};

FileDeflater::FileDeflater() : stream_(std::make_unique<Stream>()) {}
FileDeflater::~FileDeflater() = default;

bool FileDeflater::finished() const { return stream_->ended; }

std::expected<std::size_t, std::error_code> FileDeflater::read(int fd, void* out, std::size_t length) {
  Stream& stream = *stream_;
  // Only the first call's descriptor is used, and the workers go on reading from it between calls,
  // so it has to stay open until the stream has ended.
  if (stream.fd < 0) stream.start(fd);
  auto* into = static_cast<std::uint8_t*>(out);
  std::size_t produced = 0;
  while (produced < length && !stream.ended) {
    if (!stream.current || stream.handed_from_current == stream.current->output.size()) {
      auto next = stream.next_piece();
      if (!next) return std::unexpected(next.error());
      if (!*next) {
        // Set only when a piece is asked for after the last one. If a call's buffer fills exactly
        // at the end, finished() stays false until the next call, which returns 0.
        stream.ended = true;
        break;
      }
      stream.current = std::move(**next);
      stream.handed_from_current = 0;
      crc32_ = crc32_gzip_refl(crc32_, stream.current->input.data(), stream.current->input.size());
      bytes_read_ += stream.current->input.size();
      continue;
    }
    // With 3000 bytes left in the piece and 8192 asked for, 3000 are copied here and the next
    // round fetches another piece for the other 5192.
    const std::size_t count = std::min(length - produced, stream.current->output.size() - stream.handed_from_current);
    std::memcpy(into + produced, stream.current->output.data() + stream.handed_from_current, count);
    stream.handed_from_current += count;
    produced += count;
  }
  bytes_written_ += produced;
  return produced;
}

}  // namespace quillon::vault
