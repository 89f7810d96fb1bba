// The update checker's HTTPS client on libcurl: HTTPS only (redirects included),
// certificates verified against a given CA file, redirects followed up to a bound,
// no compressed transfer asked for, proxies as the platform configures them.
// No toolkit calls, so the worker threads may use it.
#pragma once

#include <atomic>
#include <map>
#include <string>

typedef void CURL;
typedef void CURLM;

namespace updator::http {

// Sets up the transfer library once; call it on the GUI thread before any worker
// thread uses this client.
void init();

struct Options {
    std::string ca_file;              // the authorities trusted for the server's certificate
    long connect_timeout_ms = 10000;  // a connection not made in this time fails
    long stall_timeout_s = 60;        // a transfer below 1 byte/s for this long fails
};

// Fetches the whole body of the final response, whatever its status. Fails on any
// transfer error and when the body exceeds `max_bytes`.
bool get(const std::string& url, const Options& options, size_t max_bytes, std::string& body,
         std::string& error);

// A streamed request: open() returns once the final response's headers are in, and
// read() then takes the body chunk by chunk, possibly on another thread. One thread
// at a time uses a stream; only cancel() may be called from any thread.
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Sends the request and waits, at most `header_timeout_ms`, for the headers of the
    // final (non-redirect) response.
    bool open(const std::string& url, const Options& options, long header_timeout_ms,
              std::string& error);

    // A header of the final response, its name matched without regard to case.
    bool header(const std::string& name, std::string& value) const;

    enum class Read { data, end, failed, cancelled };
    // The next piece of the body, at most `max` bytes, into `chunk`.
    Read read(std::string& chunk, size_t max);

    // Makes a running or later read() return `cancelled` soon.
    void cancel();

    // Ends the transfer and frees its handles.
    void close();

private:
    static size_t on_header(char* data, size_t size, size_t count, void* self);
    static size_t on_body(char* data, size_t size, size_t count, void* self);
    bool perform();
    bool wait(long ms);

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::map<std::string, std::string> block_;    // headers of the response being read
    std::map<std::string, std::string> final_;    // headers of the final response
    int block_status_ = 0;
    bool headers_done_ = false;
    bool done_ = false;
    int result_ = 0;
    char error_buffer_[256] = {0};
    std::string pending_;   // body bytes received and not yet handed out
    size_t limit_ = 1 << 20;
    bool paused_ = false;
    std::atomic<bool> cancelled_{false};
};

}  // namespace updator::http
