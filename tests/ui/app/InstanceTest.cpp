// The single-instance guard: request lines, what outsiders may post, and a
// first and a second copy meeting over the lock and the socket in one
// process.
#include <gtest/gtest.h>

#include <limits>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "../UiTest.h"
#include "platform/FileDescriptor.h"
#include "ui/main/SingleInstance.h"

namespace korvanel {
namespace {

using Kind = InstanceRequest::Kind;

// Each case pairs a request line with what ParseInstanceRequest must give, or nullopt where it
// must refuse the line. A missing wParam or lParam reads as 0, so "post 2022" gives {2022, 0, 0};
// hex is accepted, so "0x66" gives 102; and the name WM_COMMAND gives the same 0x111 as "0x111".
TEST(InstanceRequestTest, ParsesWhatItShouldAndNothingElse) {
    struct Case {
        const char* line;
        std::optional<InstanceRequest> want;
    };
    // The last three cases sit at the edge of a 64-bit intptr_t: -9223372036854775808 is its
    // minimum and parses, while -9223372036854775809, one below it, must be refused rather than
    // wrap around.
    const std::vector<Case> cases = {
        {"forward", InstanceRequest{Kind::Forward, 0, 0, 0}},
        {"  forward  ", InstanceRequest{Kind::Forward, 0, 0, 0}},
        {"post 1691 0 610", InstanceRequest{Kind::Post, 1691, 0, 610}},
        {"post 2022", InstanceRequest{Kind::Post, 2022, 0, 0}},
        {"post WM_COMMAND 100", InstanceRequest{Kind::Post, 0x111, 100, 0}},
        {"post 0x111 0x66", InstanceRequest{Kind::Post, 0x111, 102, 0}},
        {"post 1691 -1 -610", InstanceRequest{Kind::Post, 1691, -1, -610}},
        {"", std::nullopt},
        {"forward now", std::nullopt},
        {"post", std::nullopt},
        {"post 1691 0 610 7", std::nullopt},
        {"post 16x1", std::nullopt},
        {"post -5", std::nullopt},
        {"post 4294967296", std::nullopt},
        {"post 0x", std::nullopt},
        {"post 1691 99999999999999999999999", std::nullopt},
        {"quit", std::nullopt},
        // One sign only, and before the "0x"; the most negative number is
        // read without negating anything out of range.
        {"post 1691 --5", std::nullopt},
        {"post 1691 0x-5", std::nullopt},
        {"post 1691 -0x-5", std::nullopt},
        {"post 1691 +5", std::nullopt},
        {"post --1691", std::nullopt},
        {"post 1691 --9223372036854775808", std::nullopt},
        {"post 1691 -9223372036854775809", std::nullopt},
        {"post 1691 -0x10 -9223372036854775808",
         InstanceRequest{Kind::Post, 1691, -16, std::numeric_limits<std::intptr_t>::min()}},
    };
    // SCOPED_TRACE prints the input line with any failure below it, so a failing expectation names
    // the case that broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = ParseInstanceRequest(c.line);
        // An ASSERT here, not an EXPECT: when only one side holds a value, the dereferences of got
        // or c.want below would read an empty optional.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->kind, c.want->kind);
        EXPECT_EQ(got->message, c.want->message);
        EXPECT_EQ(got->wParam, c.want->wParam);
        EXPECT_EQ(got->lParam, c.want->lParam);
        // What the client writes is what the server reads back.
        const auto again = ParseInstanceRequest(FormatInstanceRequest(*got));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->message, got->message);
        EXPECT_EQ(again->wParam, got->wParam);
        EXPECT_EQ(again->lParam, got->lParam);
    }
}

