/*
 * Maps the arguments of the vault commands to JSON through one record table per struct. Each table
 * is a function-local static, built on first use and shared by later calls. The import's file
 * content needs a codec of its own, because it is kept in a string but travels as a list of
 * numbers.
 */
#include "vault/command_args.h"

#include <string>

#include "core/json/record.h"

namespace quillon::vault {

namespace {

// Bytes held in a std::string, read and written as a list of byte values like a
// std::vector<std::uint8_t>.
class ByteListCodec final : public json::ListCodec {
 public:
  // Elements are handled as unsigned bytes, so the string "AB" stands for the list [65, 66].
  const json::Codec& element() const override { return json::codec_of<std::uint8_t>(); }

 protected:
  void clear(void* list) const override { bytes(list).clear(); }
  void* append(void* list) const override {
    // Adds a placeholder and returns its address for the element to be filled in there. The next
    // append may move the string's storage, so the address must be used before that.
    bytes(list).push_back('\0');
    return &bytes(list).back();
  }
  std::size_t size(const void* list) const override { return bytes(list).size(); }
  const void* at(const void* list, std::size_t index) const override { return &bytes(list)[index]; }

 private:
  // The cast is valid only if the field is a std::string; nothing here checks it, so give this
  // codec to no other type.
  static std::string& bytes(void* list) { return *static_cast<std::string*>(list); }
  static const std::string& bytes(const void* list) { return *static_cast<const std::string*>(list); }
};

const json::Codec& byte_list_codec() {
  static const ByteListCodec codec;
  return codec;
}

}  // namespace

const json::RecordTable& ImportArgs::json_table() {
  using namespace json::fields;
  // Only file_bytes is not marked defaulted. It names byte_list_codec because its string is to be
  // treated as numbers, not text.
  static const json::RecordTable table{"ImportArgs", {
      field<&ImportArgs::file_bytes>("file_bytes", byte_list_codec),
      field<&ImportArgs::file_name>("file_name", defaulted),
      field<&ImportArgs::replace_existing>("replace_existing", defaulted),
      field<&ImportArgs::allow_different_vault_id>("allow_different_vault_id", defaulted),
  }};
  return table;
}

const json::RecordTable& CreateSnapshotArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CreateSnapshotArgs", {
      field<&CreateSnapshotArgs::note>("note", optional),
  }};
  return table;
}

const json::RecordTable& ExportArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ExportArgs", {
      field<&ExportArgs::include_raw>("include_raw", defaulted),
  }};
  return table;
}

const json::RecordTable& GcPolicyOverride::json_table() {
  using namespace json::fields;
  // Neither limit is marked optional or defaulted, whereas the policy as a whole is optional in
  // GcSnapshotsArgs.
  static const json::RecordTable table{"GcPolicyOverride", {
      field<&GcPolicyOverride::max_auto_snapshots>("max_auto_snapshots"),
      field<&GcPolicyOverride::max_total_size_bytes>("max_total_size_bytes"),
  }};
  return table;
}

const json::RecordTable& GcSnapshotsArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"GcSnapshotsArgs", {
      field<&GcSnapshotsArgs::policy>("policy", optional),
  }};
  return table;
}

}  // namespace quillon::vault
