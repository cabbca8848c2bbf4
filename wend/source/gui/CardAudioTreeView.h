#pragma once

#include "BaseTreeView.h"
#include "CardAudioControlFile.h"

#include <QDir>
#include <QSet>
#include <QVariant>

#include "Owner.h"

#include <functional>
#include <memory>
#include <optional>

class QStandardItemModel;
class QThreadPool;

namespace nuv::lodge::comm {
class KeyboardCommunicator;
}

namespace nuv::lodge::gui {

// The audio on the keyboard's memory card, read through the card's control file: one
// kind of record per list, the card's memory use, and drags of card audio.
class CardAudioTreeView : public BaseTreeView
{
    Q_OBJECT

public:
    explicit CardAudioTreeView(QWidget *parent = nullptr);
    ~CardAudioTreeView() override;

    QDir getMusicDatDir(const QString &root) const;
    QDir musicDatDir() const;
    file::AbstractFile::Error::E loadCardAudioControlFile(const QString &root);
    file::CardAudioControlFile &loadCardAudioControlFile();
    file::AbstractFile::Error::E saveCardAudioControlFile(file::CardAudioControlFile &file) const;

    // The record a row showed when the list was read; none for a row without one.
    std::optional<file::CardAudioInfo> getCardAudioInfo(int row) const;

    QString dataSizeString(unsigned long long bytes) const override;
    QMimeData *createMimeData(QList<QModelIndex> indexes) override;
    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    bool acceptsExternalDrop() override { return false; }

    virtual bool isDisplayingItem(const file::CardAudioInfo &info) const = 0;
    virtual bool isRecordableList() const = 0;
    virtual QIcon icon(const file::CardAudioInfo &info) const = 0;

    QStandardItemModel *itemModel() const { return m_items; }
    QDir sdDir() const { return m_sdDir; }
    const file::CardAudioControlFile &controlFile() const { return m_controlFile; }

    // Mebibytes, rounded down, but at least 1 for any size above 0.
    static int toMegabytes(unsigned long long bytes);
    // The directory the selector gives when no card is chosen.
    static bool isNoCard(const QDir &dir) { return dir.path() == QLatin1String("."); }
    // A listing asked for whose answer has not been shown.
    bool isListing() const { return m_listingAsked; }
    // A write on the card whose answer has not come.
    bool isWritingCard() const { return m_cardWrites > 0; }

Q_SIGNALS:
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void newCommandRegistered();
    void cardLoadSucceeded();
    void cardLoadFailed();
    void resized();
    void requireAudioSizeReset();
    void notifyAudioSizeTotal(int);
    void notifyAudioSizeCurrent(int);
    // The list shows the card's answer to the last listing asked.
    void listed();

public Q_SLOTS:
    // Read on a worker, a card that hangs holding only it; only the last asked is shown.
    virtual void reload(QDir sdDir);
    virtual void reload();

protected:
    // Column 0 of each row holds the record it shows.
    static constexpr int recordRole = Qt::UserRole + 1;
    // And whether the record's file was a link when the list was read.
    static constexpr int linkRole = Qt::UserRole + 2;

    void resizeEvent(QResizeEvent *event) override;
    // Runs `work` on the card's worker, one after another, and what it gives back (the
    // words for the user) on the GUI thread; the lists are read again after.
    void runOnCard(std::function<std::function<void()>()> work);

    QDir m_sdDir;
    file::CardAudioControlFile m_controlFile;

private:
    struct CardListing
    {
        bool there = false;
        bool loaded = false;
        qint64 available = 0;
        file::CardAudioControlFile controlFile;
        QSet<int> links;
    };
    void showListing(const QDir &sdDir, const CardListing &answer);

    QStandardItemModel *m_items;
    // Of the last listing asked: a new one ends it.
    etc::Owner m_listing;
    std::unique_ptr<QThreadPool> m_listingPool;
    bool m_listingAsked = false;
    QDir m_askedDir;
    // Of the writes on the card: none ends another.
    etc::Owner m_cardWrite;
    std::unique_ptr<QThreadPool> m_cardWritePool;
    int m_cardWrites = 0;
};

// The card's play-only audio: computer WAV files dropped here are converted and
// copied to the card; rows dropped on the trash are deleted from the card.
class CardAudioPlayOnlyTreeView : public CardAudioTreeView
{
    Q_OBJECT

public:
    explicit CardAudioPlayOnlyTreeView(QWidget *parent = nullptr);

    // Set by the page; drops start nothing while it is null.
    comm::KeyboardCommunicator *communicator = nullptr;

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    bool isDisplayingItem(const file::CardAudioInfo &info) const override
    {
        return info.type != file::CardAudioInfo::Type::Recordable;
    }
    bool isRecordableList() const override { return false; }
    QIcon icon(const file::CardAudioInfo &info) const override;

public Q_SLOTS:
    void sendToTrash() override;

private:
    void onFinishCommand(const QVariant &result);
    // Deletes the chosen play-only audio and its records from the card; the words for the
    // user, if any.
    static std::function<void()> deleteFromCard(const QDir &musicDat,
                                                const QList<file::CardAudioInfo> &chosen);

    // Of the imports: their answers are dropped with the list.
    etc::Owner m_imports;
};

// The keyboard's recordings, five rows high.
class CardAudioRecordableTreeView : public CardAudioTreeView
{
    Q_OBJECT

public:
    explicit CardAudioRecordableTreeView(QWidget *parent = nullptr);

    void dropEventProc(QModelIndex, const QMimeData *) override { }
    bool isDisplayingItem(const file::CardAudioInfo &info) const override
    {
        return info.type == file::CardAudioInfo::Type::Recordable;
    }
    bool isRecordableList() const override { return true; }
    QIcon icon(const file::CardAudioInfo &info) const override;
    void fixHeight();

public Q_SLOTS:
    void reload(QDir sdDir) override;
    void reload() override;
    void sendToTrash() override { }

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace nuv::lodge::gui
