/*
 * Covers the operator names and their result folders, which are kept as two parallel lists where
 * entry n of one belongs to entry n of the other. The tests follow them through name checks, the
 * selection box, folder creation and the two ways of adding: at startup, on CRLF texts that are
 * also written to the registry, and in the options dialog, on vectors in memory.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/operators.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(Operators, NamesThatWouldLeaveTheFileNameAreRefused) {
    // The name becomes part of a file name, so path separators, ".." at any place and control
    // characters are refused. A line break would also split the name into two entries of the CRLF
    // list.
    for (const char* bad : {"a/b", "a\\b", "..", "x..y", "tab\there", "nl\nx", "del\x7f"}) EXPECT_FALSE(IsSafeOperatorName(bad)) << bad;
    for (const char* good : {"Иванов И.И.", "J. Smith", "op_1"}) EXPECT_TRUE(IsSafeOperatorName(good)) << good;
}

TEST(Operators, BoxItemsAndResultFolderOfTheSelection) {
    const std::string operators = "Ann\r\nBob\r\n";
    const std::string dirs = " /data/ann \r\n/data/bob\r\n";
    // The operators come first, then the guest, then the add item, so with two operators the guest
    // has index 2 of 4.
    const auto items = OperatorBoxItems(operators, "Гость", "Добавить оператора");
    ASSERT_EQ(items, (std::vector<std::string>{"Ann", "Bob", "Гость", "Добавить оператора"}));
    // The index picks the line of the folder list, and blanks around the folder are dropped.
    EXPECT_EQ(OperatorResultDir(0, 4, dirs, "/guest"), "/data/ann");
    EXPECT_EQ(OperatorResultDir(1, 4, dirs, "/guest"), "/data/bob");
    EXPECT_EQ(OperatorResultDir(2, 4, dirs, "/guest"), "/guest");  // guest
    EXPECT_EQ(OperatorResultDir(1, 4, "/data/ann\r\n", "/guest"), "");  // folder line missing
    EXPECT_EQ(OperatorBoxItems("", "G", "A"), (std::vector<std::string>{"G", "A"}));
    EXPECT_EQ(OperatorTestInfoFile("Ann"), "TestINFO_Ann.ini");
}

TEST(Operators, ItemLookOfTheOperatorAndModeBoxes) {
    struct Case {
        const char* text;
        bool operatorBox, selected, red, image;
    };
    // Red marks the add item, in the operator box only, and the exit item in both boxes. The image
    // goes to the selected item, except the add item of the operator box.
    for (const Case& c : {Case{"Ann", true, true, false, true}, Case{"Ann", true, false, false, false},
                          Case{"Добавить оператора", true, true, true, false},
                          Case{"Add operator", true, false, true, false},
                          // Only the operator box has an add-operator item.
                          Case{"Add operator", false, true, false, true},
                          Case{"Выход из приложения", false, true, true, true},
                          Case{"Выход из приложения", true, false, true, false}}) {
        const OperatorItemLook look = OperatorItemLookOf(c.text, c.operatorBox, c.selected);
        EXPECT_EQ(look.RedText, c.red) << c.text << c.operatorBox << c.selected;
        EXPECT_EQ(look.StatusImage, c.image) << c.text << c.operatorBox << c.selected;
    }
}

TEST(Operators, EnsureFolderMakesOneLevelOnly) {
    test::TempDir dir;
    EXPECT_EQ(EnsureFolder(dir.Path().string()), dir.Path().string());
    const auto one = (dir / "new").string();
    EXPECT_EQ(EnsureFolder(one), one);
    EXPECT_TRUE(std::filesystem::is_directory(one));
    // The parent "a" does not exist, so "b" cannot be made and the result is empty.
    EXPECT_EQ(EnsureFolder((dir / "a" / "b").string()), "");
    EXPECT_EQ(EnsureFolder(""), "");
}

TEST(Operators, StartupAddAppendsWritesAndRefusesDuplicates) {
    test::TempDir dir;
    platform::Registry registry(dir / "registry.txt");
    std::string operators = " Ann \r\n";
    std::string dirs = "/data/ann\r\n";

    // Names are compared without their outer blanks, so " Ann" matches the stored " Ann ".
    auto result = AddOperatorAtStartup(" Ann", "", operators, dirs, "/app", registry);
    EXPECT_EQ(result.outcome, AddOperatorOutcome::Duplicate);
    EXPECT_FALSE(result.ClosesDialog());
    EXPECT_EQ(operators, " Ann \r\n");

    // Case counts, so "ann" is a new name beside "Ann". A blank folder is replaced by the Users
    // folder under the application path, which keeps both lists at the same length.
    result = AddOperatorAtStartup("ann", "  ", operators, dirs, "/app", registry);
    EXPECT_EQ(result.outcome, AddOperatorOutcome::Added);
    EXPECT_EQ(operators, " Ann \r\nann\r\n");
    EXPECT_EQ(dirs, "/data/ann\r\n/app\\Users\r\n");

    result = AddOperatorAtStartup("../x", "", operators, dirs, "/app", registry);
    EXPECT_EQ(result.outcome, AddOperatorOutcome::InvalidName);
    EXPECT_EQ(operators, " Ann \r\nann\r\n");

    // A second Registry on the same file shows that the lists reached the disk.
    platform::Registry check(dir / "registry.txt");
    ASSERT_TRUE(check.OpenKey(platform::RegKey("\\Preference"), false));
    EXPECT_EQ(check.ReadString("Operators"), operators);
    EXPECT_EQ(check.ReadString("Dir_Operators"), dirs);
}

TEST(Operators, OptionsListsAddExactAndChangeAsTyped) {
    std::vector<std::string> names = {"Ann"}, folders = {"/a"};
    EXPECT_EQ(AddOperatorToLists(" Ann ", "/x", names, folders).outcome, AddOperatorOutcome::Duplicate);
    EXPECT_EQ(AddOperatorToLists(" Bob ", " /b ", names, folders).outcome, AddOperatorOutcome::Added);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"/a", "/b"}));
    // A change stores the name as typed, blanks included, whereas adding trims it.
    EXPECT_TRUE(ChangeOperatorInLists(1, " Bobby ", "/bb", names, folders));
    EXPECT_EQ(names[1], " Bobby ");
    EXPECT_FALSE(ChangeOperatorInLists(1, "a/b", "/bb", names, folders));
    // Index 5 is past the two entries.
    EXPECT_FALSE(ChangeOperatorInLists(5, "C", "/c", names, folders));
}

}  // namespace
}  // namespace lumora
