#pragma once
#include <QLabel>

// A picture that reports clicks, as the close image beside the page area does.
// Assistive tools see it as a button whose press action is a click.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    void Click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
