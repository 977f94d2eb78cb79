// The plate file of a barcode in the import folder: exactly one file of that code and of the
// instrument's plate size is taken; other files are passed over.
#include <gtest/gtest.h>

#include "run/barcode_autorun.h"
#include "run/scripted_link.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// The plate size is size_x times size_y, so 12 by 8 answers to 96 and 24 by 16 to 384.
std::string Plate(const std::string& code, int x, int y) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<plates><create_plate code=\"" + code + "\" size_x=\"" +
           std::to_string(x) + "\" size_y=\"" + std::to_string(y) + "\"/></plates>\r\n";
}

TEST(BarcodeAutorun, OnlyTheOnePlateFileOfTheCodeAndSizeIsTaken) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "a.xml", Plate("P-1", 12, 8));
    test::WriteFileBytes(dir / "b.xml", Plate("P-2", 24, 16));
    test::WriteFileBytes(dir / "bom.xml", "\xEF\xBB\xBF" + Plate("P-3", 12, 8));
    // Cut off inside its tag, this file names P-1 too. The lookup of P-1 below still finds a.xml,
    // so a file that does not parse must not count as a second match.
    test::WriteFileBytes(dir / "broken.xml", "<?xml version=\"1.0\"?><plates><create_plate code=\"P-1\"");
    test::WriteFileBytes(dir / "tiny.xml", "<?xml v");
    std::filesystem::create_directories(dir / "P-1.xml");  // a folder of that name is no file
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "P-1", 96), dir / "a.xml");
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "P-2", 384), dir / "b.xml");
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "P-2", 96), std::nullopt) << "a 384-well plate on the 96-well instrument";
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "P-3", 96), std::nullopt) << "a byte-order mark is no plate file";
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "p-1", 96), std::nullopt) << "codes compare exactly";
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "", 96), std::nullopt);
    EXPECT_EQ(FindPlateFileByBarcode(dir / "missing", "P-1", 96), std::nullopt);
    // 8 by 12 is also 96 wells, so this file ties with a.xml although its sides are swapped. A tie
    // yields no file rather than the first one found.
    test::WriteFileBytes(dir / "c.xml", Plate("P-1", 8, 12));
    EXPECT_EQ(FindPlateFileByBarcode(dir.Path(), "P-1", 96), std::nullopt) << "two files of one code and size";
    EXPECT_EQ(PlateSizeOfDevice(4), 192);
    // Zero is the answer for a device type that has no plate size.
    EXPECT_EQ(PlateSizeOfDevice(7), 0);
}

TEST(BarcodeAutorun, ThePlateBarcodeIsEmptyWhenTheDisplayReadsNone) {
    test::ScriptedLink unit(platform::kCyDevInterfaceClass);
    std::string answer = " PLATE-7 ";
    // The handler holds answer by reference, so assigning the string later changes the next reply
    // without a new handler.
    unit.unit->controllers[5].reply = [&](const std::string&) { return answer; };
    ASSERT_TRUE(unit.link.Device.Open(0));
    // The spaces around the code are trimmed.
    EXPECT_EQ(ReadPlateBarcode(unit.link), "PLATE-7");
    answer = "?";
    EXPECT_EQ(ReadPlateBarcode(unit.link), "");
}

}  // namespace
}  // namespace lumora
