#pragma once

#include "Owner.h"
#include "WaveArea.h"
#include "WaveJobs.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QMessageBox;
class WaveLayoutKeyboard;

// The key-by-velocity plane of the tone builder: wave files dropped on it become wave
// areas under a keyboard strip; it answers whether a melody layout can become key splits.
class WaveLayout : public QGraphicsView
{
    Q_OBJECT
public:
    enum TimbreType : int { Melody = 0, Drum = 1, HexLayer = 2 };
    enum MelodyFormat : int { Stereo = 0, Mono = 1 };
    // What is said of wave files gone or unreadable, a line before their names.
    static QString goneWords();
    static QString unreadableWords();

    // One key split: its areas in key order (the position is the wave-split index).
    struct MelodySplitInfo
    {
        QList<WaveArea *> waveAreas;
        int keyLow = 128;
        int keyHigh = -1;
        int velocityLow = -1;
        int velocityHigh = -1;
    };
    typedef QList<MelodySplitInfo> MelodyInfo;

    static const int MaxWavesPerSplit = 16;
    static const int MaxMonoSplits = 8;
    static const int MaxStereoSplits = 4;

    explicit WaveLayout(QWidget *parent = nullptr);
    ~WaveLayout() override;

    // A file the tone cannot take as it is gets an area at once, shown as being
    // converted; its copy is made on the layout's conversion thread, one file at a time,
    // and the area takes it (or leaves with the problem told) when it is there. The file
    // is inspected here, on the calling thread, unless it is being inspected or converted
    // already.
    WaveArea *addWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url);
    // The same, its file's facts known: nothing is read here; whether the file is still
    // there is asked off the GUI thread, and the area leaves with the problem told if not.
    // Facts not known: as addWaveAreaInspectedLater.
    WaveArea *addWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url,
                          const nuv::velk::data::SampleFacts &facts);
    // The same, the file read off the GUI thread (a drop, a restored wave): the area is
    // placed at once and waits as a converted one does, taken as it is once inspected if
    // the tone can take it. Nothing is asked of the file here. A source the caller gives
    // it meanwhile (setConvertedFrom) stays with it.
    WaveArea *addWaveAreaInspectedLater(WaveArea::KeyVelocityRange &range, QUrl &url);
    // A wave that waited for its file's copy (a hex layer shown again): it waits for the
    // same conversion, or its file is inspected anew off the GUI thread.
    WaveArea *addWaitingWaveArea(WaveArea::KeyVelocityRange &range, QUrl &url);
    // A wave the page kept (its last edit, a layer shown again): placed at once with no
    // call on its file; the page's copy, or the source where the copy is gone, is looked
    // for and read off the GUI thread. One whose file is gone or cannot be read stays as
    // missing, named in one box.
    WaveArea *addStoredWaveArea(WaveArea::KeyVelocityRange &range, const QUrl &copy,
                                const QUrl &source, const QString &format);
    // A wave already known to be missing, as a layer shown again has it.
    WaveArea *addMissingWaveArea(WaveArea::KeyVelocityRange &range, const QUrl &url,
                                 WaveArea::FileState state);
    // The user acts on a missing wave: its file is looked for again, off the GUI thread.
    void lookForMissingFile(WaveArea *area);
    // Ends every conversion that no area waits for and the page does not want
    // (conversionWanted): the next file need not wait behind it, and it writes no copy.
    void endUnwantedConversions();
    void setConversionWanted(std::function<bool(const QUrl &source)> wanted)
    {
        conversionWanted = std::move(wanted);
    }
    // Conversions asked for and not yet ended.
    bool isConverting() const { return jobs && jobs->outstanding() > 0; }
    // A conversion not ended yet whose copy a wave may still take.
    bool hasWantedConversions() const { return jobs && jobs->hasUncancelled(); }
    // The workers the waves' files are inspected and converted on, kept beside the tone's
    // data (its page's ToneWorkers; StandaloneWaveLayout's own where there is no page),
    // and the tone's edit each conversion is asked for: that edit ended (a New, an Open, a
    // type choice), its conversions end and what they bring is dropped. Handed before a
    // wave is placed. They go before the layout or with it (a page's members go before
    // its widgets); nothing is asked of them then.
    void setWorkers(nuv::velk::data::WaveJobs &waveJobs,
                    std::function<nuv::lodge::etc::Owner::Ticket()> toneRequest);
    // Conversions that ran on the GUI thread in this process: none should.
    static int guiThreadConversions();
    // Fixed, the areas take no move, and the layout takes no Paste (a Copy stays, for a
    // Paste once they are free again).
    void setItemsFixed(bool fixed);
    bool areItemsFixed() const { return itemsFixed; }
    void onWaveAreaChanged();
    void setTimbreType(WaveLayout::TimbreType type) { timbreType = type; }
    WaveLayout::TimbreType getTimbreType() const { return timbreType; }
    void setMelodyFormat(WaveLayout::MelodyFormat format) { melodyFormat = format; }
    WaveLayout::MelodyFormat getMelodyFormat() const { return melodyFormat; }
    void clearInstExisting();
    void setInstExisting(int key, bool existing);
    bool isInstExisting(int key) const { return key >= 0 && key <= 127 && instExisting[key]; }

    // Optimisation: stretch and grow the areas toward covering the plane.
    void optimizeLayout();
    void optimizeLayout(QHash<WaveArea *, QRectF> &rects);
    void expandItems(QHash<WaveArea *, QRectF> &rects);
    bool isItemExist(QHash<WaveArea *, QRectF> &rects, double x, double y);
    WaveArea *waveArea(QHash<WaveArea *, QRectF> &rects, double x, double y);

    // Key splits of a melody layout.
    bool isWaveLayoutAssignable(QList<WaveLayout::MelodySplitInfo> &splits);
    bool assignItemsSplitWaveIndex();
    WaveLayout::MelodyInfo melodyInfo() const { return melodySplitList; }
    QList<QPair<int, int>> wavePlacesInfo(WaveArea *area) const;
    bool isPointFilled(int x, int y) const;

    // An area a receiver of waveAreaDeleted held off the layout and gives back (a delete
    // taken back): false, and not placed, when its room is taken meanwhile. One whose
    // conversion ended meanwhile waits for a new one.
    bool putBackWaveArea(WaveArea *area);
    // An area leaving the scene by any path: a copy must not outlive its source.
    void forgetWaveArea(WaveArea *area);
    bool hasCopy() const { return copied && copySource; }

    static bool nonStandardFsWaveExist;

    // Where the layout's problems are told; a box of its own unless set. Its owner may
    // need to place the box, above a window still being built; the box it gives (if
    // any) takes the names of more files with the same problem while it is open.
    void setProblemShower(std::function<QMessageBox *(const QString &)> shower)
    {
        problemShower = std::move(shower);
    }

