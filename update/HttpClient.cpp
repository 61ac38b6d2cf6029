/*
 * Runs the update code's two blocking HTTP transfers on libcurl. FetchText collects a short body
 * in memory, and Download streams a body into a side file that is renamed over the target at the
 * end. Each transfer builds a Session on its stack and passes it to OpenHandle as the user data of
 * all three callbacks. It then runs Perform and ends with Finish, which stores the error text and
 * final address under a mutex and clears the running flag. IsTrustedSource judges an address by
 * its scheme and host.
 */
#include "update/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Files.h"
#include "platform/SafeFiles.h"

namespace korvanel {

namespace {

constexpr const char* kUserAgent = "IIC2.0/PC 5.5.0000";
constexpr long kMaxRedirects = 5;
constexpr const char* kProtocols = "http,https";

// These let unique_ptr release libcurl's handle and header list, so every early return frees them.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Initialises libcurl's global state once per process, on whichever thread gets here first. The
// result is remembered, so after a failed init every later transfer returns kTransferNoSession.
bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

} // namespace

// One transfer's state, shared with libcurl's callbacks.
struct HttpTransfer::Session {
    explicit Session(HttpTransfer& o) : owner(o) {}
    HttpTransfer& owner;
    // Set only by Download when it is given a progress callback.
    const Progress* progress = nullptr;
    CURL* curl = nullptr;
    std::string* text = nullptr; // FetchText
    int file = -1;               // Download
    std::uint64_t received = 0;
    // The number of body bytes allowed: maxText for FetchText, maxDownload for Download. It is
    // checked against the declared length and against each arriving chunk.
    std::uint64_t limit = 0;
    std::uint64_t blocks = 0; // whole blocks expected (0: length unknown)
    // Set once a response's headers are accepted. Perform treats a transfer that ends without it
    // as failed.
    bool opened = false;
    // The reason our callbacks refused the transfer. Perform reports it in preference to libcurl's
    // error text.
    std::string failure;

    // True after Cancel, which may clear running_ from any thread, or when the worker's cancel
    // check says so. It is polled on each body chunk and on each libcurl progress tick.
    bool Cancelled() const { return !owner.running_.load() || (owner.cancelCheck_ && owner.cancelCheck_()); }

    // The end of a response's headers: a redirect goes on, an error status
    // ends the transfer before any body is taken.
    bool HeadersDone() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400)
            return true; // libcurl follows it; a later response gets its own end
        if (status >= 400) {
            failure = "the server answered HTTP " + std::to_string(status);
            return false;
        }
        // libcurl reports -1 when no Content-Length came. An unknown length passes this check, and
        // only the per-chunk limit in OnBody applies.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && static_cast<std::uint64_t>(length) > limit) {
            failure = "the answer of " + std::to_string(length) + " bytes exceeds the limit of " +
                      std::to_string(limit);
            return false;
        }
        // Example: a length of 102400 gives 10 blocks. A length under one block also gives 0, so
        // such a body reports no per-block progress.
        blocks = length > 0 ? static_cast<std::uint64_t>(length) / kTransferBlock : 0;
        opened = true;
        if (progress) {
            owner.Report(*progress, kProgressOpened);
            owner.Report(*progress, kProgressFileReady);
        }
        return true;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto& s = *static_cast<Session*>(self);
        const size_t n = size * count;
        // libcurl calls this once per header line, and a bare line break marks the end of a
        // response's headers. Returning fewer bytes than given makes libcurl abort the transfer,
        // with failure already set by HeadersDone.
        const bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
        if (blank && !s.HeadersDone())
            return 0;
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto& s = *static_cast<Session*>(self);
        const size_t n = size * count;
        if (s.Cancelled()) {
            s.failure = "cancelled";
            return 0;
        }
        if (!s.opened && !s.HeadersDone()) // a response without headers (HTTP/0.9)
            return 0;
        // Checked before anything is stored, so the text or file never holds more than limit
        // bytes.
        if (s.received + n > s.limit) {
            s.failure = "the answer exceeds the limit of " + std::to_string(s.limit) + " bytes";
            return 0;
        }
        // Progress is reported only when this chunk crosses a block boundary. Example: with 10
        // blocks, received going from 50000 to 52000 moves from block 4 to block 5 and reports 10
        // + 90*5/10 = 55.
        const std::uint64_t before = s.received / kTransferBlock;
        s.received += n;
        if (s.text) {
            s.text->append(data, n);
        } else if (!WriteAll(s.file, data, n)) {
            s.failure = "the downloaded file could not be written";
            return 0;
        }
        const std::uint64_t reads = s.received / kTransferBlock;
        if (s.progress && s.blocks != 0 && reads != before)
            s.owner.Report(*s.progress, static_cast<int>(10 + (90 * reads) / s.blocks));
        return n;
    }

    // libcurl calls this regularly even while no data arrives, so a cancel also takes effect while
    // connecting or during a stall. A nonzero return aborts the transfer.
    static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto& s = *static_cast<Session*>(self);
        if (s.Cancelled()) {
            s.failure = "cancelled";
            return 1;
        }
        return 0;
    }
};

