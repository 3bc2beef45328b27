/*
 * Renders an identification as a JSON object for the panel and its feeds, with positions as names
 * such as "19.2E", and null in place of each field the stream left empty, or of the whole object
 * when there is no identification.
 */
#include "identification_json.h"

#include "tuning_text.h"

namespace {
// Wraps a present optional value in JSON and an absent one as null.
template <typename T>
nlohmann::json orNull(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json identificationJson(const std::optional<Identification>& id) {
  if (!id)
    return nullptr;
  // Position cannot go through orNull, because it is shown as a name, not as tenths.
  return {{"state", identificationStateName(id->state)},
          {"text", id->text},
          {"position", id->position ? nlohmann::json(orbitalPositionName(*id->position))
                                    : nlohmann::json(nullptr)},
          {"expected", orbitalPositionName(id->expected)},
          {"network", orNull(id->network)},
          {"onid", orNull(id->onid)},
          {"tsid", orNull(id->tsid)},
          {"services", id->services},
          {"providers", id->providers}};
}
