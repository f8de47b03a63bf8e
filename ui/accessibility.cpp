#include "ui/accessibility.h"

#include "ui/FMain.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

namespace {

// A label that shows a value beside the label that captions it ("合计收入："
// and "150.5 元") is read as one text, caption first.
class CaptionedValue : public QAccessibleWidget {
public:
    CaptionedValue(QLabel* value, const QLabel* caption)
        : QAccessibleWidget(value, QAccessible::StaticText), caption_(caption) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        const QString value = static_cast<const QLabel*>(widget())->text();
        return caption_ ? caption_->text() + value : value;
    }

private:
    QPointer<const QLabel> caption_;
};

// A drop-down list named by its label. The toolkit's own description names a
// list on Linux by the item it shows, so that a list with a choice would be
// announced by the choice alone; the choice is the list's value.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// A control's caption is the sibling label whose buddy it is.
const QLabel* CaptionOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return nullptr;
    for (const QLabel* sibling : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (sibling->buddy() == control) return sibling;
    return nullptr;
}

// The toolkit describes a widget at its first event and keeps that
// description; one given a caption since is described afresh.
void DescribeAgain(QObject* object) {
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

QAccessibleInterface* MainWindowFactory(const QString& className, QObject* object) {
    // A plain top-level widget is a window to the user, not a filler (popups
    // and tooltips keep their own roles).
    if (className == QLatin1String("QWidget")) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->windowType() == Qt::Window)
            return new QAccessibleWidget(widget, QAccessible::Window);
        return nullptr;
    }
    if (className == QLatin1String("QLabel")) {
        auto* label = static_cast<QLabel*>(object);
        if (const QLabel* caption = CaptionOf(label)) return new CaptionedValue(label, caption);
    }
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(object);
        if (CaptionOf(box)) return new LabelledComboBox(box);
    }
    return nullptr;
}

} // namespace

void DescribeForAssistiveTools(TMainForm& form) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&MainWindowFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // Each label names the control beside it, as a reader hears it.
    const QList<QPair<QLabel*, QWidget*>> captions = {
        {form.Label6, form.SRDHEdit},
        {form.Label1, form.SRDateTimePicker},
        {form.Label2, form.SRItemComboBox},
        {form.Label4, form.SRJEEdit},
        {form.Label5, form.SRRemarkMemo},
        {form.Label10, form.ZCDHEdit},
        {form.Label3, form.ZCDateTimePicker},
        {form.Label7, form.ZCItemComboBox},
        {form.Label8, form.ZCJEEdit},
        {form.Label9, form.ZCRemarkMemo},
        {form.Label11, form.DateTimePicker1},
        {form.Label12, form.DateTimePicker2},
        {form.Label13, form.SRLabel},
        {form.Label14, form.ZCLabel},
        {form.Label15, form.SZItemEditItemEdit},
        {form.Label16, form.SZItemEditTypeComboBox},
        {form.Label17, form.SYSInitYEEdit},
        {form.Label18, form.ZTJELabel},
    };
    for (const auto& [label, control] : captions) {
        label->setBuddy(control);
        DescribeAgain(control);
    }
    DescribeAgain(&form);
    form.SZCXStringGrid->setAccessibleName(QStringLiteral("收支明细"));
    form.Image2->setAccessibleName(QStringLiteral("关闭页面"));
    // The budget line reads as its text; what it is about, beside it.
    form.ZCBudgetLabel->setAccessibleDescription(QStringLiteral("所选支出项目本月的预算"));
    form.EntriesWindowButton->setAccessibleName(QStringLiteral("打开收支明细窗口"));
}
