/*
 * Lets libzip write an archive through callbacks into a temporary file that takes the final name
 * only once it is complete. libzip drives the order: begin opens the file, write, seek and tell
 * work on its descriptor, then commit renames it or a rollback deletes it. Failures are kept in
 * one error field, which libzip fetches with its own command.
 */
#include "vault/export/archive_target.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "vault/remove_file_quietly.h"

namespace quillon::vault {

// For "a.zip" the partial file is "a.zip.tmp". Being in the same folder, it can be renamed over
// the target in one step.
ArchiveTarget::ArchiveTarget(const std::filesystem::path& archive) : archive_(archive), partial_(archive) {
  partial_ += ".tmp";
  zip_error_init(&error_);
}

ArchiveTarget::~ArchiveTarget() {
  close_quietly();
  zip_error_fini(&error_);
}

zip_source_t* ArchiveTarget::make_source(zip_error_t* error) {
  // libzip keeps this pointer as the callback state, so the object must stay at its address and
  // outlive the source.
  return zip_source_function_create(&ArchiveTarget::callback, this, error);
}

zip_int64_t ArchiveTarget::callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  return static_cast<ArchiveTarget*>(state)->handle(data, length, command);
}

zip_int64_t ArchiveTarget::handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_STAT:
      // No archive to read: libzip starts a new one.
      zip_error_set(&error_, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
      return begin();
    case ZIP_SOURCE_WRITE:
      return write(data, length);
    case ZIP_SOURCE_SEEK_WRITE:
      return seek(data, length);
    case ZIP_SOURCE_TELL_WRITE:
      return tell();
    case ZIP_SOURCE_COMMIT_WRITE:
      return commit();
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      return roll_back();
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t ArchiveTarget::begin() {
  // Drops a descriptor left from an earlier begin, which would otherwise leak.
  close_quietly();
  fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ < 0 ? fail(ZIP_ER_TMPOPEN) : 0;
}

zip_int64_t ArchiveTarget::write(const void* data, zip_uint64_t length) {
  const auto* bytes = static_cast<const char*>(data);
  zip_uint64_t left = length;
  while (left > 0) {
    // The system may take fewer bytes than offered: if 4096 of 10000 are written, the loop goes on
    // with the remaining 5904. An interrupted call is simply repeated.
    const ssize_t written = ::write(fd_, bytes, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(ZIP_ER_WRITE);
    }
    bytes += written;
    left -= static_cast<zip_uint64_t>(written);
  }
  return static_cast<zip_int64_t>(length);
}

zip_int64_t ArchiveTarget::seek(void* data, zip_uint64_t length) {
  const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
  if (args == nullptr) return -1;
  return ::lseek(fd_, args->offset, args->whence) < 0 ? fail(ZIP_ER_SEEK) : 0;
}

zip_int64_t ArchiveTarget::tell() {
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  return position < 0 ? fail(ZIP_ER_TELL) : position;
}

zip_int64_t ArchiveTarget::commit() {
  // libzip rolls back only the writes that fail before the commit: a failed commit clears up here.
  const auto failed = [&](int zip_code) {
    // Recorded before the clean-up, whose own system calls could overwrite errno.
    const zip_int64_t answer = fail(zip_code);
    roll_back();
    return answer;
  };
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete archive.
  if (::fsync(fd_) != 0) return failed(ZIP_ER_WRITE);
  const int fd = fd_;
  // Forgotten before closing, so that roll_back() does not close the same number again after a
  // failed close.
  fd_ = -1;
  if (::close(fd) != 0) return failed(ZIP_ER_CLOSE);
  if (std::rename(partial_.c_str(), archive_.c_str()) != 0) return failed(ZIP_ER_RENAME);
  return 0;
}

zip_int64_t ArchiveTarget::roll_back() {
  close_quietly();
  remove_file_quietly(partial_);
  return 0;
}

// Reads errno, so it must directly follow the call that failed.
zip_int64_t ArchiveTarget::fail(int zip_code) {
  zip_error_set(&error_, zip_code, errno);
  return -1;
}

void ArchiveTarget::close_quietly() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace quillon::vault
