#pragma once
// A card's demux, reached through the same calls as its frontend and bus (so a test's fake card
// stands behind it too): the device /dev/dvb/adapterA/demuxF beside frontend F.

#include <string>

#include "card_calls.h"
#include "card_finder.h"
#include "demux_calls.h"

class CardDemuxCalls : public DemuxCalls {
 public:
  explicit CardDemuxCalls(CardCalls& calls) : io(calls) {}
  int open(const char* path, int flags) override { return io.open(path, flags); }
  int close(int fd) override { return io.close(fd); }
  ssize_t read(int fd, void* buf, size_t count) override { return io.read(fd, buf, count); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    return io.ioctl(fd, request, arg);
  }

 private:
  CardCalls& io;
};

// "/dev/dvb/adapter0/demux0" for frontend 0/0.
std::string demuxPathOf(const FrontendNode& node);
