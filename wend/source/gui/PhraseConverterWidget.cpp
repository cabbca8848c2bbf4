/*
 * Shows the MIDI files and the phrase files side by side and turns MIDI files dropped on the
 * phrase list into queued conversions. A drop is split into files to copy and files to convert;
 * the conversions share one set of parameters read from Settings, and each finished one reloads
 * the phrase list. A reload of one list emits reloaded(), which makes the other list itself again
 * through reloadAlone(). The page widget makes these connections and passes errors on.
 */
#include "PhraseConverterWidget.h"

#include "AvailableFileName.h"
#include "DataCategory.h"
#include "IconProvider.h"
#include "KeyboardCommunicator.h"
#include "MimeData.h"
#include "PhraseConverterParameter.h"
#include "Settings.h"
#include "Styles.h"
#include "ui_PhraseConverterWidget.h"

#include <QFileInfo>

namespace nuv::lodge::gui {

MidiFileTreeView::MidiFileTreeView(QWidget *parent)
    : PcTreeView(parent)
{ }

// The indexes are ignored: the same icon is dragged for one file or many.
QPixmap MidiFileTreeView::getDragPixmap(QList<QModelIndex>)
{
    const QPixmap icon = etc::IconProvider::midiFileIcon().pixmap(QSize(24, 24), QIcon::Normal,
                                                                  QIcon::Off);
    return etc::AlphaPixmapCreator::execute(icon, 1, 0.5);
}

void MidiFileTreeView::reload()
{
    list([this] { Q_EMIT reloaded(); });
}

// Passes no callback, so reloaded() is not emitted. If the other list answered with reload()
// instead, the two would go on reloading each other without end.
void MidiFileTreeView::reloadAlone()
{
    list({});
}

void MidiFileTreeView::list(std::function<void()> filled)
{
    QHash<QString, QIcon> icons;
    icons.insert(QString(), etc::IconProvider::midiFileIcon());
    // QDir's name filters ignore case unless told otherwise, so A.MID is listed.
    listFolder({QStringLiteral("*.mid")}, icons, {}, std::move(filled));
}

PhraseFileTreeView::PhraseFileTreeView(QWidget *parent)
    : PcTreeView(parent)
{ }

void PhraseFileTreeView::reload()
{
    list([this] { Q_EMIT reloaded(); });
}

void PhraseFileTreeView::reloadAlone()
{
    list({});
}

void PhraseFileTreeView::list(std::function<void()> filled)
{
    listCategory(data::phraseDataCategory(), std::move(filled));
}

// Copies the settings written by the setting panel. The stored numbers are that panel's combo box
// rows, so the casts hold only while its rows follow the enumerators' order.
void PhraseFileTreeView::loadPhraseConverterParameterFromSetting(
        etc::PhraseConverterParameter *parameter)
{
    const etc::Settings *settings = etc::Settings::get();
    parameter->channel = settings->m_phraseChannel;
    parameter->start = etc::PhraseConverterParameter::Start(settings->m_phraseConvertFrom);
    parameter->fromMeasure = settings->m_phraseFromMeasure;
    parameter->end = etc::PhraseConverterParameter::End(settings->m_phraseConvertTo);
    parameter->toMeasure = settings->m_phraseToMeasure;
    parameter->blockingEvents = settings->m_phraseBlockingEvents;
}

// Takes paths from the application's own drag data or from an outside drag. The row dropped on
// does not matter; files go to the data folder.
void PhraseFileTreeView::dropEventProc(QModelIndex, const QMimeData *mimeData)
{
    QStringList paths;
    if (const auto *own = qobject_cast<const data::MimeData *>(mimeData))
        paths = own->filePaths;
    else
        paths = getFilePathListFromExternalMimeData(mimeData, QStringList());

    QStringList midiPaths;
    QStringList copyPaths;
    for (const QString &path : qAsConst(paths)) {
        // suffix() is the part after the last dot, and upper case makes the test ignore case:
        // a.mid and b.v2.MID are both converted, b.mid.txt is copied.
        if (QFileInfo(path).suffix().toUpper() == QLatin1String("MID"))
            midiPaths.append(path);
        else
            copyPaths.append(path);
    }

    // Said once for the whole drop.
    if (paths.isEmpty())
        return;
    // One reading for the whole drop: later changes of the panel reach later drops only.
    etc::PhraseConverterParameter parameter;
    loadPhraseConverterParameterFromSetting(&parameter);
    // The callback may run after this event is over, so it captures the sorted paths and the
    // parameters by value and nothing from mimeData.
    whenDataFolderThere([this, midiPaths, copyPaths, parameter] {
        if (!copyPaths.isEmpty())
            copyAcceptedFiles(copyPaths);
        if (midiPaths.isEmpty())
            return;

        comm::KeyboardCommunicator *communicator = comm::KeyboardCommunicator::instance();
        const comm::TransferAsker asker
                = transferAsker([this](const QVariant &v) { onStartPhraseConvert(v); },
                                [this](const QVariant &v) { onFinishPhraseConvert(v); });

        const QDir folder = dataDirecotry();
        const QString extension = data::phraseDataCategory()->extension();
        QList<std::pair<QString, QString>> files;
        // baseName() stops at the first dot, so song.v2.mid is offered to fitToNameLimit() as
        // song.
        for (const QString &midiPath : qAsConst(midiPaths))
            files.append({midiPath,
                          folder.absoluteFilePath(etc::AvailableFileName::fitToNameLimit(
                                  QFileInfo(midiPath).baseName(), extension))});
        communicator->registerPhraseConvertCommands(files, parameter, asker);
        // The files are registered in one call, but the signal is sent once for each, so a
        // listener that counts commands stays right: three files, three signals.
        for (int i = 0; i < files.size(); ++i)
            Q_EMIT newCommandRegistered();
    });
}

void PhraseFileTreeView::onStartPhraseConvert(QVariant v)
{
    Q_EMIT commandStarted(QStringLiteral("Converting ") + QFileInfo(v.toString()).fileName());
}

// Runs for each conversion, failed or not. An error is told first, then the list is reloaded, and
// commandFinished() goes out in both cases so that a failure does not leave the command open for
// its listeners.
void PhraseFileTreeView::onFinishPhraseConvert(QVariant v)
{
    const auto result = v.value<comm::PhraseConvertCommandResult>();
    if (result.errorCode != comm::CommandErrorCode::NoError)
        Q_EMIT notifyError(result.errorCode, result.fileName);
    reload();
    Q_EMIT commandFinished(v);
}

PhraseConverterWidget::PhraseConverterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PhraseConverterWidget)
{
    ui->setupUi(this);
    ui->reload->setStyleSheet(StyleSheets::modeToolButton());

    connect(ui->reload, &QToolButton::clicked, this, &PhraseConverterWidget::reload);
    connect(ui->pcPhraseTreeView, &PhraseFileTreeView::notifyError, this,
            &PhraseConverterWidget::notifyError);
    // Either list shown anew shows the other anew, which tells nobody back.
    connect(ui->pcMidiTreeView, &MidiFileTreeView::reloaded, ui->pcPhraseTreeView,
            &PhraseFileTreeView::reloadAlone);
    connect(ui->pcPhraseTreeView, &PhraseFileTreeView::reloaded, ui->pcMidiTreeView,
            &MidiFileTreeView::reloadAlone);
    // While a phrase is being dragged the MIDI list is disabled, and a disabled widget takes no
    // drops.
    connect(ui->pcPhraseTreeView, &BaseTreeView::dragStarted, this,
            &PhraseConverterWidget::disableMidiTreeView);
    connect(ui->pcPhraseTreeView, &BaseTreeView::dragEnded, this,
            &PhraseConverterWidget::enableMidiTreeView);

    // Linux has no command key: the shortcut is Ctrl+E and the tip says so.
    ui->reload->setToolTip(QStringLiteral("Reload (Ctrl + E)"));
}

PhraseConverterWidget::~PhraseConverterWidget()
{
    delete ui;
}

PhraseFileTreeView *PhraseConverterWidget::phraseTreeView() const
{
    return ui->pcPhraseTreeView;
}

// Only the MIDI list is reloaded directly; its reloaded() signal then refreshes the phrase list.
// The page's own signal does not wait for either list to be filled.
void PhraseConverterWidget::reload()
{
    ui->pcMidiTreeView->reload();
    ui->setting->reload();
    Q_EMIT reloaded();
}

void PhraseConverterWidget::enableSettingPanel()
{
    // This form member is not the one reload() refreshes, which is named setting.
    ui->settings->setEnabled(true);
}

void PhraseConverterWidget::disableSettingPanel()
{
    ui->settings->setEnabled(false);
}

void PhraseConverterWidget::enableMidiTreeView()
{
    ui->pcMidiTreeView->setEnabled(true);
}

void PhraseConverterWidget::disableMidiTreeView()
{
    ui->pcMidiTreeView->setEnabled(false);
}

} // namespace nuv::lodge::gui
