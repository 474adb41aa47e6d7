#pragma once
// codec_of<T>(): the codec of every type a field may have.
//
//   std::string                      text
//   bool                             boolean
//   std::int64_t, std::int32_t, std::int16_t, std::uint8_t, std::uint32_t, std::uint64_t
//   double                           64-bit float
//   time::UtcInstant                 UTC date-time (RFC 3339 text, written with "Z")
//   std::filesystem::path            file-system path (text; not valid UTF-8 fails the write)
//   json::Value                      any JSON value
//   std::vector<X>                   list of X
//   json::RecordList<R>              list of records R read element by element (record_list.h)
//   std::optional<X>                 optional X (null is none)
//   std::map<std::string, X>         map from text to X, written in ascending byte order of keys
//   std::pair<A, B>                  a two-element array, such as a pair of dates
//   a record                         a struct with `static const json::RecordTable& json_table();`
//   an enumeration                   an enum whose values count from 0, with an ADL function
//                                    `std::span<const std::string_view> enum_names(E)` giving
//                                    their names in order
//   std::variant<R...>               an enumeration with data: records whose tables carry a tag,
//                                    written {"kind":"<tag>", then the record's own keys}

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/codec.h"
#include "core/json/record_table.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/time/instant.h"

namespace quillon::json {

template <class T>
const Codec& codec_of();

// The codecs of the plain types (scalar_codecs.cpp).
const Codec& scalar_codec(const std::string*);
const Codec& scalar_codec(const bool*);
const Codec& scalar_codec(const std::int64_t*);
const Codec& scalar_codec(const std::int32_t*);
const Codec& scalar_codec(const std::int16_t*);
const Codec& scalar_codec(const std::uint8_t*);
const Codec& scalar_codec(const std::uint32_t*);
const Codec& scalar_codec(const std::uint64_t*);
const Codec& scalar_codec(const double*);
const Codec& scalar_codec(const time::UtcInstant*);
const Codec& scalar_codec(const std::filesystem::path*);
const Codec& scalar_codec(const Value*);

// The algorithms of the generic codecs live in containers.cpp; the templates below only reach into
// the C++ containers.

class ListCodec : public Codec {
 public:
  Kind kind() const final { return Kind::list; }
  // The whole list or the first failure; a list of records read element by element (record_list.h)
  // reads otherwise.
  bool read(Reader& reader, void* list) const override;
  bool write(Writer& writer, const void* list) const final;
  virtual const Codec& element() const = 0;
  bool is_empty(const void* list) const { return size(list) == 0; }

 protected:
  virtual void clear(void* list) const = 0;
  virtual void* append(void* list) const = 0;
  virtual std::size_t size(const void* list) const = 0;
  virtual const void* at(const void* list, std::size_t index) const = 0;
};

// Null is none; anything else is the element. A codec of its own may read more leniently (and say
// none for more than null) while the optional keeps its writing and its kind.
class OptionalCodec : public Codec {
 public:
  Kind kind() const final { return Kind::optional; }
  bool read(Reader& reader, void* optional) const override;
  bool write(Writer& writer, const void* optional) const final;
  virtual const Codec& element() const = 0;
  bool holds_value(const void* optional) const { return get(optional) != nullptr; }

 protected:
  virtual void* emplace(void* optional) const = 0;
  virtual void reset(void* optional) const = 0;
  virtual const void* get(const void* optional) const = 0;  // null when empty
};

class MapCodec : public Codec {
 public:
  Kind kind() const final { return Kind::map; }
  bool read(Reader& reader, void* map) const final;
  bool write(Writer& writer, const void* map) const final;
  virtual const Codec& element() const = 0;
  // One value read into the entry for `key`, for a record that keeps its further keys here.
  bool read_entry(Reader& reader, void* map, std::string_view key) const;
  // The entries as keys and values inside an object that the caller has opened.
  virtual bool write_entries(Writer& writer, const void* map) const = 0;

 protected:
  virtual void clear(void* map) const = 0;
  // The entry for `key`, reset to its default (a later duplicate replaces the earlier one).
  virtual void* slot(void* map, std::string_view key) const = 0;
};

class PairCodec : public Codec {
 public:
  Kind kind() const final { return Kind::pair; }
  bool read(Reader& reader, void* pair) const final;
  bool write(Writer& writer, const void* pair) const final;

 protected:
  virtual const Codec& part_codec(std::size_t index) const = 0;
  virtual void* part(void* pair, std::size_t index) const = 0;
};

class EnumerationCodec : public Codec {
 public:
  explicit EnumerationCodec(std::span<const std::string_view> names) : names_(names) {}
  Kind kind() const final { return Kind::enumeration; }
  bool read(Reader& reader, void* value) const final;
  bool write(Writer& writer, const void* value) const final;
  std::span<const std::string_view> names() const { return names_; }

 protected:
  virtual std::size_t get(const void* value) const = 0;
  virtual void set(void* value, std::size_t index) const = 0;

 private:
  std::span<const std::string_view> names_;
};

class TaggedCodec : public Codec {
 public:
  Kind kind() const final { return Kind::tagged; }
  bool read(Reader& reader, void* variant) const final;
  bool write(Writer& writer, const void* variant) const final;

