#pragma once

#include "PsTypes.h"
#include "ZarnFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>

namespace nuv::velk::data {
class PsDataContainer;
}
namespace nuv::velk::gui {
class EditorWidgetBase;
}

namespace nuv::rula::gui {

// The parts of the editor's file and stage-setting work that need no editor tab: data
// files to and from containers, the data-version upgrade, and the tone data a stage
// setting carries for its parts.
class ParameterEditorData
{
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using Container = nuv::velk::data::PsDataContainer;
    using Widget = nuv::velk::gui::EditorWidgetBase;
    using Body = nuv::lodge::file::ZarnFileBody;

    ParameterEditorData() = delete;

    // Data files.
    // Null without a data kind, for a kind whose file is no ZarnFile, and for bytes that
    // do not parse: a half-read file must not pass for the user's data.
    static QSharedPointer<nuv::lodge::file::ZarnFile> loadedZarnFile(Category category,
                                                                     const QByteArray &bytes);
    static void assignZarnFileToPsData(Container *container, nuv::lodge::file::ZarnFile *file);
    static void initializeByZarnFile(Widget *widget, nuv::lodge::file::ZarnFile *file);
    static QList<Body> bodiesOf(const QList<Widget *> &widgets);
    // Each body with the first free widget of its category (SPEC widgets take none), in
    // body order; bodies without a widget are left out.
    static QList<QPair<Body, Widget *>> matchBodies(const QList<Body> &bodies,
                                                    const QList<Widget *> &widgets);

    // Sets written before two later parameters existed get them once; nothing is sent.
    static void convertByDataVersion(Category pageCategory, const QList<Widget *> &widgets);

    // Stage-setting tone data.
    // Byte offset of a part's tone data in a stage-setting image, -1 when there is none;
    // the placement table is read at most once per category and part.
    static int toneTopBytePosOfPatch(Category category, unsigned int number);
    static QByteArray broachToneDataFromPatch(const QByteArray &patch, Category category,
                                              unsigned int number);
    // A tone container's key under the stage setting's name for the part; empty for a
    // category the stage setting does not carry.
    static QString toneKeyToPatchKey(const QString &key, Category category, unsigned int part);
    // The stage-setting values with every tone value stored under its stage-setting key,
    // as decimal text; later parts win where keys meet (the drum set is shared).
    static QMap<QString, QString>
    patchValuesWithTones(QMap<QString, QString> patchValues,
                         const QList<QPair<unsigned int, const Container *>> &tones);
    // The image of a tone set whose values come from the stage setting key by key; values
    // the stage setting does not carry stay as the tone container holds them. The two
    // layouts differ, so the stage setting's bytes cannot be taken as they lie.
    static QByteArray toneImageFromPatch(const Container *patch, const Container *tone,
                                         unsigned int part);

    // How often the placement table was read (for the cache's users).
    static int placementTableReads();
};

} // namespace nuv::rula::gui
