// The bare tone builder form on a page, to look at under a display server.
// --tab N shows page N (0 wave, 1 tone, 2 DSP, 3 LFO); --disable NAME disables a group,
// to see its grey title.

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
    parser.process(app);

    QWidget page;
    Ui_ToneEditorWidgetForPublish ui;
    ui.setupUi(&page);
    ui.tabWidget->setCurrentIndex(parser.value(tab).toInt());
    for (const QString &name : parser.values(disable))
        if (QWidget *w = page.findChild<QWidget *>(name))
            w->setEnabled(false);
    page.resize(1500, 1150);
    page.show();
    return app.exec();
}
