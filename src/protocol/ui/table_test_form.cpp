/*
 * Runs the dialog that adds a group of tests to the protocol. The ticked rows and the spin box are
 * the real input: Sum multiplies them out through TestGroupSum, and CalculateSum shows the result
 * and switches the OK button. The text field and the spin box mirror each other through their
 * change signals, with guards that stop the echo. OK packs the choices into a TestGroupRequest for
 * AddTestGroup, which works on the caller's protocol state, so that state must outlive the dialog.
 */
#include "protocol/ui/table_test_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "protocol/test_group.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testdefs/test_info.h"

namespace lumora {

namespace {

// Serves both as the object name and as the section under which showEvent looks up the dialog's
// texts, so the two stay equal.
constexpr const char* kTableTestFormName = "Table_Test";

using ui::Named;

}  // namespace

TTable_Test::TTable_Test(ProtocolState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(kTableTestFormName);
    setWindowTitle(U("Добавить группу тестов"));
    auto* root = new QVBoxLayout(this);
    Box_TypeTest = Named(new QListWidget(this), "Box_TypeTest");
    // Four columns of tests on the info colour, the ticked ones in bold.
    Box_TypeTest->setFlow(QListView::TopToBottom);
    Box_TypeTest->setWrapping(true);
    Box_TypeTest->setResizeMode(QListView::Adjust);
    Box_TypeTest->setStyleSheet("QListWidget { background: #ffffe1; }");
    Box_TypeTest->setMinimumSize(640, 260);
    // Both limits apply, so the loop stays inside the table even if Count_Test exceeds MaxTests.
    // Rows are added in table order without gaps, because TickedTests returns row numbers as test
    // numbers.
    for (int i = 0; i < Count_Test && i < MaxTests; ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(Test_Table[i].Name_Test), Box_TypeTest);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    root->addWidget(Box_TypeTest, 1);

    auto* bottom = new QHBoxLayout;
    Locate_tubes = Named(new ui::RadioGroup(this), "Locate_tubes");
    Locate_tubes->setTitle(U(" Расположение пробирок: "));
    Locate_tubes->SetItems({U("по тестам"), U("по образцам")});
    // Item 0 is by tests and item 1 by samples; Ok_ButtonClick relies on this order.
    Locate_tubes->SetItemIndex(0);
    bottom->addWidget(Locate_tubes);
    Count_Tubes = Named(new QGroupBox(U(" Количество пробирок: "), this), "Count_Tubes");
    auto* count = new QHBoxLayout(Count_Tubes);
    Edit_Sample = Named(new QLineEdit("1", Count_Tubes), "Edit_Sample");
    Edit_Sample->setMaximumWidth(60);
    Edit_Sample->setContextMenuPolicy(Qt::NoContextMenu);
    Edit_Sample->installEventFilter(this);
    UpDown_Sample = Named(new QSpinBox(Count_Tubes), "UpDown_Sample");
    UpDown_Sample->setRange(0, 1000);
    UpDown_Sample->setValue(1);
    // At 18 pixels there is room for little more than the arrows; the number itself is read and
    // typed in Edit_Sample beside it.
    UpDown_Sample->setFixedWidth(18);
    Sum_tubes = Named(new QLabel("S = 0", Count_Tubes), "Sum_tubes");
    QFont f("Symbol");
    f.setBold(true);
    Sum_tubes->setFont(f);
    Sum_tubes->setStyleSheet("color: red;");
    count->addWidget(Edit_Sample);
    count->addWidget(UpDown_Sample);
    count->addSpacing(12);
    count->addWidget(Sum_tubes);
    bottom->addWidget(Count_Tubes);
    bottom->addStretch(1);
    Ok_Button = Named(new QPushButton("Ok", this), "Ok_Button");
    // Stays off until CalculateSum accepts a sum; nothing is ticked yet.
    Ok_Button->setEnabled(false);
    Cancel_Button = Named(new QPushButton(U("Отмена"), this), "Cancel_Button");
    bottom->addWidget(Ok_Button);
    bottom->addWidget(Cancel_Button);
    root->addLayout(bottom);

    ShowOverflow = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };
    // Connected after the list is filled, so the initial unticking does not reach this handler.
    // Setting the font also counts as an item change: without the blocker the handler would call
    // itself again.
    connect(Box_TypeTest, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        QFont bold = item->font();
        bold.setBold(item->checkState() == Qt::Checked);
        const QSignalBlocker block(Box_TypeTest);
        item->setFont(bold);
        Box_TypeTestClick();
    });
    connect(Edit_Sample, &QLineEdit::textChanged, this, [this] { Edit_SampleChange(); });
    // An arrow click from 1 to 2 writes "2" into the text field; Edit_SampleChange then finds the
    // spin box already at 2 and leaves it alone, which ends the round. The comparison is by
    // number, so a text such as "02" is not rewritten.
    connect(UpDown_Sample, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (Edit_Sample->text().trimmed().toInt() != value) Edit_Sample->setText(QString::number(value));
        CalculateSum();
    });
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Ok_ButtonClick(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
}

