#pragma once

#include "CardAudioControlFile.h"
#include "CommandResults.h"
#include "LocalTreeView.h"

#include <QStringList>

#include <functional>

namespace nuv::lodge::gui {

// Audio files in the main data folder. Card audio dragged here is fetched: copied
// as it is, or exported with resampling and normalisation, by kind of record.
class AbstractWaveFileTreeView : public LocalTreeView
{
    Q_OBJECT

public:
    explicit AbstractWaveFileTreeView(QWidget *parent = nullptr);

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    QString dataSizeString(unsigned long long bytes) const override;
    bool isAcceptableFileExtension(QString extension) override;
    QDir dataDirecotry() override;

    virtual QStringList fileNameFilters() const = 0;
    virtual QIcon icon() const = 0;
    virtual void dropRecordableItemEvent(const QString &path, const file::CardAudioInfo &info) = 0;
    virtual void dropPlayOnly428ItemEvent(const QString &path, const file::CardAudioInfo &info) = 0;
    virtual void dropPlayOnly441ItemEvent(const QString &path, const file::CardAudioInfo &info) = 0;

    // Header and data of a card-playable file; throws CommandErrorCode::T otherwise.
    static unsigned long long getRecordedDataLength(const QString &path);

    void executeWaveDataCopy(const QString &path, const file::CardAudioInfo &info,
                             const QString &suffix, const QString &startInfo);
    void executeRecordedAudioExport(const QString &path, const file::CardAudioInfo &info,
                                    const QString &startInfo);

Q_SIGNALS:
    void notifyError(nuv::lodge::comm::CommandErrorCode::T code, QString detail);

public Q_SLOTS:
    void reload() override;

private:
    comm::TransferAsker fileCommandAsker();
    void onFinishFileCommand(const QVariant &result);
    // Runs `begin` with the byte limit of the card file at `path`, read on the worker once
    // the data folder is there; a refused file is reported and the lists read again.
    void whenCardFileTaken(const QString &path, std::function<void(unsigned long long)> begin);
};

// The WAVE files of the audio page.
class WaveFileTreeView : public AbstractWaveFileTreeView
{
    Q_OBJECT

public:
    using AbstractWaveFileTreeView::AbstractWaveFileTreeView;

    QStringList fileNameFilters() const override { return {QStringLiteral("*.wav")}; }
    QIcon icon() const override;
    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    void dropRecordableItemEvent(const QString &path, const file::CardAudioInfo &info) override;
    void dropPlayOnly428ItemEvent(const QString &, const file::CardAudioInfo &) override { }
    void dropPlayOnly441ItemEvent(const QString &path, const file::CardAudioInfo &info) override;

    static QString startText(const file::CardAudioInfo &info);
};

// Raw card files; no page places it.
class Wv7FileTreeView : public AbstractWaveFileTreeView
{
    Q_OBJECT

public:
    using AbstractWaveFileTreeView::AbstractWaveFileTreeView;

    QStringList fileNameFilters() const override { return {QStringLiteral("*.wv7")}; }
    QIcon icon() const override;
    void dropRecordableItemEvent(const QString &path, const file::CardAudioInfo &info) override;
    void dropPlayOnly428ItemEvent(const QString &path, const file::CardAudioInfo &info) override;
    void dropPlayOnly441ItemEvent(const QString &, const file::CardAudioInfo &) override { }
};

} // namespace nuv::lodge::gui
