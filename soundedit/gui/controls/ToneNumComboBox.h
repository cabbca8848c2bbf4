#pragma once

#include "LookupComboBox.h"

#include <QHash>

namespace nuv::velk::gui {

// Chooses a tone for a patch or mixer part. The tones of one kind lie in a main and an
// extra stretch of the list; relative steps join the two and never leave the kind, so a
// group of selectors moved together stays within each selector's kind.
class ToneNumComboBox : public PsLookupComboBox
{
    Q_OBJECT
public:
    enum TNCB_CATEGORY : int { Kind0, Kind1, Kind2, Kind3, Kind4, Kind5, Kind6, Kind7 };

    // Rows of the item list, counted from 0.
    struct ToneNumInfo
    {
        qint32 mainCount;
        qint32 mainFirst;
        qint32 mainLast;
        qint32 extraCount;
        qint32 extraFirst;
        qint32 extraLast;
        // Where the extra stretch lies when joined to the main one.
        qint32 joinedExtraFirst;
        qint32 joinedExtraLast;
    };

    explicit ToneNumComboBox(QWidget *parent = nullptr);

    static QHash<TNCB_CATEGORY, ToneNumInfo> toneNumInfos();
    // Writes nothing for a row in no stretch.
    static void getCategory(int row, TNCB_CATEGORY *kind, bool *inMain);

    // Relative steps of a bound part; texts that are no item give 0 and stay unchanged.
    int getValueDiff(const QString &from, const QString &to) override;
    QString addDiffValue(const QString &value, int diff) override;

private:
    int rowOf(const QString &text) const;
};

} // namespace nuv::velk::gui
