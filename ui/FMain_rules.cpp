// The data page's "分类规则…": the rules the import gives its rows' items by.
#include "ui/FMain.h"
#include "ui/rules_dialog.h"

void TMainForm::RulesButtonClick() {
    TRulesDialog dialog(this);
    dialog.exec();
}
