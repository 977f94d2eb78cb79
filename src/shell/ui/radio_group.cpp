/*
 * Uses the item index as the button id in an exclusive QButtonGroup, so checkedId() is the item
 * index and -1 means none is checked. User clicks reach Clicked through idClicked, which Qt does
 * not emit for setChecked, so changes made from code stay silent.
 */
#include "shell/ui/radio_group.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora::ui {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::Clicked);
}

void RadioGroup::SetItems(const QStringList& items) {
    // Read before the buttons are deleted, since the checked id goes with them.
    const int index = ItemIndex();
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_->addButton(b, i);
        layout()->addWidget(b);
    }
    // Nothing checked (-1) stays -1; index 3 with two new items becomes 1.
    SetItemIndex(index < items.size() ? index : static_cast<int>(items.size()) - 1);
}

QStringList RadioGroup::Items() const {
    QStringList items;
    for (int i = 0; i < buttons_->buttons().size(); ++i) items << buttons_->button(i)->text();
    return items;
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; unchecking needs it lifted for a moment.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
    buttons_->setExclusive(true);
}

}  // namespace lumora::ui
