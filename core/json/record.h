#pragma once
// Declaring a record once, for reading (object and array form), compact and pretty writing and,
// later, row mapping: one static table of fields, each naming its key, its member and its presence.
// The member's C++ type picks the JSON type (see codec_of.h); the member's own initializer is the
// default of a defaulted field.
//
// Example:
//
//   // supply.h
//   #include "core/json/fwd.h"
//   struct Supply {
//     std::int64_t supplyId = 0;
//     std::optional<std::string> comment;
//     std::vector<std::string> barcodes;
//     bool active = true;
//     std::vector<std::string> tags;
//     static const json::RecordTable& json_table();
//   };
//
//   // supply.cpp
//   #include "core/json/record.h"
//   const json::RecordTable& Supply::json_table() {
//     using namespace json::fields;
//     static const json::RecordTable table{"Supply", {
//         field<&Supply::supplyId>("supplyId"),             // required
//         field<&Supply::comment>("comment", optional),     // absent or null: none
//         field<&Supply::barcodes>("barcodes", defaulted),  // absent: empty list
//         field<&Supply::active>("active", defaulted),      // absent: true
//         field<&Supply::tags>("tags", defaulted_or_null),  // absent or null: empty list
//     }};
//     return table;
//   }
//
//   // anywhere: json.h
//   auto supply = json::read<Supply>(body, json::Use::answer_text);  // the record or the error
//   auto text = json::write(*supply);                                // {"supplyId":1,...}
//   auto file = json::write(*supply, json::Layout::pretty);
//   auto list = json::read<std::vector<Supply>>(body, json::Use::stored_data);
//
// A field marked `not_written` is read but left out when writing:
//   field<&Foo::secret>("secret", defaulted, not_written).
// An optional field marked `when_present` is left out, instead of written null, when it holds none:
//   field<&Foo::error>("error", optional, when_present).
// A list marked `when_not_empty` is left out when it holds no element:
//   field<&Foo::tags>("tags", defaulted, when_not_empty).
// A record whose every key may be absent can also let its array form stop early, the fields after
// the last value given keeping their defaults:
//   RecordTable{"Order", may_stop_early, {field<&Order::date>("date", optional), ...}}.
// A record whose array form must reach its last required field, every field after it keeping its
// default when left off (an `id` before that field, optional in the object form, needs its place):
//   RecordTable{"Account", reaches_last_required, {field<&Account::id>("id", optional), ...}}.
// Records that share a run of fields derive from one struct holding them and build their tables
// from one function giving those fields (a std::vector<Field>) plus their own:
//   field<&SharedFigures::count, Derived>("count").
// A field read and written by a codec of its own instead of its type's (say, numbers that may also
// come as text), given as a function like codec_of:
//   field<&Row::amount>("amount", lenient_number_codec, optional).
// A record that keeps the keys it does not declare, with their values, in a map member:
//   further_keys<&Video::extra>()
// reads them into the map and writes them at its place among the fields (keys in ascending byte
// order); such a record is read from an object only.
// The alternatives of an enumeration with data are records whose table carries their tag as a third
// argument, RecordTable{"MigrationFailed", {...}, "migration_failed"}; a std::variant of them is
// written {"kind":"migration_failed", ...the alternative's keys}.

#include <string_view>
#include <type_traits>

#include "core/json/codec_of.h"
#include "core/json/record_table.h"

namespace quillon::json {

namespace detail {

template <class M>
struct MemberPointer;
template <class C, class T>
struct MemberPointer<T C::*> {
  using Record = C;
  using Type = T;
};

}  // namespace detail

// The helpers of a field table, brought in with `using namespace json::fields;`.
namespace fields {

inline constexpr Presence required = Presence::required;
inline constexpr Presence optional = Presence::optional;
inline constexpr Presence defaulted = Presence::defaulted;
inline constexpr Presence defaulted_or_null = Presence::defaulted_or_null;
inline constexpr ArrayEnd may_stop_early = ArrayEnd::may_stop_early;
inline constexpr ArrayEnd reaches_last_required = ArrayEnd::reaches_last_required;
inline constexpr Writing not_written = Writing::not_written;
inline constexpr Writing when_present = Writing::when_present;
inline constexpr Writing when_not_empty = Writing::when_not_empty;

// `Record` is the member's own struct, or a record derived from it that declares the inherited
// member in its table.
template <auto member_pointer, class Record = typename detail::MemberPointer<decltype(member_pointer)>::Record>
Field field(std::string_view key, const Codec& (*codec)(), Presence presence = Presence::required,
            Writing writing = Writing::written) {
  static_assert(std::is_base_of_v<typename detail::MemberPointer<decltype(member_pointer)>::Record, Record>);
  return Field{
      key,
      codec,
      presence,
      writing,
      [](void* record) -> void* { return &(static_cast<Record*>(record)->*member_pointer); },
      [](void* record) {
        static const Record fresh{};
        static_cast<Record*>(record)->*member_pointer = fresh.*member_pointer;
      },
  };
}

template <auto member_pointer, class Record = typename detail::MemberPointer<decltype(member_pointer)>::Record>
Field field(std::string_view key, Presence presence = Presence::required,
            Writing writing = Writing::written) {
  using Type = typename detail::MemberPointer<decltype(member_pointer)>::Type;
  return field<member_pointer, Record>(key, &codec_of<Type>, presence, writing);
}

template <auto member_pointer>
Field further_keys() {
  using Type = typename detail::MemberPointer<decltype(member_pointer)>::Type;
  static_assert(std::is_same_v<typename Type::key_type, std::string>, "further keys need a map from text");
  return field<member_pointer>({}, Presence::further);
}

}  // namespace fields

}  // namespace quillon::json