// AcceptedFromOutside judges the whole request and not just the message number: 0x111 passes with
// wParam 100 or 102 but not with 101, while Forward is taken whatever it carries.
TEST(InstanceRequestTest, OutsidersPostOnlyTheExternalMessages) {
    struct Case {
        InstanceRequest request;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {{Kind::Forward, 0, 0, 0}, true},
        {{Kind::Post, 1691, 0, 610}, true},
        // The window itself ignores other lParams; passing them on is harmless.
        {{Kind::Post, 1691, 0, 611}, true},
        {{Kind::Post, 2022, 0, 0}, true},
        {{Kind::Post, 0x111, 100, 0}, true},
        {{Kind::Post, 0x111, 102, 0}, true},
        {{Kind::Post, 0x111, 101, 0}, false},
        {{Kind::Post, 1690, 109, 0x201}, false}, // tray clicks come from the icon only
        {{Kind::Post, 1692, 1, 0}, false},       // update offers come from the worker only
        {{Kind::Post, 1705, 0, 0}, false},
        {{Kind::Post, 0x0010, 0, 0}, false},
    };
    // The formatted request line labels any failure, so the failing case can be told apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatInstanceRequest(c.request));
        EXPECT_EQ(AcceptedFromOutside(c.request), c.accepted);
    }
}

// Each test gets a fresh temporary folder as XDG_RUNTIME_DIR, so its locks and sockets never meet
// those of a running program or of another test. TearDown puts back the old value, or removes the
// variable when none was set.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application exists before any copy listens, so the event processing done by WaitFor
        // and Pump has a loop to run.
        uitest::App();
        ASSERT_TRUE(dir_.isValid());
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old)
            saved_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.path().toUtf8().constData(), 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Sends from another thread while this one runs the event loop, as a
    // second process would.
    RequestResult Send(const SingleInstance& first, const InstanceRequest& request, int timeoutMs = 2000) {
        // The socket path is copied into the task, so the worker thread never touches `first`. The
        // send blocks over there while this thread keeps processing events, which the listening
        // copy needs in order to answer.
        auto result = std::async(std::launch::async, [path = first.Paths().socket, request, timeoutMs] {
            return SendInstanceRequest(path, request, timeoutMs);
        });
        // The extra second lets the sender's own timeout run out first, so get() normally returns
        // at once instead of blocking with no events being processed.
        uitest::WaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        timeoutMs + 1000);
        return result.get();
    }

    // The folder, and everything the tests create in it, is removed when the fixture ends.
    QTemporaryDir dir_;
    // Holds the previous XDG_RUNTIME_DIR; it stays empty when the variable was unset.
    std::optional<std::string> saved_;
};

TEST_F(SingleInstanceTest, SecondCopyFindsTheFirstAndAsksItForward) {
    SingleInstance first("Korvanel Mouse Center");
    ASSERT_TRUE(first.Acquire());
    // The lock file is named after the caption as given, spaces included, in the runtime folder.
    EXPECT_EQ(first.Paths().lock, dir_.path().toStdString() + "/Korvanel Mouse Center.lock");
    int forwards = 0;
    std::vector<InstanceRequest> posts;
    ASSERT_TRUE(first.Listen([&] { ++forwards; },
                             [&](std::uint32_t m, std::intptr_t w, std::intptr_t l) {
                                 posts.push_back({Kind::Post, m, w, l});
                             }));

    SingleInstance second("Korvanel Mouse Center");
    // The lock is held by `first`, so a second copy with the same caption cannot acquire it.
    EXPECT_FALSE(second.Acquire());
    // Another product is another copy.
    SingleInstance other("Other Product");
    EXPECT_TRUE(other.Acquire());

    // A default-constructed request reaches the forward callback, as the count checked below
    // shows.
    EXPECT_EQ(Send(first, InstanceRequest{}), RequestResult::Done);
    uitest::WaitFor([&] { return forwards == 1; });
    EXPECT_EQ(forwards, 1);

    EXPECT_EQ(Send(first, {Kind::Post, 1691, 0, 610}), RequestResult::Done);
    // The message 1692 is not accepted from outside, so the post callback must never see it.
    EXPECT_EQ(Send(first, {Kind::Post, 1692, 1, 0}), RequestResult::Refused);
    uitest::WaitFor([&] { return !posts.empty(); });
    // Pump gives a wrongly delivered second post time to arrive before the count is checked.
    uitest::Pump();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, 1691u);
    EXPECT_EQ(posts[0].lParam, 610);
}

