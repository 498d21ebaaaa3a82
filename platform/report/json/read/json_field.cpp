#include "platform/report/json/read/json_field.h"

#include <fmt/format.h>

#include "platform/board/form_hex_bytes.h"
#include "platform/board/input_error.h"
#include "platform/text/guid_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

// A key as a JSON pointer writes it.
std::string PointerToken(std::string_view key) {
  std::string token;
  for (const char c : key) {
    if (c == '~') token += "~0";
    else if (c == '/') token += "~1";
    else token += c;
  }
  return token;
}

}  // namespace

void JsonField::Refuse(std::string_view what) const {
  throw InputError(fmt::format("{}: {}", path_.empty() ? "/" : path_, what));
}

void JsonField::RefuseName(const std::string& text) const {
  Refuse(fmt::format("\"{}\" is not one of the names a report gives here", text));
}

const char* JsonField::Kind() const {
  switch (value_->type()) {
    case nlohmann::ordered_json::value_t::null: return "null";
    case nlohmann::ordered_json::value_t::object: return "an object";
    case nlohmann::ordered_json::value_t::array: return "an array";
    case nlohmann::ordered_json::value_t::string: return "a string";
    case nlohmann::ordered_json::value_t::boolean: return "a boolean";
    case nlohmann::ordered_json::value_t::number_float: return "a fraction";
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: return "a number";
    default: return "binary data";
  }
}

JsonField JsonField::operator[](std::string_view key) const {
  if (!value_->is_object()) Refuse(fmt::format("expected an object with the key \"{}\", got {}", key, Kind()));
  const auto member = value_->find(key);
  if (member == value_->end()) Refuse(fmt::format("the key \"{}\" is missing", key));
  return JsonField(*member, path_ + "/" + PointerToken(key));
}

std::optional<JsonField> JsonField::Optional(std::string_view key) const {
  if (!value_->is_object()) Refuse(fmt::format("expected an object, got {}", Kind()));
  const auto member = value_->find(key);
  if (member == value_->end() || member->is_null()) return std::nullopt;
  return JsonField(*member, path_ + "/" + PointerToken(key));
}

std::vector<JsonField> JsonField::Items() const {
  if (!value_->is_array()) Refuse(fmt::format("expected an array, got {}", Kind()));
  std::vector<JsonField> items;
  items.reserve(value_->size());
  for (size_t i = 0; i < value_->size(); ++i) items.emplace_back((*value_)[i], fmt::format("{}/{}", path_, i));
  return items;
}

std::vector<std::pair<std::string, JsonField>> JsonField::Members() const {
  if (!value_->is_object()) Refuse(fmt::format("expected an object, got {}", Kind()));
  std::vector<std::pair<std::string, JsonField>> members;
  for (const auto& [key, value] : value_->items())
    members.emplace_back(key, JsonField(value, path_ + "/" + PointerToken(key)));
  return members;
}

uint64_t JsonField::Unsigned(unsigned bits) const {
  uint64_t value = 0;
  if (value_->is_number_unsigned()) {
    value = value_->get<uint64_t>();
  } else if (value_->is_string()) {
    const std::string& text = value_->get_ref<const std::string&>();
    const ParsedNumber number = ParseNumber(text);
    if (!number.problem.empty()) Refuse(fmt::format("\"{}\" is not a number: {}", VisibleText(text), number.problem));
    value = number.value;
  } else if (value_->is_number_integer()) {
    // A report built in memory holds its counts as signed integers; parsed text holds them unsigned.
    if (value_->get<int64_t>() < 0) Refuse(fmt::format("{} is negative", value_->get<int64_t>()));
    value = static_cast<uint64_t>(value_->get<int64_t>());
  } else {
    Refuse(fmt::format("expected a number (an integer or a 0x-hex string), got {}", Kind()));
  }
  if (bits < 64 && value >> bits != 0) Refuse(fmt::format("{} does not fit in {} bits", Hex(value), bits));
  return value;
}

std::string JsonField::String() const {
  if (!value_->is_string()) Refuse(fmt::format("expected a string, got {}", Kind()));
  return value_->get<std::string>();
}

bool JsonField::Bool() const {
  if (!value_->is_boolean()) Refuse(fmt::format("expected true or false, got {}", Kind()));
  return value_->get<bool>();
}

bool JsonField::Bit() const {
  if (value_->is_boolean()) return value_->get<bool>();
  if (value_->is_number_unsigned() && value_->get<uint64_t>() <= 1) return value_->get<uint64_t>() == 1;
  Refuse(fmt::format("expected 0 or 1, got {}", value_->is_number() ? value_->dump() : Kind()));
}

EFI_GUID JsonField::Guid() const {
  const std::string text = String();
  const std::optional<EFI_GUID> guid = ParseGuid(text);
  if (!guid) Refuse(fmt::format("\"{}\" is not a GUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)", VisibleText(text)));
  return *guid;
}

std::vector<uint8_t> JsonField::Bytes() const {
  return FormHexBytes(String(), std::numeric_limits<size_t>::max(), path_.empty() ? "/" : path_);
}

EFI_STATUS JsonField::Status() const {
  const std::string text = String();
  const std::optional<EFI_STATUS> status = ParseStatusName(text);
  if (!status) Refuse(fmt::format("\"{}\" is not a status as %r names one", VisibleText(text)));
  return *status;
}

std::vector<std::string> JsonField::Strings() const {
  std::vector<std::string> strings;
  for (const JsonField& item : Items()) strings.push_back(item.String());
  return strings;
}

}  // namespace platform
