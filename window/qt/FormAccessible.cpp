#include "FormAccessible.h"

#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>

namespace keymap {
namespace {

TForm1* FormOf(const QObject* Text) {
    return static_cast<TForm1*>(Text->parent());
}

// The form as a window with one more child than its widgets: the feedback text. A plain
// top-level widget would be a "filler" to AT-SPI, and its painted text would not exist there.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm1* Form) : QAccessibleWidget(Form, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }

    QAccessibleInterface* child(int Index) const override {
        if (Index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(Text());
        }
        return QAccessibleWidget::child(Index);
    }

    int indexOfChild(const QAccessibleInterface* Child) const override {
        if (Child != nullptr && Child->object() == Text()) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(Child);
    }

private:
    TFeedbackText* Text() const { return widget()->findChild<TFeedbackText*>(); }
};

// The feedback text: read-only, no caret, no selection. Its role is a notification, the one
// whose showing screen readers speak whatever holds the focus.
class TFeedbackAccessible : public QAccessibleObject, public QAccessibleTextInterface {
public:
    explicit TFeedbackAccessible(TFeedbackText* Text) : QAccessibleObject(Text) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(Form());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*Index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*Child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }

    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? Form()->Feedback() : QString();
    }

    QAccessible::State state() const override {
        QAccessible::State State;
        State.invisible = !Form()->isVisible() || Form()->Feedback().isEmpty();
        State.readOnly = true;
        return State;
    }

    QRect rect() const override {
        const QRect Area = Form()->FeedbackRect();
        return {Form()->mapToGlobal(Area.topLeft()), Area.size()};
    }

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return nullptr;
    }

    QString text(int StartOffset, int EndOffset) const override {
        return Form()->Feedback().mid(StartOffset, EndOffset - StartOffset);
    }
    int characterCount() const override { return int(Form()->Feedback().size()); }
    void selection(int /*Index*/, int* StartOffset, int* EndOffset) const override {
        *StartOffset = 0;
        *EndOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*StartOffset*/, int /*EndOffset*/) override {}
    void removeSelection(int /*Index*/) override {}
    void setSelection(int /*Index*/, int /*StartOffset*/, int /*EndOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*Position*/) override {}
    QRect characterRect(int /*Offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*Point*/) const override { return -1; }
    void scrollToSubstring(int /*StartIndex*/, int /*EndIndex*/) override {}
    QString attributes(int /*Offset*/, int* StartOffset, int* EndOffset) const override {
        *StartOffset = 0;
        *EndOffset = characterCount();
        return {};
    }

private:
    TForm1* Form() const { return FormOf(object()); }
};

QAccessibleInterface* FormAccessibleFactory(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String(TForm1::staticMetaObject.className())) {
        return new TFormAccessible(static_cast<TForm1*>(Object));
    }
    if (ClassName == QLatin1String(TFeedbackText::staticMetaObject.className())) {
        return new TFeedbackAccessible(static_cast<TFeedbackText*>(Object));
    }
    return nullptr;
}

} // namespace

TFeedbackText::TFeedbackText(TForm1* Form) : QObject(Form) {}

void TFeedbackText::Announce(const QString& Old, const QString& New) {
    QAccessibleEvent NameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&NameChanged);
    QAccessibleTextUpdateEvent TextChanged(this, 0, Old, New);
    QAccessible::updateAccessibility(&TextChanged);
    // Qt 6.4 has no announcement event, and its name change carries no text that a reader
    // could speak; the notification's showing is spoken.
    QAccessibleEvent Shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&Shown);
}

void InstallFormAccessibility() {
    static const bool Installed = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)Installed;
}

} // namespace keymap
