#include "HugePageSlab.h"

#include "FreshPages.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <sys/mman.h>

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// A read's first arrays share a small block of ordinary pages, so that a file of a few small
// pictures costs no huge page.
constexpr qsizetype kFirstBlockBytes = qsizetype(256) << 10;
// Then two huge pages a block: a block kept alive by one surviving array holds no more.
constexpr qsizetype kBlockBytes = qsizetype(2 * kHugePage);
// Larger arrays get a block of their own, so that one never wastes much of a shared block.
constexpr qsizetype kMostShared = kBlockBytes / 4;
// Arrays start on a cache line.
constexpr uintptr_t kAlign = 64;

using CharData = QTypedArrayData<char>;

uintptr_t RoundUp(uintptr_t v, uintptr_t to) { return (v + to - 1) & ~(to - 1); }

// An allocation as QByteArray makes one, with its reference count at 1, and the part of it
// advised to take huge pages. Null header when there is no memory.
struct Fresh {
    CharData* header = nullptr;
    char* begin = nullptr;
    char* end = nullptr;
    char* advisedEnd = nullptr; // from begin
};

Fresh Plain(qsizetype usable) {
    auto [header, data] = CharData::allocate(usable);
    if (!header)
        return {};
    return {header, data, data + usable, data};
}

// With room to start on a huge page: the bytes before that are never touched, so they cost
// address space only. Its pages are advised huge from there, but the last huge page only when
// it is whole; the small pages after it are faulted in at once. Where address space is short,
// a plain allocation.
Fresh Huge(qsizetype usable) {
    auto [header, data] = CharData::allocate(usable + qsizetype(kHugePage));
    if (!header)
        return Plain(usable);
    const uintptr_t begin = RoundUp(reinterpret_cast<uintptr_t>(data), kHugePage);
    const uintptr_t end = begin + uintptr_t(usable);
    const uintptr_t wholeEnd = end & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
    // Advice only: no content changes, and where huge pages are off nothing happens.
    if (wholeEnd > begin)
        madvise(reinterpret_cast<void*>(begin), wholeEnd - begin, MADV_HUGEPAGE);
#endif
    if (end > wholeEnd)
        PrefaultFreshPages(reinterpret_cast<void*>(wholeEnd), end - wholeEnd);
    return {header, reinterpret_cast<char*>(begin), reinterpret_cast<char*>(end),
            reinterpret_cast<char*>(std::max(begin, wholeEnd))};
}

// Takes the advice back once the arrays it was for are filled. The allocation may come from the
// allocator's heap and goes back there in the end, where lasting advice would let the kernel
// turn sparse later use into whole huge pages.
void Unadvise(char* begin, char* end) {
#ifdef MADV_NOHUGEPAGE
    if (end > begin)
        madvise(begin, size_t(end - begin), MADV_NOHUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

} // namespace

HugePageSlab::~HugePageSlab() { Release(); }

void HugePageSlab::Release() {
    Unadvise(advised_, advisedEnd_);
    advised_ = advisedEnd_ = nullptr;
    if (block_ && !block_->deref())
        CharData::deallocate(block_);
    block_ = nullptr;
    next_ = end_ = nullptr;
}

char* HugePageSlab::Room(qsizetype n) {
    if (n < 0 || n >= std::numeric_limits<qsizetype>::max() / 2)
        throw std::bad_alloc();
    own_ = nullptr;
    ownAdvisedEnd_ = nullptr;
    const qsizetype need = n + 1;
    if (need > kMostShared || !block_ || end_ - next_ < need) {
        const bool alone = need > kMostShared;
        const bool first = blocks_ == 0 && need <= kFirstBlockBytes;
        const Fresh fresh = alone ? Huge(need) : first ? Plain(kFirstBlockBytes) : Huge(kBlockBytes);
        if (!fresh.header) {
            // No room for a block: this array alone, if there is room for that (Huge has
            // tried that already for one too large to share).
            const Fresh exact = alone ? Fresh{} : Plain(need);
            if (!exact.header)
                throw std::bad_alloc();
            own_ = exact.header;
            return exact.begin;
        }
        if (alone) {
            own_ = fresh.header;
            ownAdvisedEnd_ = fresh.advisedEnd;
            return fresh.begin;
        }
        Release();
        ++blocks_;
        block_ = fresh.header;
        next_ = advised_ = fresh.begin;
        end_ = fresh.end;
        advisedEnd_ = fresh.advisedEnd;
    }
    char* at = next_;
    next_ = reinterpret_cast<char*>(
        std::min(RoundUp(reinterpret_cast<uintptr_t>(at + need), kAlign),
                 reinterpret_cast<uintptr_t>(end_)));
    return at;
}

void HugePageSlab::GiveBack(char* at) {
    if (own_) {
        Unadvise(at, ownAdvisedEnd_);
        CharData::deallocate(own_);
        own_ = nullptr;
        return;
    }
    next_ = at;
}

QByteArray HugePageSlab::Hand(char* at, qsizetype n) {
    at[n] = '\0';
    QArrayData* header = own_;
    own_ = nullptr;
    if (header) {
        Unadvise(at, ownAdvisedEnd_);
    } else {
        header = block_;
        header->ref();
    }
    return QByteArray(QByteArray::DataPointer(static_cast<CharData*>(header), at, n));
}
