#pragma once

#include "EditorWidgetBase.h"

#include <array>

namespace Ui {
class DspRamMonitorWidget;
}

namespace nuv::velk::gui {

class DspRamMonitorRamUnitWidget;

// One named stretch of the DSP's memories: a start and a word count in each of six RAMs.
struct DspRamAreaInfo
{
    const char *name;
    // MPRAM, PRAM A, PRAM B, WRAM, DRAM, TRAM.
    std::array<std::array<unsigned int, 2>, 6> ranges;
};

extern const std::array<DspRamAreaInfo, 12> dspRamAreaTable;

// The DSP's seven RAMs and four FIR tables side by side, with a selector that points six
// of the RAM units at one named area.
class DspRamMonitorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit DspRamMonitorWidget(QWidget *parent = nullptr);
    ~DspRamMonitorWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui::DspRamMonitorWidget *form() const { return m_ui; }

public Q_SLOTS:
    void changeAreaSelect(int index);

private:
    Ui::DspRamMonitorWidget *m_ui;
};

} // namespace nuv::velk::gui
