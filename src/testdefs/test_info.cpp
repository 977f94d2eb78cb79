#include "testdefs/test_info.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace lumora {

TestTable Test_Table;
int32_t Count_Test = 1;

// A table holds room for its 384 records (about 20 MB) from its first write, in one block, so
// that the records follow one another as callers walk them; a record is made only when an index
// reaches it, the records before it with it. The room of the records not made yet is never
// touched, so the system gives it no memory: a table holding the few tests of a file costs those
// few. In an address-sanitizer build the record after the last one made is poisoned, so that a
// walk past the records made is reported where it happens.
class TestTable::Storage {
public:
    Storage() : room_(TakeRoom()) { ASAN_POISON_MEMORY_REGION(room_, sizeof(TEST_INFO)); }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() {
        const int made = made_.load(std::memory_order_acquire);
        for (int i = made - 1; i >= 0; --i) Slot(i)->~TEST_INFO();
        if (made < MaxTests) ASAN_UNPOISON_MEMORY_REGION(Slot(made), sizeof(TEST_INFO));
        GiveBackRoom(room_);
    }

    int Made() const { return made_.load(std::memory_order_acquire); }

    // Record `index`, made (with every record before it) when it was not yet. Several threads
    // may read one table: the records already made are only read here, and the making is done
    // under the table's own lock.
    TEST_INFO& Reach(int index) {
        if (index >= made_.load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> lock(making_);
            int made = made_.load(std::memory_order_relaxed);
            if (made <= index) {
                ASAN_UNPOISON_MEMORY_REGION(Slot(made), sizeof(TEST_INFO));
                for (; made <= index; ++made) new (Slot(made)) TEST_INFO();
                if (made < MaxTests) ASAN_POISON_MEMORY_REGION(Slot(made), sizeof(TEST_INFO));
                made_.store(made, std::memory_order_release);
            }
        }
        return *Slot(index);
    }

    TEST_INFO* Slot(int index) const {
        return std::launder(reinterpret_cast<TEST_INFO*>(room_ + static_cast<std::size_t>(index) * sizeof(TEST_INFO)));
    }

private:
    static constexpr std::size_t RoomBytes = sizeof(TEST_INFO) * MaxTests;

    // Rooms given back are kept for the next tables (a read of the test file makes a table and
    // drops the one it replaces): the memory of the records they held is mapped already.
    struct RoomCache {
        std::mutex lock;
        std::array<unsigned char*, 2> rooms{};
    };
    static RoomCache& Cache() {
        static RoomCache* const cache = new RoomCache();
        return *cache;
    }
    static unsigned char* TakeRoom() {
        {
            RoomCache& cache = Cache();
            const std::lock_guard<std::mutex> lock(cache.lock);
            for (unsigned char*& room : cache.rooms)
                if (room) return std::exchange(room, nullptr);
        }
        return static_cast<unsigned char*>(::operator new(RoomBytes));
    }
    static void GiveBackRoom(unsigned char* given) {
        {
            RoomCache& cache = Cache();
            const std::lock_guard<std::mutex> lock(cache.lock);
            for (unsigned char*& room : cache.rooms)
                if (!room) {
                    room = given;
                    return;
                }
        }
        ::operator delete(given);
    }

    std::atomic<int> made_{0};
    std::mutex making_;
    unsigned char* const room_;
};

namespace {
// What an unwritten table reads as: a whole array, since a caller may walk the records from
// the first one. Made once, at the first read of such a table.
const std::array<TEST_INFO, MaxTests>& DefaultRecords() {
    static const auto* const records = new std::array<TEST_INFO, MaxTests>();
    return *records;
}

void CheckIndex(int index) {
    if (index < 0 || index >= MaxTests)
        throw std::out_of_range("test index " + std::to_string(index) + " outside the test table");
}

}  // namespace

TestTable::TestTable() = default;
TestTable::TestTable(TestTable&&) noexcept = default;
TestTable& TestTable::operator=(TestTable&&) noexcept = default;
TestTable::~TestTable() = default;

TestTable::TestTable(const TestTable& other) {
    if (!other.entries_) return;
    const int made = other.entries_->Made();
    entries_.reset(new Storage);
    for (int i = 0; i < made; ++i) entries_->Reach(i) = *other.entries_->Slot(i);
}

// Records already made stay where they are (a reference to one stays valid); they take the
// other table's records, or default ones where the other table has none.
TestTable& TestTable::operator=(const TestTable& other) {
    if (this == &other) return *this;
    const int theirs = other.entries_ ? other.entries_->Made() : 0;
    if (theirs > 0 && !entries_) entries_.reset(new Storage);
    for (int i = 0; i < theirs; ++i) entries_->Reach(i) = *other.entries_->Slot(i);
    const int ours = entries_ ? entries_->Made() : 0;
    for (int i = theirs; i < ours; ++i) *entries_->Slot(i) = TEST_INFO{};
    return *this;
}

TEST_INFO& TestTable::operator[](int index) {
    CheckIndex(index);
    if (!entries_) entries_.reset(new Storage);
    return entries_->Reach(index);
}

const TEST_INFO& TestTable::operator[](int index) const {
    CheckIndex(index);
    if (!entries_) return DefaultRecords()[static_cast<size_t>(index)];
    return entries_->Reach(index);
}

const TEST_INFO* TestTable::Records(int count) const {
    if (count < 0 || count > MaxTests)
        throw std::out_of_range("a walk over " + std::to_string(count) + " records of the test table");
    if (!entries_) return DefaultRecords().data();
    if (count > 0) entries_->Reach(count - 1);
    return entries_->Slot(0);
}

void TestTable::CopyFrom(const TestTable& other, int count) {
    if (!entries_ && !other.entries_) return;
    if (count > MaxTests) count = MaxTests;
    for (int i = 0; i < count; ++i) (*this)[i] = other[i];
}

}  // namespace lumora
