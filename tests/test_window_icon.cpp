// The window's icon and the menu's are one: the picture the window shows is
// the packaged SVG as the build renders it for the hicolor theme.
#include <QCoreApplication>
#include <QImage>
#include <QtTest>

class TestWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void windowIconIsThePackagedIcon();
};

void TestWindowIcon::windowIconIsThePackagedIcon() {
    // The window's pictures sit in the ui library, which only the window pulls in.
    Q_INIT_RESOURCE(artwork);
    const QImage window =
        QImage(QStringLiteral(":/artwork/purso.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage packaged =
        QImage(QCoreApplication::applicationDirPath() +
               QStringLiteral("/../packaging/icons/256x256/io.github.purso.Purso.png"))
            .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!packaged.isNull());
    QCOMPARE(window.size(), packaged.size());
    // Renderers may round a channel differently; a different picture differs by far more.
    int worst = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const QRgb a = window.pixel(x, y);
            const QRgb b = packaged.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestWindowIcon)
#include "test_window_icon.moc"
