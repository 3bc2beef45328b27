#pragma once
// A whole NIT or SDT, cleaned section by section (section_guard.h), parsed by libdvbv5 into
// plain values. libdvbv5's complaints go to `why`, never to standard error.

#include <string>
#include <vector>

#include "section_guard.h"
#include "si_tables.h"

// The sections of one table, numbers 0..last in order.
bool parseNit(const std::vector<CleanSection>& sections, NetworkTable* nit, std::string* why);
bool parseSdt(const std::vector<CleanSection>& sections, ServiceTable* sdt, std::string* why);
