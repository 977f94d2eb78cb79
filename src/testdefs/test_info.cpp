#include "testdefs/test_info.h"

#include <stdexcept>
#include <string>

namespace lumora {

TestTable Test_Table;
int32_t Count_Test = 1;

// A table holds its 384 records (about 20 MB, one array: callers walk it through a pointer to
// its first record) only from its first write: the program keeps several tables (the one in
// use and the dialogs' working copies), most of them never filled, and a table that was never
// written reads as all default records.
namespace {
using Records = std::array<TEST_INFO, MaxTests>;

// What an unwritten table reads as: a whole array, since a caller may walk the records from
// the first one. Made once, at the first read of such a table.
const Records& DefaultRecords() {
    static const Records* const records = new Records();
    return *records;
}

void CheckIndex(int index) {
    if (index < 0 || index >= MaxTests)
        throw std::out_of_range("test index " + std::to_string(index) + " outside the test table");
}
}  // namespace

TestTable::TestTable() = default;

TestTable::TestTable(const TestTable& other)
    : entries_(other.entries_ ? std::make_unique<Records>(*other.entries_) : nullptr) {}

// Records already allocated stay where they are (a reference to one stays valid); they take
// the other table's records, or default ones from a table that was never written.
TestTable& TestTable::operator=(const TestTable& other) {
    if (this == &other) return *this;
    if (other.entries_) {
        if (entries_) {
            *entries_ = *other.entries_;
        } else {
            entries_ = std::make_unique<Records>(*other.entries_);
        }
    } else if (entries_) {
        *entries_ = DefaultRecords();
    }
    return *this;
}

TestTable::~TestTable() = default;

TEST_INFO& TestTable::operator[](int index) {
    CheckIndex(index);
    if (!entries_) entries_ = std::make_unique<Records>();
    return (*entries_)[static_cast<size_t>(index)];
}

const TEST_INFO& TestTable::operator[](int index) const {
    CheckIndex(index);
    return (entries_ ? *entries_ : DefaultRecords())[static_cast<size_t>(index)];
}

void TestTable::CopyFrom(const TestTable& other, int count) {
    if (!entries_ && !other.entries_) return;
    if (count > MaxTests) count = MaxTests;
    for (int i = 0; i < count; ++i) (*this)[i] = other[i];
}

}  // namespace lumora
