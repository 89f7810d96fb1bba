// The update checker's test bench: throwaway certificates and signed files made once
// per run, and one HTTPS server on 127.0.0.1 that answers from a table of routes the
// test sets. The server ends by itself when the test process does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "updator/updator.h"

namespace loopback {

// A file made by the fixture script: "ca.pem" (the server's and the signer's CA),
// "other.pem" (an unrelated CA), "signed.exe", "unsigned.exe", "tampered.exe",
// "foreign.exe" (signed under the unrelated CA), "crl-point.exe" (signed under "ca.pem"
// by a certificate naming a CRL distribution point on a closed port of 127.0.0.1).
std::string fixture(const std::string& name);
std::string read_file(const std::string& path);

struct Route {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;       // bytes
    std::string body_file;  // a fixture's name, instead of body
    enum class Length { exact, none, given } length = Length::exact;
    std::string length_value;                      // for Length::given
    std::string length_name = "Content-Length";
    double delay = 0;                              // seconds before any answer
    std::vector<std::pair<long, std::string>> parts;  // bytes to send, then a gate to wait on

    std::string json() const;
};

class Server {
public:
    static Server& get();
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The same routes served without TLS.
    std::string plain_base() const { return "http://127.0.0.1:" + std::to_string(plain_port_); }
    // Replaces the routes and forgets earlier requests and gates.
    void reset(const std::map<std::string, Route>& routes = {});
    // The raw paths requested since the last reset, and each request's headers (lower-case names).
    std::vector<std::string> paths() const;
    std::vector<std::map<std::string, std::string>> headers() const;
    void open_gate(const std::string& name);

private:
    Server();
    int port_ = 0;
    int plain_port_ = 0;
};

// A source aimed at the loopback server with short bounds.
updator::Source source();

// A port on 127.0.0.1 that nothing listens on.
int closed_port();

// A fresh empty folder below the system's temporary folder.
std::string temp_dir();

// Runs the event loop until `done` holds or `ms` have passed; returns `done()`.
bool wait_until(const std::function<bool()>& done, int ms = 10000);

}  // namespace loopback
