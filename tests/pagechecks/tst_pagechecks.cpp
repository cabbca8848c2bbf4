/*
 * Checks cutTexts() and unreadableComboLists() against small pages built for the purpose. Each
 * test has a data function whose rows pair a way to build or style a control with the expected
 * verdict, and a test function that shows the page, waits until it is exposed, runs the check and
 * compares. The rows for cut texts carry a function and not a widget, so the control is created on
 * the page of the running test. Both tests then hide or disable the control and expect no report
 * at all.
 */
#include "PageChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QHeaderView>
#include <QtTest>

#include <functional>
#include "TestMain.h"

using nuv::test::cutTexts;
using nuv::test::unreadableComboLists;

namespace {

const QString caption = QStringLiteral("Modulation Depth");

// Measures with the widget's own font, so the rows below hold whatever font the platform picks;
// fixed pixel widths would not.
int advance(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}

// Places one control on a page at a fixed geometry, as the forms do.
using Build = std::function<QWidget *(QWidget *page)>;

} // namespace

// Lets a Build travel through a test data column and QFETCH. The macro has to stand outside any
// namespace and ahead of the first use of the type in either.
Q_DECLARE_METATYPE(Build)

class TestPageChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutTextsAreFound_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<bool>("cut");
        // The slack is the room in pixels beyond the text: 0 fits exactly and must pass, -1 must
        // already be reported, which pins the limit to the pixel.
        const auto label = [](int slack) {
            return Build([slack](QWidget *page) {
                auto *l = new QLabel(caption, page);
                l->setGeometry(0, 0, advance(l, caption) + slack, 20);
                return l;
            });
        };
        QTest::newRow("label, exact room") << label(0) << false;
        QTest::newRow("label, a pixel short") << label(-1) << true;
        // The width holds only the first word and 4 pixels more, so the second word has to wrap.
        // The height then decides: 60 pixels have room for both lines, 16 for just one.
        const auto wrapped = [](int height) {
            return Build([height](QWidget *page) {
                auto *l = new QLabel(caption, page);
                l->setWordWrap(true);
                l->setGeometry(0, 0, advance(l, QStringLiteral("Modulation")) + 4, height);
                return l;
            });
        };
        QTest::newRow("wrapped label, two lines of room") << wrapped(60) << false;
        QTest::newRow("wrapped label, one line of room") << wrapped(16) << true;
        const auto rich = [](int slack) {
            return Build([slack](QWidget *page) {
                auto *l = new QLabel(QStringLiteral("<b>") + caption + QStringLiteral("</b>"), page);
                QFont bold = l->font();
                bold.setBold(true);
                // The tags make the text bold, which is usually wider than plain text, so it is
                // measured with bold metrics; advance() would use the label's plain font.
                l->setGeometry(0, 0, QFontMetrics(bold).horizontalAdvance(caption) + slack, 20);
                return l;
            });
        };
        QTest::newRow("rich label, room for its bold text") << rich(2) << false;
        QTest::newRow("rich label, room for plain text only") << rich(-8) << true;
        // The three button classes share this builder through makers that return a QAbstractButton
        // pointer. The & marks a shortcut letter and is not drawn as a character, so a button at
        // its own size hint must not be reported.
        const auto button = [](auto make, bool narrow) {
            return Build([make, narrow](QWidget *page) {
                QAbstractButton *b = make(page);
                b->setText(QStringLiteral("Send &ALL"));
                const QSize hint = b->sizeHint();
                b->setGeometry(0, 0, narrow ? hint.width() / 2 : hint.width(), hint.height());
                return b;
            });
        };
        const auto push = [](QWidget *p) -> QAbstractButton * { return new QPushButton(p); };
        const auto check = [](QWidget *p) -> QAbstractButton * { return new QCheckBox(p); };
        const auto radio = [](QWidget *p) -> QAbstractButton * { return new QRadioButton(p); };
        QTest::newRow("push button at its size hint") << button(push, false) << false;
        QTest::newRow("push button at half of it") << button(push, true) << true;
        QTest::newRow("check box at its size hint") << button(check, false) << false;
        QTest::newRow("check box at half of it") << button(check, true) << true;
        QTest::newRow("radio button at its size hint") << button(radio, false) << false;
        QTest::newRow("radio button at half of it") << button(radio, true) << true;
        // The padding takes 20 pixels on each side, 40 in all. A width of 44 past the text leaves
        // 4 to spare, while 20 leaves the text 20 pixels short although the button is wider than
        // it.
        const auto styledButton = [](int width) {
            return Build([width](QWidget *page) {
                auto *b = new QPushButton(QStringLiteral("Convert"), page);
                b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 20px; }"));
                b->setGeometry(0, 0, advance(b, QStringLiteral("Convert")) + width, 24);
                return b;
            });
        };
        QTest::newRow("styled button, room past its padding") << styledButton(44) << false;
        QTest::newRow("styled button, text under its padding") << styledButton(20) << true;
        const auto group = [](int slack) {
            return Build([slack](QWidget *page) {
                auto *g = new QGroupBox(caption, page);
                g->setGeometry(0, 0, advance(g, caption) + slack, 60);
                return g;
            });
        };
        QTest::newRow("group box wider than its title") << group(40) << false;
        QTest::newRow("group box narrower than its title") << group(-20) << true;
        // The sheet is set before the size hint is read, so the bar is as wide as its tabs ask
        // for. In the narrow row the bar therefore fits, and it is the 40-pixel tab that cuts the
        // caption.
        const auto tabs = [](const QString &sheet) {
            return Build([sheet](QWidget *page) {
                auto *t = new QTabBar(page);
                t->addTab(QStringLiteral("Wave"));
                t->addTab(caption);
                t->setStyleSheet(sheet);
                t->setGeometry(QRect(QPoint(0, 0), t->sizeHint()));
                return t;
            });
        };
        QTest::newRow("tabs at their own width") << tabs(QString()) << false;
        QTest::newRow("tabs of a fixed narrow width")
                << tabs(QStringLiteral("QTabBar::tab { width: 40px; }")) << true;
        const auto header = [](int section) {
            return Build([section](QWidget *page) {
                auto *view = new QTableView(page);
                auto *model = new QStandardItemModel(1, 2, view);
                model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
                view->setModel(model);
                // Lowers the smallest allowed section width to one pixel, so that no larger
                // default of the style stands in the way of the 12-pixel section.
                view->horizontalHeader()->setMinimumSectionSize(1);
                // Only the second section, "Size", is resized; the first keeps its default width.
                view->horizontalHeader()->resizeSection(1, section);
                view->setGeometry(0, 0, 400, 100);
                return view;
            });
        };
        QTest::newRow("header section wide enough") << header(120) << false;
        QTest::newRow("header section of a few pixels") << header(12) << true;
    }
    void cutTextsAreFound()
    {
        QFETCH(Build, build);
        QFETCH(bool, cut);
        // The page is on the stack and is the control's parent, so both are gone at the end of
        // each row.
        QWidget page;
        page.resize(600, 300);
        QWidget *control = build(&page);
        // The name is what the report is expected to start with below, and what the list of
        // exceptions refers to.
        control->setObjectName(QStringLiteral("control"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QStringList found = cutTexts(&page, QStringLiteral("page"));
        // Passes when exactly one side is true: a cut row needs at least one finding, any other
        // row needs none. On failure the findings are printed.
        QVERIFY2(found.isEmpty() != cut, qPrintable(found.join('\n')));
        if (cut) {
            QVERIFY2(found.first().startsWith(QLatin1String("page: control")),
                     qPrintable(found.first()));
            // An unnamed part (a view's header) goes by its named ancestor and its class.
            QVERIFY(cutTexts(&page, QStringLiteral("page"),
                             {QStringLiteral("control"), QStringLiteral("control/QHeaderView")})
                            .isEmpty());
        }
        // A hidden control shows no text, so even a row that was reported before must now give an
        // empty list.
        control->hide();
        QVERIFY(cutTexts(&page, QStringLiteral("page")).isEmpty());
    }

    void comboListsAreReadable_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("readable");
        const QString gradient = QStringLiteral(
                "QComboBox#box { background-color: qradialgradient(spread:pad, cx:0.5, cy:0.5, "
                "radius:2, fx:0.25, fy:0.25, stop:0.18 white, stop:1 rgb(197, 197, 197)); "
                "color: black; }\n#box QAbstractItemView { background-color: white; }\n");
        QTest::newRow("no style sheet") << QString() << true;
        QTest::newRow("gradient field") << gradient << false;
        // Adds nothing but selection colours to the sheet of the row before, so they alone account
        // for the change from unreadable to readable.
        QTest::newRow("gradient field, selection colours")
                << gradient
                        + QStringLiteral("QComboBox { selection-background-color: "
                                         "palette(highlight); selection-color: "
                                         "palette(highlighted-text); }")
                << true;
        // Black behind rgb(20, 20, 20) leaves almost no contrast, so setting both selection
        // colours is not enough when they are nearly the same.
        QTest::newRow("selection in the text's own colour")
                << QStringLiteral("QComboBox { selection-background-color: black; "
                                  "selection-color: rgb(20, 20, 20); }")
                << false;
    }
    void comboListsAreReadable()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, readable);
        QWidget page;
        page.setStyleSheet(sheet);
        auto *box = new QComboBox(&page);
        box->setObjectName(QStringLiteral("box"));
        // The first entry is empty on purpose: the report is expected to quote "Through", the
        // first entry that has any text to read.
        box->addItems({QString(), QStringLiteral("Through"), QStringLiteral("Equalizer")});
        box->setGeometry(10, 10, 120, 22);
        page.resize(200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QStringList found = unreadableComboLists(&page, QStringLiteral("page"));
        // Compares with == where the other test uses !=, because a true value here means that no
        // finding is expected.
        QVERIFY2(found.isEmpty() == readable, qPrintable(found.join('\n')));
        if (!readable)
            QVERIFY2(found.first().contains(QLatin1String("\"Through\"")), qPrintable(found.first()));
        // A disabled box cannot open its list, so the check must stay silent even for the sheets
        // it has just reported.
        box->setEnabled(false);
        QVERIFY(unreadableComboLists(&page, QStringLiteral("page")).isEmpty());
    }
};

BRIMLET_TEST_MAIN(TestPageChecks)
#include "tst_pagechecks.moc"