 protected:
  virtual std::size_t alternative_count() const = 0;
  virtual const RecordTable& alternative(std::size_t index) const = 0;
  virtual std::size_t index(const void* variant) const = 0;
  virtual void* emplace(void* variant, std::size_t index) const = 0;
  virtual const void* get(const void* variant) const = 0;
};

namespace detail {

template <class T>
class VectorCodec final : public ListCodec {
 public:
  const Codec& element() const override { return codec_of<T>(); }

 protected:
  void clear(void* list) const override { static_cast<std::vector<T>*>(list)->clear(); }
  void* append(void* list) const override { return &static_cast<std::vector<T>*>(list)->emplace_back(); }
  std::size_t size(const void* list) const override { return static_cast<const std::vector<T>*>(list)->size(); }
  const void* at(const void* list, std::size_t index) const override {
    return &(*static_cast<const std::vector<T>*>(list))[index];
  }
};

template <class T>
class StdOptionalCodec final : public OptionalCodec {
 public:
  const Codec& element() const override { return codec_of<T>(); }

 protected:
  void* emplace(void* optional) const override { return &static_cast<std::optional<T>*>(optional)->emplace(); }
  void reset(void* optional) const override { static_cast<std::optional<T>*>(optional)->reset(); }
  const void* get(const void* optional) const override {
    const auto& held = *static_cast<const std::optional<T>*>(optional);
    return held ? &*held : nullptr;
  }
};

template <class T>
class StdMapCodec final : public MapCodec {
 public:
  const Codec& element() const override { return codec_of<T>(); }
  bool write_entries(Writer& writer, const void* map) const override;

 protected:
  void clear(void* map) const override { static_cast<std::map<std::string, T>*>(map)->clear(); }
  void* slot(void* map, std::string_view key) const override {
    auto& entry = (*static_cast<std::map<std::string, T>*>(map))[std::string(key)];
    entry = T{};
    return &entry;
  }
};

template <class T>
bool StdMapCodec<T>::write_entries(Writer& writer, const void* map) const {
  for (const auto& [name, value] : *static_cast<const std::map<std::string, T>*>(map)) {
    writer.key(name);
    if (!element().write(writer, &value)) return false;
  }
  return true;
}

template <class A, class B>
class StdPairCodec final : public PairCodec {
 protected:
  const Codec& part_codec(std::size_t index) const override {
    return index == 0 ? codec_of<A>() : codec_of<B>();
  }
  void* part(void* pair, std::size_t index) const override {
    auto& held = *static_cast<std::pair<A, B>*>(pair);
    return index == 0 ? static_cast<void*>(&held.first) : static_cast<void*>(&held.second);
  }
};

template <class E>
class EnumCodec final : public EnumerationCodec {
 public:
  EnumCodec() : EnumerationCodec(enum_names(E{})) {}

 protected:
  std::size_t get(const void* value) const override {
    return static_cast<std::size_t>(*static_cast<const E*>(value));
  }
  void set(void* value, std::size_t index) const override { *static_cast<E*>(value) = static_cast<E>(index); }
};

template <class... Rs>
class VariantCodec final : public TaggedCodec {
  using Variant = std::variant<Rs...>;

 protected:
  std::size_t alternative_count() const override { return sizeof...(Rs); }
  const RecordTable& alternative(std::size_t index) const override {
    static const RecordTable* const tables[] = {&Rs::json_table()...};
    return *tables[index];
  }
  std::size_t index(const void* variant) const override { return static_cast<const Variant*>(variant)->index(); }
  void* emplace(void* variant, std::size_t index) const override {
    return emplace_at(*static_cast<Variant*>(variant), index, std::index_sequence_for<Rs...>{});
  }
  const void* get(const void* variant) const override {
    return std::visit([](const auto& held) -> const void* { return &held; }, *static_cast<const Variant*>(variant));
  }

 private:
  template <std::size_t... Is>
  static void* emplace_at(Variant& variant, std::size_t index, std::index_sequence<Is...>) {
    void* held = nullptr;
    ((Is == index ? (held = &variant.template emplace<Is>(), true) : false) || ...);
    return held;
  }
};

template <class T>
struct Generic {
  static constexpr bool known = false;
};
template <class T>
struct Generic<std::vector<T>> {
  static constexpr bool known = true;
  using Codec = VectorCodec<T>;
};
template <class T>
struct Generic<std::optional<T>> {
  static constexpr bool known = true;
  using Codec = StdOptionalCodec<T>;
};
template <class T>
struct Generic<std::map<std::string, T>> {
  static constexpr bool known = true;
  using Codec = StdMapCodec<T>;
};
template <class A, class B>
struct Generic<std::pair<A, B>> {
  static constexpr bool known = true;
  using Codec = StdPairCodec<A, B>;
};
template <class... Rs>
struct Generic<std::variant<Rs...>> {
  static constexpr bool known = true;
  using Codec = VariantCodec<Rs...>;
};

template <class T>
concept Record = requires {
  { T::json_table() } -> std::same_as<const RecordTable&>;
};

}  // namespace detail

template <class T>
const Codec& codec_of() {
  if constexpr (detail::Record<T>) {
    return T::json_table();
  } else if constexpr (std::is_enum_v<T>) {
    static const detail::EnumCodec<T> codec;
    return codec;
  } else if constexpr (detail::Generic<T>::known) {
    static const typename detail::Generic<T>::Codec codec;
    return codec;
  } else {
    return scalar_codec(static_cast<const T*>(nullptr));
  }
}

}  // namespace quillon::json
