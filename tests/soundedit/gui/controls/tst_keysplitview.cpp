#include "KeySplitView.h"

#include <QImage>
#include <QTest>
#include "TestMain.h"

using nuv::velk::gui::KeySplitView;

namespace {

// A tint of alpha 128 over what was there.
QColor blend(const QColor &under, const QColor &tint)
{
    const double a = 128.0 / 255.0;
    auto mix = [a](int u, int t) { return int(u * (1 - a) + t * a + 0.5); };
    return QColor(mix(under.red(), tint.red()), mix(under.green(), tint.green()),
                  mix(under.blue(), tint.blue()));
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3
            && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TstKeySplitView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hues();
    void keyClasses_data();
    void keyClasses();
    void geometryAt750By100();
    void tints_data();
    void tints();
};

void TstKeySplitView::hues()
{
    const int expected[16] = {0, 120, 240, 22, 142, 262, 45, 165, 285, 67, 187, 307, 90, 210, 330, 112};
    const QList<QColor> colors = KeySplitView::splitColors();
    QCOMPARE(colors.size(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(colors[i].hsvHue(), expected[i]);
        QCOMPARE(colors[i].hsvSaturation(), 255);
        QCOMPARE(colors[i].value(), 255);
        QCOMPARE(colors[i].alpha(), 255);
    }
}

void TstKeySplitView::keyClasses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("whiteInOctave");
    QTest::addColumn<int>("blackInOctave");
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("whiteNumber");
    QTest::addColumn<int>("blackNumber");
    QTest::newRow("C -1") << 0 << 0 << -1 << true << 0 << -1;
    QTest::newRow("C# -1") << 1 << -1 << 0 << false << -1 << 0;
    QTest::newRow("F -1") << 5 << 3 << -1 << true << 3 << -1;
    QTest::newRow("A# -1") << 10 << -1 << 4 << false << -1 << 4;
    QTest::newRow("B -1") << 11 << 6 << -1 << true << 6 << -1;
    QTest::newRow("F# 9") << 126 << -1 << 2 << false << -1 << 52;
    QTest::newRow("G 9") << 127 << 4 << -1 << true << 74 << -1;
    QTest::newRow("-1 counts as black") << -1 << -1 << -1 << false << -1 << -1;
    QTest::newRow("-12 counts as black") << -12 << -1 << -1 << false << -1 << -1;
}

void TstKeySplitView::keyClasses()
{
    QFETCH(int, key);
    QFETCH(int, whiteInOctave);
    QFETCH(int, blackInOctave);
    QFETCH(bool, white);
    QFETCH(int, whiteNumber);
    QFETCH(int, blackNumber);
    QCOMPARE(KeySplitView::whiteKeyNumberInOctave(key), whiteInOctave);
    QCOMPARE(KeySplitView::blackKeyNumberInOctave(key), blackInOctave);
    QCOMPARE(KeySplitView::isWhiteKey(key), white);
    QCOMPARE(KeySplitView::isBlackKey(key), !white);
    QCOMPARE(KeySplitView::whiteKeyNumber(key), whiteNumber);
    QCOMPARE(KeySplitView::blackKeyNumber(key), blackNumber);
}

void TstKeySplitView::geometryAt750By100()
{
    KeySplitView view(nullptr);
    view.resize(750, 100);
    QCOMPARE(view.whiteKeyWidth(), 10.0);
    QCOMPARE(view.blackKeyWidth(), 7.0);
    QCOMPARE(view.getKeyRectangle(0), QRect(0, 0, 10, 100));
    QCOMPARE(view.getKeyRectangle(1), QRect(6, 0, 7, 60));
    QCOMPARE(view.getKeyRectangle(127), QRect(740, 0, 10, 100));

    // Untinted: C# is outlined, not filled; its outline is 61 rows high, its rectangle 60.
    const QImage image = view.grab().toImage();
    const QColor black(Qt::black), white(Qt::white);
    QCOMPARE(image.pixelColor(6, 30), black);
    QCOMPARE(image.pixelColor(5, 30), white);
    QCOMPARE(image.pixelColor(8, 30), white);
    QCOMPARE(image.pixelColor(13, 30), black);
    QCOMPARE(image.pixelColor(14, 30), white);
    QCOMPARE(image.pixelColor(8, 61), black);
    QCOMPARE(image.pixelColor(8, 62), white);
    // The boundary between C and D, and the frame on the outermost pixels.
    QCOMPARE(image.pixelColor(10, 80), black);
    QCOMPARE(image.pixelColor(5, 80), white);
    QCOMPARE(image.pixelColor(0, 80), black);
    QCOMPARE(image.pixelColor(749, 80), black);
    QCOMPARE(image.pixelColor(5, 99), black);
}

void TstKeySplitView::tints_data()
{
    QTest::addColumn<QList<int>>("highKeys");
    // Key, then the colours tinting it in drawing order (none: untinted).
    QTest::addColumn<QList<QList<int>>>("expected");
    QTest::newRow("one split over everything")
            << QList<int> {127}
            << QList<QList<int>> {{0, 0}, {1, 0}, {60, 0}, {126, 0}, {127, 0}};
    // Split 1 starts on C#: the black key is tinted once, in the later colour, and the C
    // below it keeps its own colour around it.
    QTest::newRow("split starting on a black key")
            << QList<int> {60, 127}
            << QList<QList<int>> {{60, 0}, {61, 1}, {62, 1}, {59, 0}};
    // The middle split is empty; the third starts at 51, so 51 to 60 are tinted twice.
    QTest::newRow("entry below its predecessor")
            << QList<int> {60, 50, 70}
            << QList<QList<int>> {{40, 0}, {50, 0}, {51, 0, 2}, {55, 0, 2}, {60, 0, 2}, {65, 2},
                                  {70, 2}, {72}, {127}};
    // The black key ending split 0 is not tinted again by the white key starting split 1.
    QTest::newRow("split ending on a black key")
            << QList<int> {61, 127} << QList<QList<int>> {{61, 0}, {60, 0}, {62, 1}};
    // Without the stop, the last entry would tint 51 to 60 once more.
    QTest::newRow("drawing stops after the split reaching 127")
            << QList<int> {127, 50, 60} << QList<QList<int>> {{55, 0}, {127, 0}};
}

void TstKeySplitView::tints()
{
    QFETCH(QList<int>, highKeys);
    QFETCH(QList<QList<int>>, expected);
    KeySplitView view(nullptr);
    view.resize(750, 100);
    view.splitHighKeys = highKeys;
    const QImage image = view.grab().toImage();
    const QList<QColor> colors = KeySplitView::splitColors();
    for (const QList<int> &row : expected) {
        const int key = row.first();
        const QRect r = view.getKeyRectangle(key);
        // Inside the key, clear of outlines and of black keys over a white one; a black
        // key on both sides of the white-key boundary under it.
        const QList<QPoint> points = KeySplitView::isWhiteKey(key)
                ? QList<QPoint> {QPoint(r.center().x(), 80)}
                : QList<QPoint> {QPoint(r.left() + 2, 30), QPoint(r.left() + 5, 30)};
        QColor want(Qt::white);
        for (int i = 1; i < row.size(); ++i)
            want = blend(want, colors[row[i]]);
        for (const QPoint &at : points) {
            const QColor got = image.pixelColor(at);
            QVERIFY2(near(got, want), qPrintable(QString("key %1 at x %2: got %3, want %4")
                                                         .arg(key)
                                                         .arg(at.x())
                                                         .arg(got.name(), want.name())));
        }
    }
}

BRIMLET_TEST_MAIN(TstKeySplitView)
#include "tst_keysplitview.moc"
