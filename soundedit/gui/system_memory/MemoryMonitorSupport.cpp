/*
 * Reaches a hardware memory through two parameters: the address is sent as the value of one, then
 * the word is stored to or requested from the other. The data calls carry no address, so select()
 * has to come before them. The rest converts between words and cell text and shows the warning box
 * and progress window the monitors share.
 */
#include "MemoryMonitorSupport.h"

#include "HeavyProcessMessenger.h"
#include "KeyboardCommunicatorVelk.h"
#include "MessageDialog.h"
#include "ProgressBarForm.h"
#include "PsDataContainer.h"

#include <QMessageBox>

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;

namespace memoryaccess {

void select(data::PsDataContainer *container, unsigned int adrsId, unsigned int address)
{
    container->setData(address, adrsId, {}, 0, true);
}

void store(data::PsDataContainer *container, unsigned int dataId, unsigned int value)
{
    container->setData(value, dataId, {}, 0, true);
}

unsigned int request(unsigned int dataId, bool *ok)
{
    bool got = false;
    unsigned int value = 0;
    // Stops at the first answer, after three failures, or as soon as a read was not executed.
    for (int i = 0; i < Tries && !got; ++i) {
        value = data::PsDataContainer::keyComm()->receiveParameter(
                PS::SYSTEM, static_cast<unsigned short>(dataId), 0, 0, {}, PS::Work, &got);
        // Not executed, the keyboard busy with other work: a retry would wait as long.
        if (!got && data::PsDataContainer::keyComm()->lastReadNotExecuted())
            break;
    }
    // `ok` may be null when the caller does not care.
    if (ok)
        *ok = got;
    return value;
}

unsigned int readWord(data::PsDataContainer *container, unsigned int adrsId,
                      unsigned int address, unsigned int dataId, bool *ok)
{
    select(container, adrsId, address);
    return request(dataId, ok);
}

void writeWord(data::PsDataContainer *container, unsigned int adrsId, unsigned int address,
               unsigned int dataId, unsigned int value)
{
    select(container, adrsId, address);
    store(container, dataId, value);
}

unsigned int parseHex(const QString &text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    // toUInt() with base 16 would itself accept a "0x" prefix or a plus sign, so the characters
    // are checked beforehand.
    for (QChar c : digits) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return 0;
    }
    bool ok = false;
    const unsigned int value = digits.toUInt(&ok, 16);
    // More than 32 bits also counts as 0: FFFFFFFF is accepted, 100000000 is not.
    return ok ? value : 0;
}

QString hexText(unsigned int value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

int labelDigits(unsigned int size)
{
    // Decimal needs at least as many digits as hexadecimal, so each address fits: 2048 gives 4,
    // and the last address is 7FF.
    return QString::number(size).size();
}

void caution(QWidget *parent, const QString &text)
{
    lodge::gui::MessageDialog::openBox(parent, QMessageBox::Warning, QObject::tr("Caution"), text);
}

} // namespace memoryaccess

MemoryProgress::MemoryProgress(QObject *owner)
    : m_messenger(new data::HeavyProcessMessenger(owner))
    , m_form(std::make_unique<ProgressBarForm>())
{
    // Changing window flags hides a widget, so this comes before show().
    m_form->setWindowFlags(Qt::Window);
    m_form->connectToMessenger(m_messenger);
    m_form->show();
    m_clock.start();
}

MemoryProgress::~MemoryProgress()
{
    // The form goes first, so the messenger it is connected to outlives it.
    m_form.reset();
    delete m_messenger;
}

void MemoryProgress::report(double fraction)
{
    // Reports inside the interval are dropped, not queued, so the final one may never reach the
    // bar.
    if (m_clock.elapsed() < 20)
        return;
    m_clock.restart();
    Q_EMIT m_messenger->progressSignal(fraction);
}

} // namespace nuv::velk::gui
