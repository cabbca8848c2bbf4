#pragma once

#include <QObject>
#include <QVariant>

namespace nuv::lodge::etc {

// The question a bulk send asks before it overwrites an area that holds data. It is
// asked on the communication thread; while it waits for an answer it emits
// waitRequired(), on which the send keeps the keyboard's session alive.
class GenericChecker : public QObject
{
    Q_OBJECT

public:
    explicit GenericChecker(QObject *parent)
        : QObject(parent)
    { }

    // True allows the overwrite; `info` holds the BulkSendCommandResult of the area.
    virtual bool execute(QVariant info) = 0;

Q_SIGNALS:
    void waitRequired();
};

class AlwaysYesChecker : public GenericChecker
{
    Q_OBJECT

public:
    explicit AlwaysYesChecker(QObject *parent)
        : GenericChecker(parent)
    { }

    bool execute(QVariant) override { return true; }
};

} // namespace nuv::lodge::etc
