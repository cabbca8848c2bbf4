#pragma once

#include "Owner.h"
#include "PsTypes.h"
#include "TimbreEditDelegate.h"
#include "PsUtility.h"
#include "ToneEditTypes.h"
#include "WaitLoadCompletedCommand.h"
#include "WavePlacement.h"

#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWeakPointer>
#include <QVector>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace nuv::lodge::file {
class HvkFile;
}

namespace nuv::velk::data {

// The tone builder's one way to the user tone being built: owns the strategy of the
// current tone type, decides from the edit mode and the load wait whether an edit also
// reaches the keyboard, and runs the keyboard editor's lock, load report and store
// exchanges.
class ToneEditDelegate : public QObject
{
    Q_OBJECT
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using Block = QVector<unsigned short>;
    using LoadResult = nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult;
    // (size in bytes, whether the keyboard answered)
    using SizeResult = QPair<quint32, bool>;
    // None when the read never ran: dropped from the queue unstarted.
    using SizeAnswer = std::function<void(std::optional<SizeResult>)>;
    using Ticket = nuv::lodge::etc::Owner::Ticket;

    enum EditMode : qint32 { EditNone = 0, EditLocal = 1, EditWithKeyboard = 2 };
    enum ChannelMode : qint32 { ChannelMono = 1, ChannelStereo = 2 };

    // Keyboard editor command codes.
    enum EditorCommand : uint {
        CommandLock = 0,
        CommandStore = 1,
        CommandUserAreaMax = 4,
        CommandUserAreaUsed = 5,
        CommandDownloadAreaMax = 6
    };

    ToneEditDelegate();
    ~ToneEditDelegate() override;

    // Writes: ignored in edit mode 0 and without a strategy; reach the keyboard only
    // while `is_enable_sysex()`.
    void setParameter(uint value, const Category &category, ushort index, ushort psId);
    void setParameter(uint value, const Category &category, ushort index, ushort psId,
                      const Block &block);
    void setParameter(uint value, const Category &category, ushort index, ushort psId,
                      uchar element);
    void setParameter(uint value, const Category &category, ushort index, ushort psId,
                      const Block &block, uchar element);
    // A value stored in the strategy before the tone took it (a restore's, on its worker).
    struct Written
    {
        Category category;
        ushort index;
        ushort psId;
        Block block;
        uchar element;
        uint value;
    };
    // Those values, in the order stored, made the tone's edits as setParameter() makes
    // them, without storing them again: written to the keyboard while live.
    void takeWritten(const std::vector<Written> &writes);
    // Reads: from the keyboard only when asked and `is_enable_sysex()`; false without a
    // strategy.
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      const Block &block, bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      uchar element, bool fromKeyboard);
    bool getParameter(uint &value, const Category &category, ushort index, ushort psId,
                      const Block &block, uchar element, bool fromKeyboard);
    bool is_enable_sysex();

    void setEditMode(const EditMode &mode);
    EditMode getEditMode();
    int getWaitLoadStatus();
    void setTimbreType(const TimbreType &type);
    // A strategy of `type` (a melody's of `mode`) that is no tone's yet: an Open loads it
    // off the GUI thread, where its waves are written, then gives it to adoptTone(). Made
    // on the GUI thread, or on a worker that moves it there (a restore's drum); let go on
    // another, it is deleted on its own.
    static std::shared_ptr<TimbreEditDelegate> makeStrategy(TimbreType type, ChannelMode mode);
    // Another tone, as setTimbreType() begins one, held by `strategy` (loaded already).
    void adoptTone(TimbreType type, ChannelMode mode, std::shared_ptr<TimbreEditDelegate> strategy);
    TimbreType getTimbreType() const { return m_timbreType; }
    void setChannelMode(const ChannelMode &mode);
    ChannelMode getChannelMode();
    ChannelMode checkChannelMode(const QString &path);
    // The same of a melody tone file read already.
    static ChannelMode checkChannelMode(const nuv::lodge::file::HvkFile &reader);

