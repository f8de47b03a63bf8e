#include "common/core/errors.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace {

struct BoxSeen {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList buttonTexts;
};

// Waits for the real message box to open, notes what it shows, then lets
// answer close it the way a person would.
void WhenBoxOpens(BoxSeen& seen, const std::function<void(QMessageBox*)>& answer) {
    QTimer::singleShot(0, qApp, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return WhenBoxOpens(seen, answer);
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << box->standardButton(button);
            seen.buttonTexts << button->text();
        }
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        answer(box);
    });
}

void PressEscape(QMessageBox* box) {
    QTest::keyClick(box, Qt::Key_Escape);
}
void PressEnter(QMessageBox* box) {
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void fullStop_data();
    void fullStop();
    void scriptedHostRecordsEveryBox();
    void scriptedHostAnswersFromItsQueue();
    void scriptedHostUninstallsItself();
    void showException_data();
    void showException();
    void realOneButtonBoxes_data();
    void realOneButtonBoxes();
    void realConfirmation_data();
    void realConfirmation();
};

void TestDialogs::fullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << u"'abc' is not a valid floating point value"_qs
                                      << u"'abc' is not a valid floating point value."_qs;
    QTest::newRow("ends in an exclamation mark") << u"数据库连接失败!"_qs << u"数据库连接失败!"_qs;
    QTest::newRow("ends in a full stop") << u"Done."_qs << u"Done."_qs;
    QTest::newRow("ends in an apostrophe") << u"'x'"_qs << u"'x'"_qs;
    QTest::newRow("ends in a hyphen") << u"a-"_qs << u"a-"_qs;
    QTest::newRow("ends in a slash") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("ends in a digit") << u"error 42"_qs << u"error 42."_qs;
    QTest::newRow("ends in a Chinese character") << u"文件损坏"_qs << u"文件损坏."_qs;
    QTest::newRow("full-width exclamation sorts after") << u"失败！"_qs << u"失败！."_qs;
    QTest::newRow("ends in a blank") << u"a "_qs << u"a "_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestDialogs::fullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
    ScriptedDialogs dialogs;
    ShowErrorBox(text);
    QCOMPARE(dialogs.Texts(), QStringList{shown});
}

void TestDialogs::scriptedHostRecordsEveryBox() {
    ScriptedDialogs dialogs;
    ShowMessage(u"保存成功"_qs);
    QVERIFY(ConfirmBox(u"确定退出吗?"_qs));
    ConfirmBox(u"另一个"_qs, u"其它"_qs);
    ShowErrorBox(u"坏了"_qs);
    QCOMPARE(dialogs.shown.size(), 4);
    const QList<ScriptedDialogs::Kind> kinds{
        ScriptedDialogs::Kind::Notice, ScriptedDialogs::Kind::Confirm,
        ScriptedDialogs::Kind::Confirm, ScriptedDialogs::Kind::Error};
    const QStringList captions{u"Purso"_qs, u"提示"_qs, u"其它"_qs, u"Purso"_qs};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dialogs.shown[i].kind, kinds[i]);
        QCOMPARE(dialogs.shown[i].caption, captions[i]);
    }
    QCOMPARE(dialogs.Texts(),
             (QStringList{u"保存成功"_qs, u"确定退出吗?"_qs, u"另一个"_qs, u"坏了."_qs}));
}

void TestDialogs::scriptedHostAnswersFromItsQueue() {
    ScriptedDialogs dialogs;
    dialogs.AnswerNext(false);
    dialogs.AnswerNext(true);
    dialogs.AnswerNext(false);
    QCOMPARE(ConfirmBox(u"1"_qs), false);
    QCOMPARE(ConfirmBox(u"2"_qs), true);
    QCOMPARE(ConfirmBox(u"3"_qs), false);
    QCOMPARE(ConfirmBox(u"4"_qs), true); // an empty queue answers OK
}

void TestDialogs::scriptedHostUninstallsItself() {
    {
        ScriptedDialogs first;
        ShowMessage(u"a"_qs);
        QCOMPARE(first.shown.size(), 1);
    }
    // The real boxes are back: this notice opens a QMessageBox.
    BoxSeen seen;
    WhenBoxOpens(seen, PressEnter);
    ShowMessage(u"b"_qs);
    QCOMPARE(seen.text, u"b"_qs);
}

void TestDialogs::showException_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("conversion error") << 0 << u"'x' is not a valid floating point value."_qs;
    QTest::newRow("database error") << 1 << u"数据库错误."_qs;
    QTest::newRow("standard exception") << 2 << u"bad thing happened."_qs;
}

void TestDialogs::showException() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    const EConvertError conversion(u"'x' is not a valid floating point value"_qs);
    const EDatabaseError database(u"数据库错误"_qs);
    const std::runtime_error standard("bad thing happened");
    const std::exception* errors[] = {&conversion, &database, &standard};
    Application->ShowException(*errors[kind]);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs.shown[0].text, shown);
    QCOMPARE(dialogs.shown[0].caption, u"Purso"_qs);
}

void TestDialogs::realOneButtonBoxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("notice") << false << u"请输入收入金额!"_qs << u"请输入收入金额!"_qs
                            << QMessageBox::NoIcon;
    QTest::newRow("error box") << true << u"'abc' is not a valid integer value"_qs
                               << u"'abc' is not a valid integer value."_qs
                               << QMessageBox::Critical;
}

void TestDialogs::realOneButtonBoxes() {
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QMessageBox::Icon, icon);
    BoxSeen seen;
    WhenBoxOpens(seen, error ? PressEscape : PressEnter);
    error ? ShowErrorBox(text) : ShowMessage(text);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.caption, u"Purso"_qs);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestDialogs::realConfirmation_data() {
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Enter presses the default OK") << true << true;
    QTest::newRow("Escape cancels") << false << false;
}

void TestDialogs::realConfirmation() {
    QFETCH(bool, pressOk);
    QFETCH(bool, confirmed);
    BoxSeen seen;
    WhenBoxOpens(seen, pressOk ? PressEnter : PressEscape);
    QCOMPARE(ConfirmBox(u"确定要退出吗?"_qs), confirmed);
    QCOMPARE(seen.caption, u"提示"_qs);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons.size(), 2);
    QVERIFY(seen.buttons.contains(QMessageBox::Ok));
    QVERIFY(seen.buttons.contains(QMessageBox::Cancel));
    QCOMPARE(seen.defaultButton, QMessageBox::Ok);
    seen.buttonTexts.sort();
    QCOMPARE(seen.buttonTexts, (QStringList{u"取消"_qs, u"确定"_qs}));
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
