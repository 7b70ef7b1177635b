#pragma once

#include <chrono>
#include <optional>

// When the recovery copy is due: a quiet moment after the last change, but never later than the
// longest wait after the first change the copy does not hold yet, however long the changes go
// on. The caller tells the time, so the rule holds for any clock and is tested without one.
class RecoverySchedule {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    explicit RecoverySchedule(Duration quiet = std::chrono::seconds(5),
                              Duration longest = std::chrono::seconds(60));

    // A change at now; gives when the copy is due.
    Time Changed(Time now);
    // When the copy is due; none while it holds every change.
    std::optional<Time> Due() const;
    // A copy holding every change so far was taken, or none is wanted any more.
    void Clear();

private:
    Duration quiet_;
    Duration longest_;
    std::optional<Time> firstChange_;
    std::optional<Time> due_;
};
