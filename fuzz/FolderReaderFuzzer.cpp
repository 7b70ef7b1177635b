// Feeds `zmk build`'s folder reader a project.json and the files it may name, held in memory. A
// folder that reads must make a project that is written and read back unchanged; anything else
// must be refused with a reason, never an exception or a crash.
//
// Input: a 16-bit big-endian length and that many bytes of project.json, then records of a name
// index (below), a 16-bit length and the file's bytes. Index 255 gives the password file's bytes.
#include "FolderReader.h"
#include "ProjectCompare.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kNames[] = {"stage-001.jpg", "stage-002.jpg",  "stage-001-mosaic.png",
                              "about.jpg",     "sub/stage.jpg",  "stage-002-mosaic.png"};

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "folder reader: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    const auto take = [&](size_t n) {
        const size_t got = std::min(n, size - at);
        QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(got));
        at += got;
        return bytes;
    };
    const auto length = [&] {
        const QByteArray b = take(2);
        return b.size() == 2 ? size_t(uint8_t(b[0]) << 8 | uint8_t(b[1])) : size_t(0);
    };
    FolderReader::MemoryFolder folder;
    folder.files.insert(QStringLiteral("project.json"), take(length()));
    QByteArray passwordFile;
    bool havePassword = false;
    while (at < size) {
        const uint8_t index = uint8_t(take(1).at(0));
        const QByteArray bytes = take(length());
        if (index == 255) {
            passwordFile = bytes;
            havePassword = true;
        } else {
            folder.files.insert(QString::fromLatin1(kNames[index % std::size(kNames)]), bytes);
        }
    }

    QByteArray password;
    if (havePassword) {
        const Outcome taken = FolderReader::PasswordFromFileBytes(passwordFile, password);
        if (!taken) {
            if (taken.reason.isEmpty())
                Die("a password file refused without a reason");
            return 0;
        }
    }
    Project project;
    if (const Outcome read =
            FolderReader::Read(folder, project, havePassword ? &password : nullptr);
        !read) {
        if (read.failure != Outcome::Failure::BadInput || read.reason.isEmpty())
            Die("a folder refused without a reason");
        return 0;
    }

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!WriteProject(out, project)) {
        if (!project.Stages.empty())
            Die("a project built from a folder could not be written");
        return 0;
    }
    out.close();
    QBuffer in(&out.buffer());
    in.open(QIODevice::ReadOnly);
    Project back;
    if (const Outcome error = ReadProject(in, back); !error) {
        std::fprintf(stderr, "written file refused: %s\n", qPrintable(error.reason));
        std::abort();
    }
    const QString difference = Fixtures::DifferenceInFile(project, back, true);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "the written project changed: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
