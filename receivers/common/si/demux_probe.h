#pragma once
// Whether a demux can be opened, for the adapter list: one line, "demux0: can be opened" or
// "demux0: cannot be opened: Permission denied". Opens and closes it at once; sets no filter.

#include <string>

#include "demux_calls.h"

std::string demuxAccessLine(DemuxCalls& calls, const std::string& path);
