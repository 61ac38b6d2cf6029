#include "ui/main/SingleInstance.h"
#include "platform/FileDescriptor.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "ui/main/WindowMessages.h"

namespace korvanel {

namespace {

// A request line is short; anything longer is not one of ours.
constexpr qsizetype kMaxRequestLength = 128;
// A client that connects and says nothing is dropped after this long, so it
// cannot hold a connection of the running copy open.
constexpr int kIdleClientMs = 2000;

std::string SafeName(std::string_view caption) {
    std::string name(caption);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name;
}

// Whether `path` is a socket this user made: one planted by another user
// would receive our requests.
bool OwnSocket(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// Connects to the Unix socket; -1 when nobody (of this user) listens there.
int ConnectSocket(const std::string& path) {
    if (!OwnSocket(path))
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

using Fd = FileDescriptor;

} // namespace

InstancePaths InstancePathsFor(std::string_view caption) {
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return {}; // no private folder: no guard rather than one others control
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string user = runtime && *runtime ? "" : "-" + std::to_string(::getuid());
    std::string base = folder + SafeName(caption) + user;
    // A socket path has a small fixed limit. A caption too long for it is
    // replaced by a digest that every copy of every build computes alike.
    if (base.size() + 7 >= sizeof(sockaddr_un::sun_path)) {
        std::uint64_t digest = 0xcbf29ce484222325ull; // FNV-1a
        for (unsigned char c : caption)
            digest = (digest ^ c) * 0x100000001b3ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
        base = folder + "korvanel-" + hex + user;
    }
    return {base + ".lock", base + ".socket"};
}

RequestResult SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                                  int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    while ((fd = ConnectSocket(socketPath)) < 0) {
        if (Clock::now() >= deadline)
            return RequestResult::NoInstance;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Fd socket(fd);
    const std::string line = FormatInstanceRequest(request) + "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return RequestResult::NoInstance;

    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < 64) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return RequestResult::NoInstance;
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return RequestResult::NoInstance;
        answer.append(buffer, static_cast<size_t>(got));
    }
    return answer.rfind("ok\n", 0) == 0 ? RequestResult::Done : RequestResult::Refused;
}

SingleInstance::SingleInstance(std::string_view caption) : paths_(InstancePathsFor(caption)) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();
        RemoveSocket();
    }
}

bool SingleInstance::Acquire() {
    if (lock_)
        return first_;
    if (paths_.lock.empty()) {
        std::fprintf(stderr, "korvanel: no private runtime folder (the one in the temporary folder belongs "
                             "to someone else or is open to others); running without the one-copy guard\n");
        first_ = true;
        return first_;
    }
    lock_.emplace(::open(paths_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st {};
    if (lock_->get() >= 0 &&
        (::fstat(lock_->get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())) {
        // Someone else's file: its lock would let them keep us from starting.
        std::fprintf(stderr, "korvanel: %s is not this user's file; running without the one-copy guard\n",
                     paths_.lock.c_str());
        lock_.reset();
        paths_ = {};
        first_ = true;
        return first_;
    }
    if (lock_->get() < 0) {
        lock_.reset();
        first_ = true;
        return first_;
    }
    // The lock lasts as long as the descriptor stays open.
    if (::flock(lock_->get(), LOCK_EX | LOCK_NB) == 0) {
        first_ = true;
    } else {
        first_ = errno != EWOULDBLOCK;
        lock_.reset();
    }
    return first_;
}

bool SingleInstance::Listen(std::function<void()> forward,
                            std::function<void(std::uint32_t, std::intptr_t, std::intptr_t)> post) {
    forward_ = std::move(forward);
    post_ = std::move(post);
    if (paths_.socket.empty())
        return false;
    server_ = std::make_unique<QLocalServer>();
    // Only the same user may ask; the runtime folder is private already, the
    // temporary folder is not.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(paths_.socket);
    // Holding the lock means any socket file left there belongs to a copy
    // that ended without cleaning up.
    QLocalServer::removeServer(path);
    if (!server_->listen(path))
        return false;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            Serve(socket);
    });
    return true;
}

void SingleInstance::Serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kIdleClientMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestLength)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(kMaxRequestLength + 1).trimmed();
        const auto request = ParseInstanceRequest(std::string_view(line.constData(), size_t(line.size())));
        const bool accepted = request && (AcceptedFromOutside(*request) || (extra_ && extra_(*request)));
        socket->write(accepted ? "ok\n" : "refused\n");
        socket->flush();
        socket->disconnectFromServer();
        if (!accepted)
            return;
        if (request->kind == InstanceRequest::Kind::Forward) {
            if (forward_)
                forward_();
        } else if (post_) {
            post_(request->message, request->wParam, request->lParam);
        }
    });
}

void SingleInstance::RemoveSocket() {
    if (!paths_.socket.empty())
        ::unlink(paths_.socket.c_str());
}

} // namespace korvanel
