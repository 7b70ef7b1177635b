// Feeds arbitrary bytes to ReadProject. A sample of the files that read is written again and read
// back, and must come back equal in everything the file carries.
#include "ProjectCompare.h"
#include "StagewrightError.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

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

bool Read(const QByteArray& bytes, Project& project, ReadError& error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CheckingObserver observer;
    bool ok = false;
    try {
        ok = ReadProject(buffer, project, &observer, &error);
    } catch (const StagewrightError&) {
        // A corrupt picture is raised to the caller by design.
        ok = false;
    }
    observer.CheckClosed();
    if (!ok && error.reason.isEmpty())
        CheckingObserver::Die("refused without a reason");
    return ok;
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
    ReadError error;
    if (!Read(bytes, project, error) || !RoundTripThis(data, size))
        return 0;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!WriteProject(out, project)) {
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
    ReadError backError;
    if (!Read(out.data(), back, backError)) {
        std::fprintf(stderr, "written file refused: %s\n", qPrintable(backError.reason));
        std::abort();
    }
    if (back.FileKey != project.FileKey)
        CheckingObserver::Die("the key read back is not the key written");
    const QString difference = Fixtures::DifferenceInFile(project, back, true);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "round trip changed the project: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
