// The tone builder's generated form is compiled here once, so that its header is made
// with the area and the area's users (the window, tests, the harness) can include it.
#include "ui_ToneEditorWidgetForPublish.h"

static_assert(sizeof(Ui_ToneEditorWidgetForPublish) > 0, "form record");

#include "ToneEditorWidgetForPublish.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QVector>

namespace nuv::velk::gui {

// Qt's by-name pass, as QMetaObject::connectSlotsByName makes it (the same objects in the
// same order, the same signal chosen, the same warning), but with each object's name
// converted once: Qt's converts every name again for each of the page's 230 slots, over
// thousands of objects, which took a tenth of the start-up.
void ToneEditorWidgetForPublish::connectFormSlots()
{
    const QObjectList objects = findChildren<QObject *>(QString()) << this;
    QVector<QByteArray> names;
    names.reserve(objects.size());
    for (const QObject *object : objects)
        names.append(object->objectName().toLatin1());
    const QMetaObject *meta = metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QByteArray slotSignature = meta->method(i).methodSignature();
        const char *slot = slotSignature.constData();
        if (slot[0] != 'o' || slot[1] != 'n' || slot[2] != '_')
            continue;
        bool found = false;
        for (int j = 0; j < objects.size(); ++j) {
            const QByteArray &name = names.at(j);
            if (name.isEmpty() || qstrncmp(slot + 3, name.constData(), uint(name.size()))
                || slot[name.size() + 3] != '_')
                continue;
            QObject *sender = objects.at(j);
            const QMetaObject *senderMeta = sender->metaObject();
            const char *signal = slot + name.size() + 4;
            int signalIndex = senderMeta->indexOfSignal(signal);
            if (signalIndex < 0) {
                // Any signal of that name whose arguments begin with the slot's: the first
                // declared, as Qt picks it.
                const uint compared = uint(qstrlen(signal) - 1);
                QList<QByteArray> compatible;
                for (int m = 0; m < senderMeta->methodCount(); ++m) {
                    const QMetaMethod method = senderMeta->method(m);
                    if (method.methodType() != QMetaMethod::Signal
                        || qstrncmp(method.methodSignature().constData(), signal, compared))
                        continue;
                    if (signalIndex < 0)
                        signalIndex = m;
                    compatible.append(method.methodSignature());
                }
                if (compatible.size() > 1)
                    qWarning() << "QMetaObject::connectSlotsByName: Connecting slot" << slot
                               << "with the first of the following compatible signals:"
                               << compatible;
            }
            if (signalIndex < 0)
                continue;
            if (QMetaObject::connect(sender, signalIndex, this, i)) {
                found = true;
                break;
            }
        }
        if (found) {
            while (meta->method(i + 1).attributes() & QMetaMethod::Cloned)
                ++i;
        } else if (!(meta->method(i).attributes() & QMetaMethod::Cloned)) {
            const int paren = slotSignature.indexOf('(');
            if (slotSignature.lastIndexOf('_', paren - 1) > 3)
                qWarning("QMetaObject::connectSlotsByName: No matching signal for %s", slot);
        }
    }
}

} // namespace nuv::velk::gui
