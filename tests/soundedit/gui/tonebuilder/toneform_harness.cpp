// The bare tone builder form on a page, to look at under a display server.
// --tab N shows page N (0 wave, 1 tone, 2 DSP, 3 LFO); --disable NAME disables a group,
// to see its grey title; --envelopes gives the tone page's adjusters the corners the
// window gives them; --drum and --hex show only that tone type's groups on the wave page,
// as the window will, their adjusters with their corners; --scroll Y scrolls the page.

#include "ToneFormCorners.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScrollBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tab("tab", "Page to show.", "N", "0");
    const QCommandLineOption disable("disable", "Object to disable.", "NAME");
    parser.addOption(tab);
    parser.addOption(disable);
    const QCommandLineOption envelopes("envelopes", "Add the melody envelopes' corners.");
    parser.addOption(envelopes);
    const QCommandLineOption drum("drum", "Show the drum tone's groups only.");
    const QCommandLineOption hex("hex", "Show the hex-layer tone's groups only.");
    const QCommandLineOption scroll("scroll", "Scroll the page down by Y pixels.", "Y", "0");
    parser.addOption(drum);
    parser.addOption(hex);
    parser.addOption(scroll);
    parser.process(app);

    QWidget page;
    Ui_ToneEditorWidgetForPublish ui;
    ui.setupUi(&page);
    ui.tabWidget->setCurrentIndex(parser.value(tab).toInt());
    for (const QString &name : parser.values(disable))
        if (QWidget *w = page.findChild<QWidget *>(name))
            w->setEnabled(false);
    if (parser.isSet(envelopes)) {
        using Corner = GraphicalEnvelopeCorner::EnvelopeCorner;
        const Corner first {0, 0, 0, 0, -64, 63, 0, 0, false};
        const Corner free {-64, 63, 0, 0, -64, 63, 0, 0, false};
        const QList<QPair<GraphicalEnvelopeAdjuster *, QList<Corner>>> all {
            {ui.melodyPitchGraphicalEnvelopeAdjuster,
             {first, {-64, 63, 0, 0, 0, 0, 0, 0, false}, {-64, 0, 0, 0, 0, 0, 0, 0, true}, free}},
            {ui.melodyFilterGraphicalEnvelopeAdjuster, {first, free, free, free}},
            {ui.melodyAmpGraphicalEnvelopeAdjuster,
             {first, free, free, {-64, 63, 0, 0, -64, -64, -64, -64, false}}}};
        for (const auto &envelope : all)
            for (Corner c : envelope.second)
                envelope.first->addCorner(c);
        ui.melodyFilterGraphicalEnvelopeAdjuster->setTime(1, 30);
        ui.melodyFilterGraphicalEnvelopeAdjuster->setLevel(1, 50);
        ui.melodyFilterGraphicalEnvelopeAdjuster->setLevel(2, 20);
    }
    if (parser.isSet(drum) || parser.isSet(hex)) {
        const bool isDrum = parser.isSet(drum);
        for (QWidget *w : std::initializer_list<QWidget *> {ui.melodyWaveGroup, ui.formatGroup})
            w->hide();
        for (QWidget *w : std::initializer_list<QWidget *> {ui.instGroupBox, ui.instGeneralGroupBox})
            w->setVisible(isDrum);
        for (QWidget *w : std::initializer_list<QWidget *> {ui.layerSelectWidget, ui.layerGroupBox,
                                                          ui.layerGeneralGroupBox})
            w->setVisible(!isDrum);
        const auto envelopes = isDrum ? ToneFormCorners::drum(ui) : ToneFormCorners::layer(ui);
        ToneFormCorners::add(envelopes);
        // Some shape, as a loaded tone would give them.
        for (const auto &envelope : envelopes)
            for (int i = 1; i < envelope.second.size(); ++i)
                if (!envelope.second.at(i).fixed) {
                    envelope.first->setTime(i, 20 + 10 * i);
                    envelope.first->setLevel(i, envelope.second.at(i).maxLevel / (i + 1));
                }
        // The bare column spreads its rows over its 4071 pixels, and the page scrolls over
        // only 2460 of them; hold the rows at the top and let the page reach the last one,
        // as the window's set-up will.
        ui.widget_3->resize(ui.widget_3->width(), ui.formLayout->minimumSize().height());
        ui.widget->setMinimumHeight(qMax(ui.widget->minimumHeight(), ui.widget_3->geometry().bottom() + 10));
    }
    page.resize(1500, 1150);
    page.show();
    const int down = parser.value(scroll).toInt();
    if (down > 0) {
        auto *area = QList<QAbstractScrollArea *> {ui.scrollArea, ui.scrollArea_2, ui.scrollArea_3,
                                                   ui.scrollArea_4}.value(ui.tabWidget->currentIndex());
        if (area)
            QMetaObject::invokeMethod(area, [area, down] { area->verticalScrollBar()->setValue(down); },
                                      Qt::QueuedConnection);
    }
    return app.exec();
}
