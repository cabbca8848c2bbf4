// The bare tone builder form on a page, to look at under a display server.
// --tab N shows page N (0 wave, 1 tone, 2 DSP, 3 LFO); --disable NAME disables a group,
// to see its grey title; --envelopes gives the tone page's adjusters the corners the
// window gives them.

#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QCommandLineParser>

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
    page.resize(1500, 1150);
    page.show();
    return app.exec();
}
