#pragma once
// A list of the records of a marketplace answer, read element by element (each_element.h): the
// records that read, in answer order, and a note of each element that did not. It is a vector of
// its records, so that what takes a list of records takes it as it is; it is written as that list.
//
// The record names the key that names an element left out ("отзыв 7100000123"), as a path of keys
// when it stands inside an object:
//   struct WBFeedback { ...; static constexpr std::string_view list_key = "id"; };
//   struct WBSalesFunnelProduct { ...; static constexpr std::string_view list_key = "product.nmId"; };

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec_of.h"
#include "core/json/each_element.h"

namespace quillon::json {

template <class T>
class RecordList : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  RecordList() = default;
  RecordList(std::vector<T> records) : std::vector<T>(std::move(records)) {}  // NOLINT: a list read whole

  // The elements left out, in answer order.
  std::vector<LeftOutElement> left_out;

  // Every element the answer held: the records read and those left out.
  std::size_t element_count() const { return this->size() + left_out.size(); }
  // `more`'s records and notes after this list's own, as the pages of one list come.
  void append(RecordList&& more) {
    this->insert(this->end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    left_out.insert(left_out.end(), std::make_move_iterator(more.left_out.begin()),
                    std::make_move_iterator(more.left_out.end()));
  }
};

namespace detail {

template <class T>
concept NamedInItsList = requires {
  { T::list_key } -> std::convertible_to<std::string_view>;
};

template <class T>
class RecordListCodec final : public ListCodec {
  static_assert(NamedInItsList<T>, "a record read element by element names the key that names it");

 public:
  const Codec& element() const override { return codec_of<T>(); }
  bool read(Reader& reader, void* list) const override {
    auto& records = *static_cast<RecordList<T>*>(list);
    records.clear();
    records.left_out.clear();
    return read_each_element(reader, T::list_key, records.left_out, [&](Reader& element_reader) {
      if (element().read(element_reader, &records.emplace_back())) return true;
      records.pop_back();  // read part-way
      return false;
    });
  }

 protected:
  void clear(void* list) const override { static_cast<RecordList<T>*>(list)->clear(); }
  void* append(void* list) const override { return &static_cast<RecordList<T>*>(list)->emplace_back(); }
  std::size_t size(const void* list) const override { return static_cast<const RecordList<T>*>(list)->size(); }
  const void* at(const void* list, std::size_t index) const override {
    return &(*static_cast<const RecordList<T>*>(list))[index];
  }
};

template <class T>
struct Generic<RecordList<T>> {
  static constexpr bool known = true;
  using Codec = RecordListCodec<T>;
};

}  // namespace detail

}  // namespace quillon::json
