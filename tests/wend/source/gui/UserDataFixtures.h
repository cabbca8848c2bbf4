#pragma once

// Small user-data files and a recorder of the message service's requests, shared by
// the transfer-view tests.

#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "MessageDialog.h"
#include "PackageFile.h"
#include "WaitingNotifierWindow.h"
#include "ZarnFile.h"
#include "ZipFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QVariantList>

#include <algorithm>

#include <zip.h>

namespace fixtures {

// A phrase, song or arpeggio file with a body of `bodySize` bytes of `fill`.
template<typename File = nuv::lodge::file::ZarnPhraseDataFile>
inline QByteArray zarnImage(int bodySize, char fill = 'p')
{
    File file;
    file.initialize();
    file.setBody(QByteArray(bodySize, fill));
    QByteArray image;
    file.save(image);
    return image;
}

inline QByteArray phraseImage(int bodySize, char fill = 'p')
{
    return zarnImage<nuv::lodge::file::ZarnPhraseDataFile>(bodySize, fill);
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A package of the current model that cannot be read within bounds, written at `zpk` with
// its files beside it: ten phrases whose entries all store their data in the first one's
// bytes (`sharedData`), or a phrase beside two songs that inflate past the bound in all.
// Each of its members reads whole on its own.
inline bool writeRefusedPackage(const QString &zpk, bool sharedData)
{
    using nuv::lodge::file::PackageFile;
    PackageFile package = PackageFile::createInitialData(
            nuv::lodge::data::KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(),
            QStringLiteral("QJ-7T"));
    const QDir folder = QFileInfo(zpk).dir();
    QList<nuv::test::ZipMember> members {{"package.dat", {}}};
    const auto put = [&](const QString &key, int slot, const QString &name,
                         const QByteArray &image) {
        const QString file = folder.filePath(name);
        if (!writeFile(file, image))
            return false;
        package.setLocalFileData(key, slot, file);
        members.append({package.getCategoryData(key)->getFileNameForArchive(slot).toUtf8(), image});
        return true;
    };
    bool written = true;
    if (sharedData) {
        for (int i = 0; i < 10; ++i)
            written = written && put(QStringLiteral("PHRASE"), i, QStringLiteral("s%1.ZPH").arg(i),
                                     phraseImage(60 + i));
    } else {
        const QByteArray song(int(PackageFile::MaxDataSize / 2), '\0');
        written = put(QStringLiteral("PHRASE"), 0, QStringLiteral("p.ZPH"), phraseImage(60))
                && put(QStringLiteral("SONG"), 0, QStringLiteral("a.ZSQ"), song)
                && put(QStringLiteral("SONG"), 1, QStringLiteral("b.ZSQ"), song);
    }
    members.first().data = package.getControlFileByteArray();
    // Written as another tool might: the program itself writes no package past the bound.
    if (!written || !nuv::test::writeZip(zpk, members))
        return false;
    if (!sharedData)
        return true;
    QFile archive(zpk);
    if (!archive.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = archive.readAll();
    archive.close();
    return nuv::test::shareData(bytes, "0.ZPH") && writeFile(zpk, bytes);
}

// A package of the current model whose central directory holds `records` records: the
// control file, empty fillers, then the one-byte members of its first `slotCount` slots, the
// phrase slots first, which the control file names. A look-up that walks the directory
// walks every filler for every slot. False when the model has fewer slots.
inline bool writeManyRecordsPackage(const QString &zpk, int records, int slotCount)
{
    QList<QPair<QString, int>> areas
            = nuv::lodge::data::KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList();
    std::stable_sort(areas.begin(), areas.end(), [](const auto &a, const auto &b) {
        return a.first == QLatin1String("PHRASE") && b.first != QLatin1String("PHRASE");
    });
    QByteArray text = "KAVRO NUV QUILLOMATIC PACKAGE FILE\nVERSION:1\nMODELNAME:QJ-7T\n";
    QList<QByteArray> members;
    for (const auto &category : qAsConst(areas)) {
        if (members.size() == slotCount)
            break;
        text += category.first.toLatin1();
        for (int i = 0; i < category.second && members.size() < slotCount; ++i) {
            members.append(category.first.toLatin1() + QByteArray::number(i) + ".bin");
            text += ":" + members.last() + ":" + members.last().toHex();
        }
        text += "\n";
    }
    const int fillers = records - 1 - slotCount;
    if (members.size() < slotCount || fillers < 0)
        return false;
    QList<nuv::test::ZipMember> written {{"package.dat", text}};
    for (int i = 0; i < fillers; ++i)
        written.append({"f" + QByteArray::number(i), QByteArray()});
    for (const QByteArray &name : qAsConst(members))
        written.append({name, "x"});
    return nuv::test::writeZip(zpk, written, 0);
}

// The message service's requests, in order: kind and detail.
class MessageRecorder : public QObject
{
    Q_OBJECT
public:
    QList<int> types;
    QVariantList details;

    void install()
    {
        using nuv::lodge::gui::MessageDialog;
        MessageDialog::initialize();
        MessageDialog::setEnabled(false);
        MessageDialog::setConnection(true, SIGNAL(requested(int)), this, SLOT(onType(int)));
        MessageDialog::setConnection(true, SIGNAL(requested(int, QVariant)), this,
                                     SLOT(onDetail(int, QVariant)));
    }
    void clear()
    {
        types.clear();
        details.clear();
    }

public Q_SLOTS:
    void onType(int type)
    {
        types << type;
        details << QVariant();
    }
    void onDetail(int type, QVariant detail)
    {
        types << type;
        details << detail;
    }
};

// Plugs a simulated keyboard with user areas on the virtual MIDI service and returns
// the communicator connected to it (null if it did not connect).
inline nuv::lodge::comm::KeyboardCommunicator *
plugSimulatedKeyboard(nuv::test::KeyboardSimulator &keyboard, nuv::test::SimulatedAreas &areas)
{
    using nuv::lodge::data::KeyboardInfo;
    nuv::test::virtualMidiService();
    KeyboardInfo::keyboardInfoList();
    KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
    keyboard.setModelName(QStringLiteral("QJ-7T"));
    keyboard.setRevision(QStringLiteral("35000"));
    keyboard.plug();
    areas.install(keyboard);
    nuv::lodge::gui::WaitingNotifierWindow::setSuppression(true);
    auto *communicator = nuv::lodge::comm::KeyboardCommunicator::instance();
    return communicator && communicator->isConnected() ? communicator : nullptr;
}

} // namespace fixtures
