#pragma once

#include <QCoreApplication>
#include <memory>

namespace Fixtures {

// A QCoreApplication for as long as it lives, unless one is there already: core tests run
// without one, and code that reports through queued calls or timers needs its event loop.
class ScopedCoreApplication {
public:
    ScopedCoreApplication() {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[11] = "core_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

} // namespace Fixtures
