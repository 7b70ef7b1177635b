#include "HugePageSlab.h"

#include "MemoryLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

QByteArray Filled(HugePageSlab& slab, qsizetype n, char value) {
    return slab.Take(n, [&](char* at) {
        std::memset(at, value, size_t(n));
        return true;
    });
}

// The kernel's flags for the mapping that holds address, from /proc/self/smaps ("" if none).
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2)
            inside = at >= begin && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

bool AllAre(const QByteArray& bytes, char value) {
    for (char c : bytes)
        if (c != value)
            return false;
    return true;
}

TEST(HugePageSlab, EveryArrayKeepsItsOwnBytes) {
    // Orders that start with a large array, with small ones, and that cross every block size:
    // the first small block, the shared huge ones and arrays of their own.
    const std::vector<std::vector<qsizetype>> orders = {
        {300 << 10, 1, 0, 63, 64, 4095},
        {1, 100, 200 << 10, 100 << 10, 400 << 10, 400 << 10, 1 << 20, (1 << 20) + 1, 5 << 20},
        {5 << 20, 3, 260 << 10, 260 << 10, 260 << 10, 260 << 10, 260 << 10, 260 << 10},
    };
    for (const auto& sizes : orders) {
        HugePageSlab slab;
        std::vector<QByteArray> arrays;
        for (size_t i = 0; i < sizes.size(); ++i)
            arrays.push_back(Filled(slab, sizes[i], char('a' + i)));
        for (size_t i = 0; i < sizes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "array " << i << " of " << sizes[i] << " bytes");
            ASSERT_EQ(arrays[i].size(), sizes[i]);
            EXPECT_TRUE(AllAre(arrays[i], char('a' + i)));
            EXPECT_EQ(arrays[i].constData()[sizes[i]], '\0');
        }
    }
}

TEST(HugePageSlab, WritingToAnArrayLeavesTheOthersAsTheyWere) {
    HugePageSlab slab;
    QByteArray first = Filled(slab, 1000, 'x');
    QByteArray second = Filled(slab, 1000, 'y');
    // Shared with the slab and its neighbour: a write copies it out, a growth may not run into
    // the neighbour.
    first[999] = 'z';
    first.append(QByteArray(5000, 'w'));
    EXPECT_TRUE(AllAre(second, 'y'));
    EXPECT_EQ(first.left(999), QByteArray(999, 'x'));
    EXPECT_EQ(first.mid(999, 1), "z");

    // The last array of a block that nobody else holds is written where it is.
    QByteArray last;
    {
        HugePageSlab alone;
        last = Filled(alone, 100, 'q');
    }
    const char* where = last.constData();
    last[0] = 'r';
    EXPECT_EQ(last.constData(), where);
    last.resize(50);
    last.append(QByteArray(3000, 's'));
    EXPECT_EQ(last.size(), 3050);
    EXPECT_EQ(last.left(2), "rq");
}

TEST(HugePageSlab, AFillThatFailsGivesItsRoomBack) {
    HugePageSlab slab;
    Filled(slab, 10, 'a');
    char* refused = nullptr;
    const QByteArray none = slab.Take(500, [&](char* at) {
        refused = at;
        return false;
    });
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(slab.Take(500, [](char*) -> bool { throw std::runtime_error("fill"); }),
                 std::runtime_error);
    const QByteArray next = Filled(slab, 500, 'b');
    EXPECT_EQ(next.constData(), refused);
    // So does one too large to share a block.
    EXPECT_TRUE(slab.Take(3 << 20, [](char*) { return false; }).isEmpty());
    EXPECT_THROW(slab.Take(-1, [](char*) { return true; }), std::bad_alloc);
}

TEST(HugePageSlab, LeavesNoAdviceBehindOnceItIsDone) {
    // Blocks come from the allocator and go back to it; advice for huge pages would outlast them.
    QByteArray shared, alone;
    {
        HugePageSlab slab;
        Filled(slab, 300 << 10, 's');
        shared = Filled(slab, 300 << 10, 's');
        alone = Filled(slab, 5 << 20, 'a');
        if (MappingFlags(shared.constData()).find(" hg") == std::string::npos)
            GTEST_SKIP() << "this system gives no huge pages: " << MappingFlags(shared.constData());
        EXPECT_EQ(MappingFlags(alone.constData()).find(" hg"), std::string::npos);
    }
    const std::string flags = MappingFlags(shared.constData());
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.find(" hg"), std::string::npos) << flags;
    EXPECT_TRUE(AllAre(shared, 's'));
    EXPECT_TRUE(AllAre(alone, 'a'));
}

TEST(HugePageSlab, BlocksGoBackWithTheirLastArrayOnAnyThread) {
    const long long before = Fixtures::AddressSpaceKiB();
    ASSERT_GT(before, 0);
    // 200 reads of 20 pictures of 400 KB: 1.6 GB of blocks if they were kept.
    for (int read = 0; read < 200; ++read) {
        std::vector<QByteArray> arrays;
        {
            HugePageSlab slab;
            for (int i = 0; i < 20; ++i)
                arrays.push_back(Filled(slab, 400 << 10, char(i)));
        }
        // The slab is gone; the arrays outlive it and are let go elsewhere.
        std::thread([held = std::move(arrays)]() mutable { held.clear(); }).join();
    }
    // The other thread's allocator arena and stack take some address space of their own.
    EXPECT_LT(Fixtures::AddressSpaceKiB() - before, 256 * 1024);
}

} // namespace
