// The update checker's HTTPS client on libcurl.
#include "updator/http.h"

#include <chrono>
#include <cstdlib>
#include <mutex>

#include <curl/curl.h>

namespace updator::http {

namespace {

// configure() passes this to CURLOPT_MAXREDIRS, so a redirect chain longer than ten ends the
// transfer with an error instead of being followed.
constexpr long max_redirects = 10;

// Lowercases ASCII letters only and leaves other bytes alone, so header names stored by on_header
// and names asked for in header() compare alike, e.g. "Content-Length" becomes "content-length".
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The settings both kinds of request share.
void configure(CURL* easy, const std::string& url, const Options& options, char* error_buffer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    // Keeps libcurl from using signals for its timeouts, which matters because these transfers
    // also run on worker threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Both the first request and every redirect target are limited to https, so a redirect to http
    // fails the transfer.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Exactly the given authorities: no built-in certificate folder on top of them.
    curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    // Together with the next line, a transfer that averages under 1 byte/s for stall_timeout_s
    // seconds aborts; there is no overall limit, so a long but steady download is not cut off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
    // A proxy's answer to CONNECT is not a response of the server.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // No Accept-Encoding is sent, so the bytes received are the bytes the content
    // length counts.
}

// Prefers the detailed text libcurl wrote into the buffer and falls back to the code's generic
// text when the buffer is still empty, so callers must zero the buffer before the transfer.
std::string describe(CURLcode code, const char* buffer) {
    return buffer[0] ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

struct Collect {
    std::string* body;
    size_t max;
};

// Returning 0 instead of n makes libcurl abort with CURLE_WRITE_ERROR; e.g. with max 65536 and
// 65000 bytes held, a 1000-byte piece gives 66000 and is refused.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<Collect*>(user);
    size_t n = size * count;
    if (c->body->size() + n > c->max) return 0;  // too big for what is asked: fail
    c->body->append(data, n);
    return n;
}

}  // namespace

// call_once runs curl_global_init a single time even when several threads get here together; later
// calls return at once.
void init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool get(const std::string& url, const Options& options, size_t max_bytes, std::string& body,
         std::string& error) {
    init();
    CURL* easy = curl_easy_init();
    if (!easy) {
        error = "cannot start a transfer";
        return false;
    }
    // Zeroed so describe() can tell whether libcurl wrote a message.
    char buffer[CURL_ERROR_SIZE] = {0};
    configure(easy, url, options, buffer);
    // Cleared first so the size limit in collect counts this response only.
    body.clear();
    Collect c{&body, max_bytes};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &c);
    CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (code != CURLE_OK) {
        // A refusal by collect surfaces as CURLE_WRITE_ERROR, reported as an oversize body rather
        // than libcurl's text.
        error = code == CURLE_WRITE_ERROR ? "response too large" : describe(code, buffer);
        // A failed transfer never leaves partial data in body.
        body.clear();
        return false;
    }
    return true;
}

Stream::Stream() = default;

Stream::~Stream() { close(); }

// libcurl calls this once per header line of every response, interim and redirect ones included;
// lines gather in block_ until a blank line decides whether that block is the final one.
size_t Stream::on_header(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Stream*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Once final_ is set, later header lines are ignored so final_ stays as it was.
    if (self->headers_done_) return n;  // trailers of the final response
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response starts: an interim one, a redirect or the final one.
        self->block_.clear();
        self->block_status_ = 0;
        size_t sp = line.find(' ');
        // The status is read after the first space: "HTTP/1.1 302 Found" gives 302, "HTTP/2 200"
        // gives 200.
        if (sp != std::string::npos) self->block_status_ = std::atoi(line.c_str() + sp + 1);
        return n;
    }
    if (line.empty()) {
        int s = self->block_status_;
        bool interim = s >= 100 && s < 200;
        // libcurl follows a 3xx with a Location, so that block is dropped; a 304, or a 3xx without
        // Location, is the final response.
        bool followed = s >= 300 && s < 400 && s != 304 && self->block_.count("location");
        if (!interim && !followed) {
            self->final_ = self->block_;
            self->headers_done_ = true;
        }
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        size_t b = value.find_first_not_of(" \t");
        value = b == std::string::npos ? std::string() : value.substr(b);
        // Names are lowercased and leading blanks of the value are cut; a repeated header keeps
        // only its last value.
        self->block_[lower(line.substr(0, colon))] = value;
    }
    return n;
}

