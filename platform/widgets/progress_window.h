#pragma once
// Long work on the GUI thread, watched: a modal progress window over the
// parent (its text, the percentage, "取消") in which the events go on running,
// so that the window repaints. Short work shows none.
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class ProgressWindow {
public:
    // Work of more rows than this is shown.
    static constexpr int kShownAbove = 10'000;

    ProgressWindow(const QString& text, int rows, QWidget* parent);
    ~ProgressWindow();
    // done out of total; false once "取消" has been pressed.
    bool Update(int done, int total);

private:
    std::unique_ptr<QProgressDialog> dialog_;
    int percent_ = -1;
};