// Caps only the three time limits; the lowest speeds and the size limits stay. Example:
// CappedAt(5000) turns 15000, 30000 and 1800000 into 5000 each, while CappedAt(0) returns an
// unchanged copy.
TransferLimits TransferLimits::CappedAt(long ms) const {
    TransferLimits l = *this;
    if (ms <= 0)
        return l;
    l.connectTimeoutMs = std::min(l.connectTimeoutMs, ms);
    l.textDeadlineMs = std::min(l.textDeadlineMs, ms);
    l.downloadDeadlineMs = std::min(l.downloadDeadlineMs, ms);
    return l;
}

std::string HttpTransfer::LastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

std::string HttpTransfer::LastEffectiveUrl() const {
    std::lock_guard lock(errorMutex_);
    return effectiveUrl_;
}

// The texts are stored under the mutex that LastError and LastEffectiveUrl take, and running_ is
// cleared only afterwards.
void HttpTransfer::Finish(std::string error, std::string effectiveUrl) {
    {
        std::lock_guard lock(errorMutex_);
        lastError_ = std::move(error);
        effectiveUrl_ = std::move(effectiveUrl);
    }
    running_.store(false);
}

// Passes on nothing when no callback is given or when the value equals the last one reported.
// lastProgress_ changes only when a value is passed on.
void HttpTransfer::Report(const Progress& progress, int value) {
    if (!progress || value == lastProgress_)
        return;
    lastProgress_ = value;
    progress(value);
}

namespace {

// Everything both transfers set on a handle.
// The deadline and lowest speed of one transfer.
struct Deadline {
    long connectMs;
    long totalMs;
    long lowSpeedBytesPerSecond;
    long lowSpeedSeconds;
};

// Returns a handle with every option set, or null when libcurl cannot be initialised. The header
// list comes back through `headers` because libcurl uses it without copying it, so the caller must
// keep it alive as long as the handle.
CurlHandle OpenHandle(std::string_view url, HeaderList& headers, const Deadline& limits, void* session) {
    if (!GlobalInit())
        return nullptr;
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return nullptr;
    CURL* c = curl.get();
    const std::string address(url);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_slist* list = nullptr;
    for (const char* h : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"})
        list = curl_slist_append(list, h);
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    // Only the web's own protocols, also after a redirect: an update
    // address must never reach a local file or another service.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Verify the certificate, and verify that it names the host being contacted.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalMs);
    // libcurl aborts a transfer that stays below lowSpeedBytesPerSecond for lowSpeedSeconds, which
    // ends a trickling server long before the total deadline would.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    // Keeps libcurl's timeouts from using signals, since the transfers run on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Blocks of the progress's size: each arrival crosses at most one block
    // boundary, so no progress step is skipped.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kTransferBlock));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &HttpTransfer::Session::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, session);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpTransfer::Session::OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, session);
    // Without this, libcurl never calls the transfer-info callback, and a cancel would be seen
    // only when body data arrives.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::Session::OnTransferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, session);
    return curl;
}

// The transfer's outcome: done only when libcurl finished and nothing of
// ours refused the body.
bool Perform(CURL* c, HttpTransfer::Session& s, std::string& error, std::string& effective) {
    const CURLcode rc = curl_easy_perform(c);
    char* where = nullptr;
    // The final address is recorded even on failure, so a trace can show where a redirect chain
    // ended.
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &where) == CURLE_OK && where)
        effective = where;
    // CURLE_OK alone is not enough: a transfer whose response headers were never accepted leaves
    // opened false.
    if (rc == CURLE_OK && s.opened)
        return true;
    if (!s.failure.empty())
        error = s.failure;
    else if (rc != CURLE_OK)
        error = curl_easy_strerror(rc);
    else
        error = "the server sent no answer";
    return false;
}

} // namespace

