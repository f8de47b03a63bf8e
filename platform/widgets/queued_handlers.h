#pragma once
// Handlers that show a message box run after the press that started them has
// returned, so that no press (a click, a key, an assistive tool's press
// action) waits on a box. They run one at a time, through the guard: a press
// that comes while one is queued or showing its box is dropped, as the box on
// screen takes every press meant for the window beneath it.
#include "platform/widgets/guard.h"

#include <QObject>

class QueuedHandlers : public QObject {
public:
    explicit QueuedHandlers(QObject* parent) : QObject(parent) {}

    template <class F> void Post(F handler) {
        if (busy_) return;
        busy_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, handler] {
                RunGuarded(handler);
                busy_ = false;
            },
            Qt::QueuedConnection);
    }

private:
    bool busy_ = false;
};