// The texts are looked up at each showing, so a language changed in between takes effect. An empty
// lookup keeps the title already set.
void TTable_Test::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const std::filesystem::path language = MainForm().LanguageFile;
    ui::LocalizeForm(this, language);
    const std::string caption = GetMessageText(kTableTestFormName, "Form_Caption", language);
    if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
    const std::string locate = GetMessageText(kTableTestFormName, "LocateTubes_str", language);
    if (!locate.empty()) Locate_tubes->setTitle(QString::fromStdString(locate));
    CalculateSum();
}

bool TTable_Test::eventFilter(QObject* watched, QEvent* event) {
    // The count takes digits, Backspace and Enter; Enter only recomputes the sum.
    if (watched == Edit_Sample && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps Enter from reaching the dialog, where it would press the default
        // button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CalculateSum();
            return true;
        }
        const QString text = key->text();
        // Arrow and modifier keys carry no text, but Backspace and Delete carry a control
        // character and must be let through by name. A digit passes; a letter is swallowed by
        // returning true.
        const bool navigation = text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (!navigation && !(text.size() == 1 && text[0].isDigit())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<int> TTable_Test::TickedTests() const {
    std::vector<int> tests;
    for (int i = 0; i < Box_TypeTest->count(); ++i)
        if (Box_TypeTest->item(i)->checkState() == Qt::Checked) tests.push_back(i);
    return tests;
}

int TTable_Test::Sum() const { return TestGroupSum(static_cast<int>(TickedTests().size()), UpDown_Sample->value()); }

void TTable_Test::CalculateSum() {
    const int sum = Sum();
    Sum_tubes->setText("S = " + QString::number(sum));
    const bool accepted = TestGroupSumAccepted(sum);
    Ok_Button->setEnabled(accepted);
    Sum_tubes->setStyleSheet(accepted ? "color: navy;" : "color: red;");
}

// With no test ticked OK is switched off whatever CalculateSum decided, and the focus goes to
// Cancel; otherwise an accepted sum moves it to OK.
void TTable_Test::Box_TypeTestClick() {
    CalculateSum();
    if (TickedTests().empty()) {
        Ok_Button->setEnabled(false);
        Cancel_Button->setFocus();
    } else if (Ok_Button->isEnabled()) {
        Ok_Button->setFocus();
    }
}

void TTable_Test::Edit_SampleChange() {
    const int value = Edit_Sample->text().trimmed().isEmpty() ? 0 : Edit_Sample->text().trimmed().toInt();
    if (UpDown_Sample->value() != value) {
        // The change began in the text field, so the spin box must not answer with its own
        // handler, which could rewrite the text while the user is typing.
        const QSignalBlocker block(UpDown_Sample);
        UpDown_Sample->setValue(value);
    }
    CalculateSum();
}

void TTable_Test::Ok_ButtonClick() {
    CalculateSum();
    TestGroupRequest request;
    request.Tests = TickedTests();
    request.Samples = UpDown_Sample->value();
    request.BySamples = Locate_tubes->ItemIndex() == 1;
    request.SamplePrefix = GetMessageText(std::nullopt, "Sample_str", MainForm().LanguageFile);
    // The state's own prefix steps in when the language file has no entry.
    if (request.SamplePrefix.empty()) request.SamplePrefix = state_.Texts.Sample_str;
    // On refusal the dialog stays open with its ticks and count, so the user can lower the number
    // and try again.
    if (!AddTestGroup(state_, request)) {
        ShowOverflow(U("Переполнение!"));
        return;
    }
    accept();
}

}  // namespace lumora
