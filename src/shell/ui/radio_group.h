// A radio group: a group box whose items are radio buttons, one of them checked, addressed
// by item index. The language files fill its items (kind "rgp"); the caption stays.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace lumora::ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    // Replaces the items; the checked index stays when it is still an item, else the last
    // item is checked (-1 when there is none). Emits nothing.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    int ItemIndex() const;
    // Checks the item (-1 unchecks all). Emits nothing.
    void SetItemIndex(int index);

signals:
    // The user checked another item.
    void Clicked(int index);

private:
    QButtonGroup* buttons_;
};

}  // namespace lumora::ui
