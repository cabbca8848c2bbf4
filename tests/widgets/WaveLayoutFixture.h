/*
 * Builds small wave files and wave layout views for widget tests, and reads back what a view
 * holds. The file builders put a header and zero samples together in memory and write them out in
 * one go; an empty path means that the file could not be written. The view helpers fix the scene
 * rect by tone type and turn the scroll bars off, so that scene and viewport sizes stay known.
 * Others turn areas, message boxes and emitted signals into plain lists that a test can compare.
 */
#pragma once

// Wave files built in memory and a wave layout set up per tone type, one scene pixel
// per viewport pixel.

#include "WavFileHeader.h"
#include "WaveArea.h"
#include "StandaloneWaveLayout.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QUrl>

namespace WaveFixture {

inline QString write(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.absoluteFilePath(name);
    QFile file(path);
    // A short write counts as a failure as well, so a returned path stands for a complete file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The data size is in bytes: 400 bytes of 16-bit mono are 200 frames, as many as aiff writes by
// default.
inline QString wav(const QDir &dir, const QString &name, unsigned int rate = 44100,
                   unsigned int dataSize = 400, unsigned short bits = 16,
                   unsigned short channels = 1)
{
    QByteArray bytes = nuv::lodge::file::WavFileHeader::createHeader(dataSize, rate, bits, channels);
    bytes += QByteArray(int(dataSize), '\0');
    return write(dir, name, bytes);
}

// 80-bit extended of a positive integer, as the COMM chunk holds the rate.
inline QByteArray extended(quint32 value)
{
    int shift = 0;
    quint64 mantissa = value;
    // Shifts the value up until its top bit is set, as the format stores that bit. For 44100 this
    // takes 48 shifts, giving an exponent of 16383 + 63 - 48 = 16398 and a mantissa beginning with
    // AC44. A value of 0 has no bit to bring up, so the loop would not end.
    while (!(mantissa & (quint64(1) << 63))) {
        mantissa <<= 1;
        ++shift;
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << quint16(16383 + 63 - shift) << quint32(mantissa >> 32) << quint32(mantissa);
    return out;
}

inline QString aiff(const QDir &dir, const QString &name, quint32 rate = 44100,
                    quint32 frames = 200, quint16 channels = 1)
{
    QByteArray comm;
    {
        QDataStream s(&comm, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::BigEndian);
        s << channels << frames << quint16(16);
    }
    // The rate completes the chunk at 18 bytes: 2 for channels, 4 for frames, 2 for the sample
    // width and 10 for the rate.
    comm += extended(rate);
    const QByteArray samples(int(frames * channels * 2), '\0');
    QByteArray body("AIFF");
    {
        // Append mode writes after the four bytes already there; plain writing would start at the
        // front, over them.
        QDataStream s(&body, QIODevice::Append);
        s.setByteOrder(QDataStream::BigEndian);
        // Written raw because the stream operator for text would put a length in front.
        s.writeRawData("COMM", 4);
        s << quint32(comm.size());
        s.writeRawData(comm.constData(), comm.size());
        s.writeRawData("SSND", 4);
        // The size covers the offset and block size fields as well, eight bytes, both zero here.
        // With 16-bit samples the chunk length is even, so no pad byte is needed.
        s << quint32(8 + samples.size()) << quint32(0) << quint32(0);
        s.writeRawData(samples.constData(), samples.size());
    }
    QByteArray file("FORM");
    {
        QDataStream s(&file, QIODevice::Append);
        s.setByteOrder(QDataStream::BigEndian);
        // Counts everything after this field: 446 bytes for the defaults, 4 + 26 + 416.
        s << quint32(body.size());
        s.writeRawData(body.constData(), body.size());
    }
    return write(dir, name, file);
}

// The scene sizes the tone builder window sets per tone type.
inline void setType(WaveLayout &view, WaveLayout::TimbreType type)
{
    view.setTimbreType(type);
    const QRectF rect(0, 0, 512, type == WaveLayout::Melody ? 560 : 96);
    view.scene()->setSceneRect(rect);
    // A view with a scene rect of its own no longer follows the scene's, so both are changed
    // together.
    view.setSceneRect(rect);
}

// A plane of the type, sized to show all of it.
inline WaveLayout *plane(QWidget *parent, WaveLayout::TimbreType type)
{
    auto *view = new StandaloneWaveLayout(parent);
    // Four pixels more than the scene each way, which leaves room for the view's frame.
    view->setFixedSize(516, type == WaveLayout::Melody ? 564 : 100);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setType(*view, type);
    return view;
}

inline void frame(WaveLayout &view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scene smaller than the view would otherwise be centred, and viewport positions would not
    // match scene positions.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(512, 560);
}

// An area placed without a file, as the geometry needs none.
inline WaveArea *place(WaveLayout &view, int keyLow, int keyHigh, int velocityLow,
                       int velocityHigh)
{
    auto *area = new WaveArea();
    // The scene owns the area from here on, so callers must not delete it while it is in there.
    view.scene()->addItem(area);
    WaveArea::KeyVelocityRange range {keyLow, keyHigh, velocityLow, velocityHigh};
    area->setArea(range);
    return area;
}

inline QRectF rectOf(const WaveArea *area)
{
    return QRectF(area->pos(), area->boundingRect().size());
}

inline QList<int> rangeOf(const WaveArea *area)
{
    const WaveArea::KeyVelocityRange r = area->keyVelocityRange();
    return {r.keyLow, r.keyHigh, r.velocityLow, r.velocityHigh};
}

inline QStringList messages(const WaveLayout &view)
{
    QStringList texts;
    for (QMessageBox *box : view.findChildren<QMessageBox *>())
        texts << box->text();
    return texts;
}

inline void closeMessages(WaveLayout &view)
{
    // The list is a copy, so boxes can be deleted while it is walked. They leave the view at once,
    // and a later call of messages finds new ones only.
    for (QMessageBox *box : view.findChildren<QMessageBox *>())
        delete box;
}

inline QList<WaveArea *> areas(const WaveLayout &view)
{
    QList<WaveArea *> out;
    // The areas come in stacking order, topmost first, so a test should not expect them in the
    // order of placing.
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            out << area;
    }
    return out;
}

// Every waveLayoutChanged with what it carried, copied during the emission (the list
// lives only that long).
struct Changes
{
    explicit Changes(WaveLayout &view)
    {
        // The connection has no receiver to end it, so this object must stay in place for as long
        // as the view may emit.
        QObject::connect(&view, &WaveLayout::waveLayoutChanged,
                         [this](bool assignable, WaveLayout::MelodyInfo &info) {
                             answers << assignable;
                             lists << info;
                         });
    }
    int count() const { return answers.size(); }
    QList<bool> answers;
    QList<WaveLayout::MelodyInfo> lists;
};

} // namespace WaveFixture

Q_DECLARE_METATYPE(QList<QList<int>>)
