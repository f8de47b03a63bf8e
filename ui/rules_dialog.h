#pragma once
// "分类规则": the rules that give imported rows their items, in the order they
// apply. The family's rules are added, edited, moved up and down and
// deleted here; the shipped ones (the program's list) are only switched off
// and on. "试一试" shows which rule a text meets and the item it gives, with
// the import's own matcher.
#include "exchange/rule_matcher.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QueuedHandlers;
class RulesTableModel;

class TRulesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRulesDialog(QWidget* parent = nullptr);
    ~TRulesDialog() override;

private:
    QWidget* MakeEditor();
    QWidget* MakeTryArea();
    QWidget* MakeRowButtons();
    QPushButton* AddButton(const QString& text, const QString& name, QWidget* parent);

    int CurrentRow() const; // -1 when no rule is chosen
    void ShowChosenRule();  // the chosen rule into the editor, the buttons to what it allows
    // The catalogue's items of type, chosen among them; keepMissing adds
    // chosen, marked, when the catalogue lacks it.
    void FillItems(const QString& type, const QString& chosen, bool keepMissing);
    purso::ClassifyRule EditedRule() const;
    // The rules read again, the row of the rule that matches found chosen.
    void Reload(const std::function<bool(const purso::ClassifyRule&)>& chosen);
    void RebuildMatcher();

    void AddRule();
    void SaveRule();
    void DeleteRule();
    void MoveRule(int step);
    void SwitchRule();
    void TryText();

    RulesTableModel* model_ = nullptr;
    QueuedHandlers* handlers_ = nullptr;
    QTableView* table_ = nullptr;
    QComboBox* field_ = nullptr;
    QComboBox* match_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* item_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* switch_ = nullptr;
    QLineEdit* tryText_ = nullptr;
    QComboBox* tryField_ = nullptr;
    QComboBox* tryType_ = nullptr;
    QLabel* tryResult_ = nullptr;
    // The rules in force and, for each, its row in the table.
    std::unique_ptr<RuleMatcher> matcher_;
    QList<int> rowOfRank_;
};
