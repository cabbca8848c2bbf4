/*
 * Gives the FIR tables one shared widget and derives four kinds from it that differ in nothing but
 * a name and a target number. The shared code asks virtual methods for these answers and for the
 * word width and table length, so one set of slots serves each kind. The parameter ids are
 * constants common to the kinds, which leaves the target number to tell one table from another.
 */
#pragma once

#include "EditorWidgetBase.h"

#include <QStringList>

namespace Ui {
class DspRamMonitorFirUnitWidget;
}

namespace nuv::velk::gui {

// One FIR coefficient table of the DSP: opened from a C-source file (which may hold several
// tables), read from the keyboard, written to it, or verified against it.
class DspRamMonitorFirUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit DspRamMonitorFirUnitWidget(QWidget *parent = nullptr);
    ~DspRamMonitorFirUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    // Pure virtual, so neither answer is available while the base constructor runs; work that
    // needs them has to wait until the object is complete.
    virtual QString firName() const = 0;
    virtual unsigned int firTarget() const = 0;
    virtual unsigned int dataBitWidth() const { return 20; }
    virtual unsigned int dataSize() const { return 512; }

    static constexpr unsigned int TargetId = 155;
    static constexpr unsigned int AdrsId = 156;
    static constexpr unsigned int DataId = 157;

    void initializeTableWidget();
    void importTableFile(const QString &path);
    unsigned int readDataFromKeyBoard(unsigned int address, bool *ok);
    void writeDataToKeyBoard(unsigned int row);

    QStringList importedValues() const { return m_imported; }
    Ui::DspRamMonitorFirUnitWidget *form() const { return m_ui; }
    // The answer of the last Verify, "OK" or "NG".
    QString lastVerifyResult() const { return m_lastResult; }

public Q_SLOTS:
    // Qt's automatic connection matches slots of this form to child objects by name, so renaming a
    // slot or its button breaks the link without a compile error.
    void on_openButton_clicked();
    void on_readButton_clicked();
    void on_writeButton_clicked();
    void on_verifyButton_clicked();
    void changeTableType(int typenum);

private:
    bool deficient() const;
    // Hexadecimal digits per word, four bits each: 20 bits give 5. The division drops a remainder,
    // so widths should be multiples of 4.
    int digits() const { return int(dataBitWidth() / 4); }
    bool verify();

    Ui::DspRamMonitorFirUnitWidget *m_ui;
    QStringList m_imported;
    QString m_lastResult;
};

// The kinds only answer constants.
#define BRIMLET_FIR_KIND(Class, name, target)                                                \
    class Class : public DspRamMonitorFirUnitWidget                                          \
    {                                                                                        \
    public:                                                                                  \
        explicit Class(QWidget *parent = nullptr)                                            \
            : DspRamMonitorFirUnitWidget(parent)                                             \
        { }                                                                                  \
        QString firName() const override { return QStringLiteral(name); }                    \
        unsigned int firTarget() const override { return target; }                           \
    };

BRIMLET_FIR_KIND(DspRamMonitorIns0UnitWidget, "ins0", 0)
BRIMLET_FIR_KIND(DspRamMonitorIns1UnitWidget, "ins1", 1)
BRIMLET_FIR_KIND(DspRamMonitorIns2UnitWidget, "ins2", 2)
BRIMLET_FIR_KIND(DspRamMonitorIns3UnitWidget, "ins3", 3)

#undef BRIMLET_FIR_KIND

} // namespace nuv::velk::gui
