#pragma once

#include "ParameterAttrib.h"
#include "PsTypes.h"

#include <QList>
#include <QString>

namespace nuv::lodge::sysex::PS {

struct CategoryInfo
{
    Category category = SYSTEM;
    QString name;
    int areaCount[MemTypeCount] = {0, 0, 0, 0, 0};
    int firstSerial[MemTypeCount] = {0, 0, 0, 0, 0};
    int lastSerial[MemTypeCount] = {0, 0, 0, 0, 0};
    const ParameterAttrib *attribTable = nullptr;
};

struct PsAreaInfo
{
    MemType memType = NoMemType;
    int number = 0;
};

// A way to the keyboard's parameters: the one the sound-editing communicator installs
// for the catalogue's tone refresh blocks its caller; without it a refresh gets no
// answer, as with no device. A command's own runs on the communication thread.
class PsKeyboardLink
{
public:
    virtual ~PsKeyboardLink() = default;
    // Sends a parameter after earlier sends; no answer is awaited.
    virtual void sendParameter(Category category, unsigned short parameterId, unsigned int value,
                               unsigned short dataIndex, unsigned short parameterSetNumber,
                               const BlockNumber &blockNumber, MemType memType)
            = 0;
    // Asks after earlier sends and waits for the answer (at most the request's own
    // time-out); `ok` tells whether a value came.
    virtual unsigned int receiveParameter(Category category, unsigned short parameterId,
                                          unsigned short dataIndex,
                                          unsigned short parameterSetNumber,
                                          const BlockNumber &blockNumber, MemType memType, bool *ok)
            = 0;
};

class PsUtility
{
public:
    static QString memTypeToString(MemType type);
    static MemType stringToMemType(const QString &text);
    static Category stringToCategory(QString text);
    static QString bitPlaceCsvPath(Category category);

    static const CategoryInfo &categoryInfo(Category category, bool refresh = false);
    static void updateCategoryInfo(Category category);
    // The same through `link`, which may be a command's on the communication thread.
    static void updateCategoryInfo(Category category, PsKeyboardLink &link);
    static PsAreaInfo serialNumberToAreaInfo(Category category, int serialNumber);
    static QList<CategoryInfo> categoryList();

    static QString idToString(Category category, unsigned int id);
    static unsigned int stringToId(Category category, QString key);
    static QList<unsigned int> validIdList(Category category);

    // The link is not owned; null removes it. Set it before the first refresh.
    static void setKeyboardLink(PsKeyboardLink *link);
    static PsKeyboardLink *keyboardLink();

    // The size the keyboard reports for its user data area when it has the standard tone
    // layout; any other size selects the smaller layout.
    static constexpr unsigned int StandardUserDataAreaSize = 0x10000000;
};

} // namespace nuv::lodge::sysex::PS
