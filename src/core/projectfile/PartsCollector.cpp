#include "projectfile/PartsCollector.h"

namespace {
// Larger writes are passed on at once rather than copied: copying into fresh memory costs more
// than the call.
constexpr qint64 kCopied = 4 * 1024;
// Held back at most before it is all passed on.
constexpr qint64 kHeldBack = 256 * 1024;
} // namespace

PartsCollector::PartsCollector(QIODevice& target) : target_(target) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 PartsCollector::writeData(const char* data, qint64 size) {
    if (failed_)
        return -1;
    if (size <= 0)
        return 0;
    if (size >= kCopied || copied_.size() + size > kHeldBack)
        return Pass(data, size) ? size : -1;
    // Consecutive copies make one part.
    if (!parts_.empty() && !parts_.back().kept)
        parts_.back().size += size;
    else
        parts_.push_back({nullptr, copied_.size(), size});
    copied_.append(data, qsizetype(size));
    return size;
}

bool PartsCollector::Keep(const char* data, qint64 size) {
    if (failed_)
        return false;
    if (size > 0)
        parts_.push_back({data, 0, size});
    return true;
}

bool PartsCollector::Finish() {
    return !failed_ && Pass();
}

bool PartsCollector::Pass(const char* data, qint64 size) {
    std::vector<PartsWriter::Part> parts;
    parts.reserve(parts_.size() + 1);
    for (const Part& part : parts_)
        parts.emplace_back(part.kept ? part.kept : copied_.constData() + part.offset, part.size);
    if (size > 0)
        parts.emplace_back(data, size);
    bool ok = true;
    if (auto* writer = dynamic_cast<PartsWriter*>(&target_)) {
        ok = writer->WriteParts(parts);
    } else {
        for (const auto& [from, count] : parts)
            if (ok && target_.write(from, count) != count)
                ok = false;
    }
    parts_.clear();
    copied_.clear();
    failed_ = !ok;
    return ok;
}
