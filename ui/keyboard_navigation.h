#pragma once
// The main window without a mouse: Ctrl+1, Ctrl+2, … open the pages in the
// navigation bar's order, Esc closes the page area, Ctrl+Q is "退出"; the
// navigation buttons take the focus from the Tab key.
class TMainForm;

void InstallKeyboardNavigation(TMainForm& form);
