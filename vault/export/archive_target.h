#pragma once
// The file that libzip writes an export archive into. The bytes go to "<archive>.tmp"; when libzip
// commits they are forced to disk and one rename puts them in place of the archive, so an older
// archive of the same name stays until the new one is whole. A rolled-back write removes the ".tmp"
// file; one cut short leaves it for the leftover removal (cut_leftovers.h).
//
// The target only writes: to libzip it is an archive that does not exist yet, so it serves archives
// opened with ZIP_CREATE. It must outlive the archive it is given to. Its failures reach libzip as
// ZIP_ER_TMPOPEN, ZIP_ER_WRITE, ZIP_ER_SEEK, ZIP_ER_TELL, ZIP_ER_CLOSE or ZIP_ER_RENAME with the
// system's reason.

#include <filesystem>

#include <zip.h>

namespace quillon::vault {

class ArchiveTarget {
 public:
  explicit ArchiveTarget(const std::filesystem::path& archive);
  ~ArchiveTarget();
  ArchiveTarget(const ArchiveTarget&) = delete;
  ArchiveTarget& operator=(const ArchiveTarget&) = delete;

  // A source for zip_open_from_source; null, with `error` set, when libzip refuses to make one.
  zip_source_t* make_source(zip_error_t* error);

 private:
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command);
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);
  zip_int64_t begin();
  zip_int64_t write(const void* data, zip_uint64_t length);
  zip_int64_t seek(void* data, zip_uint64_t length);
  zip_int64_t tell();
  zip_int64_t commit();
  zip_int64_t roll_back();
  // Keeps the system's reason of the call that just failed under `zip_code`; answers -1.
  zip_int64_t fail(int zip_code);
  void close_quietly();

  std::filesystem::path archive_;
  std::filesystem::path partial_;
  int fd_ = -1;
  zip_error_t error_;
};

}  // namespace quillon::vault
