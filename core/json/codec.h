#pragma once
// A codec reads and writes one C++ type as JSON, through type-erased pointers, so that a record's
// field table is plain data: each field points at its member and at the codec of the member's type.
// codec_of.h gives the codec of every supported type; record.h declares records.

namespace quillon::json {

class Reader;
class Writer;

enum class Kind {
  text,
  boolean,
  i64,
  i32,
  i16,
  u8,
  u32,
  u64,
  f64,
  date_time,
  path,
  list,
  pair,
  record,
  map,
  any,
  optional,
  enumeration,
  tagged,
};

class Codec {
 public:
  virtual ~Codec() = default;
  virtual Kind kind() const = 0;
  // Reads the next value into `*value`, which holds its default. False when the read failed; the
  // reader keeps why.
  virtual bool read(Reader& reader, void* value) const = 0;
  // Writes `*value`. False only when it cannot be written; the writer keeps why.
  virtual bool write(Writer& writer, const void* value) const = 0;
};

}  // namespace quillon::json
