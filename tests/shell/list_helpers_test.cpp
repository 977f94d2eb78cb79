/*
 * Checks the helpers that clean up lists of names and of Medic_Info records. RemoveListString
 * takes out one matching name, FreeListItems empties a record list, and ResetMedicInfoList keeps
 * the records that still have a sample of the same name. The lists are changed in place, so the
 * tests compare what is left.
 */
#include "shell/list_helpers.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Without a test number the record gets -1, the value a new record has when bound to no test.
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
    // Case is ignored for Cyrillic too: this removes "Проба" at index 1 and leaves the later
    // "ПРОБА".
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
        MedicInfoList left;
    };
    // With the flag set, a record stays if its name equals some sample's, ignoring case and with a
    // quoted underscore read as a space. Samples without a record, such as St1 or K+, add nothing,
    // and two records of one sample both stay. An empty sample list therefore drops them all.
    const Case cases[] = {
        {"keep flag clear", {Record("S1")}, {"S1"}, false, {}},
        {"same names", {Record("S1"), Record("S2")}, {"S2", "S1"}, true, {Record("S1"), Record("S2")}},
        {"repeated sample", {Record("S1")}, {"S1", "s1", "S1"}, true, {Record("S1")}},
        {"one sample in two tests", {Record("S1"), Record("S1", 2)}, {"S1"}, true, {Record("S1"), Record("S1", 2)}},
        {"patients of a plate with standards and controls", {Record("P1", 0), Record("P2", 0)},
         {"St1", "St2", "K+", "P1", "P2", "K-"}, true, {Record("P1", 0), Record("P2", 0)}},
        {"record of a sample no longer on the plate", {Record("S1"), Record("X")}, {"S1", "S2"}, true, {Record("S1")}},
        {"case ignored", {Record("пациент")}, {"ПАЦИЕНТ"}, true, {Record("пациент")}},
        {"quoted underscore", {Record("A B")}, {"A'_'B"}, true, {Record("A B")}},
        {"no samples, no records", {}, {}, true, {}},
        {"no samples", {Record("S1")}, {}, true, {}},
    };
    for (const auto& c : cases) {
        // Works on a copy, because the call changes the list and the cases are const.
        MedicInfoList list = c.records;
        ResetMedicInfoList(list, c.keep, c.samples);
        EXPECT_EQ(list, c.left) << c.what;
    }
}

}  // namespace
}  // namespace lumora
