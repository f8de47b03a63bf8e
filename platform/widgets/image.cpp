/*
 * Makes a label clickable by mouse and by assistive tools: mouseReleaseEvent and doAction both end
 * in the clicked signal, the latter through an accessibility factory that the first TImage
 * installs.
 */
#include "platform/widgets/image.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

class AccessibleImageButton : public QAccessibleWidget {
public:
    explicit AccessibleImageButton(TImage* image) : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // An action call does not pass through Qt's mouse handling, which skips disabled widgets,
        // so the state is tested here.
        if (action == pressAction() && widget()->isEnabled())
            static_cast<TImage*>(widget())->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* ImageButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TImage"))
        return new AccessibleImageButton(static_cast<TImage*>(object));
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

TImage::TImage(QWidget* parent) : QLabel(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&ImageButtonFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the image before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
