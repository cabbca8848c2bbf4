/*
 * Declares the shared RAM table widget and the seven kinds made from it. A kind supplies its name,
 * parameter ids, word width and word count; reading, writing, range checks and saving are written
 * once in the base against those answers. The start and size live in the form's fields, where both
 * the user and the area selector set them. Which of the two transfer paths runs depends on the
 * address parameter id.
 */
#pragma once

#include "EditorWidgetBase.h"

#include <QList>

namespace Ui {
class DspRamMonitorRamUnitWidget;
}

namespace nuv::velk::gui {

// One DSP RAM as a table of words: read from a start address, edited, written back to the
// addresses the rows came from, or saved as "DSP_<name>.txt" in the working directory.
// The VARAM kind shows each word as mode, rate and target and moves it in two halves.
class DspRamMonitorRamUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit DspRamMonitorRamUnitWidget(QWidget *parent = nullptr);
    ~DspRamMonitorRamUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual QString ramName() const = 0;
    virtual unsigned int adrsParamId() const = 0;
    // A kind uses either this single data parameter or the low and high pair below; 0 marks the
    // ones it does not use.
    virtual unsigned int dataParamId() const { return 0; }
    virtual unsigned int dataLParamId() const { return 0; }
    virtual unsigned int dataHParamId() const { return 0; }
    virtual unsigned int dataBitWidth() const = 0;
    virtual unsigned int dataSize() const = 0;
    // Virtual, so a kind can replace how a single row is sent while the loop and its completeness
    // check stay in the base.
    virtual void writeDataToKeyBoard(unsigned int row);

    // The word address is start + offset. Look at `ok` before using the result, because 0 is also
    // a valid word.
    unsigned int readDataFromKeyBoard(unsigned int offset, unsigned int start, bool *ok);
    QList<unsigned int> readVADataFromKeyBoard(unsigned int offset, unsigned int start);
    void writeVADataToKeyBoard(unsigned int row);

    // Fills the form's field only; nothing is read until the read button is used.
    void setAdrs(unsigned int address);
    void setSize(unsigned int size);
    unsigned int adrs() const;
    unsigned int size() const;
    unsigned int getdataSize() const { return dataSize(); }

    Ui::DspRamMonitorRamUnitWidget *form() const { return m_ui; }
    // Tells VARAM by its address parameter rather than by class, so a further kind answering 70
    // would also take the three-column path.
    bool isVaRam() const { return adrsParamId() == VaRamAdrsId; }

    static constexpr unsigned int VaRamAdrsId = 70;

public Q_SLOTS:
    void on_readButton_clicked();
    void on_readAllButton_clicked() { }
    void on_saveButton_clicked();
    void on_writeButton_clicked();

public:
    // Outside the slots section, so Qt's connection by name does not pick these two up; the plain
    // read and write handlers call them when isVaRam() is true.
    void on_readVAButton_clicked();
    void on_writeVAButton_clicked();

private:
    // Clears the table to `rows` rows; false (after the warning) when the run would leave
    // the RAM at row `i`.
    bool inRange(unsigned int start, unsigned int i);
    // True when one of the first size() rows lacks its label or one of its first `columns` cells.
    bool deficient(int columns) const;
    void setRowLabel(int row, unsigned int address);

    Ui::DspRamMonitorRamUnitWidget *m_ui;
};

// The kinds only answer constants.
#define BRIMLET_DSP_RAM_KIND(Class, name, adrs, data, dataL, dataH, width, size)             \
    class Class : public DspRamMonitorRamUnitWidget                                         \
    {                                                                                        \
    public:                                                                                  \
        explicit Class(QWidget *parent = nullptr)                                            \
            : DspRamMonitorRamUnitWidget(parent)                                             \
        { }                                                                                  \
        QString ramName() const override { return QStringLiteral(name); }                    \
        unsigned int adrsParamId() const override { return adrs; }                           \
        unsigned int dataParamId() const override { return data; }                           \
        unsigned int dataLParamId() const override { return dataL; }                         \
        unsigned int dataHParamId() const override { return dataH; }                         \
        unsigned int dataBitWidth() const override { return width; }                         \
        unsigned int dataSize() const override { return size; }                              \
    };

// The low half's id comes before the high half's in the arguments: VARAM has 72 for low and 71 for
// high. A swap would compile and exchange the halves in both directions.
BRIMLET_DSP_RAM_KIND(DspRamMonitorPARamUnitWidget, "PRAM A", 58, 59, 0, 0, 20, 256)
BRIMLET_DSP_RAM_KIND(DspRamMonitorPBRamUnitWidget, "PRAM B", 60, 61, 0, 0, 20, 256)
BRIMLET_DSP_RAM_KIND(DspRamMonitorWRamUnitWidget, "WRAM", 62, 63, 0, 0, 32, 256)
BRIMLET_DSP_RAM_KIND(DspRamMonitorDRamUnitWidget, "DRAM", 64, 65, 0, 0, 32, 256)
BRIMLET_DSP_RAM_KIND(DspRamMonitorTRamUnitWidget, "TRAM", 66, 67, 0, 0, 20, 256)
BRIMLET_DSP_RAM_KIND(DspRamMonitorMPRamUnitWidget, "MPRAM", 68, 69, 0, 0, 32, 2048)
BRIMLET_DSP_RAM_KIND(DspRamMonitorVARamUnitWidget, "VARAM", 70, 0, 72, 71, 32, 256)

#undef BRIMLET_DSP_RAM_KIND

} // namespace nuv::velk::gui
