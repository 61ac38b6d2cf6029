// The update code's HTTP client: a short text (a version number), a file
// download with progress, and the comparison of dotted version numbers.
// Transfers block; they run on the worker thread and can be cancelled
// through the running flag (Cancel, or the cancel check the worker hands in).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "update/Version.h"

namespace korvanel {

// Result codes of the two transfers.
inline constexpr int kTransferDone = 1;
inline constexpr int kTransferNoSession = 0; // the HTTP library could not be started
inline constexpr int kTransferFailed = -1;   // address, status, file, read or limit

// Progress values a download reports, in order: 0, 2 (session open), 8
// (address answered), 10 (target file ready), then per block read, 100.
inline constexpr int kProgressStart = 0;
inline constexpr int kProgressSession = 2;
inline constexpr int kProgressOpened = 8;
inline constexpr int kProgressFileReady = 10;
inline constexpr int kProgressDone = 100;
// The block the progress counts in: one step per this many bytes.
inline constexpr std::size_t kTransferBlock = 10240;

// How long a transfer may take. Every transfer has an overall deadline and
// a lowest speed: a server that trickles (a byte a second keeps a plain
// stall timer happy) is given up once it stays below the speed for the
// time given, so neither a check nor a download can hang for ever.
struct TransferLimits {
    std::size_t maxText = 64 * 1024;          // a version answer
    std::uint64_t maxDownload = 256ull << 20; // an archive
    long connectTimeoutMs = 15'000;           // a dead address
    // A version answer is a few bytes: 30 s in all, and at least 16 bytes
    // a second over any 10 s.
    long textDeadlineMs = 30'000;
    long textLowSpeedBytesPerSecond = 16;
    long textLowSpeedSeconds = 10;
    // An archive: 30 min in all, and at least 1 KB a second over 30 s.
    long downloadDeadlineMs = 30 * 60'000;
    long downloadLowSpeedBytesPerSecond = 1024;
    long downloadLowSpeedSeconds = 30;

    // The limits with every deadline cut to at most `ms` (tests, and the
    // KORVANEL_UPDATE_DEADLINE_MS of the command line); 0 or less keeps them.
    TransferLimits CappedAt(long ms) const;
};

class HttpTransfer {
public:
    using Progress = std::function<void(int value)>;

    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // The body of `url` into `text` (kTransferDone), decoded as UTF-8 up to
    // its first zero byte. A status of 400 or more, a body over the text
    // limit or a cut transfer fails and leaves `text` unchanged.
    int FetchText(std::string_view url, std::string& text);

    // `url` into the file `path` (replaced), reporting each new progress
    // value to `progress` when given. The file appears only once the whole
    // body arrived; a failed or cancelled transfer leaves no file behind.
    int Download(std::string_view url, const std::string& path, const Progress& progress = {});

    // Ends a running transfer at its next block (any thread).
    void Cancel() { running_.store(false); }
    bool Running() const { return running_.load(); }
    // Also polled during transfers: true ends them (the worker's stop).
    void SetCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    void SetLimits(const TransferLimits& limits) { limits_ = limits; }
    // The last progress value reported; it survives from one download to the
    // next, so a second download of the same file repeats no value.
    int LastProgress() const { return lastProgress_; }
    // Why the last transfer failed, for trace lines and the command line.
    std::string LastError() const;
    // The address the last transfer ended at, after redirects.
    std::string LastEffectiveUrl() const;

    // The state of one transfer, shared with the HTTP library's callbacks.
    struct Session;

private:
    friend struct Session;
    void Report(const Progress& progress, int value);
    // Ends a transfer: its failure text (empty when done) and where it ended.
    void Finish(std::string error, std::string effectiveUrl);

    std::atomic<bool> running_{false};
    std::function<bool()> cancelCheck_;
    TransferLimits limits_;
    int lastProgress_ = 0;
    mutable std::mutex errorMutex_;
    std::string lastError_;
    std::string effectiveUrl_;
};

// True when a package or image fetched from `url` may be opened or flashed:
// https anywhere, plain http only from the loopback address.
bool IsTrustedSource(std::string_view url);

} // namespace korvanel
