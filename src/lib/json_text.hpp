#pragma once
// JSON text written straight from records, for answers too long to build as a
// tree of values first (10,000 song records: an allocation per object and per
// long string, then a second pass to write them out). The text is byte for byte
// what dump_json (lib/json.hpp) writes for the same values: compact, keys in the
// order written, invalid UTF-8 replaced by U+FFFD, non-finite numbers as null.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

class JsonWriter {
 public:
  JsonWriter() = default;
  // Room for about `bytes` of text, to spare the growing string its copies.
  void reserve(size_t bytes) { out_.reserve(bytes); }

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The next member's key; its value follows.
  JsonWriter& key(std::string_view k);

  JsonWriter& value(std::string_view s);
  JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
  JsonWriter& value(const char* s) { return value(std::string_view(s)); }
  JsonWriter& value(int64_t n);
  JsonWriter& value(double d);  // non-finite: null
  JsonWriter& value(bool b);
  JsonWriter& null();
  // A value of the tree, as dump_json writes it.
  JsonWriter& value(const nlohmann::ordered_json& j);
  template <class T>
  JsonWriter& value(const std::optional<T>& v) {
    return v ? value(*v) : null();
  }

  // key(k).value(v)
  template <class T>
  JsonWriter& member(std::string_view k, const T& v) {
    return key(k).value(v);
  }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate() {
    if (need_comma_) out_.push_back(',');
    need_comma_ = true;
  }
  std::string out_;
  bool need_comma_ = false;
};

}  // namespace orvanta
