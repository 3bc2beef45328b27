#pragma once
// An identification as the panel's snapshot, the event stream, /readings and the state dump
// give it:
//   {"state": "confirmed", "text": "19.2E confirmed: network ASTRA 1", "position": "19.2E",
//    "expected": "19.2E", "network": "ASTRA 1", "onid": 1, "tsid": 1057,
//    "services": ["Das Erste", ...], "providers": ["ARD"]}
// with null for what the stream did not say; null as a whole before any lock.

#include <nlohmann/json.hpp>
#include <optional>

#include "identification.h"

nlohmann::json identificationJson(const std::optional<Identification>& id);
