// Feeds arbitrary bytes to ReadProject, once decoding each picture in turn on the reading thread
// and once handing every picture to two worker threads; both must end alike. A sample of the
// files that read is written again and read back, and must come back equal in everything the
// file carries.
#include "ProjectCompare.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// The observer's calls must pair up: Begin once, Positions inside, End once.
class CheckingObserver : public ProgressObserver {
public:
    void Begin(qint64 size) override {
        if (begun_ || size < 0)
            Die("Begin called twice or with a negative size");
        begun_ = true;
        size_ = size;
    }
    void Position(qint64 position) override {
        if (!begun_ || ended_ || position < last_ || position > size_)
            Die("Position outside Begin..End or out of order");
        last_ = position;
    }
    void End() override {
        if (!begun_ || ended_)
            Die("End without Begin or twice");
        ended_ = true;
    }
    void CheckClosed() const {
        if (begun_ != ended_)
            Die("Begin without End");
    }

    [[noreturn]] static void Die(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

private:
    bool begun_ = false, ended_ = false;
    qint64 size_ = 0, last_ = 0;
};

ReadOptions Options(int threads, int64_t inlinePixels) {
    ReadOptions options;
    options.decodeThreads = threads;
    options.inlinePixels = inlinePixels;
    return options;
}

struct ReadResult {
    bool ok = false;
    bool corrupt = false;
    Outcome error;
};

ReadResult Read(const QByteArray& bytes, Project& project, const ReadOptions& options = {}) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CheckingObserver observer;
    ReadResult outcome;
    outcome.error = ReadProject(buffer, project, &observer, options);
    outcome.ok = outcome.error.Ok();
    outcome.corrupt = outcome.error.failure == Outcome::Failure::CorruptPicture;
    observer.CheckClosed();
    if (!outcome.ok && outcome.error.reason.isEmpty())
        CheckingObserver::Die("refused without a reason");
    return outcome;
}

// Whether this input also goes through a write and a second read: one in four, chosen by its
// bytes, so that a crash reproduces from the input alone. The round trip costs as much as the
// read again, and the reader is what hostile input reaches.
bool RoundTripThis(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 4 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Project project;
    const ReadResult one = Read(bytes, project, Options(1, std::numeric_limits<int64_t>::max()));
    Project threaded;
    const ReadResult workers = Read(bytes, threaded, Options(2, 0));
    if (workers.ok != one.ok || workers.corrupt != one.corrupt ||
        workers.error.failure != one.error.failure || workers.error.offset != one.error.offset ||
        workers.error.reason != one.error.reason) {
        std::fprintf(stderr, "threads changed the outcome: %s at %lld against %s at %lld\n",
                     qPrintable(workers.error.reason), workers.error.offset,
                     qPrintable(one.error.reason), one.error.offset);
        std::abort();
    }
    if (one.ok) {
        const QString difference = Fixtures::DifferenceInFile(project, threaded);
        if (!difference.isEmpty()) {
            std::fprintf(stderr, "threads changed the project: %s\n", qPrintable(difference));
            std::abort();
        }
    }
    if (!one.ok || !RoundTripThis(data, size))
        return 0;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    std::array<uint8_t, 2> key{};
    if (!WriteProject(out, project, &key)) {
        // Only a project without stages, or with a stage that never got its picture, is refused.
        bool missingPicture = project.Stages.empty();
        for (const auto& stage : project.Stages)
            missingPicture = missingPicture || stage->JpegData().isEmpty();
        if (!missingPicture)
            CheckingObserver::Die("a project that was read could not be written");
        return 0;
    }
    out.close();

    Project back;
    const ReadResult backOutcome = Read(out.data(), back);
    if (!backOutcome.ok) {
        std::fprintf(stderr, "written file refused: %s\n", qPrintable(backOutcome.error.reason));
        std::abort();
    }
    if (back.FileKey != key)
        CheckingObserver::Die("the key read back is not the key written");
    const QString difference = Fixtures::DifferenceInFile(project, back, true);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "round trip changed the project: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
