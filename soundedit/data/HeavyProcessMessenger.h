#pragma once

#include <QObject>

namespace nuv::velk::data {

// Held by a long task: it reports the fraction done through progressSignal and can be
// asked to stop through emitCancel. Tasks that want to stop listen to cancelSignal.
class HeavyProcessMessenger : public QObject
{
    Q_OBJECT
public:
    explicit HeavyProcessMessenger(QObject *parent = nullptr);

    void initialize();
    void emitCancel();

    bool cancelRequested = false;

Q_SIGNALS:
    void progressSignal(double v);
    void cancelSignal();
};

} // namespace nuv::velk::data
