/*
 * Tests MemoryPressureSource by having it watch a loopback socket whose urgent data raises a
 * priority event, then counting memoryWarning signals while pumping the Qt event loop. One
 * QCoreApplication is created on first use and shared by every test. The tests check that a second
 * event inside the quiet period gives no second warning, that an error on the watched descriptor
 * deactivates the source without a warning, and that start fails on a missing path or a refused
 * window and succeeds on /proc/pressure/memory.
 */
#include "app/memory_pressure_source.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <filesystem>

namespace doveded {
namespace {

using namespace std::chrono_literals;

// The statics keep argc and argv alive as long as the application, which QCoreApplication needs;
// later calls return the same instance.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "memory_pressure_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A connected pair of loopback sockets: urgent data sent on one raises the same priority event
// on the other that the kernel's pressure trigger raises.
struct PriorityPair {
    int sender = -1;
    int receiver = -1;

    PriorityPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        // Binding the zeroed address gives port zero, so the kernel picks a free port and
        // getsockname writes it back for connect; on any failure both descriptors stay -1, ok() is
        // false and the tests skip.
        if (listener < 0 || ::bind(listener, raw, length) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, raw, &length) != 0) {
            if (listener >= 0) ::close(listener);
            return;
        }
        sender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sender >= 0 && ::connect(sender, raw, length) == 0)
            receiver = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
    }
    ~PriorityPair() {
        if (sender >= 0) ::close(sender);
    }
    bool ok() const { return sender >= 0 && receiver >= 0; }
    // MSG_OOB sends the byte as TCP urgent data, which the receiver reports as a priority event
    // until it is read.
    void raise() const { ASSERT_EQ(::send(sender, "!", 1, MSG_OOB), 1); }
    // Reads the urgent byte: the event is spent.
    void spend() const {
        // MSG_DONTWAIT keeps this from blocking when no urgent byte is pending, for instance when
        // the warning handler has already read it.
        char byte = 0;
        ::recv(receiver, &byte, 1, MSG_OOB | MSG_DONTWAIT);
    }
};

// Pumps events in 20 ms slices until done holds, and returns false once limit (3 s by default) has
// passed, so a missing signal fails an assertion instead of hanging.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Pumps events for about 150 ms so that any warning still due arrives before the count is checked.
void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(MemoryPressureSource, EachPressureEventWarnsOncePerQuietPeriod) {
    application();
    struct Case {
        const char* name;
        std::chrono::milliseconds quiet;
        int warningsAfterTwoEvents;
    };
    // With a 60 s quiet period the second event falls inside it, so one warning is expected; with
    // 0 ms each event warns, giving two.
    for (const Case& c : {Case{"quiet for a minute", 60s, 1}, Case{"no quiet period", 0ms, 2}}) {
        SCOPED_TRACE(c.name);
        PriorityPair pair;
        if (!pair.ok()) GTEST_SKIP() << "no loopback sockets here";
        MemoryPressureSource::Options options;
        options.quietPeriod = c.quiet;
        MemoryPressureSource source(options);
        // The kernel's trigger reports each event once; the socket's stays until read, so
        // it is read as soon as it is reported (or, when no warning comes of it, after a while).
        int warnings = 0;
        QObject::connect(&source, &MemoryPressureSource::memoryWarning, [&] {
            ++warnings;
            pair.spend();
        });
        ASSERT_TRUE(source.watch(pair.receiver));

        settle();
        EXPECT_EQ(warnings, 0) << "no event, no warning";
        pair.raise();
        ASSERT_TRUE(spinUntil([&] { return warnings >= 1; }));
        settle();
        pair.raise();
        // In the quiet case the count is already 1, so this returns at once; the second byte gives
        // no warning and is read by the explicit spend below.
        spinUntil([&] { return warnings >= c.warningsAfterTwoEvents; });
        settle();
        pair.spend();
        settle();
        EXPECT_EQ(warnings, c.warningsAfterTwoEvents);
        EXPECT_TRUE(source.active());
    }
}

TEST(MemoryPressureSource, ATriggerThatReportsAnErrorIsDropped) {
    application();
    PriorityPair pair;
    if (!pair.ok()) GTEST_SKIP() << "no loopback sockets here";
    MemoryPressureSource source;
    int warnings = 0;
    QObject::connect(&source, &MemoryPressureSource::memoryWarning, [&] { ++warnings; });
    ASSERT_TRUE(source.watch(pair.receiver));
    ::shutdown(pair.receiver, SHUT_RDWR);  // hung up for good, with an event still pending
    pair.raise();
    // After the error the source is expected to stop watching, so active() turns false and no
    // warning is counted.
    EXPECT_TRUE(spinUntil([&] { return !source.active(); }));
    EXPECT_EQ(warnings, 0);
}

TEST(MemoryPressureSource, StartsOnTheKernelsTriggerAndFailsCleanlyWithoutOne) {
    application();
    QTemporaryDir dir;
    MemoryPressureSource::Options missing;
    missing.path = dir.filePath(QStringLiteral("no-such-file"));
    MemoryPressureSource absent(missing);
    EXPECT_FALSE(absent.start());
    EXPECT_FALSE(absent.active());

    if (!std::filesystem::exists("/proc/pressure/memory"))
        GTEST_SKIP() << "this kernel reports no memory pressure";
    MemoryPressureSource kernel;
    EXPECT_TRUE(kernel.start()) << "the trigger over a 2 s window is open to every user";
    EXPECT_TRUE(kernel.active());
    // A trigger the kernel refuses (a window it does not take) is reported, not watched.
    MemoryPressureSource::Options odd;
    odd.window = 1ms;
    MemoryPressureSource refused(odd);
    EXPECT_FALSE(refused.start());
    EXPECT_FALSE(refused.active());
}

}  // namespace
}  // namespace doveded
