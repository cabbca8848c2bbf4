/*
 * Holds the audio records of a card's control file and moves them between bytes, list and card
 * folder. load() cuts the image into fixed-size records up to an end record, and save() writes the
 * list back with an end record behind it. The list mixes recordable and play-only records; the
 * removing and replacing methods change only play-only ones, and getGlobalIndex() turns a place
 * among one kind into a place in the list. Deleting an audio file leaves its record, which
 * clearNoExistPlayOnlyFileInfos() can drop afterwards.
 */
#include "CardAudioControlFile.h"

#include "CardFolder.h"
#include "DirectoryManager.h"
#include "SdAudioFileAttribute.h"

#include <QFile>
#include <QFileInfo>

namespace nuv::lodge::file {

namespace {

constexpr int nameLength = 8;
constexpr int extensionLength = 3;
constexpr int displayNameLength = 12;
constexpr int displayNameOffset = 20;
// The end record uses bytes 20 and 21 for these two, where an audio record has the start of its
// display name.
constexpr int formatOffset = 20;
constexpr int countOffset = 21;
// isSentinelData() takes counts below 100 only, so a higher one written out would not be
// recognized as an end record when read back.
constexpr unsigned int maxRecordableCount = 99;

// A text field: its bytes up to the first zero byte, read as UTF-8.
QString readText(const QByteArray &bytes, int offset, int length)
{
    QByteArray field = bytes.mid(offset, length);
    const int zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return QString::fromUtf8(field);
}

// Checks no bounds. Latin-1 takes one byte a character, so a text within the lengths verifyData()
// allows stays inside its field; the bytes behind it keep what they held.
void writeText(QByteArray &bytes, int offset, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    for (int i = 0; i < latin.size(); ++i)
        bytes[offset + i] = latin[i];
}

qint32 readInt(const QByteArray &bytes, int offset)
{
    quint32 value = 0;
    // Lowest byte first: 10 27 00 00 gives 10000. Without the uchar cast a byte above 0x7F would
    // be sign-extended and spoil the higher bits.
    for (int i = 0; i < 4; ++i)
        value |= quint32(uchar(bytes[offset + i])) << (8 * i);
    return qint32(value);
}

void writeInt(QByteArray &bytes, int offset, qint32 value)
{
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// Letters, digits, the blank (the keyboard may pad a name with it) and the other
// specials of a FAT short name. No separator, dot, control or non-ASCII character.
bool isShortNamePart(const QString &text)
{
    static const QString specials = QStringLiteral(" !#$%&'()-@^_`{}~");
    // An empty text passes.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Compared as plain ranges because QChar's own letter test would let non-ASCII letters
        // through.
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!plain && !specials.contains(c))
            return false;
    }
    return true;
}

bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

// Trailing white space removed, but never the first character.
QString withoutTrailingSpace(const QString &text)
{
    // "Song  " becomes "Song", and a text of blanks alone becomes one blank.
    int n = text.size();
    while (n > 1 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

} // namespace

// Checks the size only, and on a wrong size leaves the fields as they were. Whether the values
// make sense is for verifyData() to say.
bool CardAudioInfo::fromByteArray(const QByteArray &bytes)
{
    if (bytes.size() != recordSize)
        return false;
    name = readText(bytes, 0, nameLength);
    extension = readText(bytes, 8, extensionLength);
    type = uchar(bytes[11]);
    dataSize = readInt(bytes, 12);
    playTime = readInt(bytes, 16);
    displayName = readText(bytes, displayNameOffset, displayNameLength);
    // Kept so that toByteArray() can give an unchanged record back as it was, and
    // searchIndexByReadBytes() can find it again.
    readBytes = bytes;
    return true;
}

QByteArray CardAudioInfo::toByteArray() const
{
    if (!verifyData())
        return QByteArray();
    // The fields do not hold everything: bytes after the zero that ends a name are lost in
    // reading. So the old bytes are decoded again, and if they still give the present fields they
    // are returned as they are; one changed field leads to a fresh record.
    if (!readBytes.isEmpty()) {
        CardAudioInfo read;
        if (read.fromByteArray(readBytes) && read == *this)
            return readBytes;
    }
    QByteArray bytes(recordSize, '\0');
    writeText(bytes, 0, name);
    writeText(bytes, 8, extension);
    bytes[11] = char(type);
    writeInt(bytes, 12, dataSize);
    writeInt(bytes, 16, playTime);
    // Padded with blanks, unlike the name and extension, which end in zeros. The padding comes
    // back when the record is read, hence the trimmed comparison in isExistSameDisplayName().
    writeText(bytes, displayNameOffset, displayName.leftJustified(displayNameLength, QLatin1Char(' ')));
    return bytes;
}

bool CardAudioInfo::verifyData() const
{
    return name.size() <= nameLength && extension.size() <= extensionLength
        && displayName.size() <= displayNameLength && type >= Type::Recordable
        && type <= Type::PlayOnly441 && isShortNamePart(name) && isShortNamePart(extension);
}

QString CardAudioInfo::fileName() const
{
    return name + QLatin1Char('.') + extension;
}

CardAudioInfoSentinel::CardAudioInfoSentinel(Format format, unsigned int count)
{
    setFormat(format, count);
}

CardAudioInfoSentinel::CardAudioInfoSentinel(const QByteArray &bytes)
{
    // Bytes of the wrong size give the plain format, so test with isSentinelData() first. The
    // count of a plain record, 255 as read, is dropped by setFormat().
    setFormat(getFormat(bytes), getRecordableFileCount(bytes));
}

void CardAudioInfoSentinel::setFormat(Format format, unsigned int count)
{
    if (format != WithRecordableCount) {
        m_format = Plain;
        m_recordableFileCount = 0;
        return;
    }
    m_format = WithRecordableCount;
    // A count of 150 is kept as 99.
    m_recordableFileCount = qMin(count, maxRecordableCount);
}

QByteArray CardAudioInfoSentinel::data() const
{
    QByteArray bytes = sentinel073();
    if (m_format == WithRecordableCount) {
        // The pattern is shared, not copied, until this first write detaches it, so the static one
        // stays as it is.
        bytes[formatOffset] = 0;
        bytes[countOffset] = char(m_recordableFileCount);
    }
    return bytes;
}

// Exact, count included: an end record with another count does not match, though isSentinelData()
// accepts it.
bool CardAudioInfoSentinel::match(const QByteArray &bytes) const
{
    return bytes == data();
}

// Tells the two kinds of end record apart, not an end record from an audio record, since it looks
// at one byte alone.
CardAudioInfoSentinel::Format CardAudioInfoSentinel::getFormat(const QByteArray &bytes)
{
    if (bytes.size() == CardAudioInfo::recordSize && bytes[formatOffset] == 0)
        return WithRecordableCount;
    return Plain;
}

unsigned int CardAudioInfoSentinel::getRecordableFileCount(const QByteArray &bytes)
{
    if (bytes.size() != CardAudioInfo::recordSize)
        return 0;
    return uchar(bytes[countOffset]);
}

const QByteArray &CardAudioInfoSentinel::sentinel073()
{
    static const QByteArray pattern = [] {
        QByteArray bytes(CardAudioInfo::recordSize, char(0xFF));
        for (int i = 12; i < 20; ++i)
            bytes[i] = 0;
        return bytes;
    }();
    return pattern;
}

bool CardAudioInfoSentinel::isSentinelData(const QByteArray &bytes)
{
    if (bytes.size() != CardAudioInfo::recordSize)
        return false;
    const QByteArray &pattern = sentinel073();
    for (int i = 0; i < CardAudioInfo::recordSize; ++i) {
        if (i != formatOffset && i != countOffset && bytes[i] != pattern[i])
            return false;
    }
    const uchar format = uchar(bytes[formatOffset]);
    const uchar count = uchar(bytes[countOffset]);
    // The two bytes are judged as a pair. Format 0 with count 100 is no end record; load() then
    // takes it for an audio record and refuses it, as 0xFF bytes make no short name.
    return (format == 0 && count < 100) || (format == 0xFF && count == 0xFF);
}

void CardAudioControlFile::initialize()
{
    cardAudioInfos.clear();
    sentinel = CardAudioInfoSentinel();
}

// An empty image loads as an empty list. After a format error in a record, the ones before it stay
// in the list.
AbstractFile::Error::E CardAudioControlFile::load(const QByteArray &image)
{
    // A file without an end record keeps the end record this object had.
    cardAudioInfos.clear();
    if (image.size() % CardAudioInfo::recordSize != 0)
        return Error::FormatError;
    for (int offset = 0; offset < image.size(); offset += CardAudioInfo::recordSize) {
        const QByteArray record = image.mid(offset, CardAudioInfo::recordSize);
        // Tested before parsing, because an end record would fail verifyData(). Whatever follows
        // it is not read and so is gone after the next save.
        if (CardAudioInfoSentinel::isSentinelData(record)) {
            sentinel = CardAudioInfoSentinel(record);
            return Error::NoError;
        }
        CardAudioInfo info;
        // Cannot fail here: the size check above makes each slice a full record.
        info.fromByteArray(record);
        if (!info.verifyData())
            return Error::FormatError;
        cardAudioInfos.append(info);
    }
    return Error::NoError;
}

// A record that fails verifyData() yields no bytes and is left out of the image; the file's
// verifyData() tells beforehand whether there is one.
AbstractFile::Error::E CardAudioControlFile::save(QByteArray &image) const
{
    image.clear();
    for (const CardAudioInfo &info : cardAudioInfos)
        image.append(info.toByteArray());
    image.append(sentinel.data());
    return Error::NoError;
}

bool CardAudioControlFile::verifyData()
{
    for (const CardAudioInfo &info : cardAudioInfos) {
        if (!info.verifyData())
            return false;
    }
    return true;
}

AbstractFile::Error::E CardAudioControlFile::loadFromFile(const QString &path)
{
    if (isLink(path))
        return Error::ReadError;
    return AbstractFile::loadFromFile(path);
}

AbstractFile::Error::E CardAudioControlFile::saveToFile(const QString &path) const
{
    if (isLink(path))
        return Error::WriteError;
    return AbstractFile::saveToFile(path);
}

AbstractFile::Error::E CardAudioControlFile::saveToFileWithPermissionControl(const QString &path) const
{
    if (isLink(path))
        return Error::WriteError;
    etc::SdAudioFileAttribute::detach(path);
    const Error::E result = saveToFile(path);
    // Done whatever the save returned: a failed save leaves the old file in place, and it needs
    // attaching again just as a new one does.
    etc::SdAudioFileAttribute::attach(path);
    return result;
}

AbstractFile::Error::E CardAudioControlFile::loadFromFolder(const CardFolder &folder)
{
    QByteArray image;
    // A failed read leaves the list untouched, while load() clears it first.
    if (!folder.read(controlFileName(), image))
        return Error::ReadError;
    return load(image);
}

AbstractFile::Error::E CardAudioControlFile::saveToFolderWithPermissionControl(
        const CardFolder &folder, bool *listed) const
{
    // Set first so that the early returns below leave a defined value.
    if (listed)
        *listed = false;
    const QString name = controlFileName();
    if (!folder.isUsable() || folder.isLink(name))
        return Error::WriteError;
    // The image is built before the detach, so an error in building it leaves the file on the card
    // untouched.
    QByteArray image;
    Error::E result = save(image);
    if (result != Error::NoError)
        return result;
    etc::SdAudioFileAttribute::detach(folder.descriptor(), name);
    result = folder.replace(name, image, listed) ? Error::NoError : Error::WriteError;
    etc::SdAudioFileAttribute::attach(folder.descriptor(), name);
    return result;
}

bool CardAudioControlFile::isForeignCardFolder(const QDir &dir)
{
    return CardFolder(dir).isForeign();
}

// One mutex for the whole process. The methods here do not lock it: a caller that needs load,
// change and save to be one step holds it around them. It is not recursive.
QMutex &CardAudioControlFile::updateMutex()
{
    static QMutex mutex;
    return mutex;
}

void CardAudioControlFile::append(const CardAudioInfo &info)
{
    cardAudioInfos.append(info);
}

// An index out of range or of a recordable record is ignored. A removal moves later records down
// by one, so indexes taken earlier no longer fit.
void CardAudioControlFile::removeData(int globalIndex)
{
    if (globalIndex >= 0 && globalIndex < cardAudioInfos.size()
        && cardAudioInfos.at(globalIndex).isPlayOnly())
        cardAudioInfos.removeAt(globalIndex);
}

void CardAudioControlFile::removePlayOnlyData(int n)
{
    const int index = getGlobalIndex(n, false);
    if (index >= 0)
        cardAudioInfos.removeAt(index);
}

void CardAudioControlFile::replaceData(int globalIndex, const CardAudioInfo &info)
{
    if (globalIndex >= 0 && globalIndex < cardAudioInfos.size()
        && cardAudioInfos.at(globalIndex).isPlayOnly())
        cardAudioInfos[globalIndex] = info;
}

void CardAudioControlFile::replacePlayOnlyData(int n, const CardAudioInfo &info)
{
    const int index = getGlobalIndex(n, false);
    if (index >= 0)
        cardAudioInfos[index] = info;
}

// With the kinds recordable, play-only, recordable, play-only, n = 1 gives 3 for play-only and 2
// for recordable. -1 when there are not that many.
int CardAudioControlFile::getGlobalIndex(int n, bool recordable) const
{
    if (n < 0)
        return -1;
    int seen = 0;
    for (int i = 0; i < cardAudioInfos.size(); ++i) {
        // Equal means the record is of the other kind.
        if (cardAudioInfos.at(i).isPlayOnly() == recordable)
            continue;
        if (seen++ == n)
            return i;
    }
    return -1;
}

// Gives a copy: changing it leaves the list alone until replaceData() puts it back.
std::optional<CardAudioInfo> CardAudioControlFile::getData(int globalIndex) const
{
    if (globalIndex < 0 || globalIndex >= cardAudioInfos.size())
        return std::nullopt;
    return cardAudioInfos.at(globalIndex);
}

std::optional<CardAudioInfo> CardAudioControlFile::getPlayOnlyData(int n) const
{
    // The -1 of a failed look-up goes through getData(), which makes it an empty result.
    return getData(getGlobalIndex(n, false));
}

std::optional<CardAudioInfo> CardAudioControlFile::getRecordableData(int n) const
{
    return getData(getGlobalIndex(n, true));
}

// The folder part is ignored and case counts: "/card/SONG01.WAV" finds SONG01 with WAV,
// "song01.wav" does not.
int CardAudioControlFile::searchIndexByFileName(const QString &path) const
{
    const QFileInfo file(path);
    const QString baseName = file.completeBaseName();
    const QString suffix = file.suffix();
    for (int i = 0; i < cardAudioInfos.size(); ++i) {
        const CardAudioInfo &info = cardAudioInfos.at(i);
        if (info.name == baseName && info.extension == suffix)
            return i;
    }
    return -1;
}

int CardAudioControlFile::searchIndexByReadBytes(const CardAudioInfo &info) const
{
    // A record built in memory has no read bytes; without this check two such records would match
    // by both being empty.
    if (info.readBytes.size() != CardAudioInfo::recordSize)
        return -1;
    for (int i = 0; i < cardAudioInfos.size(); ++i) {
        if (cardAudioInfos.at(i).readBytes == info.readBytes)
            return i;
    }
    return -1;
}

std::optional<CardAudioInfo> CardAudioControlFile::searchByFileName(const QString &path) const
{
    return getData(searchIndexByFileName(path));
}

// Empty when the record gives no usable file name. Callers must test for that before they touch
// the card, since the name comes from the card's own data.
QString CardAudioControlFile::recordFileName(const CardAudioInfo &info)
{
    const QString name = info.fileName();
    if (!info.verifyData() || !etc::DirectoryManager::isPlainFileName(name))
        return QString();
    return name;
}

QString CardAudioControlFile::recordFilePath(const QDir &dir, const CardAudioInfo &info)
{
    const QString name = recordFileName(info);
    return name.isEmpty() ? QString() : QDir(dir.absolutePath()).absoluteFilePath(name);
}

bool CardAudioControlFile::deleteDataFile(const QDir &dir, int globalIndex)
{
    // The temporary folder lives until the call returns, so it stays open throughout the removal.
    return deleteDataFile(CardFolder(dir), globalIndex);
}

// The record stays in the list whether or not the file was removed, and a recordable record's file
// is refused.
bool CardAudioControlFile::deleteDataFile(const CardFolder &folder, int globalIndex)
{
    const std::optional<CardAudioInfo> info = getData(globalIndex);
    if (!info || !info->isPlayOnly())
        return false;
    // Through the folder held open: a MUSICDAT swapped for a link since would lead the
    // removal anywhere.
    const QString name = recordFileName(*info);
    if (name.isEmpty() || !folder.isUsable() || folder.isLink(name))
        return false;
    etc::SdAudioFileAttribute::detach(folder.descriptor(), name);
    return folder.remove(name);
}

bool CardAudioControlFile::deletePlayOnlyDataFile(const QDir &dir, int n)
{
    const int index = getGlobalIndex(n, false);
    return index >= 0 && deleteDataFile(dir, index);
}

void CardAudioControlFile::clearNoExistPlayOnlyFileInfos(const QDir &dir)
{
    clearNoExistPlayOnlyFileInfos(CardFolder(dir));
}

void CardAudioControlFile::clearNoExistPlayOnlyFileInfos(const CardFolder &folder)
{
    // In a folder that cannot be used no file would be found, and every play-only record would be
    // dropped.
    if (!folder.isUsable())
        return;
    int n = 0;
    // n moves on only past a record that is kept, since after a removal the next play-only record
    // has the same n. With the second of three files gone, n goes 0, 1, 1, 2 and the search ends.
    for (int index = getGlobalIndex(n, false); index >= 0; index = getGlobalIndex(n, false)) {
        // A link keeps its record: its deletion was refused, so it is still there.
        const QString name = recordFileName(cardAudioInfos.at(index));
        if (!name.isEmpty() && (folder.exists(name) || folder.isLink(name)))
            ++n;
        else
            cardAudioInfos.removeAt(index);
    }
}

bool CardAudioControlFile::isExistSameDisplayName(const QString &text) const
{
    const QString wanted = withoutTrailingSpace(text);
    for (const CardAudioInfo &info : cardAudioInfos) {
        if (withoutTrailingSpace(info.displayName) == wanted)
            return true;
    }
    return false;
}

// A text not yet in use is returned as given, neither trimmed nor cut.
QString CardAudioControlFile::getUniqueDisplayName(const QString &text) const
{
    QString candidate = text;
    for (int n = 2; isExistSameDisplayName(candidate); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        // Started from the text each time, so suffixes do not pile up. If "Morning Song" is taken,
        // it is cut to 9 characters and gives "Morning S(2)", 12 in all; from (10) on, 8
        // characters are left.
        QString base = text.trimmed();
        if (base.size() + suffix.size() >= displayNameLength)
            base.truncate(displayNameLength - suffix.size());
        candidate = base + suffix;
    }
    return candidate;
}

} // namespace nuv::lodge::file
