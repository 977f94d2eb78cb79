/*
 * Lets the user edit three point counts that live in spin boxes of another dialog. The constructor
 * keeps pointers to those boxes, each show copies their values into this dialog's own boxes, and
 * OK copies them back; Cancel writes nothing. The pointers are borrowed and each may be null, in
 * which case that count is neither loaded nor returned.
 */
#include "testsettings/ui/additional_preference_form.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

namespace {

QSpinBox* Counts(QWidget* parent, const char* name, int min, int max, int value) {
    auto* box = ui::Named(new QSpinBox(parent), name);
    // The range comes first because setValue clamps to the range in force at that moment.
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

}  // namespace

TAdditionalPreference_Form::TAdditionalPreference_Form(QWidget* parent, QSpinBox* linearFit, QSpinBox* expRegion,
                                                       QSpinBox* expFit)
    : QDialog(parent), optionsLf_(linearFit), optionsNe_(expRegion), optionsNf_(expFit) {
    setObjectName("AdditionalPreference_Form");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки"));
    Label1 = ui::NamedLabel(this, "Label1", "1.  Линейное фитирование по ");
    Edit_lf = Counts(this, "Edit_lf", 6, 20, 10);
    Label4 = ui::NamedLabel(this, "Label4", "точкам");
    Label2 = ui::NamedLabel(this, "Label2", "2.  Количество точек в экспонециальной области:");
    Edit_ne = Counts(this, "Edit_ne", 3, 20, 6);
    Label3 = ui::NamedLabel(this, "Label3", "3.  Количество точек на участке экспонециального фитирования:");
    Edit_nf = Counts(this, "Edit_nf", 17, 30, 20);
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Ok");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_lf, 0, 1);
    grid->addWidget(Label4, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_ne, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_nf, 2, 1);
    grid->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button), 3, 0, 1, 3);
    connect(Ok_Button, &QPushButton::clicked, this, &TAdditionalPreference_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once the controls have been created and named.
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TAdditionalPreference_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeFormCaption(this);
    ui::TakeInterfaceFont(this);
    // The options' positions, held to this dialog's ranges.
    if (optionsLf_) Edit_lf->setValue(optionsLf_->value());
    // setValue clamps: an option of 2 opens as 3 here, and OK would write that 3 back. A null
    // pointer leaves the value the box already had.
    if (optionsNe_) Edit_ne->setValue(optionsNe_->value());
    if (optionsNf_) Edit_nf->setValue(optionsNf_->value());
}

void TAdditionalPreference_Form::Ok_ButtonClick() {
    // The receiving box clamps to its own range too, so a count outside it arrives as the nearest
    // limit.
    if (optionsLf_) optionsLf_->setValue(Edit_lf->value());
    if (optionsNe_) optionsNe_->setValue(Edit_ne->value());
    if (optionsNf_) optionsNf_->setValue(Edit_nf->value());
    accept();
}

}  // namespace lumora
