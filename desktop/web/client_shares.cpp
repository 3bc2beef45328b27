/*
 * Counts each address's served connections under the owner's mutex: a Held takes a slot while the
 * count is below the share and gives it back when destroyed.
 */
#include "client_shares.h"

#include <utility>

ClientShares::Held::Held(ClientShares& shares, std::string a)
    : owner(shares), address(std::move(a)) {
  std::lock_guard<std::mutex> lock(owner.mutex);
  // operator[] inserts a zero count for a new address; when nothing is taken, that empty entry is
  // erased again so the map never keeps zero counts.
  size_t& count = owner.held[address];
  took = count < owner.share;
  if (took)
    ++count;
  else if (count == 0)
    owner.held.erase(address);
}

ClientShares::Held::~Held() {
  // A Held that took nothing must not lower the count held by others from the same address.
  if (!took)
    return;
  std::lock_guard<std::mutex> lock(owner.mutex);
  const auto it = owner.held.find(address);
  if (it != owner.held.end() && --it->second == 0)
    owner.held.erase(it);
}
