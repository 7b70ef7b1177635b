#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <unistd.h>

// What the soak watches of this process: resident memory, open file descriptors, threads.
struct ProcessFigures {
    long long residentKiB = 0;
    int openFiles = 0;
    int threads = 0;

    static ProcessFigures Now() {
        ProcessFigures figures;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            if (fields.size() > 1)
                figures.residentKiB = fields[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024);
        }
        // Less the one the listing itself holds open.
        figures.openFiles = int(QDir(QStringLiteral("/proc/self/fd"))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                    .size()) -
                            1;
        figures.threads = int(QDir(QStringLiteral("/proc/self/task"))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                  .size());
        return figures;
    }
};
