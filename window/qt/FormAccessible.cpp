#include "FormAccessible.h"

#include "NativeFrame.h"
#include "actions/FormDescription.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace keymap {
namespace {

TFeedbackText* FeedbackTextOf(const QObject* Form) {
    return Form->findChild<TFeedbackText*>(QString(), Qt::FindDirectChildrenOnly);
}

// The form as a window with one more child than its widgets: the feedback text. A plain
// top-level widget would be a "filler" to AT-SPI, and its painted text would not exist there.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(QWidget* Form) : QAccessibleWidget(Form, QAccessible::Window) {}

    // In the screen's pixels, as the window lies on the screen. Qt 6.4 gives every accessible's
    // place in its own logical pixels, which at a scale factor differ, and its AT-SPI bridge
    // passes them on as they are.
    QRect rect() const override {
        const QWindow* Window = widget()->windowHandle();
        const QRect Logical = QAccessibleWidget::rect();
        return Window != nullptr ? ScreenPixels(*Window, Logical) : Logical;
    }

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
    TFeedbackText* Text() const { return FeedbackTextOf(widget()); }
};

// The feedback text: read-only, no caret, no selection. Its role is a notification, the one
// whose showing screen readers speak whatever holds the focus.
class TFeedbackAccessible : public QAccessibleObject, public QAccessibleTextInterface {
public:
    explicit TFeedbackAccessible(TFeedbackText* Text) : QAccessibleObject(Text) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*Index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*Child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }

    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? Text().Text() : QString();
    }

    QAccessible::State state() const override {
        QAccessible::State State;
        State.invisible = !Text().Shown();
        State.readOnly = true;
        return State;
    }

    QRect rect() const override { return Text().ScreenRect(); }

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return nullptr;
    }

    QString text(int StartOffset, int EndOffset) const override {
        return Text().Text().mid(StartOffset, EndOffset - StartOffset);
    }
    int characterCount() const override { return int(Text().Text().size()); }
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
    const TFeedbackText& Text() const { return *static_cast<const TFeedbackText*>(object()); }
};

// The widget that holds a feedback text is the form; its class is the form's own business.
QAccessibleInterface* FormAccessibleFactory(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String(TFeedbackText::staticMetaObject.className())) {
        return new TFeedbackAccessible(static_cast<TFeedbackText*>(Object));
    }
    if (Object != nullptr && Object->isWidgetType() && FeedbackTextOf(Object) != nullptr) {
        return new TFormAccessible(static_cast<QWidget*>(Object));
    }
    return nullptr;
}

void InstallFormAccessibility() {
    static const bool Installed = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)Installed;
}

} // namespace

TFeedbackText::TFeedbackText(QWidget* Form) : QObject(Form), FForm(Form) {
    InstallFormAccessibility();
}

void TFeedbackText::SetText(const QString& Text) {
    const QString Old = std::exchange(FText, Text);
    QAccessibleEvent NameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&NameChanged);
    QAccessibleTextUpdateEvent TextChanged(this, 0, Old, FText);
    QAccessible::updateAccessibility(&TextChanged);
    // Qt 6.4 has no announcement event, and its name change carries no text that a reader
    // could speak; the notification's showing is spoken.
    QAccessibleEvent Shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&Shown);
}

int TFeedbackText::PixelHeight() const {
    return PixelsOfPoints(FeedbackDescription.Points, FForm->logicalDpiY());
}

QFont TFeedbackText::Font() const {
    QFont Font = FForm->font();
    Font.setPixelSize(PixelHeight());
    // Plain pixels in the two colours, as the system draws its bitmap fonts.
    Font.setStyleStrategy(QFont::NoAntialias);
    return Font;
}

int TFeedbackText::Flags() const {
    return Qt::AlignLeft | Qt::AlignTop | (FWrapWidth > 0 ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// Where the text may be drawn, in the form's client pixels.
QRect TFeedbackText::Area() const {
    return {QPoint(FeedbackDescription.Left, FeedbackDescription.Top),
            FWrapWidth > 0 ? QSize(FWrapWidth, FForm->height()) : FForm->size()};
}

QRect TFeedbackText::ScreenRect() const {
    QRect Logical(FForm->mapToGlobal(QPoint(0, 0)), QSize(0, 0));
    // No text: nothing, at the form's corner.
    if (!FText.isEmpty()) {
        const QFontMetrics Metrics(Font());
        const QSize Drawn = FWrapWidth > 0
                                ? Metrics.boundingRect(Area(), Flags(), FText).size()
                                : QSize(Metrics.horizontalAdvance(FText), Metrics.height());
        // One pixel more each way for the shadow.
        Logical = {FForm->mapToGlobal(Area().topLeft()), Drawn + QSize(1, 1)};
    }
    const QWindow* Window = FForm->window()->windowHandle();
    return Window != nullptr ? ScreenPixels(*Window, Logical) : Logical;
}

bool TFeedbackText::Shown() const {
    return FForm->isVisible() && !FText.isEmpty();
}

void TFeedbackText::Paint(QPainter& Canvas) const {
    if (FText.isEmpty()) {
        return;
    }
    Canvas.setFont(Font());
    Canvas.setPen(Qt::black);
    Canvas.drawText(Area().translated(1, 1), Flags(), FText);
    Canvas.setPen(QColor(0, 0, 255));
    Canvas.drawText(Area(), Flags(), FText);
}

} // namespace keymap
