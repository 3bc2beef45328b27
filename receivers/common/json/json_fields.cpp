/*
 * Gives typed, located, non-throwing reads of a parsed JSON value. Each JsonFields holds a pointer
 * to one value, that value's JSON pointer and a JsonProblem shared by every reader made from it. A
 * typed getter first finds the required member through field(), then builds a child reader at
 * place + "/" + key only to report a problem there. fail() writes the shared problem only while it
 * is empty, so the first failure wins and every later call returns false through ok().
 */
#include "json_fields.h"

#include <climits>
#include <cmath>

// Both integer kinds read as "an integer", because nlohmann::json stores a non-negative integer as
// number_unsigned.
const char* jsonTypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number with a fraction";
    default:
      return "something else";
  }
}

JsonFields::JsonFields(const nlohmann::json& v, std::string p, JsonProblem* e)
    : value(&v), place(std::move(p)), problem(e) {}

// Always returns false, so a caller can end with `return fail(...)`.
bool JsonFields::fail(const std::string& what) {
  if (ok())
    *problem = JsonProblem{true, place, what};
  return false;
}

bool JsonFields::expectObject(std::initializer_list<const char*> known) {
  if (!ok())
    return false;
  if (!value->is_object()) {
    return fail(std::string("expected an object, found ") + jsonTypeName(*value));
  }
  // Only the first unknown key is reported. For nlohmann::json objects that is the first in key
  // order.
  for (auto it = value->begin(); it != value->end(); ++it) {
    bool listed = false;
    for (const char* key : known)
      listed = listed || it.key() == key;
    if (!listed) {
      // The problem is placed at the unknown member itself, so "/lnbs/0/lof_hii" names the
      // misspelt key rather than its object.
      JsonFields member(*it, place + "/" + it.key(), problem);
      return member.fail("unknown field (a misspelt name?)");
    }
  }
  return true;
}

// Never records a problem, and answers even after a failure.
bool JsonFields::has(const char* key) const {
  return value->is_object() && value->find(key) != value->end();
}

// Returns nullptr both after an earlier failure and on a new one. A missing key is reported at the
// object's place, not at the key's.
const nlohmann::json* JsonFields::field(const char* key) {
  if (!ok())
    return nullptr;
  if (!value->is_object()) {
    fail(std::string("expected an object, found ") + jsonTypeName(*value));
    return nullptr;
  }
  auto it = value->find(key);
  if (it == value->end()) {
    fail(std::string("missing field \"") + key + "\"");
    return nullptr;
  }
  return &*it;
}

bool JsonFields::integer(const char* key, long long min, long long max, long long* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  JsonFields at(*f, place + "/" + key, problem);
  long long v = 0;
  // Unsigned is tested first because a value above LLONG_MAX cannot go through get<long long>.
  // 18446744073709551615 with max 100 fails here with the range but not the value.
  if (f->is_number_unsigned()) {
    const auto u = f->get<unsigned long long>();
    if (u > static_cast<unsigned long long>(max)) {
      return at.fail("out of range " + std::to_string(min) + " to " + std::to_string(max));
    }
    v = static_cast<long long>(u);
  } else if (f->is_number_integer()) {
    v = f->get<long long>();
  } else {
    // 3.0 parses as number_float, so it fails with "expected an integer, found a number with a
    // fraction".
    return at.fail(std::string("expected an integer, found ") + jsonTypeName(*f));
  }
  // Bounds are inclusive. With min 0 and max 10, -1 gives "-1 is out of range 0 to 10".
  if (v < min || v > max) {
    return at.fail(std::to_string(v) + " is out of range " + std::to_string(min) + " to " +
                   std::to_string(max));
  }
  *out = v;
  return true;
}

bool JsonFields::number(const char* key, double* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  if (!f->is_number()) {
    return JsonFields(*f, place + "/" + key, problem)
        .fail(std::string("expected a number, found ") + jsonTypeName(*f));
  }
  // get<double> also converts integer values, so 5 reads as 5.0.
  const double v = f->get<double>();
  if (!std::isfinite(v))
    return JsonFields(*f, place + "/" + key, problem).fail("not finite");
  *out = v;
  return true;
}

bool JsonFields::boolean(const char* key, bool* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  if (!f->is_boolean()) {
    return JsonFields(*f, place + "/" + key, problem)
        .fail(std::string("expected true or false, found ") + jsonTypeName(*f));
  }
  *out = f->get<bool>();
  return true;
}

bool JsonFields::text(const char* key, std::string* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  if (!f->is_string()) {
    return JsonFields(*f, place + "/" + key, problem)
        .fail(std::string("expected a string, found ") + jsonTypeName(*f));
  }
  *out = f->get<std::string>();
  return true;
}

bool JsonFields::object(const char* key, JsonFields* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  *out = JsonFields(*f, place + "/" + key, problem);
  if (!f->is_object()) {
    return out->fail(std::string("expected an object, found ") + jsonTypeName(*f));
  }
  return true;
}

bool JsonFields::array(const char* key, JsonFields* out) {
  const nlohmann::json* f = field(key);
  if (!f)
    return false;
  *out = JsonFields(*f, place + "/" + key, problem);
  if (!f->is_array()) {
    return out->fail(std::string("expected an array, found ") + jsonTypeName(*f));
  }
  return true;
}

size_t JsonFields::size() const {
  // 0 for a non-array, so a loop over element() does nothing there.
  return value->is_array() ? value->size() : 0;
}

JsonFields JsonFields::element(size_t index) const {
  // `index` must be below size().
  return JsonFields((*value)[index], place + "/" + std::to_string(index), problem);
}

JsonFields JsonFields::member(const char* key) const {
  // The key must exist, because at() throws when it does not.
  return JsonFields(value->at(key), place + "/" + key, problem);
}

bool JsonFields::integer(const char* key, long long min, long long max, int* out) {
  long long v = 0;
  if (!integer(key, min, max, &v))
    return false;
  *out = static_cast<int>(v);
  return true;
}

bool JsonFields::unsignedInteger(const char* key, unsigned* out) {
  long long v = 0;
  // UINT_MAX fits in long long, so the long long range check covers the whole unsigned range.
  if (!integer(key, 0, UINT_MAX, &v))
    return false;
  *out = static_cast<unsigned>(v);
  return true;
}
