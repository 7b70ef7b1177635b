#pragma once

#include <QByteArray>

#include <cstddef>
#include <new>

// Hands out byte arrays carved one after another from large blocks whose pages can be huge, for
// the many fresh arrays of a read (every picture's bytes, every mask): on small pages each 4 KB
// of them costs a page fault, on a virtual machine about as much as decoding a tenth of a
// picture. Each array is an ordinary QByteArray that shares its block's allocation: the block
// goes back when the slab and the last array carved from it are gone. While a block is shared,
// writing to one of its arrays copies that array out first, as with any shared QByteArray, so
// each array is filled before it is handed out. One thread takes from a slab at a time; the
// arrays may go anywhere.
class HugePageSlab {
public:
    HugePageSlab() = default;
    ~HugePageSlab();
    HugePageSlab(const HugePageSlab&) = delete;
    HugePageSlab& operator=(const HugePageSlab&) = delete;

    // n bytes (followed by the 0 that ends every QByteArray's data), filled by fill(char*),
    // which returns false when it cannot fill them: the array is then empty and its room is
    // given back. An array too large to share a block gets a block of its own. Throws
    // std::bad_alloc when there is no memory.
    template <class Fill>
    QByteArray Take(qsizetype n, Fill&& fill) {
        char* at = Room(n);
        bool filled;
        try {
            filled = fill(at);
        } catch (...) {
            GiveBack(at);
            throw;
        }
        if (!filled) {
            GiveBack(at);
            return {};
        }
        return Hand(at, n);
    }

private:
    // Room for n + 1 bytes, in the current block or a new one.
    char* Room(qsizetype n);
    void GiveBack(char* at);
    QByteArray Hand(char* at, qsizetype n);
    // Drops the slab's hold on the current block.
    void Release();

    QArrayData* block_ = nullptr; // the slab holds one reference to it
    char* next_ = nullptr;        // the current block's first free byte
    char* end_ = nullptr;
    // The block of the piece just made when it has one of its own, else null.
    QArrayData* own_ = nullptr;
    char* ownAdvisedEnd_ = nullptr; // its huge pages end here
    // The current block's part advised to take huge pages, to be taken back when it is left.
    char* advised_ = nullptr;
    char* advisedEnd_ = nullptr;
    int blocks_ = 0; // shared blocks made so far
};
