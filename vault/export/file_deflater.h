#pragma once
// A file read as a raw deflate stream (no zlib or gzip wrapper), for the archive entries that are
// worth compressing. ISA-L's fastest level compresses the database copy several times faster than
// zlib's level 6 and, on SQLite pages, to about the same size; any inflater reads the result. The
// CRC-32 and the length of what was read come along, so the zip writer need not read it again.
// Two threads deflate pieces of 4 MiB side by side (the export's main work, and machines have at
// least two cores); at most a few pieces are held at a time, whatever the file's size.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <system_error>

namespace quillon::vault {

class FileDeflater {
 public:
  FileDeflater();
  ~FileDeflater();
  FileDeflater(const FileDeflater&) = delete;
  FileDeflater& operator=(const FileDeflater&) = delete;

  // Up to `length` compressed bytes of the file `fd` (read by position, from its start; the same
  // descriptor on every call); 0 once the stream has ended. Fails with the system's reason of a
  // failed read.
  std::expected<std::size_t, std::error_code> read(int fd, void* out, std::size_t length);

  bool finished() const;
  std::uint32_t crc32() const { return crc32_; }
  std::uint64_t bytes_read() const { return bytes_read_; }
  std::uint64_t bytes_written() const { return bytes_written_; }

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::uint32_t crc32_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::uint64_t bytes_written_ = 0;
};

}  // namespace quillon::vault
