#include "shell/list_helpers.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

Medic_Info Record(std::string name, int test = -1) {
    Medic_Info record;
    record.name = std::move(name);
    record.id_Test = test;
    return record;
}

TEST(ListHelpers, ANewRecordIsEmptyAndBoundToNoTest) {
    const Medic_Info record;
    EXPECT_EQ(record.id_Test, -1);
    EXPECT_TRUE(record.name.empty() && record.date.empty() && record.Results_Analysis_User.empty());
}

TEST(ListHelpers, RemoveListStringRemovesTheFirstMatchOnly) {
    std::vector<std::string> list = {"Alpha", "Проба", "beta", "ПРОБА"};
    RemoveListString("проба", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "beta", "ПРОБА"}));
    RemoveListString("BETA", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "ПРОБА"}));
    RemoveListString("gamma", list);
    EXPECT_EQ(list.size(), 2u);
}

TEST(ListHelpers, FreeListItemsEmptiesTheList) {
    MedicInfoList list = {Record("a"), Record("b")};
    FreeListItems(list);
    EXPECT_TRUE(list.empty());
}

TEST(ListHelpers, ResetMedicInfoList) {
    struct Case {
        const char* what;
        MedicInfoList records;
        std::vector<std::string> samples;
        bool keep;
        bool kept;
    };
    const Case cases[] = {
        {"keep flag clear", {Record("S1")}, {"S1"}, false, false},
        {"same names", {Record("S1"), Record("S2")}, {"S2", "S1"}, true, true},
        {"repeated sample", {Record("S1")}, {"S1", "s1", "S1"}, true, true},
        {"more records than names", {Record("S1"), Record("S1", 2)}, {"S1"}, true, false},
        {"unknown record", {Record("S1"), Record("X")}, {"S1", "S2"}, true, false},
        {"case ignored", {Record("пациент")}, {"ПАЦИЕНТ"}, true, true},
        {"quoted underscore", {Record("A B")}, {"A'_'B"}, true, true},
        {"no samples, no records", {}, {}, true, true},
        {"no samples", {Record("S1")}, {}, true, false},
    };
    for (const auto& c : cases) {
        MedicInfoList list = c.records;
        ResetMedicInfoList(list, c.keep, c.samples);
        EXPECT_EQ(list, c.kept ? c.records : MedicInfoList{}) << c.what;
    }
}

}  // namespace
}  // namespace lumora
