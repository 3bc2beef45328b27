#pragma once
// Each client address's share of the connections served at once: one host (a page left open in
// many tabs, or one that opens connections and never finishes them) cannot take every slot and
// shut the phone out.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class ClientShares {
 public:
  explicit ClientShares(size_t perAddress) : share(perAddress) {}

  // A connection of `address` while it is served; `taken()` false when the address already had
  // its share, and then nothing is counted.
  class Held {
   public:
    Held(ClientShares& shares, std::string address);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    bool taken() const { return took; }

   private:
    ClientShares& owner;
    const std::string address;
    bool took = false;
  };

 private:
  const size_t share;
  std::mutex mutex;
  std::map<std::string, size_t> held;
};