size_t Stream::on_body(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Stream*>(user);
    size_t n = size * count;
    // Body bytes mean the final response's headers are complete.
    if (!self->headers_done_) {
        self->final_ = self->block_;
        self->headers_done_ = true;
    }
    // Hold at most one chunk: the rest waits in the transfer until it is taken.
    if (!self->pending_.empty() && self->pending_.size() + n > self->limit_) {
        self->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self->pending_.append(data, n);
    return n;
}

// Lets the transfer work on what its sockets have; false when the multi interface
// itself failed.
bool Stream::perform() {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return false;
    int left = 0;
    // Drains every queued message; CURLMSG_DONE marks the end of the transfer, and result_ keeps
    // its CURLcode.
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            done_ = true;
            result_ = msg->data.result;
        }
    }
    return true;
}

// Waits at most `ms` for the sockets, or for cancel().
bool Stream::wait(long ms) {
    // curl_multi_wakeup from cancel() ends this poll early.
    return curl_multi_poll(multi_, nullptr, 0, static_cast<int>(ms), nullptr) == CURLM_OK;
}

bool Stream::open(const std::string& url, const Options& options, long header_timeout_ms,
                  std::string& error) {
    static_assert(sizeof(error_buffer_) >= CURL_ERROR_SIZE, "curl's error text must fit");
    init();
    // Reopening a stream first drops the previous handles and all state.
    close();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) {
        error = "cannot start a transfer";
        close();
        return false;
    }
    configure(easy_, url, options, error_buffer_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, on_header);
    // this is the callbacks' user pointer, which is why on_header and on_body can reach members.
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
        error = "cannot start a transfer";
        close();
        return false;
    }
    // The caller waits here (the GUI thread, on a silent server), so the wait is bounded.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(header_timeout_ms);
    for (;;) {
        if (!perform()) {
            error = "transfer failed";
            close();
            return false;
        }
        if (headers_done_ || done_) break;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            error = "no response from the server in time";
            close();
            return false;
        }
        long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        // Polls in slices of at most 100 ms so the deadline is rechecked: 250 ms left waits 100,
        // 40 left waits 40.
        if (!wait(left < 100 ? left : 100)) {
            error = "transfer failed";
            close();
            return false;
        }
    }
    // A failure after the headers belongs to the body: read() reports it.
    if (!headers_done_ && result_ != CURLE_OK) {
        error = describe(static_cast<CURLcode>(result_), error_buffer_);
        close();
        return false;
    }
    // The transfer ended without error but no header block was closed; whatever headers came in
    // become final_.
    if (!headers_done_) {
        final_ = block_;
        headers_done_ = true;
    }
    return true;
}

bool Stream::header(const std::string& name, std::string& value) const {
    auto it = final_.find(lower(name));
    if (it == final_.end()) return false;
    value = it->second;
    return true;
}

Stream::Read Stream::read(std::string& chunk, size_t max) {
    chunk.clear();
    if (!multi_) return Read::failed;
    // on_body applies this call's max when it decides to pause.
    limit_ = max;
    for (;;) {
        if (cancelled_.load()) return Read::cancelled;
        if (!pending_.empty()) {
            // A pending_ that fits is swapped out without copying; otherwise 3 MiB held with max 1
            // MiB hands out 1 MiB and keeps 2 MiB for later calls.
            if (pending_.size() <= max) {
                chunk.swap(pending_);
            } else {
                chunk.assign(pending_, 0, max);
                pending_.erase(0, max);
            }
            // The transfer resumes only once pending_ is empty, so the piece libcurl delivers
            // again is accepted whole.
            if (paused_ && pending_.empty()) {
                paused_ = false;
                curl_easy_pause(easy_, CURLPAUSE_CONT);
            }
            return Read::data;
        }
        // done_ is checked only after pending_ is empty, so every received byte is handed out
        // before end or failed.
        if (done_) return result_ == CURLE_OK ? Read::end : Read::failed;
        if (!perform()) return Read::failed;
        if (!pending_.empty() || done_) continue;
        if (!wait(100)) return Read::failed;
    }
}

void Stream::cancel() {
    cancelled_.store(true);
    // Wakes a read() blocked in wait() so it sees cancelled_ within its next loop.
    if (multi_) curl_multi_wakeup(multi_);
}

void Stream::close() {
    // The easy handle is removed from the multi handle before either is cleaned up.
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    easy_ = nullptr;
    multi_ = nullptr;
    block_.clear();
    final_.clear();
    block_status_ = 0;
    headers_done_ = false;
    done_ = false;
    result_ = 0;
    pending_.clear();
    paused_ = false;
}

}  // namespace updator::http
