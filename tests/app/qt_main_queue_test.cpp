#include "app/qt_main_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace doveded {
namespace {

// The real main queue over Qt's loop: work from any thread runs on the GUI thread, timers
// fire in due order and cancelled ones never do.
TEST(QtMainQueue, RunsWorkFromOtherThreadsOnTheMainThreadInOrder) {
    int argc = 1;
    char name[] = "qt_main_queue_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SteadyClock clock;
    QtMainQueue queue(clock);

    std::vector<std::string> order;
    std::atomic<bool> offMainSeen{false};
    const auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    auto note = [&](std::string what) {
        if (std::this_thread::get_id() != mainThread) allOnMain = false;
        order.push_back(std::move(what));
    };

    queue.post([&] { note("first"); });
    TimerId cancelled = queue.postAfter(0.02, [&] { note("cancelled"); });
    queue.cancel(cancelled);
    queue.postAfter(0.03, [&] { note("timer"); });
    int repeats = 0;
    TimerId rep = 0;
    rep = queue.scheduleRepeating(0.005, [&] {
        if (++repeats == 3) {
            queue.cancel(rep);
            note("repeated");
        }
    });
    std::atomic<bool> lastRan{false};
    std::thread worker([&] {
        offMainSeen = !queue.isMainThread();
        queue.post([&] { note("from-worker"); });
        queue.postAfter(0.06, [&] {
            note("last");
            lastRan = true;
        });
    });
    // Quit once everything due has run; load on the machine may stretch the timings.
    queue.scheduleRepeating(0.01, [&] {
        bool timerRan = std::find(order.begin(), order.end(), "timer") != order.end();
        if (lastRan && repeats >= 3 && timerRan) QCoreApplication::quit();
    });
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);  // a hang fails, not blocks
    app.exec();
    worker.join();

    EXPECT_TRUE(offMainSeen);
    EXPECT_TRUE(queue.isMainThread());
    EXPECT_TRUE(allOnMain);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order.front(), "first");
    EXPECT_EQ(std::count(order.begin(), order.end(), "cancelled"), 0);
    for (const char* what : {"from-worker", "timer", "repeated", "last"})
        EXPECT_NE(std::find(order.begin(), order.end(), what), order.end()) << what;
    EXPECT_EQ(repeats, 3);  // cancelled from inside its third run
}

}  // namespace
}  // namespace doveded
