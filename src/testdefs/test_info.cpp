#include "testdefs/test_info.h"

#include <stdexcept>
#include <string>

namespace lumora {

TestTable Test_Table;
int32_t Count_Test = 1;

TestTable::TestTable() : entries_(std::make_unique<std::array<TEST_INFO, MaxTests>>()) {}

TestTable::TestTable(const TestTable& other)
    : entries_(std::make_unique<std::array<TEST_INFO, MaxTests>>(*other.entries_)) {}

TestTable& TestTable::operator=(const TestTable& other) {
    if (this != &other) {
        if (!entries_) entries_ = std::make_unique<std::array<TEST_INFO, MaxTests>>();
        *entries_ = *other.entries_;
    }
    return *this;
}

TestTable::~TestTable() = default;

static void CheckIndex(int index) {
    if (index < 0 || index >= MaxTests)
        throw std::out_of_range("test index " + std::to_string(index) + " outside the test table");
}

TEST_INFO& TestTable::operator[](int index) {
    CheckIndex(index);
    return (*entries_)[static_cast<size_t>(index)];
}

const TEST_INFO& TestTable::operator[](int index) const {
    CheckIndex(index);
    return (*entries_)[static_cast<size_t>(index)];
}

void TestTable::CopyFrom(const TestTable& other, int count) {
    if (count > MaxTests) count = MaxTests;
    for (int i = 0; i < count; ++i) (*this)[i] = other[i];
}

}  // namespace lumora
