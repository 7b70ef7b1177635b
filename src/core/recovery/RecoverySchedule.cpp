/*
 * Moves the due time with each change, up to a cap: with waits of 5 and 60 seconds, changes at 0
 * and 58 give 60, not 63.
 */
#include "recovery/RecoverySchedule.h"

#include <algorithm>

RecoverySchedule::RecoverySchedule(Duration quiet, Duration longest)
    : quiet_(quiet), longest_(longest) {}

RecoverySchedule::Time RecoverySchedule::Changed(Time now) {
    if (!firstChange_)
        firstChange_ = now;
    due_ = std::min(now + quiet_, *firstChange_ + longest_);
    return *due_;
}

std::optional<RecoverySchedule::Time> RecoverySchedule::Due() const {
    return due_;
}

void RecoverySchedule::Clear() {
    firstChange_.reset();
    due_.reset();
}
