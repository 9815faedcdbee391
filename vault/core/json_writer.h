// Writes JSON text straight into a string. The account list is the service's
// busiest answer, and building it as a tree of maps first cost more than
// computing its codes; every other answer still uses nlohmann::json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mossgate::vault {

/** Compact JSON, as nlohmann::json::dump() writes it; keys come in the order written. */
class JsonWriter {
public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  /** `name` is one of the service's field names: written as it is, without escaping. */
  JsonWriter& key(std::string_view name);
  /** A key taken from data (an e-mail address, say): escaped like any text value. */
  JsonWriter& textKey(std::string_view text);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(bool flag);
  JsonWriter& value(std::int64_t number);
  JsonWriter& null();

  template <typename Texts> JsonWriter& textArray(const Texts& texts) {
    beginArray();
    for (const auto& text : texts)
      value(std::string_view(text));
    return endArray();
  }

private:
  void separate();

  std::string& out_;
  bool needsComma_ = false;
};

} // namespace mossgate::vault