TEST_F(SingleInstanceTest, LockAndSocketAreFreedWithTheFirstCopy) {
    std::string socket;
    {
        // The inner scope ends `first`'s lifetime, so the checks after it see what its destruction
        // leaves behind.
        SingleInstance first("Korvanel Mouse Center");
        ASSERT_TRUE(first.Acquire());
        ASSERT_TRUE(first.Listen([] {}, [](std::uint32_t, std::intptr_t, std::intptr_t) {}));
        socket = first.Paths().socket;
        EXPECT_EQ(access(socket.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(socket.c_str(), F_OK), 0);
    SingleInstance next("Korvanel Mouse Center");
    EXPECT_TRUE(next.Acquire());
    // Nobody listens now: the request gives up within its time.
    EXPECT_EQ(SendInstanceRequest(socket, InstanceRequest{}, 100), RequestResult::NoInstance);
}

// A socket that was bound and then closed without being removed leaves a file that nobody listens
// on. Acquire and Listen must still succeed over it.
TEST_F(SingleInstanceTest, SocketLeftByAnEndedCopyDoesNotStopTheNext) {
    // A copy that ended at once leaves its socket file behind.
    const std::string stale = InstancePathsFor("Korvanel Mouse Center").socket;
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf cuts the path to fit sun_path and always ends it with a terminating zero.
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    SingleInstance first("Korvanel Mouse Center");
    ASSERT_TRUE(first.Acquire());
    int forwards = 0;
    ASSERT_TRUE(first.Listen([&] { ++forwards; }, [](std::uint32_t, std::intptr_t, std::intptr_t) {}));
    EXPECT_EQ(Send(first, InstanceRequest{}), RequestResult::Done);
    uitest::WaitFor([&] { return forwards == 1; });
    EXPECT_EQ(forwards, 1);
}

TEST_F(SingleInstanceTest, GarbageFromAClientIsRefusedAndHarmsNothing) {
    SingleInstance first("Korvanel Mouse Center");
    ASSERT_TRUE(first.Acquire());
    int calls = 0;
    ASSERT_TRUE(
        first.Listen([&] { ++calls; }, [&](std::uint32_t, std::intptr_t, std::intptr_t) { ++calls; }));

    // Writes raw bytes with no request formatting, then reads until the server closes the
    // connection. It returns what was answered, or "no connection" when the connect fails.
    auto raw = [&](const std::string& bytes) {
        return std::async(std::launch::async, [path = first.Paths().socket, bytes] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                ::close(fd);
                return std::string("no connection");
            }
            (void)!::write(fd, bytes.data(), bytes.size());
            std::string answer;
            char buffer[64];
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
                answer.append(buffer, size_t(got));
            ::close(fd);
            return answer;
        });
    };
    auto wait = [](std::future<std::string>& f) {
        uitest::WaitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        5000);
        return f.get();
    };
    // The explicit length of 19 keeps the leading zero byte, which would otherwise end the string
    // before anything is written.
    auto binary = raw(std::string("\0\xff\x01post 1691 0 610\n", 19));
    EXPECT_EQ(wait(binary), "refused\n");
    // 4096 bytes with no newline.
    auto endless = raw(std::string(4096, 'x'));
    EXPECT_EQ(wait(endless), ""); // dropped without an answer
    auto silent = raw("");        // says nothing: dropped after a while
    EXPECT_EQ(wait(silent), "");
    uitest::Pump();
    // Both callbacks count into `calls`, so zero means none of the three clients reached either of
    // them.
    EXPECT_EQ(calls, 0);
    // Still serving.
    EXPECT_EQ(Send(first, InstanceRequest{}), RequestResult::Done);
}

