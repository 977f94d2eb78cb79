/*
 * Checks the small helpers between the shell and Qt: copying text to the clipboard, measuring text
 * in a font, and asking for a folder. The folder tests answer a real modal dialog from a timer,
 * which has to be started before the call that blocks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>

#include "shell/folders.h"
#include "shell/ui/browse_folder.h"
#include "shell/ui/clipboard.h"
#include "shell/ui/qt_text_width.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(ShellUi, CopyTextToClipboardReplacesTheClipboardText) {
    QGuiApplication::clipboard()->setText("old");
    CopyTextToClipboard("Ct\t23,5\r\nПроба №1");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Ct\t23,5\r\nПроба №1"));
    // An empty text also replaces the old content instead of leaving it in place.
    CopyTextToClipboard("");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST(ShellUi, QtTextWidthMeterMeasuresInTheFont) {
    const QFont font("DejaVu Sans", 10);
    const QtTextWidthMeter meter(font);
    // Built from the same font object as the meter, so the widths agree even where Qt has to
    // substitute another font.
    const QFontMetrics metrics(font);
    EXPECT_EQ(meter.TextWidth(""), 0);
    EXPECT_EQ(meter.TextWidth("Проба"), metrics.horizontalAdvance(QString::fromUtf8("Проба")));
    EXPECT_GT(meter.TextWidth("WWWW"), meter.TextWidth("iiii"));
    int lines = 0;
    // The width fits "Fam, Hex" and ten pixels more, so the five names must wrap onto further
    // lines.
    const std::string fitted = FitTextToWidth(meter, "Fam, Hex, Rox, Cy5, Cy5.5", meter.TextWidth("Fam, Hex") + 10, lines);
    EXPECT_GT(lines, 1);
    EXPECT_FALSE(fitted.ends_with("\n\r"));
}

// Closes the folder dialog once it is open (looking for it for up to ten seconds),
// accepting or cancelling it.
void AnswerFolderDialog(bool accept, QString* shownDirectory, int triesLeft = 1000) {
    QTimer::singleShot(10, [accept, shownDirectory, triesLeft]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0) AnswerFolderDialog(accept, shownDirectory, triesLeft - 1);
            return;
        }
        *shownDirectory = dialog->directory().absolutePath();
        if (accept) {
            // QFileDialog::accept() is protected, so the call goes through the public one in
            // QDialog; being virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
}

TEST(ShellUi, BrowseForFolderReturnsTheChosenFolder) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "results");
    const std::string start = (dir / "results").string();
    QString shown;
    std::string path = "stale";
    // Started first, because BrowseForFolder does not return until the dialog is answered.
    AnswerFolderDialog(true, &shown);
    EXPECT_TRUE(BrowseForFolder(path, "Директория для сохранения результатов", start, kSpecialFolderNone));
    EXPECT_EQ(shown.toStdString(), start);
    EXPECT_EQ(path, start);
}

TEST(ShellUi, BrowseForFolderCancelledLeavesThePathEmpty) {
    QString shown;
    std::string path = "stale";
    AnswerFolderDialog(false, &shown);
    EXPECT_FALSE(BrowseForFolder(path, "title", "", kSpecialFolderNone));
    // Cancelling clears the old value, so a caller cannot go on with a stale path.
    EXPECT_TRUE(path.empty());
}

TEST(ShellUi, BrowseForFolderLooksUpASpecialFolderWithoutAsking) {
    // No dialog is answered here: a dialog would block the test.
    const auto home = SpecialFolderPath(kSpecialFolderProfile);
    std::string path = "stale";
    // The profile folder may be unknown on a machine, so result and path are compared with the
    // direct lookup. An unknown folder number gives false and an empty path.
    EXPECT_EQ(BrowseForFolder(path, "title", "", kSpecialFolderProfile), home.has_value());
    EXPECT_EQ(path, home ? home->string() : std::string());
    EXPECT_FALSE(BrowseForFolder(path, "title", "", 0x7777));
    EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace lumora
