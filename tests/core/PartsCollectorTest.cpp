#include "projectfile/PartsCollector.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A device that takes parts in one call, and says how many calls it had.
class PartsBuffer : public QBuffer, public PartsWriter {
public:
    int calls = 0;
    bool WriteParts(const std::vector<Part>& parts) override {
        ++calls;
        for (const auto& [data, size] : parts)
            if (write(data, size) != size)
                return false;
        return true;
    }
};

// Small writes, kept bytes and large writes in any order reach the device as the same bytes in
// the same order, whether it takes parts or only writes.
TEST(PartsCollector, PassesOnEveryByteInOrderInFewCalls) {
    const QByteArray picture(300000, 'p'), large(5000, 'L'), kept(10, 'k');
    const auto writeAll = [&](QIODevice& device) {
        PartsCollector file(device);
        QByteArray expected;
        for (int i = 0; i < 40; ++i) {
            const QByteArray head = QByteArray::number(i).rightJustified(16, '.');
            EXPECT_EQ(file.write(head), head.size());
            EXPECT_TRUE(file.Keep(picture.constData(), picture.size()));
            expected += head + picture;
            if (i % 7 == 0) {
                EXPECT_EQ(file.write(large), large.size());
                expected += large;
            }
            EXPECT_TRUE(file.Keep(kept.constData(), kept.size()));
            expected += kept;
        }
        // More small bytes than are held back at once.
        for (int i = 0; i < 100; ++i) {
            const QByteArray text(4000, char('a' + i % 26));
            EXPECT_EQ(file.write(text), text.size());
            expected += text;
        }
        EXPECT_TRUE(file.Finish());
        return expected;
    };
    PartsBuffer parts;
    parts.open(QIODevice::WriteOnly);
    EXPECT_EQ(parts.data(), writeAll(parts));
    EXPECT_LT(parts.calls, 10);
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    EXPECT_EQ(plain.data(), writeAll(plain));
}

TEST(PartsCollector, AFailedWriteFailsEverythingAfterIt) {
    QBuffer closed;
    PartsCollector file(closed);
    EXPECT_TRUE(file.Keep("abc", 3));
    EXPECT_EQ(file.write(QByteArray(5000, 'x')), -1);
    EXPECT_FALSE(file.Keep("abc", 3));
    EXPECT_EQ(file.write("a", 1), -1);
    EXPECT_FALSE(file.Finish());
}

} // namespace
