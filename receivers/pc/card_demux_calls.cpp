/*
 * Builds the demux device path that sits beside a given frontend node.
 */
#include "card_demux_calls.h"

std::string demuxPathOf(const FrontendNode& node) {
  return "/dev/dvb/adapter" + std::to_string(node.adapter) + "/demux" +
         std::to_string(node.frontend);
}