// Collects the body in a local string and moves it into `text` only on success, so `text` is
// unchanged otherwise.
int HttpTransfer::FetchText(std::string_view url, std::string& text) {
    running_.store(true);
    Session s(*this);
    std::string body;
    s.text = &body;
    s.limit = limits_.maxText;
    // Declared before the handle, so the handle is cleaned up first while the header list and the
    // Session its callbacks point at still exist.
    HeaderList headers;
    const Deadline deadline{limits_.connectTimeoutMs, limits_.textDeadlineMs,
                            limits_.textLowSpeedBytesPerSecond, limits_.textLowSpeedSeconds};
    CurlHandle curl = OpenHandle(url, headers, deadline, &s);
    if (!curl) {
        Finish("the HTTP library could not be started", "");
        return kTransferNoSession;
    }
    s.curl = curl.get();
    std::string error, effective;
    const bool ok = Perform(curl.get(), s, error, effective);
    Finish(ok ? std::string() : error, effective);
    if (!ok)
        return kTransferFailed;
    // Everything from the first zero byte on is dropped: "1.2", a zero byte, then "junk" yields
    // "1.2".
    const auto nul = body.find('\0');
    if (nul != std::string::npos)
        body.resize(nul);
    text = std::move(body);
    return kTransferDone;
}

// Reports 0 and 2 itself, 8 and 10 through HeadersDone, the per-block values through OnBody, and
// 100 only on success.
int HttpTransfer::Download(std::string_view url, const std::string& path, const Progress& progress) {
    running_.store(true);
    Report(progress, kProgressStart);
    Session s(*this);
    s.progress = progress ? &progress : nullptr;
    s.limit = limits_.maxDownload;
    HeaderList headers;
    const Deadline deadline{limits_.connectTimeoutMs, limits_.downloadDeadlineMs,
                            limits_.downloadLowSpeedBytesPerSecond, limits_.downloadLowSpeedSeconds};
    CurlHandle curl = OpenHandle(url, headers, deadline, &s);
    if (!curl) {
        Finish("the HTTP library could not be started", "");
        return kTransferNoSession;
    }
    s.curl = curl.get();
    Report(progress, kProgressSession);

    // The body goes to a file beside the target, which replaces the target
    // only when the whole body arrived: a cut transfer never looks finished.
    RemoveFile(path);
    const std::string part = path + ".part";
    // Created anew and never through a link someone left at its name.
    std::string problem;
    FileDescriptor file = CreateFreshFile(part, problem);
    if (!file.valid()) {
        Finish("the file " + problem, "");
        return kTransferFailed;
    }
    s.file = file.get();
    std::string error, effective;
    bool ok = Perform(curl.get(), s, error, effective);
    // The result of closing is checked because a write error can show only when the file is
    // closed.
    const bool closed = file.Close();
    if (ok && !closed) {
        ok = false;
        error = "the downloaded file could not be written";
    }
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "the downloaded file could not be put in place";
    }
    // On any failure the partial file is removed before Finish clears the running flag.
    if (!ok)
        RemoveFile(part);
    Finish(ok ? std::string() : error, effective);
    if (!ok)
        return kTransferFailed;
    Report(progress, kProgressDone);
    return kTransferDone;
}

namespace {

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    return host.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace

bool IsTrustedSource(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        return out;
    };
    const std::string u = lower(url);
    if (u.starts_with("https://"))
        return true;
    if (!u.starts_with("http://"))
        return false;
    std::string_view rest = std::string_view(u).substr(7);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    std::string_view host = rest;
    if (host.starts_with('[')) {
        // A bracketed IPv6 host keeps its brackets and loses the port after ']', which matches the
        // "[::1]" form IsLoopbackHost compares against.
        host = host.substr(0, host.find(']') + 1);
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return IsLoopbackHost(host);
}

} // namespace korvanel
