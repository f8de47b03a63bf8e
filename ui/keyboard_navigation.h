#pragma once
// The main window without a mouse: Ctrl+1, Ctrl+2, … open the pages in the
// navigation bar's order, Esc closes the page area, Ctrl+Q is "退出"; the
// navigation buttons take the focus from the Tab key. Ctrl+S (and Ctrl+Enter
// in a remark) is "保存" of the entry page on view; a key that would leave an
// entry page holding a typed amount or remark asks "放弃未保存的输入？" first.
class TMainForm;

void InstallKeyboardNavigation(TMainForm& form);