    // Keyboard editor exchanges.
    void lockHVK();
    void unlockHVK();
    // Ends the load wait and the reported load's check, its reads left unasked.
    void cancelToWaitLoadCompleted();
    // The same for a keyboard that went: a load it reported is checked again at the next
    // lockHVK(), which then waits for no report.
    void keyboardGone();
    // Whether the reported load's check runs.
    bool isCheckingLoad() const { return m_checking; }
    void writeTemporary();
    // The same for a Save of the live tone: only while the live editing `live` was
    // taken of lasts and the keyboard is reachable (no search under way), and through it;
    // false, with nothing sent, otherwise. Once queued, `stored` tells through `asked`
    // whether the store went out: not when the live editing ended before its turn, or a
    // search dropped it or closed the pair under it.
    bool storeLiveTone(const Ticket &live, const Ticket &asked, std::function<void(bool)> stored);
    void send_command_for_temporary_data(uint command);
    // The sizes, blocking the caller; {0, false} in edit mode 0 or while a load is
    // awaited.
    SizeResult getUserDataAreaMaxSize();
    SizeResult getUserDataAreaFreeSize();
    SizeResult getDwlAreaMaxSize();
    SizeResult get_data_size_from_hvk(uint kind);
    // The same asked through the communicator's queue, holding nobody, for the owner of
    // `asked`: `answer` runs once the read is over, unless that owner has ended (which
    // ends the read). False, with nothing asked and no answer, in edit mode 0 or while a
    // load is awaited.
    bool askUserDataAreaFreeSize(const Ticket &asked, SizeAnswer answer);
    bool askDwlAreaMaxSize(const Ticket &asked, SizeAnswer answer);
    // Blocking; true when the keyboard does not answer.
    bool isUserHexLayerEnable();
    // The same through the queue; `answer` gets true also when the read never ran.
    void askUserHexLayerEnable(const Ticket &asked, std::function<void(bool)> answer);
    // A request for the tone being edited: the tone's end (another tone type, a new tone,
    // one opened) ends it, and drops what still comes for it.
    Ticket toneRequest() { return m_edit.ticket(); }
    // A request for the live editing of the tone: leaving live (a Release, a load the
    // keyboard reports over it, a disconnection) or the tone's end ends it.
    Ticket liveRequest() { return m_liveEdits.ticket(); }

    // The edits made so far: a file written from the tone as it stands now holds them.
    quint64 editsMade() const { return m_editCount; }
    // The tone's file was written as it stood after `edits`: a load of it gives the
    // keyboard those, and the page's later ones are sent once the page is live on it.
    void toneWritten(quint64 edits);
    // Sends again each live edit the keyboard may not have got, the ones after it with it,
    // for a keyboard whose queue was emptied while it stayed live (a search found it
    // again). Nothing when the page is not live.
    void sendUnheld();

    // Forwarded to the strategy.
    quint64 getDataSize(const std::vector<WavePlacement> &placements);
    void setWavePlacements(const std::vector<WavePlacement> &placements,
                           const TimbreEditDelegate::KnownHeaders &known = {});
    // Empty without a strategy.
    std::vector<WavePlacement> getWavePlacements() const;
    void setToneName(const QString &name);
    void reset();
    // SaveNoData without a strategy.
    SaveResult save(const QString &path);
    // The strategy's two-step save (TimbreEditDelegate::saveTask); one of no data without.
    TimbreEditDelegate::SaveTask saveTask();
    // 0 loaded, 1 the reader reported error 6, 3 the temporary waves not written, 2 any
    // other error or no strategy.
    int load(const QString &path, const std::function<bool()> &accepts = {});
    // The same for a file readToneFile() read.
    int load(const nuv::lodge::file::HvkFile &reader, const std::function<bool()> &accepts = {});
    // A tone file of the type read and checked whole, touching no tone: it may run on any
    // thread. Null with `result` as load() gives it when the file cannot be read (anything
    // but a regular file included) or does not parse, 4 where the file system failed its
    // open or a read.
    static QSharedPointer<nuv::lodge::file::HvkFile> readToneFile(TimbreType type,
                                                                  const QString &path,
                                                                  int &result);
    void deleteTempWavs();
    // The temporary waves of tones opened before this one; for once nothing names them.
    void dropReplacedTempWavs(
            TimbreEditDelegate::CleanUp when = TimbreEditDelegate::CleanUp::Now);
    // False without a strategy.
    bool getBaseDrum();
    void resetInstParameters(uchar key);
    void copyInstParameters(uchar from, uchar to, unsigned long value);
    bool isInstAssigned(uchar key);