public Q_SLOTS:
    void copyWave(bool checked);
    void pasteWave(bool checked);

Q_SIGNALS:
    void waveAreaDeleted(WaveArea *wave_area, bool last);
    void waveLayoutChanged(bool waves_assignable, WaveLayout::MelodyInfo &melody_info);
    void instWaveCopied(int src_key, int dst_key);
    // A source's copy is there; the areas waiting for it have taken it. A file the tone
    // takes as it is comes back as its own copy, with no format.
    void waveConverted(const QUrl &source, const QUrl &copy, const QString &format,
                       const nuv::velk::data::SampleFacts &facts);
    // A source could not be converted: its waiting areas have left the scene, each told
    // by waveAreaRefused just before it is deleted. `told`: the problem was shown, as it
    // is when an area waited.
    void waveConversionRefused(const QUrl &source, const QString &problem, bool told);
    void waveAreaRefused(WaveArea *wave_area);
    // The file an area waited for (the one it was placed with) is gone or cannot be read:
    // its areas stay, marked so, and so does a wave of a layer not shown.
    void waveFileMissing(const QUrl &file, WaveArea::FileState state);
    void conversionsFinished();
    // A conversion ended for nothing wrote its copy all the same: what no wave names
    // may go.
    void discardedCopyWritten(const QString &copyPath);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    using Conversion = nuv::velk::data::WaveJobs::Conversion;
    using Ended = nuv::velk::data::WaveJobs::Ended;

    void showProblem(const QString &text, const QString &file = QString());
    QMessageBox *openProblemBox(const QString &text);
    int splitLimit() const;
    bool acceptedWave(unsigned int flags);
    WaveArea *placeArea(WaveArea::KeyVelocityRange &range, const QUrl &url);
    // An area waiting for the conversion of its file asked already; `joined` false: none.
    WaveArea *joinConversion(WaveArea::KeyVelocityRange &range, const QUrl &url, bool &joined);
    // A file the page cannot take, told in the words of its inspection's outcome.
    void showRefusal(int outcome, const QString &path);
    // Whether the file of an area placed with its facts is still one the page can take,
    // asked off the GUI thread; the area leaves with the problem told if not.
    void checkPresence(WaveArea *area);
    void presenceRefused(WaveArea *area, const QString &path, int outcome);
    void awaitConversion(WaveArea *area, const QUrl &url);
    // `fallback`: read instead where `source` does not exist (a copy of the page's gone);
    // `quiet`: a file still missing is marked, not told again.
    quint64 queueConversion(const QString &source, const QString &fallback = QString(),
                            bool quiet = false);
    void waitFor(WaveArea *area, const QUrl &copy, const QUrl &source);
    // Its areas stay, marked missing, and the user is told unless `quiet`.
    void keepMissing(const QList<WaveArea *> &areas, const QString &awaited,
                     const QString &named, int outcome, bool quiet);
    void conversionEnded(quint64 id, const Conversion &job, const Ended &ended);

    // A drop is being placed: a file that is not a regular one is refused, not kept.
    bool dropping = false;
    std::function<QMessageBox *(const QString &)> problemShower;
    std::function<bool(const QUrl &)> conversionWanted;
    // The files named in the open box, by its words, in the order they came.
    QPointer<QMessageBox> namingBox;
    QList<QPair<QString, QStringList>> namedFiles;
    QGraphicsScene layoutScene;
    WaveLayout::MelodyInfo melodySplitList;
    WaveLayout::TimbreType timbreType = Melody;
    bool instExisting[128] = {};
    WaveLayout::MelodyFormat melodyFormat = Stereo;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    WaveArea *copySource = nullptr;
    bool copied = false;
    int pasteKey = 0;
    bool itemsFixed = false;
    // The workers' jobs, asked for their owners (the tone's edit, an area) and heard
    // only while those last; not the layout's.
    QPointer<nuv::velk::data::WaveJobs> jobs;
    std::function<nuv::lodge::etc::Owner::Ticket()> toneRequest;
};
