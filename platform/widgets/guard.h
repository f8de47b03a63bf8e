#pragma once
// No exception ever crosses Qt's event loop: every handler runs through this
// guard, which shows the error in the default error box and returns.
#include "platform/widgets/application.h"

#include <QObject>
#include <utility>

template <class F> void RunGuarded(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(std::runtime_error("Unknown error"));
    }
}

// Connects a signal to a handler through the guard.
template <class Sender, class Signal, class F>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, F handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&...) { RunGuarded(handler); });
}
