/*
 * Drives the schedule with invented times, so nothing here sleeps or reads a clock. The first test
 * plays scripted changes and copies against the default waits and compares the deadline after each
 * event. The second plays an editor that polls the deadline in steps of 10 ms and clears the
 * schedule whenever it writes.
 */
#include "recovery/RecoverySchedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Time = RecoverySchedule::Time;

Time At(std::chrono::milliseconds since) {
    return Time(since);
}

struct Event {
    std::chrono::milliseconds at;
    bool change; // false: a copy was taken
    // The deadline expected after the event. A change must have one, since the loop dereferences
    // it; after a copy it stays empty.
    std::optional<std::chrono::milliseconds> due;
};

TEST(RecoverySchedule, IsDueAQuietMomentAfterTheLastChangeButNeverLaterThanTheLongestWait) {
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    // The defaults show as a quiet wait of 5 s and a longest wait of 60 s. With a first change at
    // 10 s, a change at 66 s would be due at 71 s but is capped at 70 s. After a copy at 60 s the
    // next change, at 61 s, moves the cap to 121 s.
    const std::vector<Case> cases = {
        {"one change", {{0s, true, 5s}}},
        {"each change puts it off", {{0s, true, 5s}, {3s, true, 8s}, {7900ms, true, 12900ms}}},
        {"typing on caps it at the first change's longest wait",
         {{10s, true, 15s}, {50s, true, 55s}, {66s, true, 70s}, {69s, true, 70s}}},
        {"a copy taken starts afresh",
         {{0s, true, 5s}, {4s, true, 9s}, {9s, false, {}}, {20s, true, 25s}}},
        {"the cap counts from the first change after the copy",
         {{0s, true, 5s},
          {59s, true, 60s},
          {60s, false, {}},
          {61s, true, 66s},
          {119s, true, 121s}}},
        {"a change at the very moment it is due", {{0s, true, 5s}, {5s, true, 10s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoverySchedule schedule;
        EXPECT_EQ(schedule.Due(), std::nullopt);
        for (const Event& e : c.events) {
            SCOPED_TRACE(e.at.count());
            if (e.change) {
                EXPECT_EQ(schedule.Changed(At(e.at)), At(*e.due));
            } else {
                schedule.Clear();
            }
            EXPECT_EQ(schedule.Due(), e.due ? std::optional<Time>(At(*e.due)) : std::nullopt);
        }
    }
}

// An editor that writes whenever the copy is due, with changes at a steady pace for a long
// while: no change waits longer than the longest wait, and once the changes stop the last one is
// written a quiet moment later.
TEST(RecoverySchedule, UnderSteadyChangeNoChangeWaitsLongerThanTheLongestWait) {
    // At 100 ms each change comes before the quiet 500 ms are over, so the 3 s cap decides. At
    // 1000 and 4900 ms the quiet wait ends before the next change.
    for (const std::chrono::milliseconds interval : {100ms, 1000ms, 4900ms}) {
        SCOPED_TRACE(interval.count());
        RecoverySchedule schedule(500ms, 3s);
        std::optional<std::chrono::milliseconds> oldestUnwritten;
        std::chrono::milliseconds lastChange{-1}, lastWrite{-1};
        std::chrono::milliseconds now{0};
        const std::chrono::milliseconds stop = 60s;
        // The intervals and both waits are multiples of the 10 ms step, so the equality tests hit
        // their moments exactly. The extra 10 s leave room for the last write.
        for (auto nextChange = 0ms; now <= stop + 10s; now += 10ms) {
            // The write comes before a change of the same moment. At a 100 ms interval the write
            // at 3 s covers the changes up to 2.9 s, and the one at 3 s opens a new wait.
            if (const auto due = schedule.Due(); due && *due <= At(now)) {
                ASSERT_TRUE(oldestUnwritten);
                EXPECT_LE(now - *oldestUnwritten, 3s);
                EXPECT_LE(now - lastChange, 500ms);
                schedule.Clear();
                oldestUnwritten.reset();
                lastWrite = now;
            }
            if (now == nextChange && now <= stop) {
                schedule.Changed(At(now));
                lastChange = now;
                if (!oldestUnwritten)
                    oldestUnwritten = now;
                nextChange += interval;
            }
        }
        EXPECT_FALSE(oldestUnwritten);
        EXPECT_EQ(lastWrite, lastChange + 500ms);
    }
}

} // namespace
