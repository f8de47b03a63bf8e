#pragma once
#include <QString>
#include <exception>

// The application object's part that the program relies on: its title (the
// caption of notices and error boxes) and the showing of an error.
class TApplication {
public:
    QString Title = QStringLiteral("Purso");
    void ShowException(const std::exception& error);
};

extern TApplication* Application;