    // The current strategy, for the window's drum pages and tests; may be null.
    std::shared_ptr<TimbreEditDelegate> strategy() const { return m_strategy; }

Q_SIGNALS:
    // A parameter was set, whether or not the edit mode lets it reach the tone.
    void edited();
    void loadCompleted();
    void loadInvalid();
    void instParametersGot(int key);
    void loadedFileUnmatched();
    // A read of the reported load's check got no answer, asked twice; the keyboard is
    // locked again for a new load.
    void keyboardNotResponding();
    void loadCheckRunning(bool running);
    // The keyboard reported a load over the tone edited live: the edit is no longer live,
    // and the load's check tells whether it is this tone again (loadCompleted()).
    void liveLoadReplaced();

public:
    // The end of the present lock's load wait.
    void receive_load_completed(nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult result);

public Q_SLOTS:
    void get_inst_parameters(int key);

private:
    bool sizesAskable() const;
    void beginReads(const Ticket &asked,
                    std::function<QVariant(nuv::lodge::sysex::PS::PsKeyboardLink &)> work,
                    std::function<void(std::optional<QVariant>)> done);
    bool askSize(const Ticket &asked,
                 std::function<SizeResult(nuv::lodge::sysex::PS::PsKeyboardLink &)> read,
                 SizeAnswer answer);
    // The load's check, asked through the queue: the file's CRC, then the keyboard's
    // numbers of the tone. The load stays awaited until its answers are in. Unreported,
    // it asks which file the keyboard holds, and a file not the tone's is a load still
    // to come: the keyboard is locked and its report awaited.
    void checkLoadedFile(bool reported);
    void loadReportedWhileLive();
    void lockAndWait();
    void endLoadCheck();
    void setChecking(bool checking);

    // How far the keyboard writes of one live edit went.
    struct LiveWrites
    {
        // Counted on the communication thread as each goes out.
        std::atomic_int out {0};
        // Dropped by the queue, unsent.
        int dropped = 0;
        int queued = 0;
    };
    // A value the page set, by the edit that set it last.
    struct Edit
    {
        quint64 number = 0;
        // Writes the value again, to the keyboard while live.
        std::function<void()> write;
        // Null when it never went live.
        std::shared_ptr<LiveWrites> writes;
    };
    // Category (-1 for the name), index, parameter, block, element.
    using EditKey = std::tuple<int, ushort, ushort, Block, uchar>;
    // `written`: the value is in the strategy already.
    void edit(const EditKey &key, std::function<void()> write, bool written = false);
    void writeLive(Edit &edit);
    // Lost: the queue dropped some of its writes, and none is still queued. Unheld: not
    // all of its writes went out, or none was made live.
    enum class Resend { Lost, Unheld };
    // While live, from the oldest edit `which` names on, every edit is written again in
    // the order made: an edit may reset values set after it (a DSP algorithm its
    // parameters).
    void writeAgain(Resend which);
    void liveWriteDropped();

    EditMode m_editMode = EditNone;
    // 1 from the lock until the reported load's check is over.
    qint32 m_waitLoadStatus = 0;
    bool m_checking = false;
    // A load the keyboard reported whose check was cut short; true until it has run.
    bool m_reportUnchecked = false;
    // The keyboard is asked which file it holds, no report heard.
    bool m_askingLoaded = false;
    // The reports heard as the keyboard was locked for the load awaited: one heard since,
    // while the wait was down (a search, a replug), is that load's. None once a report
    // was taken or the wait given up.
    std::optional<quint64> m_reportsAtLock;
    TimbreType m_timbreType = TimbreMelody;
    ChannelMode m_channelMode = ChannelStereo;
    std::shared_ptr<TimbreEditDelegate> m_strategy;
    // The load wait of the present lock, if any: ended when the wait is given up.
    nuv::lodge::etc::Owner m_loadWait;
    // The check under way, if any: ended when it is cut short, its reads with it.
    nuv::lodge::etc::Owner m_check;
    // The tone's edit: one for each strategy.
    nuv::lodge::etc::Owner m_edit;
    // The live editing of the tone: ended as the page stops being live or its tone ends,
    // and with it every write still queued for the keyboard.
    nuv::lodge::etc::Owner m_liveEdits;
    // The values the page set since its tone began.
    std::map<EditKey, Edit> m_valueEdits;
    quint64 m_editCount = 0;
    // The edits the tone's file last written holds.
    quint64 m_fileEdits = 0;
};

} // namespace nuv::velk::data
