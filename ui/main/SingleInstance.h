// One running copy per product caption. The first copy holds an advisory
// lock on "<caption>.lock" in the user's runtime folder and listens on the
// local socket "<caption>.socket" beside it; a later copy finds the lock
// taken and asks the first, through the socket, to come forward or to post
// one window message to its main window.
//
// The request is one text line: "forward", or "post MESSAGE WPARAM LPARAM"
// with decimal numbers. The answer is "ok" or "refused".
#pragma once

#include <QObject>

#include "platform/FileDescriptor.h"
#include "ui/main/InstanceRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace korvanel {

struct InstancePaths {
    std::string lock;
    std::string socket;
};

// The lock and socket paths for a caption: $XDG_RUNTIME_DIR/<caption>.lock
// and .socket. Without XDG_RUNTIME_DIR they go to the user's private folder
// in the temporary folder (RuntimeFolder), with the user id in the name;
// both are empty when that folder is not private, and the program then runs
// without the guard rather than with a lock or socket someone else controls. A "/" in the caption becomes
// "_"; a caption too long for a socket name is replaced by a fixed digest of it ("korvanel-<16 hex>").
InstancePaths InstancePathsFor(std::string_view caption);

enum class RequestResult { Done, Refused, NoInstance };

// Client side, plain sockets (no Qt application needed): sends `request`
// to the copy listening on `socketPath` and waits up to `timeoutMs` for the
// answer. Connection attempts are repeated within the time, because the first
// copy may hold the lock a moment before it listens.
RequestResult SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                                  int timeoutMs);

class SingleInstance : public QObject {
public:
    explicit SingleInstance(std::string_view caption);
    ~SingleInstance() override; // stops listening, removes the socket, drops the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting. True when this is the first copy; a
    // lock file that cannot be created, or one that is not this user's,
    // also counts as first (the program still runs, only without the guard).
    bool Acquire();
    bool IsFirst() const { return first_; }

    // First copy: answers requests on the GUI thread. `forward` brings the
    // main window forward; `post` posts an accepted message to it. A request
    // of an outside message not accepted is refused without calling `post`.
    bool Listen(std::function<void()> forward,
                std::function<void(std::uint32_t, std::intptr_t, std::intptr_t)> post);

    // Also accepts the requests `accept` approves (a test driver's own
    // messages). Call before Listen.
    void AcceptAlso(std::function<bool(const InstanceRequest&)> accept) { extra_ = std::move(accept); }
    const InstancePaths& Paths() const { return paths_; }

    // Removes the socket file (also safe right before the process ends).
    void RemoveSocket();

private:
    void Serve(QLocalSocket* socket);

    InstancePaths paths_;
    std::optional<FileDescriptor> lock_;
    bool first_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> forward_;
    std::function<bool(const InstanceRequest&)> extra_;
    std::function<void(std::uint32_t, std::intptr_t, std::intptr_t)> post_;
};

} // namespace korvanel
