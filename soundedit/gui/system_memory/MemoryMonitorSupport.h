#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QObject;
class QWidget;

namespace nuv::velk::data {
class HeavyProcessMessenger;
class PsDataContainer;
} // namespace nuv::velk::data

namespace nuv::velk::gui {

class ProgressBarForm;

// Word-by-word access to a memory of the keyboard's sound hardware through a SYSTEM
// address parameter and a data parameter.
namespace memoryaccess {

constexpr int Tries = 3;

// Selects `address`, then asks for the data parameter up to three times; the address
// goes out once. 0 with `ok` false when nothing came back.
unsigned int readWord(data::PsDataContainer *container, unsigned int adrsId,
                      unsigned int address, unsigned int dataId, bool *ok);
// Asks for an already selected data parameter up to three times.
unsigned int request(unsigned int dataId, bool *ok);
void select(data::PsDataContainer *container, unsigned int adrsId, unsigned int address);
void store(data::PsDataContainer *container, unsigned int dataId, unsigned int value);
void writeWord(data::PsDataContainer *container, unsigned int adrsId, unsigned int address,
               unsigned int dataId, unsigned int value);

// Cell texts are plain hexadecimal digits: a "0x" prefix, a sign or anything else makes
// the text count as 0.
unsigned int parseHex(const QString &text);
// Upper case, zero-padded to `digits`; a wider value keeps every digit.
QString hexText(unsigned int value, int digits);
// The digits of a row label: as many as the memory's size has in decimal.
int labelDigits(unsigned int size);

// The monitors' refusal and failure box: "Caution", one OK button, modal.
void caution(QWidget *parent, const QString &text);

} // namespace memoryaccess

// The progress window of a long read or verify: shown while it lives, updated at most
// every 20 ms. Its cancel button is not watched.
class MemoryProgress
{
public:
    explicit MemoryProgress(QObject *owner);
    ~MemoryProgress();
    void report(double fraction);

private:
    data::HeavyProcessMessenger *m_messenger;
    std::unique_ptr<ProgressBarForm> m_form;
    QElapsedTimer m_clock;
};

} // namespace nuv::velk::gui
