#pragma once
// Where the finder's page is served: --serve [ADDRESS:]PORT.

#include <string>
#include <vector>

struct ServeAddress {
  std::string host = "127.0.0.1";  // numeric IPv4, or IPv6 (written in brackets on the line)
  int port = 0;                    // 0: any free port
};

// "8080", "0.0.0.0:8080", "[::1]:8080", "127.0.0.1:0". False with a one-line reason for a port
// outside 0..65535, a name instead of a numeric address, or anything else.
bool parseServeAddress(const std::string& text, ServeAddress* address, std::string* error);

// The addresses to open the page at once it listens on `host`:`port`: that one, or for the
// wildcard addresses (0.0.0.0, ::) this machine's own on each network interface, the loopback
// one last, so a phone on the same network can be pointed at the first.
std::vector<std::string> pageUrls(const std::string& host, int port);

// True for an address only this machine reaches (127.0.0.0/8, ::1).
bool isLoopback(const std::string& host);
// The network a page served on `host` is open to, for a person: "every IPv4 network this
// machine is on (0.0.0.0)" for a wildcard address, else "the whole network of 192.168.1.20".
std::string networkName(const std::string& host);
