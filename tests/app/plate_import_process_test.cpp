// "/Import" with "/NoMessages": a real Zentrivo process imports a plate file whose names hold
// characters the program's files cannot; it names them on the error output and keeps the plate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ui_helpers.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(PlateImportProcess, NamesTheFileCannotHoldGoToTheErrorOutput) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::WriteFileBytes(std::filesystem::path(Application_Dir) / "Test_INFO.ini", "[Ext v1]\r\nName_Test=Ext\r\n");
    test::TempDir dir;
    const std::string plate = (dir / "plate.xml").string();
    test::WriteFileBytes(plate,
                         "<p><create_plate size_x=\"12\" size_y=\"8\" id=\"J-\u03a9\"><cell x=\"1\" y=\"1\" name=\"\u03a9mega\">"
                         "<t id=\"Ext\"/></cell><cell x=\"2\" y=\"1\" name=\"\u041f\u0440\u043e\u0431\u0430\"><t id=\"Ext\"/>"
                         "</cell></create_plate></p>");
    std::string said;
    // The program stays up with the imported plate; it is ended once it has said its warning.
    const auto code = test::RunZentrivoUntil(
        {"/Import", plate, "/NoMessages"}, [](const std::string& s) { return s.find("\u03a9mega") != std::string::npos; },
        &said);
    ASSERT_TRUE(code) << "the program did not end\n" << said;
    EXPECT_EQ(*code, 0) << said;
    EXPECT_NE(said.find("J-\u03a9, \u03a9mega"), std::string::npos) << said;
    EXPECT_EQ(said.find("\u041f\u0440\u043e\u0431\u0430"), std::string::npos) << "the code page holds Cyrillic\n" << said;
    EXPECT_EQ(said.find("was not imported"), std::string::npos) << said;
}

}  // namespace
}  // namespace lumora
