#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "StartedWindow.h"
#include "ModalAnswerer.h"
#include "ScalableIcon.h"
#include "Styles.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPainter>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using nuv::lodge::gui::MainWindow;
using nuv::lodge::gui::MessageDialog;

namespace {

// The screen's scale: QT_SCALE_FACTOR, as the test's registration sets it.
qreal scale()
{
    return qApp->devicePixelRatio();
}

QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The vector source drawn for pixels, as large as it fits; null without one.
QImage vectorDrawn(const QString &source, const QSize &pixels)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The bitmap fitted to size, as a 1x screen shows it.
QPixmap bitmapShown(const QString &path, const QSize &size)
{
    const QPixmap bitmap(path);
    const QSize shown = bitmap.size().boundedTo(bitmap.size().scaled(size, Qt::KeepAspectRatio));
    return bitmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How two pictures of one size differ: the largest difference of a channel, and the
// pixels with a channel off by more than 24.
struct Difference
{
    int largest = 0;
    int pixels = 0;
};

Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    if (a.size() != b.size())
        return {255, a.width() * a.height()};
    const QImage x = premultiplied(a);
    const QImage y = premultiplied(b);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int off = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                      std::abs(qGreen(p[column]) - qGreen(q[column])),
                                      std::abs(qBlue(p[column]) - qBlue(q[column])),
                                      std::abs(qAlpha(p[column]) - qAlpha(q[column]))});
            d.largest = std::max(d.largest, off);
            d.pixels += off > 24 ? 1 : 0;
        }
    }
    return d;
}

// The button as the window draws it with icon in place of its own.
QImage drawnWith(QAbstractButton *button, const QIcon &icon)
{
    const QIcon own = button->icon();
    button->setIcon(icon);
    const QImage drawn = button->grab().toImage();
    button->setIcon(own);
    return drawn;
}

// An icon of the one picture given for the screen's pixels.
QIcon forScreen(const QImage &picture)
{
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(scale());
    return QIcon(pixmap);
}

} // namespace

// The icons of the main window and of the message boxes on a screen of the scale given:
// on a 1x screen the bitmaps they have always been; on a 1.5x or 2x screen drawn from
// their vector sources for the screen's pixels, not the 1x bitmaps scaled up. Run at 1x,
// 1.5x and 2x.
class TestScaledIcons : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // As the application starts.
        nuv::lodge::gui::applyScalableIcons();
        nuv::lodge::gui::applyApplicationFont();
        nuv::test::virtualMidiService();
        MessageDialog::initialize();
        m_window = nuv::test::startedWindow();
        QVERIFY(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase() { m_window.reset(); }

    void windowIcons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picture");
        QTest::newRow("mode: wave convert") << "toolButtonParameterEdit" << "mode_parameteredit";
        QTest::newRow("mode: preference") << "toolButtonPreference" << "tab_preference";
        // The tone builder's, at the push buttons' smaller icon size; New and Save are
        // disabled when the window opens, and drawn so.
        QTest::newRow("new tone") << "createNewToneButton" << "new";
        QTest::newRow("open tone") << "loadToneFileButton" << "package_open";
        QTest::newRow("save tone") << "outputEditedToneFileButton" << "save";
        // Its room half as wide as high.
        QTest::newRow("preference: device reload") << "midiDeviceReload" << "reload";
    }

    void windowIcons()
    {
        QFETCH(QString, button);
        QFETCH(QString, picture);
        auto *shown = m_window->findChild<QAbstractButton *>(button);
        QVERIFY(shown);
        const QString name = QStringLiteral(":/images/") + picture;
        const QImage drawn = shown->grab().toImage();
        QCOMPARE(drawn.devicePixelRatio(), scale());
        if (scale() == 1) {
            // As the window drew it before it had vector sources.
            QCOMPARE(drawn, drawnWith(shown, QIcon(name + QStringLiteral(".png"))));
            return;
        }
        const QSize pixels = shown->iconSize() * scale();
        const QImage vector = vectorDrawn(name + QStringLiteral(".svg"), pixels);
        QVERIFY(!vector.isNull());
        const Difference fromVector = difference(drawn, drawnWith(shown, forScreen(vector)));
        QVERIFY2(fromVector.largest <= 2, qPrintable(QString::number(fromVector.largest)));
        // Not the 1x picture scaled up, as the screen showed it before.
        const Difference scaledUp = difference(
                drawn, drawnWith(shown, QIcon(bitmapShown(name + QStringLiteral(".png"),
                                                          shown->iconSize()))));
        QVERIFY2(scaledUp.pixels >= vector.width() * vector.height() / 16,
                 qPrintable(QString::number(scaledUp.pixels)));
    }

    void messageBoxIcons_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("source");
        QTest::newRow("warning: an error") << int(QMessageBox::Warning)
                                           << int(QStyle::SP_MessageBoxWarning)
                                           << "messagebox_warning";
        QTest::newRow("question: a confirmation")
                << int(QMessageBox::Question) << int(QStyle::SP_MessageBoxQuestion)
                << "messagebox_question";
        QTest::newRow("information") << int(QMessageBox::Information)
                                     << int(QStyle::SP_MessageBoxInformation)
                                     << "messagebox_information";
        QTest::newRow("critical") << int(QMessageBox::Critical)
                                  << int(QStyle::SP_MessageBoxCritical) << "messagebox_critical";
    }

    void messageBoxIcons()
    {
        QFETCH(int, icon);
        QFETCH(int, standard);
        QFETCH(QString, source);
        QPixmap shown;
        if (icon == QMessageBox::Warning || icon == QMessageBox::Question) {
            MessageDialog::setEnabled(true);
            ModalAnswerer answerer(QMessageBox::No);
            if (icon == QMessageBox::Warning)
                MessageDialog::showErrorStatic(MessageDialog::Type::MemoryFull);
            else
                MessageDialog::confirmCurrentDataReset(&answerer, [](bool) {});
            // Shown, not waited in.
            QVERIFY(answerer.answerShown());
            QCOMPARE(answerer.icons.size(), 1);
            shown = answerer.icons.first();
        } else {
            // As the tone builder and the wave layout make theirs.
            QMessageBox box(QMessageBox::Icon(icon), QString(), QStringLiteral("Text"),
                            QMessageBox::Ok, m_window.get());
            shown = box.iconPixmap();
        }
        QCOMPARE(shown.devicePixelRatio(), scale());
        // The style's own icon, one bitmap for a 1x screen; a box shows it at its size.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("fusion")));
        const QIcon own = style->standardIcon(QStyle::StandardPixmap(standard));
        QCOMPARE(own.availableSizes().size(), 1);
        const QSize size = own.availableSizes().first();
        const QPixmap bitmap = own.pixmap(size);
        QCOMPARE(bitmap.size(), size);
        if (scale() == 1) {
            QCOMPARE(premultiplied(shown.toImage()), premultiplied(bitmap.toImage()));
            return;
        }
        const QSize pixels = size * scale();
        const QImage vector = vectorDrawn(QStringLiteral(":/images/%1.svg").arg(source), pixels);
        QVERIFY(!vector.isNull());
        const Difference fromVector = difference(shown.toImage(), vector);
        QVERIFY2(fromVector.largest <= 2, qPrintable(QString::number(fromVector.largest)));
        const Difference scaledUp = difference(
                shown.toImage(),
                bitmap.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(scaledUp.pixels >= pixels.width() * pixels.height() / 16,
                 qPrintable(QString::number(scaledUp.pixels)));
    }
};

BRIMLET_TEST_MAIN(TestScaledIcons)
#include "tst_scaledicons.moc"
