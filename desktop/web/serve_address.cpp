/*
 * Parses the --serve text into a numeric host and a port, lists the URLs a served page can be
 * opened at, and tells whether a host is reachable only from this machine and how to name its
 * reach for a person. Hosts are checked with inet_pton alone, so names are refused, and wildcard
 * hosts are expanded through getifaddrs into one URL per usable interface address.
 */
#include "serve_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>

#include "input/shown_text.h"

namespace {
// True when `host` parses as an IPv4 or IPv6 literal, with *v6 set to which; IPv4 is tried first,
// and *v6 is left alone on failure.
bool numericHost(const std::string& host, bool* v6) {
  unsigned char scratch[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), scratch) == 1) {
    *v6 = false;
    return true;
  }
  if (inet_pton(AF_INET6, host.c_str(), scratch) == 1) {
    *v6 = true;
    return true;
  }
  return false;
}

std::string url(const std::string& host, bool v6, int port) {
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}
}  // namespace

bool parseServeAddress(const std::string& text, ServeAddress* address, std::string* error) {
  ServeAddress parsed;
  std::string portText = text;
  // The last colon splits host from port, so "[::1]:8080" gives host "[::1]" and port "8080",
  // while "8080" has no colon and keeps the default host.
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    std::string host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    bool v6 = false;
    // An IPv6 host must have come bracketed: "::1:8080" splits into host "::1" and port "8080" but
    // is refused.
    if (!numericHost(host, &v6) || (v6 && text.front() != '[')) {
      *error = quotedText(text) +
               ": the address must be a numeric IPv4 one (0.0.0.0 for every network) or an "
               "IPv6 one in brackets";
      return false;
    }
    parsed.host = host;
  }
  char* end = nullptr;
  const long port = std::strtol(portText.c_str(), &end, 10);
  if (portText.empty() || *end != '\0' || portText.front() == '-' || portText.front() == '+' ||
      port < 0 || port > 65535) {
    *error = quotedText(text) + ": the port must be a number from 0 to 65535 (0: any free port)";
    return false;
  }
  parsed.port = static_cast<int>(port);
  *address = parsed;
  return true;
}

std::vector<std::string> pageUrls(const std::string& host, int port) {
  bool v6 = false;
  // The result is ignored: a host that is no literal keeps v6 false.
  numericHost(host, &v6);
  if (host != "0.0.0.0" && host != "::")
    return {url(host, v6, port)};
  std::vector<std::string> urls;
  std::vector<std::string> loopback;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
      if (!i->ifa_addr || !(i->ifa_flags & IFF_UP))
        continue;
      const int family = i->ifa_addr->sa_family;
      // A wildcard IPv4 listener takes IPv4 only; an IPv6 one takes both on Linux by default.
      if (family != AF_INET && (family != AF_INET6 || !v6))
        continue;
      char text[INET6_ADDRSTRLEN] = "";
      const void* where = family == AF_INET
                              ? static_cast<const void*>(
                                    &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr)
                              : static_cast<const void*>(
                                    &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr);
      if (!inet_ntop(family, where, text, sizeof text))
        continue;
      if (family == AF_INET6 &&
          IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr))
        continue;  // needs the interface named in the address: no use to type into a phone
      (i->ifa_flags & IFF_LOOPBACK ? loopback : urls)
          .push_back(url(text, family == AF_INET6, port));
    }
    freeifaddrs(list);
  }
  // Loopback addresses go after every other one, so the first URL is one another machine can
  // reach.
  urls.insert(urls.end(), loopback.begin(), loopback.end());
  // With no usable interface address, the loopback of the listener's family stands in.
  if (urls.empty())
    urls.push_back(url(v6 ? "::1" : "127.0.0.1", v6, port));
  return urls;
}

bool isLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6))
      return true;
    // ::ffff:127.x.y.z
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

std::string networkName(const std::string& host) {
  if (host == "0.0.0.0")
    return "every IPv4 network this machine is on (0.0.0.0)";
  if (host == "::")
    return "every network this machine is on (::)";
  return "the whole network of " + host;
}