// The 150-character caption cannot fit into sun_path as it is. The paths must still stay inside
// the runtime folder and still tell apart two captions that differ only in their last character,
// so the name cannot simply be a cut-off prefix of the caption.
TEST_F(SingleInstanceTest, CaptionTooLongForASocketNameStillGuards) {
    const std::string longCaption(150, 'K');
    const std::string otherCaption = std::string(149, 'K') + "L";
    const InstancePaths paths = InstancePathsFor(longCaption);
    EXPECT_LT(paths.socket.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_EQ(paths.socket.rfind(dir_.path().toStdString() + "/", 0), 0u);
    EXPECT_NE(InstancePathsFor(otherCaption).socket, paths.socket);

    SingleInstance first(longCaption);
    ASSERT_TRUE(first.Acquire());
    int forwards = 0;
    ASSERT_TRUE(first.Listen([&] { ++forwards; }, [](std::uint32_t, std::intptr_t, std::intptr_t) {}));
    SingleInstance second(longCaption);
    EXPECT_FALSE(second.Acquire());
    SingleInstance other(otherCaption);
    EXPECT_TRUE(other.Acquire());
    EXPECT_EQ(Send(first, InstanceRequest{}), RequestResult::Done);
    uitest::WaitFor([&] { return forwards == 1; });
    EXPECT_EQ(forwards, 1);
}

// Without a runtime folder the names carry the user id, and the slash becomes an underscore, so
// "A/B" ends as "A_B-<uid>.lock".
TEST(InstancePathsTest, WithoutRuntimeFolderTheUserIdKeepsUsersApart) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    unsetenv("XDG_RUNTIME_DIR");
    const InstancePaths paths = InstancePathsFor("A/B");
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    const std::string suffix = "A_B-" + std::to_string(::getuid()) + ".lock";
    EXPECT_EQ(paths.lock.substr(paths.lock.size() - suffix.size()), suffix);
    EXPECT_EQ(paths.lock.find("A/B"), std::string::npos);
}

// The folder is made open to everyone and already holds a held lock and a listening socket under
// the expected names. InstancePathsFor must then give empty paths, Acquire still succeeds, and
// Listen fails.
TEST(InstancePathsTest, APlantedRuntimeFolderLockOrSocketIsNeverUsed) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string tmpdir = tmp.path().toStdString();
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime =
        oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::optional<std::string> savedTmp = oldTmp ? std::optional<std::string>(oldTmp) : std::nullopt;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmpdir.c_str(), 1);

    // Another user got there first: the folder is open to everyone, with a
    // held lock and a listening socket under the names the program uses.
    const std::string planted = tmpdir + "/korvanel-" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    // The chmod comes after mkdir because the umask can strip bits from the mode that mkdir sets.
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    const std::string base = planted + "/Planted-" + std::to_string(::getuid());
    FileDescriptor heldLock(::open((base + ".lock").c_str(), O_RDWR | O_CREAT, 0666));
    ASSERT_EQ(::flock(heldLock.get(), LOCK_EX | LOCK_NB), 0);
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = base + ".socket";
    // No terminating zero is copied; the zero-initialised address supplies it, which holds as long
    // as the path is shorter than sun_path.
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);

    const InstancePaths paths = InstancePathsFor("Planted");
    EXPECT_EQ(paths.lock, "");
    EXPECT_EQ(paths.socket, "");
    SingleInstance first("Planted");
    EXPECT_TRUE(first.Acquire()); // not kept from starting
    EXPECT_FALSE(first.Listen([] {}, [](std::uint32_t, std::intptr_t, std::intptr_t) {}));

    // A socket of another user, even in a private folder, gets no request.
    if (::getuid() == 0) {
        // This part runs only as root, because lchown to another owner needs privilege. The folder
        // is made private, so the socket's owner, user and group 12345, is the only thing left to
        // object to.
        ASSERT_EQ(::chmod(planted.c_str(), 0700), 0);
        ASSERT_EQ(::lchown(socketPath.c_str(), 12345, 12345), 0);
        EXPECT_EQ(SendInstanceRequest(socketPath, InstanceRequest{}, 200), RequestResult::NoInstance);
        // A zero-timeout poll returning 0 means no connection is waiting on the listener, so the
        // sender never even connected.
        pollfd p{listener.get(), POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 0), 0); // nobody connected
    }

    if (savedRuntime)
        setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    if (savedTmp)
        setenv("TMPDIR", savedTmp->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
} // namespace korvanel
