#pragma once

#include "files/PartsWriter.h"

#include <QByteArray>
#include <QIODevice>

#include <vector>

// Passes what is written to it on to a device in as few calls as it can: small writes are
// copied and held back, kept bytes (Keep) only pointed to until the next call, and both go with
// the next large write or at Finish, in one call where the device takes parts (PartsWriter).
// Lets a writer of many small chunks and large pictures write a file in a few calls.
class PartsCollector : public QIODevice {
public:
    explicit PartsCollector(QIODevice& target);

    // Bytes that stay where they are until Finish, such as a stage's picture.
    bool Keep(const char* data, qint64 size);

    // Passes on what is held back; false when the device took less, now or before.
    bool Finish();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Passes on what is held back and then data, if any.
    bool Pass(const char* data = nullptr, qint64 size = 0);

    // A part is a range of copied_ (kept null) or kept bytes.
    struct Part {
        const char* kept;
        qint64 offset;
        qint64 size;
    };
    QIODevice& target_;
    std::vector<Part> parts_;
    QByteArray copied_;
    bool failed_ = false;
};
