#pragma once
// Looking at zip archives the way `zipinfo` does (the central directory read byte by byte), reading
// entries back with libzip, and writing archives of the tests' own making. Header-only, so that the
// import and command tests share it.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zip.h>

#include "tests/support/system_test_support.h"

namespace quillon::vault::test {

// One entry as the central directory describes it.
struct CentralEntry {
  std::string name;  // raw bytes, NUL included
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint8_t made_by_system = 0;  // 3: Unix
  std::uint32_t external_attributes = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::vector<std::uint16_t> extra_ids;  // 0x0001 would be the zip64 form
};

inline std::uint32_t little_endian(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The archive must have no comment (the export writes none).
inline std::vector<CentralEntry> central_directory(const std::filesystem::path& archive) {
  const std::string bytes = testing::read_text(archive);
  if (bytes.size() < 22) throw std::runtime_error("no zip archive");
  const std::size_t end = bytes.size() - 22;
  if (little_endian(bytes, end, 4) != 0x06054b50) throw std::runtime_error("no end of central directory");
  const std::uint32_t count = little_endian(bytes, end + 10, 2);
  std::size_t at = little_endian(bytes, end + 16, 4);
  std::vector<CentralEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (little_endian(bytes, at, 4) != 0x02014b50) throw std::runtime_error("bad central header");
    CentralEntry entry;
    entry.made_by_system = static_cast<std::uint8_t>(bytes[at + 5]);
    entry.method = static_cast<std::uint16_t>(little_endian(bytes, at + 10, 2));
    entry.dos_time = static_cast<std::uint16_t>(little_endian(bytes, at + 12, 2));
    entry.dos_date = static_cast<std::uint16_t>(little_endian(bytes, at + 14, 2));
    const std::uint32_t name_length = little_endian(bytes, at + 28, 2);
    const std::uint32_t extra_length = little_endian(bytes, at + 30, 2);
    const std::uint32_t comment_length = little_endian(bytes, at + 32, 2);
    entry.external_attributes = little_endian(bytes, at + 38, 4);
    entry.name = bytes.substr(at + 46, name_length);
    for (std::size_t extra = at + 46 + name_length; extra + 4 <= at + 46 + name_length + extra_length;) {
      entry.extra_ids.push_back(static_cast<std::uint16_t>(little_endian(bytes, extra, 2)));
      extra += 4 + little_endian(bytes, extra + 2, 2);
    }
    entries.push_back(std::move(entry));
    at += 46 + name_length + extra_length + comment_length;
  }
  return entries;
}

inline std::vector<std::string> entry_names(const std::filesystem::path& archive) {
  std::vector<std::string> names;
  for (const CentralEntry& entry : central_directory(archive)) names.push_back(entry.name);
  return names;
}

// The decompressed content of one entry, read by libzip.
inline std::string entry_bytes(const std::filesystem::path& archive, const std::string& name) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) throw std::runtime_error("cannot open archive");
  zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
  if (file == nullptr) {
    zip_discard(zip);
    throw std::runtime_error("no entry " + name);
  }
  std::string out;
  char block[65536];
  zip_int64_t count;
  while ((count = zip_fread(file, block, sizeof block)) > 0) out.append(block, static_cast<std::size_t>(count));
  zip_fclose(file);
  zip_discard(zip);
  if (count < 0) throw std::runtime_error("cannot read entry " + name);
  return out;
}

struct ArchiveEntry {
  std::string name;
  std::string bytes;
  bool symbolic_link = false;  // marked as a link in its Unix mode
  bool stored = false;         // written as it is, not deflated
};

// An archive of the given entries, deflated, in order.
inline void write_archive(const std::filesystem::path& archive, const std::vector<ArchiveEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) throw std::runtime_error("cannot create archive");
  for (const ArchiveEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("cannot add " + entry.name);
    if (entry.stored) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    if (entry.symbolic_link) {
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write archive");
}

// Rewrites the uncompressed size that the archive declares for the entry `name`, in its central
// directory header and in its local header, leaving the entry's data as it was.
inline void declare_size(const std::filesystem::path& archive, std::string_view name, std::uint32_t size) {
  std::string bytes = testing::read_text(archive);
  const auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(size >> (8 * i) & 0xff);
  };
  const std::size_t end = bytes.size() - 22;
  std::size_t at = little_endian(bytes, end + 16, 4);
  for (std::uint32_t i = 0, count = little_endian(bytes, end + 10, 2); i < count; ++i) {
    const std::uint32_t name_length = little_endian(bytes, at + 28, 2);
    if (std::string_view(bytes).substr(at + 46, name_length) == name) {
      put(at + 24);
      put(little_endian(bytes, at + 42, 4) + 22);
      testing::write_text(archive, bytes);
      return;
    }
    at += 46 + name_length + little_endian(bytes, at + 30, 2) + little_endian(bytes, at + 32, 2);
  }
  throw std::runtime_error("no entry " + std::string(name));
}

// Every entry of an archive, decompressed, in order.
inline std::vector<ArchiveEntry> read_archive(const std::filesystem::path& archive) {
  std::vector<ArchiveEntry> entries;
  for (const std::string& name : entry_names(archive)) entries.push_back({name, entry_bytes(archive, name)});
  return entries;
}

}  // namespace quillon::vault::test
